#!/usr/bin/env bash
# install_test.sh BUILD LIBDIR PROGRAM.c "CC FLAGS": installs BUILD into a temporary DESTDIR
# under a prefix other than the configured one, runs the installed vexhost, builds a C host
# and the installed example host against the installed headers found with pkg-config, and
# renders the manual pages.
set -euo pipefail
build="$1" libdir="$2" source="$3"
read -r -a cc <<<"$4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
dest="$work/root" prefix=/opt/vorlan-test
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$dest" cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
    { cat "$work/install.log"; fail "cmake --install"; }
root="$dest$prefix"
vexhost="$root/bin/vexhost"

# The installed program loads the installed component and simulator, not the build tree's.
LD_DEBUG=files "$vexhost" --sim id >"$work/id.out" 2>"$work/id.err" ||
    { cat "$work/id.err"; fail "vexhost --sim id"; }
grep -q '^rack0 ' "$work/id.out" || fail "no rack0 in: $(cat "$work/id.out")"
grep -o '/[^ ;]*\.so' "$work/id.err" | xargs -r realpath -m |
    sort -u >"$work/loaded"
for library in vorlan/libvexcommon.so vorlan/libvorlan.so vorlan/sim/libxrbipmb.so; do
    grep -qx "$root/$libdir/$library" "$work/loaded" ||
        fail "$library not loaded from $root/$libdir: $(grep vorlan "$work/loaded")"
done
if "$vexhost" --help | grep -q -- '--version'; then
    version=(--version)
else
    version=(--sim version)
fi
"$vexhost" "${version[@]}" >"$work/version.out" || fail "vexhost ${version[*]}"
grep -q '8\.2\.0' "$work/version.out" || fail "no version in: $(cat "$work/version.out")"

# A C host: headers and the component's folder from pkg-config.
export PKG_CONFIG_SYSROOT_DIR="$dest" PKG_CONFIG_PATH="$root/$libdir/pkgconfig"
read -r -a cflags <<<"$(pkg-config --cflags vorlan)"
componentdir="$(pkg-config --variable=componentdir vorlan)"
"${cc[@]}" -std=c99 -Wall -Wextra -Werror "${cflags[@]}" "$source" -o "$work/host" -ldl ||
    fail "compiling against the installed headers"
"$work/host" "$componentdir/libvorlan.so" >"$work/host.out" ||
    fail "the C host: $(cat "$work/host.out")"

# The example host, built from the installed copy with its Makefile, finds the component
# through pkg-config and the simulator through the simdir variable.
cp -r "$root/share/doc/vorlan-dev/examples/host" "$work/example"
make -s -C "$work/example" CC="${cc[*]}" >"$work/make.out" 2>&1 ||
    fail "building the installed example host: $(cat "$work/make.out")"
XRBIPMB_LIBRARY="$(pkg-config --variable=simdir vorlan)/libxrbipmb.so" XRBIPMB_BUS_KBPS=0 \
    "$work/example/vorlan-example-host" "$work/example.state" </dev/null >"$work/example.out" 2>&1 ||
    fail "the example host: $(cat "$work/example.out")"
grep -qx 'device rack0: Lab Rack 07' "$work/example.out" ||
    fail "the example host found no rack: $(cat "$work/example.out")"

# Manual pages render without a warning.
pages=("$root"/share/man/man*/*.gz)
# The IPMI library, where it was built, brings its rack file's page.
want=4
[ -e "$root/lib/vorlan/ipmi/libxrbipmb.so" ] || [ -n "$(find "$root/lib" -path '*/vorlan/ipmi/libxrbipmb.so')" ] &&
    want=5
[ ${#pages[@]} -eq $want ] || fail "expected $want manual pages, found: ${pages[*]}"
for page in "${pages[@]}"; do
    warnings="$(zcat "$page" | groff -ww -z -man 2>&1)$(mandoc -Tlint -Wwarning "$page" 2>&1)"
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done
[ -f "$root/share/bash-completion/completions/vexhost" ] || fail "no bash completion"
echo "installed under $prefix: vexhost runs, C hosts built and run, ${#pages[@]} manual pages clean"
