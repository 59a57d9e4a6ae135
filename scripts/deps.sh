# Installs, with apt-get, the Debian packages that building and testing need and that are
# missing. Sourced by scripts/run and scripts/test. Set VORLAN_NO_INSTALL=1 to skip.
vorlan_install_packages() {
    [ "${VORLAN_NO_INSTALL:-0}" = 1 ] && return 0
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}" >&2
    if printf '%s\n' "${missing[@]}" | grep -q ':i386$'; then
        dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
    fi
    $sudo apt-get update -q >&2
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
}

# libopenipmi-dev: the access library over standard IPMI (xrbipmb/ipmi/), built where found.
VORLAN_BASE_PACKAGES=(cmake make g++ libpugixml-dev gettext nlohmann-json3-dev libopenipmi-dev)
# Installing and packaging (scripts/package and the package tests): manual page checkers,
# the completion, pkg-config, dpkg-shlibdeps and lintian.
VORLAN_PACKAGE_PACKAGES=(groff mandoc bash-completion pkg-config dpkg-dev file lintian)
# The host program's JSON and metrics are checked with the system's python3, and its
# metrics file with node_exporter's textfile collector. The example host in C
# (examples/host/) reads documents with expat.
VORLAN_TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev g++-multilib
                      libexpat1-dev libexpat1-dev:i386
                      libpugixml-dev:i386 libgtest-dev:i386 libgmock-dev:i386 libbenchmark-dev:i386
                      libfreeipmi-dev freeipmi-tools clang-format-14 libxml2-utils
                      openipmi ipmitool libssl3:i386
                      python3 python3-jsonschema python3-prometheus-client python3-polib prometheus
                      prometheus-node-exporter
                      "${VORLAN_PACKAGE_PACKAGES[@]}" chromium)
# The report's browser test drives chromium with Playwright from npm. A machine that has
# node and npm from elsewhere keeps them; the Debian packages only when they are missing.
command -v node >/dev/null 2>&1 || VORLAN_TEST_PACKAGES+=(nodejs)
command -v npm >/dev/null 2>&1 || VORLAN_TEST_PACKAGES+=(npm)
# scripts/fuzz only: clang with the libFuzzer runtime, and valgrind for scripts/valgrind-check.
VORLAN_FUZZ_PACKAGES=(clang libclang-rt-14-dev)
VORLAN_VALGRIND_PACKAGES=(valgrind)
