#!/usr/bin/env bash
# Builds everything and runs the whole test suite twice: on the normal build in build/, then on
# a build with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/. Fails when either
# run fails.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
suppressions=$root/scripts/lsan-toolkit.supp

# Fails when a leak suppression matches, by name, a library that our code is called through or
# our own program: every leak of ours has such a frame on its stack, so the entry would hide it.
# The entries are matched as the leak checker matches them: "*" for any text, "^" and "$"
# anchoring at the ends, anywhere in the name otherwise.
check_suppressions() {
    local names=(
        /lib/x86_64-linux-gnu/libQt5Core.so.5 /lib/x86_64-linux-gnu/libQt5Gui.so.5
        /lib/x86_64-linux-gnu/libQt5Widgets.so.5 /lib/x86_64-linux-gnu/libQt5Test.so.5
        /lib/x86_64-linux-gnu/libQt5Network.so.5 /lib/x86_64-linux-gnu/libQt5WebKitWidgets.so.5
        /lib/x86_64-linux-gnu/libglib-2.0.so.0
        "$root/build-asan/ZarmotLauncher" "$root/build-asan/tests/core/tst_applinfo"
    )
    local status=0 line pattern regex name
    while IFS= read -r line; do
        [[ $line == leak:* ]] || continue
        pattern=${line#leak:}
        regex=$(printf '%s' "$pattern" | sed -e 's/[].[\\(){}+?|^$]/\\&/g' -e 's/\*/.*/g' \
            -e 's/^\\^/^/' -e 's/\\\$$/$/')
        for name in "${names[@]}"; do
            if [[ $name =~ $regex ]]; then
                echo "$suppressions: \"$line\" would hide our leaks: it matches $name"
                status=1
            fi
        done
    done <"$suppressions"
    return $status
}

# Prints the processes that carry this run's mark, as every process that a test starts does:
# once the suite has ended, none should be left.
test_processes_left() {
    local environ pid
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        if tr '\0' '\n' 2>/dev/null <"$environ" | grep -qxF "ZARMOT_TEST_SUITE=$suite"; then
            printf '%s %s\n' "$pid" "$(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")"
        fi
    done
}

# Fails when a process of a test outlives the suite; one that is ending is given a moment.
check_no_test_process_left() {
    local left attempt
    for attempt in $(seq 20); do
        left=$(test_processes_left)
        [ -z "$left" ] && return 0
        sleep 0.5
    done
    echo "Processes of the tests still running after the suite:"
    printf '%s\n' "$left"
    return 1
}

check_suppressions || exit 1
# The product folders must depend one way.
python3 "$root/scripts/check-includes.py" || exit 1

bash "$root/scripts/setup.sh" || exit 1
# The product folders' libraries must link one way too.
python3 "$root/scripts/check-links.py" "$root/build" || exit 1
ZARMOT_BUILD_DIR="$root/build-asan" \
ZARMOT_CMAKE_OPTIONS="-DZARMOT_SANITIZE=ON -DZARMOT_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug" \
    bash "$root/scripts/setup.sh" || exit 1

runtime_dir=$(mktemp -d)
chmod 0700 "$runtime_dir"
trap 'rm -rf "$runtime_dir"' EXIT
export XDG_RUNTIME_DIR=$runtime_dir
export QT_QPA_PLATFORM=offscreen
export QT_FONT_DPI=96

jobs=$(nproc)
status=0
# Inherited by every process that the tests start, and by nothing else.
suite=$$-$(date +%s%N)

echo "== Test suite (build/)"
ZARMOT_TEST_SUITE=$suite ctest --test-dir "$root/build" --output-on-failure -j "$jobs" || status=1

echo "== Test suite with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)"
# Leaks inside the toolkit's own libraries are not ours to mend; every other report fails the run.
# intercept_tls_get_addr=0: this libasan reads a loaded library's thread-local block bounds from a header today's glibc no longer writes, and crashes scanning the misread range; the checker still reaches those blocks through each thread's table of them.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$suppressions:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ZARMOT_TEST_SUITE=$suite ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" ||
    status=1

check_no_test_process_left || status=1
exit $status
