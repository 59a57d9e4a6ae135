#!/bin/sh
# The catalogues against the sources: every text the code hands to the translation (as a
# literal or through the N_ marker) is in the domain's template and the template holds no
# text the code lost; every language translates the whole template, with no fuzzy or stale
# entry, passes msgfmt --check, and leaves a text as its source only when the language's
# po/LANG.unchanged lists it.
#   check_catalogues.sh SOURCE_DIR DOMAIN...
set -eu
root="$1"
shift
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}
for domain in "$@"; do
    template="$root/po/$domain/$domain.pot"
    "$root/po/extract" "$domain" "$work/$domain.pot"
    msgcmp --use-untranslated "$template" "$work/$domain.pot" ||
        fail "$domain: texts of the code missing from $template (run the update-catalogues target)"
    msgcmp --use-untranslated "$work/$domain.pot" "$template" ||
        fail "$domain: $template holds texts the code no longer has"
    for po in "$root/po/$domain"/*.po; do
        [ -e "$po" ] || continue
        language="$(basename "$po" .po)"
        msgfmt --check --output-file=/dev/null "$po" || fail "$po: msgfmt --check"
        msgcmp "$po" "$template" || fail "$po: untranslated or fuzzy texts"
        msgcmp --use-untranslated "$template" "$po" || fail "$po: texts not in the template"
        [ -z "$(msgattrib --only-fuzzy --no-obsolete "$po")" ] || fail "$po: fuzzy entries"
        allowed="$root/po/$language.unchanged"
        # shellcheck disable=SC2016 # expanded by msgexec's shell, not here
        msgexec --input="$po" sh -c \
            'text="$(cat)"; [ -n "$MSGEXEC_MSGID" ] && [ "$text" = "$MSGEXEC_MSGID" ] &&
             printf "%s\n" "$MSGEXEC_MSGID"; exit 0' >"$work/same" ||
            fail "$po: msgexec"
        while IFS= read -r text; do
            grep -qxF -- "$text" "$allowed" 2>/dev/null ||
                fail "$po: \"$text\" is left untranslated and is not listed in $allowed"
        done <"$work/same"
    done
done
exit $status
