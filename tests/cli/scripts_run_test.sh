#!/usr/bin/env bash
# scripts_run_test.sh SOURCE BUILD: the README's `scripts/run`, started from another folder
# with paths relative to that folder, and `--lang de` through it alone. BUILD is the tree
# under test (VORLAN_RUN_BUILD), already built, so scripts/run only checks it is up to date.
set -uo pipefail
source_dir="$1"
export VORLAN_RUN_BUILD="$2" VORLAN_NO_INSTALL=1
unset XRBIPMB_RACK XRBIPMB_LIBRARY VEXHOST_LANG
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}
run="$source_dir/scripts/run"

# The user's folder: a rack model, the FRU input file and the serial number file it names.
mkdir -p "$work/racks"
cp "$source_dir/examples/racks/default.xml" "$work/racks/mine.xml"
cp "$source_dir/examples/fru-input.xml" "$source_dir/examples/serial-number.txt" "$work/"
cd "$work" || exit 1

out="$("$run" --sim=racks/mine.xml --state mystate.vxs id 2>&1)" || fail "id: $out"
grep -q 'Lab Rack 07' <<<"$out" || fail "id does not show the model's rack: $out"
[ -f mystate.vxs ] || fail "--state mystate.vxs was not written in the caller's folder"
out="$("$run" --sim=racks/mine.xml --state mystate.vxs run rack0 VerifyUpdateFruTest \
    inputFileName=fru-input.xml 2>&1)" || fail "run with inputFileName=fru-input.xml: $out"
grep -q 'VerifyUpdateFruTest: passed' <<<"$out" || fail "the input file was not read: $out"
out="$("$run" --sim=racks/mine.xml report -o rack.html 2>&1)" || fail "report: $out"
[ -s rack.html ] || fail "report -o rack.html was not written in the caller's folder"
out="$("$run" --sim=racks/missing.xml id 2>&1)" && fail "a missing relative model was found"
grep -q 'racks/missing.xml' <<<"$out" || fail "the missing model is not named: $out"
for file in mystate.vxs rack.html; do
    [ ! -e "$source_dir/$file" ] || fail "scripts/run wrote $file in the checkout"
done

# The catalogues are among what scripts/run builds.
out="$("$run" --lang de id 2>&1)" || fail "--lang de id: $out"
grep -q '^  Seriennummer KB4102X7Q ' <<<"$out" || fail "--lang de is not German: $out"
exit $status
