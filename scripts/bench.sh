#!/usr/bin/env bash
# Builds and runs the benchmarks (Release). Extra arguments go to Google Benchmark.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build-bench" -DQUILLMOTH2_TESTS=OFF -DQUILLMOTH2_BENCH=ON
"$root/build-bench/bench/quillmoth2_bench" "$@"
