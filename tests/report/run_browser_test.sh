#!/usr/bin/env bash
# Installs playwright-core from the checked-in lock file into NODE_DIR (once per lock
# file) and runs the browser test of the rack reports.
# usage: run_browser_test.sh VEXHOST SOURCE_DIR NODE_DIR ARTEFACT_DIR
set -euo pipefail
vexhost=$1 source=$2 node_dir=$3 artefacts=$4
here="$source/tests/report"

missing() {
    if [ "${CI:-}" = true ]; then
        echo "FAIL: $1 (CI=true: the browser test must run)" >&2
        exit 1
    fi
    echo "SKIP: $1" >&2
    exit 77
}

command -v node >/dev/null || missing "node is not installed"
command -v npm >/dev/null || missing "npm is not installed"
chromium=$(command -v chromium || true)
[ -n "$chromium" ] || missing "chromium is not on PATH"

mkdir -p "$node_dir"
if ! cmp -s "$here/package-lock.json" "$node_dir/package-lock.json" ||
    [ ! -d "$node_dir/node_modules/playwright-core" ]; then
    cp "$here/package.json" "$here/package-lock.json" "$node_dir/"
    (cd "$node_dir" && npm ci --no-audit --no-fund --loglevel=error) >&2
fi

rm -rf "$artefacts"
mkdir -p "$artefacts"
exec node "$here/report_browser_test.js" "$vexhost" "$source" "$node_dir" "$artefacts" "$chromium"
