#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs the whole test suite. GUI tests need a
# display, so the suite runs under a virtual X server large enough for the full-size editor.
# Then the memory stage: the VST3 host test and the editor's unit tests once more, built with
# AddressSanitizer, UndefinedBehaviorSanitizer and the framework's leak detector.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$build" -DQUILLMOTH2_TESTS=ON
cd "$build"
# Tests that type and click through the X server need the keyboard focus and the pointer to
# themselves, and one reads the screen: they run one at a time after the rest, which run in parallel.
focus='QUOXFrameKeys|QUOXMenuPlacement|QUOXScopeOnScreen|QUOXValueDialogKeys|QUOXFolderMenuFocus|QUOXTypeInKeys'
serial="$focus|vst3_bundle_in_host"
xvfb-run -a -s "-screen 0 1920x1080x24" sh -c "ctest --output-on-failure --parallel $(nproc) --timeout 600 -E '$serial' && ctest --output-on-failure --timeout 600 -R '$serial'"

# Memory stage, in a build directory of its own: a Debug build (the leak detector is live there)
# of only the two programs it runs.
asan="$root/build-asan"
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLMOTH2_TESTS=ON -DQUILLMOTH2_ASAN=ON "${launcher[@]}"
cmake --build "$asan" --parallel "$(nproc)" --target quillmoth2_tests quillmoth2_vst3_host_test
# The unit tests of the whole editor, by suite, and those of the engine's vector kernels, whose
# lane shuffles and unaligned loads a sanitizer checks on every call rather than only when the host
# test's random automation reaches them; and the filter slots' kept voice record, whose reads a
# sanitizer build once compiled wrongly where no other stage looked.
suites=$(cd "$root/tests/gui" && grep -rohE --include='*.cpp' '^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P) *\( *[A-Za-z0-9_]+' . \
    | sed -E 's/.*\( *//' | sort -u | paste -sd '|')
suites="$suites|FilterLaneDecimatorTest|WavetableKernels|QUOXSine|ModMatrixSlotShape|ModMatrixPlacement|QUOXNonFinite|RoutingBuffers|PitchIncrementKernels|LinearRampRuns|FilterSlotVoiceRecord"
# A sanitizer report fails the test that made it: LeakSanitizer and AddressSanitizer by the exit
# code, UndefinedBehaviorSanitizer and the framework's leak detector by their output.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="suppressions=$root/tests/ubsan.supp:print_stacktrace=1:halt_on_error=1"
cd "$asan"
# The host test clicks through its X server: it gets a server of its own and runs beside the unit
# tests, which run in parallel on theirs, the keyboard tests last and one at a time. The two servers
# start at the same moment, so each looks for a free display number in a range of its own (from
# 200 and from 300): both looking at the same number could make one of them fail to start.
xvfb-run -a -n 200 -s "-screen 0 1920x1080x24" ctest --output-on-failure --timeout 1800 -R '^vst3_bundle_in_host$' &
host=$!
unit=0
xvfb-run -a -n 300 -s "-screen 0 1920x1080x24" sh -c "ctest --output-on-failure --parallel $(nproc) --timeout 1800 -R '^(${suites})\\.' -E '$focus' && ctest --output-on-failure --timeout 600 -R '$focus'" || unit=$?
wait "$host"
exit "$unit"
