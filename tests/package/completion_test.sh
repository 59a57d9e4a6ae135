#!/usr/bin/env bash
# completion_test.sh COMPLETION VEXHOST: the bash completion, driven as bash drives it,
# against the built program and its simulated rack.
set -uo pipefail
source "$1"
vexhost="$2"
status=0

# complete LINE WANTED...: completing at the end of LINE offers every WANTED word.
complete_line() {
    local line="$1"
    shift
    COMPREPLY=()
    COMP_LINE="$vexhost $line"
    COMP_POINT=${#COMP_LINE}
    _vexhost
    local want
    for want in "$@"; do
        if ! printf '%s\n' "${COMPREPLY[@]}" | grep -qxF -- "$want"; then
            echo "FAIL: '$line' offers no '$want' (got: ${COMPREPLY[*]})" >&2
            status=1
        fi
    done
}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
touch "$work/list.xml" "$work/rack.html"

complete_line "" catalog id run version help
complete_line "--s" --state --sim --sim=
complete_line "--sim ru" run
complete_line "--sim run " rack0
complete_line "--sim --state s.bin run rack0 " RackLEDTest chassisPowerZoneTest VerifyUpdateFruTest
complete_line "--sim run rack0 chassisP" chassisPowerZoneTest
complete_line "--sim run rack0 chassisPowerZoneTest " chassisNo= chassisPowerZone= retries=
complete_line "--sim run rack0 RackLEDTest --" --retries --loop --record
# Bash splits "NAME=VALUE" at "=": the replies are the values.
complete_line "--sim run rack0 RackLEDTest LedSelection=" PowerZoneUp PowerZoneDown UidLed
complete_line "--sim run rack0 VerifyUpdateFruTest options=v" verifyFRUdata
complete_line "--sim diagnose " rack0
complete_line "--fo" --format=
complete_line "--format=j" json
complete_line "help r" run
complete_line "--sim fru --" --dump --check
complete_line "report -" -o --output --run-tests --json
complete_line "id -" -o --output

complete_line "--lang " de
complete_line "--lang=" de
# File parameters and report's files are file names.
complete_line "--sim run rack0 firmwareValidationTest firmwareFileName=$work/l" "$work/list.xml"
complete_line "--sim run rack0 VerifyUpdateFruTest inputFileName=$work/" "$work/list.xml"
complete_line "report -o $work/r" "$work/rack.html"
complete_line "--format=prometheus id -o $work/r" "$work/rack.html"
complete_line "--sim=$work/l" "$work/list.xml"

# Device names never ask the rack: the simulator would write its statistics once its
# dispatcher started. From the catalogue, and from a state file when one is named (read,
# never written).
export XRBIPMB_STATS="$work/stats"
complete_line "--sim run " rack0
complete_line "--sim=/nonexistent/rack.xml diagnose " rack0
[ ! -e "$work/stats" ] || { echo "FAIL: completing a device asked the rack" >&2; status=1; }
unset XRBIPMB_STATS
"$vexhost" --sim --state "$work/saved.vxs" id >/dev/null || status=1
cp "$work/saved.vxs" "$work/before.vxs"
export XRBIPMB_STATS="$work/stats"
complete_line "--sim --state $work/saved.vxs run " rack0
complete_line "--sim --state=$work/saved.vxs run rack0 chassisP" chassisPowerZoneTest
[ ! -e "$work/stats" ] || { echo "FAIL: completing from a state file asked the rack" >&2; status=1; }
cmp -s "$work/saved.vxs" "$work/before.vxs" || { echo "FAIL: the state file changed" >&2; status=1; }
unset XRBIPMB_STATS

# Nothing is offered that the word does not start with.
complete_line "--sim run rack0 zzz"
[ ${#COMPREPLY[@]} -eq 0 ] || { echo "FAIL: zzz offers ${COMPREPLY[*]}" >&2; status=1; }
exit $status
