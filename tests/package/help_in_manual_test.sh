#!/usr/bin/env bash
# help_in_manual_test.sh VEXHOST PAGE: every option and command of `vexhost --help` is in
# vexhost(1), so the manual cannot fall behind the program.
set -euo pipefail
vexhost="$1" page="$2"
manual="$(groff -man -Tascii -P-cbou "$page" 2>/dev/null)"
section() { awk -v name="$1" '$0 == name { on = 1; next } /^[A-Z]/ { on = 0 } on' <<<"$manual"; }
options="$(section OPTIONS)"
commands="$(section COMMANDS)"
missing=()
while read -r option; do
    grep -qF -- "$option" <<<"$options" || missing+=("option $option")
done < <("$vexhost" --help | awk '/^Options:$/ { on = 1; next } on && /^$/ { exit }
    on && /^  -/ { n = split(substr($0, 3), w, /[ ,\[]+/)
                   for (i = 1; i <= n && w[i] ~ /^-/; i++) print w[i] }')
while read -r command; do
    grep -qE "^ +$command( |$)" <<<"$commands" || missing+=("command $command")
done < <("$vexhost" --help | awk '/^Commands:$/ { on = 1; next } on && /^$/ { exit }
    on && /^  [^ ]/ { print $1 }')
if [ ${#missing[@]} -ne 0 ]; then
    printf 'not in vexhost(1): %s\n' "${missing[@]}" >&2
    exit 1
fi
