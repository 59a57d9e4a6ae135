#!/usr/bin/env bash
# check_debs_pair.sh DIR_A DIR_B: the packages of two architectures (as built by cpack into
# DIR_A and DIR_B) can be installed side by side. dpkg lets a Multi-Arch: same package of
# two architectures own the same path only when both files are byte-identical, so every file
# the two builds of such a package share must be; the rest lies in each architecture's own
# folder.
set -euo pipefail
a="$1" b="$2"
fail() { echo "FAIL: $*" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
archA="$(dpkg-deb -f "$(ls "$a"/*.deb | head -1)" Architecture)"
archB="$(dpkg-deb -f "$(ls "$b"/*.deb | head -1)" Architecture)"
[ "$archA" != "$archB" ] || fail "both folders hold $archA packages"
shared=0 packages=0
for debA in "$a"/*.deb; do
    package="$(dpkg-deb -f "$debA" Package)"
    [ "$(dpkg-deb -f "$debA" Multi-Arch)" = same ] || continue
    debB="$(ls "$b/${package}_"*.deb 2>/dev/null | head -1)"
    [ -n "$debB" ] || fail "$package: no $archB package in $b"
    [ "$(dpkg-deb -f "$debB" Multi-Arch)" = same ] || fail "$package: not Multi-Arch: same for $archB"
    [ "$(dpkg-deb -f "$debA" Version)" = "$(dpkg-deb -f "$debB" Version)" ] ||
        fail "$package: the versions differ"
    rm -rf "$work/a" "$work/b"
    dpkg-deb -x "$debA" "$work/a"
    dpkg-deb -x "$debB" "$work/b"
    while read -r path; do
        [ -e "$work/b/$path" ] || continue
        cmp -s "$work/a/$path" "$work/b/$path" || fail "$package: $path differs between $archA and $archB"
        [ "$(stat -c %a "$work/a/$path")" = "$(stat -c %a "$work/b/$path")" ] ||
            fail "$package: $path has other permissions on $archA and $archB"
        shared=$((shared + 1))
    done < <(cd "$work/a" && find . -type f -printf '%P\n')
    packages=$((packages + 1))
done
[ $packages -eq 4 ] || fail "expected 4 Multi-Arch: same packages, found $packages"
echo "$packages Multi-Arch: same packages: $shared files shared by $archA and $archB, all identical"
