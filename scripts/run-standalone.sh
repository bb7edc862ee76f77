#!/usr/bin/env bash
# Installs the dependencies, builds both deliverables in Release and starts the standalone program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build" -DQUILLMOTH2_TESTS=OFF
exec "$root/build/Quillmoth2_artefacts/Release/Standalone/Quillmoth2"
