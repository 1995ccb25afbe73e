#!/usr/bin/env bash
# Fails when a C++ source or header of the repository does not match .clang-format, and names it.
# To mend: clang-format -i FILE (or git clang-format for the lines of a change).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || bash scripts/install-deps.sh
bad=0
while IFS= read -r f; do
  if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then
    echo "format: $f does not match .clang-format (clang-format -i $f)"
    bad=1
  fi
done < <(git ls-files '*.cpp' '*.h')
[ "$bad" -eq 0 ] && echo "format: every source matches .clang-format"
exit "$bad"
