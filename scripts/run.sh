#!/usr/bin/env bash
# Installs what is missing, builds a release build and starts the explorer on a bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec ./build/quorbit "${@:-examples/Quorbit.qbx}"
