#!/usr/bin/env bash
# ThreadSanitizer on the engine: builds the engine's test program in ./build-tsan and runs all
# of it but the tests whose document hands calls over through Qt's blocking queued connection
# (named "...WhileTheGuiRuns"): Qt is not instrumented, so ThreadSanitizer cannot see its
# synchronisation. The workers of the other tests hand over through our own mutexes, so a
# report there is a race in our code. tests/sanitizers/tsan.supp lists what Qt itself reports.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/configure.sh
configure build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORBIT_SANITIZE=thread -DQUORBIT_BUILD_BENCH=OFF >/dev/null
cmake --build build-tsan --target engine_tests -j"$(nproc)"
source scripts/sanitizer-options.sh
run() { QT_QPA_PLATFORM=offscreen "$@" ./build-tsan/tests/engine_tests --gtest_filter='-*WhileTheGuiRuns*' --gtest_brief=1; }
log=build-tsan/engine_tests.log
status=0
run >"$log" 2>&1 || status=$?
cat "$log"
# ThreadSanitizer cannot map its shadow memory on kernels that randomise addresses over more
# bits than it knows; the run is then repeated without address randomisation.
if [ "$status" -ne 0 ] && grep -q "unexpected memory mapping" "$log" && command -v setarch >/dev/null; then
  echo "tsan: repeated without address randomisation"
  status=0
  run setarch "$(uname -m)" -R || status=$?
fi
exit "$status"
