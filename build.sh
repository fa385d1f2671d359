#!/usr/bin/env bash
# Sets up a Debian 12 or 13 machine for Lumora, builds it, and then runs it or its tests.
#
#   ./build.sh run             install what running needs, build without the tests, and
#                              start the program
#   ./build.sh test [PART...]  install what is missing, then build and test each part asked
#                              for (all five unless told): native (build/), sanitize (clang
#                              with AddressSanitizer, UndefinedBehaviorSanitizer and a minute
#                              of fuzzing, build-sanitize/), windows (Lumora.exe for i686 and
#                              x86_64 under Wine, build-windows-*/), release (the release
#                              made twice and compared, with no test build) and debian13 (the
#                              native part again in a fresh Debian 13 root that mmdebstrap
#                              makes in build-debian13/ and removes, beside the other parts,
#                              its output in build-debian13.log; skipped on Debian 13, where
#                              the others run already). Every part runs, even after one
#                              fails; a line each says how it went ("native: passed (104
#                              tests, 3 min 4 s)", "windows: FAILED (2 min 1 s)"), and the
#                              exit status is 1 if any failed.
#   ./build.sh bench           install what is missing, build, and print the benchmark table
#   ./build.sh release         install what is missing and make the release files of the
#                              commit checked out (HEAD) in dist/: the Debian package,
#                              Lumora.exe for i686 and x86_64, the source archive, SHA256SUMS
#
# The builds are the presets of CMakePresets.json (cmake --list-presets), which also serve
# by hand: `CTEST_PARALLEL_LEVEL=$(nproc) cmake --workflow --preset native` configures,
# builds and tests build/ (ctest runs one test at a time unless told).
# LUMORA_BUILD_DIR names the build folder (build/ unless told; the other parts' folders take
# its name with -sanitize, -windows-i686... after it), LUMORA_DIST_DIR the release folder
# (dist/), LUMORA_INSTALL=no stops with the list of missing packages instead of
# installing them, and LUMORA_DEBIAN=12 or 13 takes that release's package lists on a system
# whose /etc/os-release names neither (otherwise build.sh stops there and says so).
set -euo pipefail
cd "$(dirname "$0")"

what=${1:-run}
build_dir=${LUMORA_BUILD_DIR:-build}

# The release that runs picks the lists' few names that differ between releases (the clang
# runtime follows clang's version): /etc/os-release says which it is. LUMORA_DEBIAN=12 or 13
# takes that release's lists on another system (a derivative, or Debian testing).
release_id=$( . /etc/os-release 2>/dev/null && echo "${ID:-}:${VERSION_ID:-}:${VERSION_CODENAME:-}")
case "${LUMORA_DEBIAN:-$release_id}" in
    12 | debian:12:* | debian:*:bookworm) debian=12 clang_runtime=libclang-rt-14-dev ;;
    13 | debian:13:* | debian:*:trixie) debian=13 clang_runtime=libclang-rt-19-dev ;;
    *)
        [ -z "${LUMORA_DEBIAN:-}" ] || { echo "LUMORA_DEBIAN is 12 or 13, not $LUMORA_DEBIAN" >&2; exit 1; }
        echo "build.sh knows the packages of Debian 12 (bookworm) and 13 (trixie); this system" \
             "says \"$( . /etc/os-release 2>/dev/null && echo "${PRETTY_NAME:-}")\" in" \
             "/etc/os-release. LUMORA_DEBIAN=12 or 13 tries that release's package names." >&2
        exit 1
        ;;
esac

build_packages=(build-essential cmake ninja-build pkg-config qt6-base-dev libgl-dev
                libdbus-1-dev python3 fonts-dejavu-core)
# Every part of the tests needs these: GoogleTest, the private bus with its mock login
# manager, and the X desktop with its tools.
test_packages=(libgtest-dev googletest python3-dbus python3-dbusmock dbus-daemon xvfb xauth openbox
               xdotool wmctrl x11-apps x11-utils desktop-file-utils appstream dpkg-dev file
               # the desktops the window's look is tested under: Qt's gtk3 platform theme,
               # GNOME's GTK themes (Adwaita-dark), the Adwaita widget styles, qt6ct colours
               qt6-gtk-platformtheme
               gnome-themes-extra
               adwaita-qt6
               qt6ct
               # Debian 12's desktop portal with its GTK back end, which passes GNOME's
               # high-contrast switch on to the window, and dconf, which keeps that switch
               xdg-desktop-portal xdg-desktop-portal-gtk dconf-service
               # Debian's own checker, run on the built package
               lintian
               xfce4-session  # a real desktop session manager, for the power-off inside XFCE
               xfconf         # its settings daemon, which the session manager reads
               xfce4-power-manager  # Xfce's power manager, whose idle sleep waits while counting
               plasma-workspace  # Plasma's session manager (ksmserver) and shutdown service
               gnome-session-bin  # GNOME's session manager, run without its shell
               libglib2.0-bin  # glib-compile-schemas, for that session's own settings
               at-spi2-core   # the accessibility bus launcher, as a desktop session starts it
               python3-pyatspi  # a screen reader's view of the window, over AT-SPI
               valgrind  # the start-up counted in instructions, not seconds
               libx11-dev  # the bench's tick floor, a window on bare Xlib, built with the tests
               orca  # a real screen reader, to hear what it says of a new caption
               speech-dispatcher-espeak-ng)  # the voice Orca speaks with, to ALSA's null device
# Qt's Wayland plugin: without it the window cannot open on a desktop with Wayland alone (the
# package recommends it too), so running installs it as well. The tests' Wayland session:
# GNOME's compositor, headless, and the Xwayland it starts.
wayland_packages=(qt6-wayland)
test_packages+=("${wayland_packages[@]}" mutter xwayland)
# The rest of Plasma's session, on Debian 12 and 13 alike: its window manager (Plasma 6's
# shutdown asks KWin to close the windows first, on X11 too; Debian 13 ships kwin_x11 in a
# package of its own), and its power manager, whose idle sleep waits while Lumora counts.
test_packages+=(kwin-x11 powerdevil)
# The sanitize part: clang and its sanitizer and fuzzer runtimes.
sanitize_packages=(clang "$clang_runtime")
# The cross compilers, for Lumora.exe.
mingw_packages=(g++-mingw-w64-i686 g++-mingw-w64-x86-64)
# The windows part: the cross compilers, Wine for both processors (wine32 runs the 32-bit
# Lumora.exe, on Debian 13's Wine 10 as on 12's Wine 8), and the resource reader.
windows_packages=("${mingw_packages[@]}" wine wine64 wine32:i386 icoutils)
# A release: the Linux build, the cross compilers, git for the source archive, and the
# package's tools (dpkg-shlibdeps, and file, with which cpack finds the programs).
release_packages=("${build_packages[@]}" "${mingw_packages[@]}" git dpkg-dev file)
# The debian13 part: mmdebstrap with Debian's keys makes the root, git the copy of the
# commit; inside, the root's own build.sh installs what the native part needs.
debian13_packages=(mmdebstrap debian-archive-keyring git)

usage() {
    echo "usage: $0 run | test [native|sanitize|windows|release|debian13 ...] | bench | release" >&2
    exit 2
}
parts=()
case "$what" in
    run) packages=("${build_packages[@]}" "${wayland_packages[@]}") ;;
    test)
        parts=("${@:2}")
        ((${#parts[@]})) || parts=(native sanitize windows release debian13)
        packages=("${build_packages[@]}")
        for part in "${parts[@]}"; do
            case "$part" in
                native) packages+=("${test_packages[@]}") ;;
                sanitize) packages+=("${test_packages[@]}" "${sanitize_packages[@]}") ;;
                windows) packages+=("${test_packages[@]}" "${windows_packages[@]}") ;;
                # Two releases and their comparison, which builds no tests: python3-dbus only
                # because the test support package it uses imports the bus module.
                release) packages+=("${release_packages[@]}" python3-dbus) ;;
                # Debian 13 itself needs no second copy of Debian 13.
                debian13) ((debian == 13)) || packages+=("${debian13_packages[@]}") ;;
                *) usage ;;
            esac
        done
        ;;
    # The bench measures the Linux program only.
    bench) packages=("${build_packages[@]}" "${test_packages[@]}" python3-xlib) ;;
    release) packages=("${release_packages[@]}") ;;
    *) usage ;;
esac

# Another package manager (the automatic updates, PackageKit, a second apt) may hold
# apt's locks, often just after a desktop starts: every apt-get waits for them, up to
# ten minutes, instead of failing at once.
lock_wait=600
apt_get() {
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get -o DPkg::Lock::Timeout=$lock_wait "$@"
}
# apt-get update does not wait for the package lists' lock by itself (apt 2.6): it is
# tried again, within the same ten minutes, while its only complaint is that lock.
apt_update() {
    local deadline=$((SECONDS + lock_wait)) out said=
    while ! out=$(LC_ALL=C apt_get update -q 2>&1); do
        if [[ $out != *"Could not get lock"* ]] || ((SECONDS >= deadline)); then
            printf '%s\n' "$out" >&2
            return 1
        fi
        [ -n "$said" ] || echo "Another package manager is updating the package lists; waiting for it."
        said=yes
        sleep 5
    done
    printf '%s\n' "$out"
}

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    if [ "${LUMORA_INSTALL:-yes}" = no ]; then
        echo "Missing packages: ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    echo "(If another package manager is busy, this waits for it, up to $((lock_wait / 60)) minutes.)"
    # 32-bit Wine, for testing the 32-bit Lumora.exe, comes from the i386 architecture.
    # (dpkg takes no lock to add an architecture.)
    if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        "${sudo[@]}" dpkg --add-architecture i386
    fi
    apt_update
    apt_get install -y -q --no-install-recommends "${missing[@]}"
fi

# Configures the folder $2 with the configure preset $1 of CMakePresets.json, the options
# after them added, and builds it. The folder given wins over the preset's own (build/,
# build-sanitize/...), for LUMORA_BUILD_DIR.
build_with() {
    cmake --preset "$1" -B "$2" "${@:3}"
    cmake --build "$2"
}

# The release files of the commit checked out, in $1. Everything is built from that
# commit's source archive, unpacked in a folder of its own, so that uncommitted changes
# stay out and the archive is known to build. The same commit gives the same bytes
# wherever and whenever it is built: the build folders are mapped out of the programs,
# Lumora.exe carries no link time, and the package's times are the release date beside
# project(VERSION).
make_release() {
    local dist work version src arch
    dist=$(realpath -m "$1")
    work=$(realpath -m "$build_dir-release")
    version=$(git show HEAD:CMakeLists.txt | sed -n 's/^project(Lumora VERSION \([0-9.]*\).*/\1/p')
    [ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }
    [ -z "$(git status --porcelain --untracked-files=no)" ] ||
        echo "Releasing $(git rev-parse --short HEAD) as committed; the changes not committed are left out."
    # The package's modes come from the files' own, which the umask shapes.
    umask 022
    rm -rf "$work" "$dist"
    mkdir -p "$work" "$dist"
    git archive --format=tar.gz --prefix="lumora-$version/" -o "$dist/lumora-$version.tar.gz" HEAD
    tar -xzf "$dist/lumora-$version.tar.gz" -C "$work"
    src="$work/lumora-$version"

    cmake -S "$src" --preset release -B "$work/linux"
    cmake --build "$work/linux"
    cpack -G DEB --config "$work/linux/CPackConfig.cmake" -B "$work/package"
    cp "$work/package/lumora_${version}_"*.deb "$dist/"
    for arch in i686 x86_64; do
        cmake -S "$src" --preset "windows-$arch" -B "$work/windows-$arch" -DBUILD_TESTING=OFF
        cmake --build "$work/windows-$arch" --target Lumora
        cp "$work/windows-$arch/window/win32/Lumora.exe" "$dist/Lumora-$version-$arch.exe"
    done
    (cd "$dist" && LC_ALL=C sha256sum -- * > SHA256SUMS)
    echo "Release $version of $(git rev-parse --short HEAD) in $dist:"
    (cd "$dist" && ls -l)
}

case "$what" in
    run)
        # Only what running needs: no tests, and none of the packages they need.
        build_with release "$build_dir"
        exec "$build_dir/window/qt/lumora"
        ;;
    release)
        make_release "${LUMORA_DIST_DIR:-dist}"
        exit
        ;;
    bench)
        build_with native "$build_dir"
        exec /usr/bin/python3 bench/run.py "$build_dir" "${LUMORA_BENCH_RUNS:-5}" \
            "${LUMORA_BENCH_COUNTDOWNS:-${LUMORA_BENCH_RUNS:-5}}"
        ;;
esac

# Each part's tally in a folder of the run's own: the number of tests each run of the part
# passed, one line a run, in a file named by the part, the output of the run it is read from
# beside it (PART.out), and the part's line for the summary (PART.result).
tally=$(mktemp -d)
beside=
# A part running beside the others is stopped with them, and waited for, so that it clears
# what it made.
stop_beside() {
    [ -n "$beside" ] || return 0
    kill -TERM -- -"$beside" 2>/dev/null || true
    wait "$beside" 2>/dev/null || true
    beside=
}
trap 'stop_beside; rm -rf "$tally"' EXIT

# Runs the command after $1, its output shown and kept, and adds to the part's tally the
# number that the sed expression $1 reads from that output.
counted() {
    "${@:2}" 2>&1 | tee "$tally/$part.out"
    sed -n "$1" "$tally/$part.out" >> "$tally/$part"
}

# Runs the tests of the build folder $1 with the options of its test preset (the options
# after $1). ctest 3.25 with --preset tests the preset's own folder whenever that exists,
# --test-dir or not, so the folder is given here with the preset's options said again.
run_ctest() {
    counted 's/.* tests failed out of \([0-9]*\)$/\1/p' \
        ctest --test-dir "$1" --output-on-failure -j "$(nproc)" "${@:2}"
}

# 3 min 4 s since $1 (a time in SECONDS)
took() {
    local s=$((SECONDS - $1))
    if ((s < 60)); then echo "$s s"; else echo "$((s / 60)) min $((s % 60)) s"; fi
}

# The debian13 part: a fresh Debian 13 root, made by mmdebstrap in $build_dir-debian13/, with
# the commit checked out (HEAD, as committed) in /src, where `./build.sh test native` runs as
# on a new machine, CI passed through. The root is bound on itself, so that the tests'
# `unshare --mount-proc` finds / a mount point, and has /proc, /sys, /dev and a /tmp and /run
# of its own, all in a mount and a process namespace of the part's own: whichever way the part
# ends, its processes end with that namespace's first one and the mounts go with them, and
# then the root is removed.
debian13() {
    # Not local: the traps use them after the function, as the part's subshell ends.
    root=$(realpath -m "$build_dir-debian13") inside=
    local shown
    trap '"${sudo[@]}" rm -rf --one-file-system "$root"' EXIT
    # Killed, unshare kills the namespace's first process, and with it every other one; the
    # build is waited for in the background, so that this comes at once, even while apt,
    # which holds off Ctrl-C while dpkg works, installs inside.
    trap '[ -z "$inside" ] || { kill -KILL "$inside"; wait "$inside"; } 2>/dev/null || true
          exit 130' INT TERM HUP
    "${sudo[@]}" rm -rf --one-file-system "$root"
    "${sudo[@]}" mmdebstrap --variant=minbase trixie "$root" \
        "deb http://deb.debian.org/debian trixie main" \
        "deb http://deb.debian.org/debian trixie-updates main" \
        "deb http://security.debian.org/debian-security trixie-security main"
    "${sudo[@]}" mkdir "$root/src"
    git archive HEAD | "${sudo[@]}" tar -x -C "$root/src"
    mkfifo "$tally/debian13.pipe"
    tee "$tally/debian13.out" < "$tally/debian13.pipe" &
    shown=$!
    # The namespace's first process stays the shell that waits for the build (no exec): the
    # first one ignores every signal it has no handler for, and the build must not.
    "${sudo[@]}" unshare --mount --propagation private --pid --fork --kill-child bash -c '
        set -e
        root=$1
        mount --bind "$root" "$root"
        mount -t proc proc "$root/proc"
        mount --rbind /sys "$root/sys"
        mount --rbind /dev "$root/dev"
        mount -t tmpfs tmpfs "$root/tmp"
        mount -t tmpfs tmpfs "$root/run"
        mkdir -p "$root/run/lock" "$root/run/user"
        cp /etc/resolv.conf "$root/etc/resolv.conf"
        chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            HOME=/root LANG=C.UTF-8 ${2:+CI=$2} /bin/bash -c "cd /src && exec ./build.sh test native" ||
            exit' debian13 "$root" "${CI:-}" > "$tally/debian13.pipe" 2>&1 &
    inside=$!
    wait "$inside"
    inside=
    wait "$shown"
    sed -n 's/^native: passed (\([0-9]*\) tests.*/\1/p' "$tally/debian13.out" >> "$tally/debian13"
}

# Runs the part $1 until its first failure (set -e holds in the subshell, which is no
# condition, and a failure ends only that) and writes its line for the summary.
run_part() {
    local part=$1 began=$SECONDS status
    : > "$tally/$part"
    set +e
    (
        set -e
        case "$part" in
            native)
                build_with native "$build_dir"
                run_ctest "$build_dir"
                ;;
            sanitize)
                # Every unit and widget test again with AddressSanitizer and
                # UndefinedBehaviorSanitizer, and a minute of fuzzing the picker texts.
                build_with sanitize "$build_dir-sanitize"
                run_ctest "$build_dir-sanitize" -L 'unit|widget|fuzz'
                ;;
            windows)
                # Lumora.exe for 32- and 64-bit Windows, each tested under Wine.
                for arch in i686 x86_64; do
                    build_with "windows-$arch" "$build_dir-windows-$arch"
                    run_ctest "$build_dir-windows-$arch"
                done
                ;;
            release)
                # Two release builds of the commit, in two folders at once, compared byte
                # for byte, with no build of the tests first.
                counted 's/^Ran \([0-9]*\) tests\{0,1\} in .*/\1/p' \
                    env PYTHONPATH="$PWD/tests:$PWD/resources" /usr/bin/python3 \
                    tests/build/test_release.py
                ;;
            debian13) debian13 ;;
        esac
    )
    status=$?
    set -e
    if ((status == 0)); then
        tests=$(awk '{n += $1} END {print n + 0}' "$tally/$part")
        echo "$part: passed ($tests tests, $(took "$began"))" > "$tally/$part.result"
    else
        echo "$part: FAILED ($(took "$began"))" > "$tally/$part.result"
    fi
}

# Every part asked for runs, even after one fails, and each has a line in the summary.
# The debian13 part runs beside the others, from the start: most of its time is Debian 13's
# packages coming in and being set up, which waits on the network and dpkg more than on the
# processors. Its output goes to a file, shown once the others are done. On Debian 13 itself
# the other parts already run there, and it is skipped.
# Ctrl-C stops them all, whatever the program it came to does with it.
trap 'stop_beside; exit 130' INT
if [[ " ${parts[*]} " == *" debian13 "* ]]; then
    if ((debian == 13)); then
        echo "debian13: skipped (this machine runs Debian 13, as the other parts did)" > "$tally/debian13.result"
    elif ((${#parts[@]} > 1)); then
        echo "debian13: runs beside the other parts; its output goes to $build_dir-debian13.log and shows when they are done"
        # In a process group of its own (job control on for it alone), so that it can be
        # stopped as a whole; the shell that writes its summary line outlives the stop (its TERM
        # handler does nothing), so that waiting for it waits for the part's own clearing up.
        set -m
        { trap : TERM; run_part debian13; } > "$build_dir-debian13.log" 2>&1 < /dev/null &
        beside=$!
        set +m
    fi
fi
for part in "${parts[@]}"; do
    [ -e "$tally/$part.result" ] || [[ $part == debian13 && -n $beside ]] || run_part "$part"
done
if [ -n "$beside" ]; then
    wait "$beside" || true
    beside=
    echo
    # Each line marked, so that its own summary lines are not taken for these parts'.
    echo "debian13's output ($build_dir-debian13.log), each line after \"| \":"
    sed 's/^/| /' "$build_dir-debian13.log"
fi
echo
failed=0
for part in "${parts[@]}"; do
    cat "$tally/$part.result"
    grep -q FAILED "$tally/$part.result" && failed=1
done
exit "$failed"
