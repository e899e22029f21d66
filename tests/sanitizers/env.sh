# The sanitizers' run-time options for a build made with QV_SANITIZE=ON
# (sourced by scripts/test.sh). Any report ends the process with exit code 86,
# which the tests look for in the child processes they start
# (tests/support/child_status.h); leaks of the system libraries at exit are
# suppressed (lsan.supp).
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:exitcode=86:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
