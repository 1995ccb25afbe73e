#!/usr/bin/env bash
# AddressSanitizer and UndefinedBehaviorSanitizer (every report fatal): builds the whole project
# in ./build-asan, runs the whole test suite there, then the lifecycle stress program (1000
# cycles of opening a document and closing it, or its frame, while it computes), and its signal
# runs (200 explorers ended by SIGTERM at random moments, each leaving a readable preferences file).
#   bash scripts/sanitize.sh
#   QUORBIT_STRESS_CYCLES=200 QUORBIT_SIGNAL_RUNS=50 bash scripts/sanitize.sh      (a shorter stress run)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/configure.sh
configure build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORBIT_SANITIZE=address,undefined -DQUORBIT_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$(nproc)"
source scripts/sanitizer-options.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
./build-asan/tests/stress/lifecycle_stress --cycles "${QUORBIT_STRESS_CYCLES:-1000}"
./build-asan/tests/stress/lifecycle_stress --signals "${QUORBIT_SIGNAL_RUNS:-200}"
