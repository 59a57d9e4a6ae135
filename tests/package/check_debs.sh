#!/usr/bin/env bash
# check_debs.sh DIR: checks the Debian packages in DIR. Every shared object lies in the
# component's private folder (nothing at the access library's fixed path
# /usr/lib/libxrbipmb.so, nothing in the linker's search path), each file is in the
# package it belongs to, the Multi-Arch and Suggests fields are right, the unpacked
# packages run, and lintian reports neither error nor warning.
set -euo pipefail
dir="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }
shopt -s nullglob
debs=("$dir"/*.deb)
# vorlan-ipmi is built where OpenIPMI is found.
ipmi=("$dir"/vorlan-ipmi_*.deb)
want=$((5 + ${#ipmi[@]}))
[ ${#debs[@]} -eq $want ] || fail "expected $want packages in $dir, found ${#debs[@]}"
arch="$(dpkg-deb -f "${debs[0]}" Architecture)"
case "$arch" in
    amd64) triplet=x86_64-linux-gnu ;;
    i386) triplet=i386-linux-gnu ;;
    *) fail "unexpected architecture $arch" ;;
esac
private="/usr/lib/$triplet/vorlan"
search=(/lib /usr/lib /lib64 /usr/lib64 /lib32 /usr/lib32 /libx32 /usr/libx32 "/lib/$triplet"
        "/usr/lib/$triplet" /usr/local/lib "/usr/local/lib/$triplet")

declare -A owner
for deb in "${debs[@]}"; do
    package="$(dpkg-deb -f "$deb" Package)"
    [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "$package: mixed architectures"
    while read -r path; do
        path="${path#.}"
        [ "$path" = /usr/lib/libxrbipmb.so ] && fail "$package installs $path"
        if [[ "$(basename "$path")" == *.so* ]]; then
            for folder in "${search[@]}"; do
                [ "$(dirname "$path")" = "$folder" ] && fail "$package: $path in the linker's path"
            done
            [[ "$path" == "$private"/* ]] || fail "$package: $path outside $private"
        fi
        owner["$path"]="$package"
    done < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }')
done

expect() {
    [ "${owner[$2]:-}" = "$1" ] || fail "$2 is in '${owner[$2]:-no package}', not in $1"
}
expect vorlan "$private/libvorlan.so"
expect vorlan "$private/libvexcommon.so"
expect vorlan-sim "$private/sim/libxrbipmb.so"
expect vexhost /usr/bin/vexhost
expect vexhost /usr/share/man/man1/vexhost.1.gz
expect vexhost /usr/share/bash-completion/completions/vexhost
expect vorlan /usr/share/locale/de/LC_MESSAGES/vorlan.mo
expect vexhost /usr/share/locale/de/LC_MESSAGES/vexhost.mo
expect vorlan-dev /usr/include/vorlan/vorlan.h
expect vorlan-dev "/usr/lib/$triplet/pkgconfig/vorlan.pc"
expect vorlan-dev /usr/share/doc/vorlan-dev/examples/host/vorlan-example-host.c
expect vorlan-dev /usr/share/doc/vorlan-dev/examples/host/Makefile
expect vorlan-sim-dev /usr/include/vorlan/xrbipmb.h
if [ ${#ipmi[@]} -eq 1 ]; then
    expect vorlan-ipmi "$private/ipmi/libxrbipmb.so"
    expect vorlan-ipmi /usr/share/man/man5/xrbipmb-ipmi-rack.5.gz
    [[ "$(dpkg-deb -f "${ipmi[0]}" Depends)" == *libopenipmi0* ]] ||
        fail "vorlan-ipmi does not depend on libopenipmi0"
fi
for path in "${!owner[@]}"; do
    case "$path" in /usr/include/xrbipmb/*) fail "$path: include/xrbipmb/ is the vendor's" ;; esac
done
[[ "$(dpkg-deb -f "$dir"/vexhost_*.deb Depends)" == *"vorlan (= "* ]] ||
    fail "vexhost does not depend on vorlan"
# Each architecture's component, development files and simulator install beside the
# others'; vexhost is one program for all.
for deb in "${debs[@]}"; do
    package="$(dpkg-deb -f "$deb" Package)"
    # Debian's OpenIPMI is not co-installable across architectures, nor is the IPMI library.
    case "$package" in vexhost) want=foreign ;; vorlan-ipmi) want=no ;; *) want=same ;; esac
    got="$(dpkg-deb -f "$deb" Multi-Arch)"
    [ "$got" = "$want" ] || fail "$package: Multi-Arch '$got', not '$want'"
done
[ "$(dpkg-deb -f "$dir"/vorlan_*.deb Suggests)" = vorlan-sim ] || fail "vorlan does not suggest vorlan-sim"

# Unpacked together, the Debian layout works: vexhost finds its private folder.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$work"; done
"$work/usr/bin/vexhost" --sim id >"$work/id.out" 2>&1 || fail "unpacked vexhost: $(cat "$work/id.out")"
grep -q '^rack0 ' "$work/id.out" || fail "unpacked vexhost found no rack"
# ... and the catalogues of the component and of vexhost.
"$work/usr/bin/vexhost" --sim --lang de catalog >"$work/catalog.out" 2>&1 || true
grep -q 'UID-Tastentest' "$work/catalog.out" || fail "unpacked component not in German"
"$work/usr/bin/vexhost" --lang de frobnicate >"$work/usage.out" 2>&1 || true
grep -q 'unbekannter Befehl' "$work/usage.out" || fail "unpacked vexhost not in German"

command -v lintian >/dev/null || fail "lintian is not installed"
lintian_status=0
lintian --fail-on error,warning --tag-display-limit 0 "${debs[@]}" >"$work/lintian.out" 2>&1 ||
    lintian_status=$?
grep -v '^running with root' "$work/lintian.out" || true
[ $lintian_status -eq 0 ] || fail "lintian reports errors or warnings"
echo "${#debs[@]} $arch packages: layout, contents, fields and unpacked vexhost fine; lintian clean"
