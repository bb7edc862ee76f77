#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs the whole test suite. GUI tests need a
# display, so the suite runs under a virtual X server large enough for the full-size editor.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$build" -DQUILLMOTH2_TESTS=ON
cd "$build"
# Tests that type and click through the X server need the keyboard focus and the pointer to
# themselves: they run one at a time after the rest, which run in parallel.
serial='QUOXFrameKeys|vst3_bundle_in_host'
xvfb-run -a -s "-screen 0 1920x1080x24" sh -c "ctest --output-on-failure --parallel $(nproc) --timeout 600 -E '$serial' && ctest --output-on-failure --timeout 600 -R '$serial'"
