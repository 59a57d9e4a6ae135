#!/usr/bin/env bash
# host_imports.sh COMPONENT HOST ALLOW-LIST
# Fails when the component imports from the host library an operation that the allow-list
# (the host's contract) does not name: against a host that lacks it, the component would
# not load. Lists every such import.
set -euo pipefail
export LC_ALL=C
component=$1 host=$2 allow=$3

# The build's own spelling of the allow-list's size_t and uint64_t, by the ELF class.
case "$(od -An -tx1 -j4 -N1 "$component" | tr -d ' ')" in
    01) size_t='unsigned int' uint64_t='unsigned long long' ;;
    02) size_t='unsigned long' uint64_t='unsigned long' ;;
    *) echo "$component: not an ELF file" >&2; exit 2 ;;
esac

undefined=$(nm -D --undefined-only "$component" | awk '{print $NF}' | sed 's/@.*//' | sort -u)
defined=$(nm -D --defined-only "$host" | awk '{print $NF}' | sort -u)
imports=$(comm -12 <(printf '%s\n' "$undefined") <(printf '%s\n' "$defined") | c++filt |
    sed -e 's/std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >/std::string/g' \
        -e 's/ *\[abi:cxx11\]//g' | sort -u)
if [ -z "$imports" ]; then
    echo "no imports of $host found in $component" >&2
    exit 2
fi
allowed=$(grep -v -e '^#' -e '^$' "$allow" |
    sed -e "s/\bsize_t\b/$size_t/g" -e "s/\buint64_t\b/$uint64_t/g" | sort -u)
outside=$(comm -23 <(printf '%s\n' "$imports") <(printf '%s\n' "$allowed"))
if [ -n "$outside" ]; then
    echo "$(basename "$component") imports operations of $(basename "$host") outside the host contract:"
    printf '%s\n' "$outside" | sed 's/^/  /'
    exit 1
fi
echo "$(basename "$component") imports only host contract operations"
