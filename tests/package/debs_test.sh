#!/usr/bin/env bash
# debs_test.sh BUILD: builds the Debian packages of BUILD into a temporary folder and checks
# them (check_debs.sh).
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; exit 1; }
bash "$(dirname "${BASH_SOURCE[0]}")/check_debs.sh" "$work"
