#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
# SPDX-License-Identifier: Apache-2.0
# The checks a Debian developer runs on a release, one per call:
#   checks.sh licences      every file says its copyright and licence (reuse lint)
#   checks.sh lintian       lintian --pedantic finds no error and no warning in the source or
#                           binary packages
#   checks.sh hardening     every program is built hardened (hardening-check), and none keeps
#                           the path it was built in
#   checks.sh reproducible  a second build of the same sources gives byte-identical packages
#   checks.sh manpages      the manual pages pass mandoc -Tlint
# The package checks build the packages first (scripts/package, which skips sources it has
# built) and exit 77 (skipped) without root or debootstrap.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
debs=$repo/build/package/debs
check=${1:?"usage: checks.sh licences|lintian|hardening|reproducible|manpages"}

skip() { echo "checks: skipped: $*"; exit 77; }
fail() { echo "checks: FAILED: $*" >&2; exit 1; }
need() { command -v "$1" >/dev/null || skip "needs $1 (scripts/setup installs it)"; }
packages() {
    [[ $(id -u) -eq 0 ]] || skip "needs root (the packages are built in a chroot)"
    command -v debootstrap >/dev/null || skip "needs debootstrap"
    "$repo/scripts/package" "$@" >"$repo/build/package-$check.log" 2>&1 ||
        { tail -30 "$repo/build/package-$check.log"; fail "scripts/package $*"; }
}

case $check in
licences)
    need reuse
    cd "$repo" && reuse lint
    ;;
lintian)
    need lintian
    packages
    # Warnings count as errors here; an override in debian/ carries its reason.
    out=$(lintian --pedantic --fail-on error,warning --display-info "$debs"/*.dsc "$debs"/*.deb 2>&1) ||
        { echo "$out"; fail "lintian"; }
    [[ -z $out ]] || echo "$out"
    echo "checks: lintian found no error and no warning"
    ;;
hardening)
    need hardening-check
    packages
    unpacked=$(mktemp -d)
    trap 'rm -rf "$unpacked"' EXIT
    for deb in "$debs"/salvo_*.deb "$debs"/salvo-server_*.deb; do dpkg-deb -x "$deb" "$unpacked"; done
    programs=("$unpacked"/usr/games/salvo "$unpacked"/usr/bin/salvo-server "$unpacked"/usr/bin/salvo-load)
    # Debian 12's C start files carry no IBT/SHSTK note, so no program linked there is marked
    # for control-flow protection (/usr/bin/ls neither): the check is left to the instructions
    # below, which the compiler puts at every function the program's own code has.
    hardening-check --nocfprotection "${programs[@]}" || fail "hardening-check"
    for program in "${programs[@]}"; do
        (($(objdump -d --no-show-raw-insn "$program" | grep -c endbr64) > 0)) ||
            fail "$(basename "$program") has no control-flow protection (endbr64)"
    done
    for program in "${programs[@]}"; do
        ! grep -qa -e "/build/salvo" -e "$repo" "$program" || fail "$(basename "$program") keeps its build path"
    done
    echo "checks: every program is hardened and keeps no build path"
    ;;
reproducible)
    packages
    again=$repo/build/package/again
    packages --nocheck --out "$again"
    status=0
    for deb in "$debs"/*.deb; do
        if cmp -s "$deb" "$again/$(basename "$deb")"; then
            echo "checks: the same: $(basename "$deb")"
        else
            echo "checks: differs: $(basename "$deb")"
            status=1
        fi
    done
    ((status == 0)) || fail "a second build gave other packages (diffoscope shows how)"
    ;;
manpages)
    need mandoc
    cd "$repo/packaging/man"
    out=$(mandoc -Tlint -W warning ./*.[0-9] 2>&1) || { echo "$out"; fail "mandoc -Tlint"; }
    echo "checks: the manual pages pass mandoc -Tlint"
    ;;
*) fail "no check named $check" ;;
esac
