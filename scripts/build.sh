#!/usr/bin/env bash
# Configures and builds a release build in ./build (pass extra CMake options as arguments).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/configure.sh
configure build -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build build -j"$(nproc)"
