#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
# SPDX-License-Identifier: Apache-2.0
# Installs the salvo and salvo-server packages into a clean Debian 12 chroot and plays there with
# nothing from the build tree; with `piuparts`, has piuparts install and purge them instead (a test
# of its own, which runs beside the others). Exits 77 (skipped) without root or debootstrap.
#
#   tests/package/install-test.sh [piuparts]
#
# The minbase chroot and the downloaded packages are cached in $SALVO_CACHE
# (default /var/cache/salvo); every run unpacks a fresh copy of the chroot.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
cache=${SALVO_CACHE:-/var/cache/salvo}

skip() { echo "install-test: skipped: $*"; exit 77; }
[[ $(id -u) -eq 0 ]] || skip "needs root (chroot, mounts)"
command -v debootstrap >/dev/null || skip "needs debootstrap"

step() { echo "install-test: $*"; }
fail() { echo "install-test: FAILED: $*" >&2; exit 1; }

mode=${1:-install}
host_sources=/etc/apt/sources.list.d/debian.sources
mkdir -p "$cache/apt-archives/partial"
# One run at a time: the chroots of two runs share the downloaded packages and apt's lock on them.
exec {lock}>"$cache/.$mode-test.lock"
flock -w 900 "$lock" || fail "another run has held $cache/.$mode-test.lock for 15 minutes"
base="$cache/bookworm-minbase.tar"
[[ -f $base ]] || "$repo/scripts/make-minbase" "$base" || fail "making the minbase chroot"

step "building the packages"
"$repo/scripts/package" >"$repo/build/package-$mode-test.log" 2>&1 ||
    { tail -30 "$repo/build/package-$mode-test.log"; fail "scripts/package"; }
debs=("$repo"/build/package/debs/salvo_*.deb "$repo"/build/package/debs/salvo-server_*.deb)

work=$(mktemp -d "/tmp/salvo-$mode.XXXXXX")
mounts=()
unmount_all() {
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[i]}" 2>/dev/null || true; done
    mounts=()
}
cleanup() {
    unmount_all
    if mountpoint -q "$work"; then umount -l "$work"; fi
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT
bind() { mkdir -p "$root$2"; mount --bind "$1" "$root$2"; mounts+=("$root$2"); }
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games HOME=/root LANG=C.UTF-8 "$@"; }
unpack_root() {  # unpack_root TAR: a fresh chroot in $root with the host's /proc, /dev and resolver
    mkdir -p "$root"
    tar -C "$root" -xf "$1"
    mount -t proc proc "$root/proc"; mounts+=("$root/proc")
    bind /dev /dev
    cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
}

# piuparts installs and purges in a chroot of its own and compares what is left; it needs the
# mirror, so a machine without one skips it.
if [[ $mode == piuparts ]]; then
    command -v piuparts >/dev/null || skip "piuparts is not installed"
    [[ -f $host_sources ]] || skip "no Debian mirror known ($host_sources)"
    mirror=$(awk '/^URIs:/ { print $2; exit }' "$host_sources")
    # piuparts copies its chroot and writes every package's files into it, then reads them all
    # back: in memory, beside a build and three other tests on two cores, none of that waits on
    # the disk, and its copy is made of hard links.
    mount -t tmpfs -o size=3g salvo-piuparts "$work"
    # piuparts installs the packages' dependencies before it takes its first look and leaves them
    # out of what it compares; most of its time went on installing the same two hundred packages
    # again. A chroot that has them, kept per list of dependencies, starts it where that ends.
    depends=$(for deb in "${debs[@]}"; do dpkg-deb -f "$deb" Pre-Depends; dpkg-deb -f "$deb" Depends; done |
        grep -v '^$' | paste -sd, -)
    key=$({ stat -c '%s %Y' "$base"; echo "$depends"; echo "with apt's lists"; } | sha256sum | cut -c1-16)
    prepared="$cache/piuparts-base-$key.tar"
    if [[ ! -f $prepared ]]; then
        step "preparing a chroot with the packages' dependencies (once; cached in $prepared)"
        root=$work/prepare
        unpack_root "$base"
        cp "$host_sources" "$root/etc/apt/sources.list.d/salvo-deps.sources"
        { in_root apt-get update -q &&
            in_root env DEBIAN_FRONTEND=noninteractive apt-get satisfy -y -q --no-install-recommends "$depends" &&
            in_root apt-get clean; } >"$repo/build/piuparts-base.log" 2>&1 ||
            { tail -30 "$repo/build/piuparts-base.log"; fail "installing the packages' dependencies"; }
        # The lists stay: piuparts's own `apt-get update` then asks the mirror only whether they
        # changed.
        rm -f "$root/etc/apt/sources.list.d/salvo-deps.sources"
        unmount_all
        tar -C "$root" -cf "$prepared.partial" . && mv "$prepared.partial" "$prepared"
        ls -1t "$cache"/piuparts-base-*.tar | tail -n +3 | xargs -r rm -f
        rm -rf "$root"
    fi
    pristine=$work/pristine
    mkdir "$pristine"
    tar -C "$pristine" -xf "$prepared"
    if piuparts --existing-chroot="$pristine" --hard-link --tmpdir="$work" --distribution=bookworm \
        --mirror="$mirror main" --no-upgrade-test --warn-on-others --skip-logrotatefiles-test "${debs[@]}" \
        >"$repo/build/piuparts.log" 2>&1; then
        step "ok: piuparts: $(grep -m1 'PASS:' "$repo/build/piuparts.log" | sed 's/.*PASS: //')"
    elif grep -qiE "temporary failure|could not resolve|failed to fetch" "$repo/build/piuparts.log"; then
        skip "piuparts: the mirror cannot be reached"
    else
        tail -40 "$repo/build/piuparts.log"
        fail "piuparts"
    fi
    exit 0
fi

root=$work/root
unpack_root "$base"
bind "$cache/apt-archives" /var/cache/apt/archives
[[ -f $host_sources ]] && cp "$host_sources" "$root/etc/apt/sources.list.d/" && : >"$root/etc/apt/sources.list"
mkdir -p "$root/tmp/debs"
cp "${debs[@]}" "$root/tmp/debs/"
# Docs are kept: the manual pages are part of what is tested.
rm -f "$root/etc/dpkg/dpkg.cfg.d/excludes"

step "installing $(cd "$root/tmp/debs" && echo *.deb) into a clean chroot"
in_root apt-get update -q >"$root/tmp/apt.log" 2>&1 || { tail -20 "$root/tmp/apt.log"; fail "apt-get update"; }
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "${debs[@]/#*\//\/tmp\/debs\/}" man-db bash-completion >>"$root/tmp/apt.log" 2>&1 ||
    { tail -30 "$root/tmp/apt.log"; fail "apt-get install of the packages"; }

expect() {  # expect NAME PATTERN COMMAND...: the command succeeds and its output matches
    local name=$1 pattern=$2 out
    shift 2
    out=$(in_root "$@" 2>&1) || { echo "$out" | tail -20; fail "$name: exit status $?"; }
    grep -qE -- "$pattern" <<<"$out" || { echo "$out" | tail -20; fail "$name: no line matching /$pattern/"; }
    step "ok: $name"
}

[[ ! -e $root$repo ]] || fail "the build tree is visible in the chroot"
expect "salvo --headless --selfplay 10" "Number of games: 10" \
    salvo --headless --selfplay 10 --seed 1
expect "salvo finds its installed sounds" "^sounds found$" \
    sh -c 'salvo --headless --frames 5 2>&1 | grep "no sound file" || echo "sounds found"'
expect "salvo --headless --autoplay wins or loses a game at Easy" "Autoplay game 1: (won|lost)" \
    salvo --headless --autoplay --games 1 --difficulty 1 --seed 2 --player tester
expect "salvo scores Easy" "tester" salvo scores Easy --player tester
expect "salvo-server --help" "--data-dir" salvo-server --help
expect "salvo-load --help" "--rooms" salvo-load --help
for page in man6/salvo.6 man6/salvo-scores.6 man8/salvo-server.8 man1/salvo-load.1; do
    expect "man -l $page" "NAME" sh -c "MANWIDTH=80 man -l /usr/share/man/$page.gz | col -b"
done
complete_words() {  # the completions bash offers for the words given, the last one being typed
    in_root bash -c 'source /usr/share/bash-completion/bash_completion
        source /usr/share/bash-completion/completions/salvo
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
        _salvo; echo "${COMPREPLY[*]}"' complete "$@"
}
[[ $(complete_words salvo sc) == scores ]] || fail "bash completion of the scores command"
[[ $(complete_words salvo scores R) == Regular ]] || fail "bash completion of a board"
[[ $(complete_words salvo --head) == --headless ]] || fail "bash completion of an option"
step "ok: bash completion"

# Validators run from the host against the installed files: the chroot stays minimal.
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "desktop-file-validate"
    step "ok: desktop-file-validate"
else
    step "skipped desktop-file-validate: not installed"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"
    step "ok: appstreamcli validate"
else
    step "skipped appstreamcli validate: not installed"
fi
# systemd-analyze runs inside the chroot, where the unit's program and manual page are.
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends systemd \
    >>"$root/tmp/apt.log" 2>&1 || { tail -30 "$root/tmp/apt.log"; fail "apt-get install systemd"; }
out=$(in_root systemd-analyze verify /lib/systemd/system/salvo-server.service 2>&1) ||
    { echo "$out"; fail "systemd-analyze verify"; }
# verify also reports a unit's problems while exiting 0.
if grep "salvo-server" <<<"$out"; then fail "systemd-analyze verify reported the unit"; fi
step "ok: systemd-analyze verify"
for icon in 16 32 48 64 128 256; do
    file "$root/usr/share/icons/hicolor/${icon}x${icon}/apps/salvo.png" | grep -q "$icon x $icon" ||
        fail "icon ${icon}x${icon} has the wrong size"
done
step "ok: icons at the theme's sizes"

# A released program's manners: its version, and one line when it has nothing to show on.
version=$(dpkg-parsechangelog -l "$repo/debian/changelog" -S Version)
for program in salvo salvo-server salvo-load; do
    expect "$program --version" "^$program $version\$" "$program" --version
done
for mode in --xr ""; do
    out=$(in_root salvo $mode 2>&1) && fail "salvo $mode without a display or runtime exited 0"
    [[ $(wc -l <<<"$out") -eq 1 ]] || { echo "$out"; fail "salvo $mode printed more than one line"; }
    step "ok: salvo $mode without a display or runtime says so in one line: $out"
done

# The package enables the unit (no systemd runs in a chroot to start it) and its purge undoes it.
wants=/etc/systemd/system/multi-user.target.wants/salvo-server.service
[[ -L $root$wants ]] || fail "installing salvo-server did not enable its unit"
step "ok: the unit is enabled on install"

if command -v autopkgtest >/dev/null; then
    mkdir -p "$root/tmp/autopkgtest"
    autopkgtest --no-built-binaries "$repo"/build/package/debs/*.dsc "${debs[@]}"         -- chroot "$root" >"$repo/build/autopkgtest.log" 2>&1 ||
        { tail -40 "$repo/build/autopkgtest.log"; fail "autopkgtest"; }
    sed -n '/@@@@ summary/,$p' "$repo/build/autopkgtest.log" | grep -E '^(headless-game|server-health) ' |
        sed 's/^/install-test: autopkgtest: /'
    step "ok: autopkgtest"
else
    step "skipped autopkgtest: not installed"
fi

in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q salvo salvo-server \
    >>"$root/tmp/apt.log" 2>&1 || { tail -30 "$root/tmp/apt.log"; fail "apt-get purge"; }
[[ ! -e $root$wants && ! -L $root$wants ]] || fail "purging salvo-server left its unit enabled"
for left in /usr/games/salvo /usr/bin/salvo-server /usr/share/salvo; do
    [[ ! -e $root$left ]] || fail "purging left $left"
done
step "ok: purge removes the programs and disables the unit"

echo "install-test: all checks passed"
