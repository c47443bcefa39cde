#!/usr/bin/env bash
# The package is reproducible: built again from the same build tree, after every file in it
# got a new time and under another umask, it is byte for byte the first one; and no file in
# it names the source or build folder.
# Usage: package-repro.sh <cpack> <CPackConfig.cmake> <folder holding the first .deb>
#                         <build folder> <source folder>
set -euo pipefail

cpack=$1
config=$2
first=("$3"/gyrovant_*.deb)
build=$(readlink -f "$4")
source=$(readlink -f "$5")
{ [ ${#first[@]} -eq 1 ] && [ -f "${first[0]}" ]; } || { echo "FAIL: expected one package in $3" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# As if the game had been built again later: the files that go into the package get the
# current time, and CPack runs a second later under a stricter umask.
touch "$build/game/gyrovant"
find "$build/data" -type f -exec touch {} +
sleep 1
(umask 077 && "$cpack" -G DEB -B "$work/second" --config "$config" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log" >&2; fail "the second package build failed"; }
second=("$work"/second/gyrovant_*.deb)

if ! cmp -s "${first[0]}" "${second[0]}"; then
    for deb in "${first[0]}" "${second[0]}"; do
        echo "--- $deb" >&2
        ar tvO "$deb" >&2 || true
        dpkg-deb -c "$deb" >&2 || true
    done
    fail "two builds of the same commit differ"
fi

dpkg-deb -x "${first[0]}" "$work/root"
dpkg-deb -e "${first[0]}" "$work/root/DEBIAN"
for path in "$source" "$build"; do
    named=$(grep -rlaF "$path" "$work/root" || true)
    [ -z "$named" ] || fail "the package names $path in: $named"
done
echo "package reproducible"
