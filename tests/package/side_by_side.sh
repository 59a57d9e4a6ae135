#!/usr/bin/env bash
# side_by_side.sh AMD64_DIR I386_DIR: installs the i386 component, development files and
# simulator beside all the amd64 packages on this machine (apt-get, as root), then builds
# the installed example host for each architecture with that architecture's pkg-config and
# runs it against that architecture's component and simulator. The packages this script
# installed are purged again at the end. It changes the machine: scripts/package runs it,
# never CTest.
set -euo pipefail
amd64="$(cd "$1" && pwd)" i386="$(cd "$2" && pwd)"
fail() { echo "FAIL: $*" >&2; exit 1; }
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
packages=(vorlan vorlan-dev vorlan-sim vorlan-sim-dev)
wanted=()
for package in "${packages[@]}"; do wanted+=("$package:i386" "$package:amd64"); done
wanted+=(vexhost:amd64)
# Only what was not installed before is removed afterwards.
fresh=()
for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        fresh+=("$package")
done
work="$(mktemp -d)"
cleanup() {
    [ ${#fresh[@]} -eq 0 ] || $sudo dpkg --purge "${fresh[@]}" >/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
debs=("$amd64"/*.deb)
for package in "${packages[@]}"; do debs+=("$i386/${package}"_*_i386.deb); done
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${debs[@]}" \
    >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install"; }
for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" | grep -q "install ok installed" ||
        fail "$package is not installed beside the others"
done
vexhost --sim id >"$work/id.out" 2>&1 || fail "vexhost: $(cat "$work/id.out")"
grep -q '^rack0 ' "$work/id.out" || fail "vexhost found no rack"

# Each architecture's host, built the way a host vendor builds it.
for arch in i386 amd64; do
    case "$arch" in
        i386) triplet=i386-linux-gnu cc="gcc -m32" class=ELF32 ;;
        amd64) triplet=x86_64-linux-gnu cc=gcc class=ELF64 ;;
    esac
    export PKG_CONFIG_LIBDIR="/usr/lib/$triplet/pkgconfig:/usr/share/pkgconfig"
    cp -r /usr/share/doc/vorlan-dev/examples/host "$work/$arch"
    make -s -C "$work/$arch" CC="$cc" >"$work/$arch.make" 2>&1 ||
        fail "building the $arch example host: $(cat "$work/$arch.make")"
    readelf -h "$work/$arch/vorlan-example-host" | grep -q "Class: *$class" ||
        fail "the $arch example host is not $class"
    componentdir="$(realpath -m "$(pkg-config --variable=componentdir vorlan)")"
    [ "$componentdir" = "/usr/lib/$triplet/vorlan" ] || fail "$arch componentdir: $componentdir"
    XRBIPMB_LIBRARY="$(pkg-config --variable=simdir vorlan)/libxrbipmb.so" XRBIPMB_BUS_KBPS=0 \
        "$work/$arch/vorlan-example-host" "$work/$arch.state" </dev/null >"$work/$arch.out" 2>&1 ||
        fail "the $arch example host: $(cat "$work/$arch.out")"
    grep -qx 'device rack0: Lab Rack 07' "$work/$arch.out" ||
        fail "the $arch example host found no rack: $(cat "$work/$arch.out")"
done
echo "installed side by side: ${wanted[*]}; the i386 and amd64 example hosts ran"
