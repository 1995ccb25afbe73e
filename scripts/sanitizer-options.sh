# Sourced by the sanitizer scripts: every report stops the run, with its stack.
_quorbit_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# intercept_tls_get_addr=0: the leak checker of Debian 12's GCC reads a wrong address for a
# dynamic TLS block of the Qt plugins loaded at run time (glibc 2.36) and its tracer dies at
# exit ("Tracer caught signal 11", "DTLS ... at 0x...cf0") in some test processes; without the
# interception it does not walk those blocks.
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_string_checks=1:intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$_quorbit_root/tests/sanitizers/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$_quorbit_root/tests/sanitizers/tsan.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
unset _quorbit_root
