#!/usr/bin/env bash
# Builds Pemlyn with AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/ (or
# $PEMLYN_SANITIZE_BUILD) and runs the whole suite under them. Any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${PEMLYN_SANITIZE_BUILD:-build-sanitize}

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" "${generator[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPEMLYN_SANITIZE=ON
cmake --build "$build"

# Leaks are looked for at every exit; the suppressions are for system libraries that keep what they
# allocated until the process ends. Child processes (some run as "nobody") get the same settings.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=0
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
start=$(date +%s)
ctest --test-dir "$build" --output-on-failure --timeout 1200 -j "$(nproc)"
echo "The suite ran clean under the sanitizers in $(($(date +%s) - start)) s."
