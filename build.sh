#!/usr/bin/env bash
# Sets up a Debian 12 machine for Lumora, builds it, and then runs it or its tests.
#
#   ./build.sh run             install what is missing, build, and start the program
#   ./build.sh test [PART...]  install what is missing, build, and run the tests through
#                              ctest; the parts are native (build/), sanitize (clang with
#                              AddressSanitizer, UndefinedBehaviorSanitizer and a minute of
#                              fuzzing, build-sanitize/) and windows (Lumora.exe for i686
#                              and x86_64 under Wine, build-windows-*/); all three unless told
#   ./build.sh bench           install what is missing, build, and print the benchmark table
set -euo pipefail
cd "$(dirname "$0")"

what=${1:-run}
build_dir=${LUMORA_BUILD_DIR:-build}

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
               # Debian's own checker, run on the built package
               lintian
               xfce4-session  # a real desktop session manager, for the power-off inside XFCE
               xfconf         # its settings daemon, which the session manager reads
               plasma-workspace  # Plasma's session manager (ksmserver) and shutdown service
               at-spi2-core   # the accessibility bus launcher, as a desktop session starts it
               python3-pyatspi  # a screen reader's view of the window, over AT-SPI
               valgrind)  # the start-up counted in instructions, not seconds
# The sanitize part: clang and its sanitizer and fuzzer runtimes.
sanitize_packages=(clang libclang-rt-14-dev)
# The windows part: the cross compilers, Wine for both processors, and the resource reader.
windows_packages=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64 wine32:i386 icoutils)

usage() {
    echo "usage: $0 run | test [native|sanitize|windows ...] | bench" >&2
    exit 2
}
parts=()
case "$what" in
    run) packages=("${build_packages[@]}") ;;
    test)
        parts=("${@:2}")
        ((${#parts[@]})) || parts=(native sanitize windows)
        packages=("${build_packages[@]}" "${test_packages[@]}")
        for part in "${parts[@]}"; do
            case "$part" in
                native) ;;
                sanitize) packages+=("${sanitize_packages[@]}") ;;
                windows) packages+=("${windows_packages[@]}") ;;
                *) usage ;;
            esac
        done
        ;;
    # The bench measures the Linux program only.
    bench) packages=("${build_packages[@]}" "${test_packages[@]}" python3-xlib) ;;
    *) usage ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    # 32-bit Wine, for testing the 32-bit Lumora.exe, comes from the i386 architecture.
    if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        "${sudo[@]}" dpkg --add-architecture i386
    fi
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends \
        "${missing[@]}"
fi

build_native() {
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$build_dir"
}

case "$what" in
    run)
        build_native
        exec "$build_dir/window/lumora"
        ;;
    bench)
        build_native
        exec /usr/bin/python3 bench/run.py "$build_dir" "${LUMORA_BENCH_RUNS:-5}" \
            "${LUMORA_BENCH_COUNTDOWNS:-${LUMORA_BENCH_RUNS:-5}}"
        ;;
esac

for part in "${parts[@]}"; do
    case "$part" in
        native)
            build_native
            ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
            ;;
        sanitize)
            # Every unit and widget test again with AddressSanitizer and
            # UndefinedBehaviorSanitizer, and a minute of fuzzing the picker texts.
            san_dir="$build_dir-sanitize"
            cmake -S . -B "$san_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
                -DLUMORA_SANITIZE=ON -DLUMORA_FUZZ=ON
            cmake --build "$san_dir"
            ctest --test-dir "$san_dir" --output-on-failure -j "$(nproc)" -L 'unit|widget|fuzz'
            ;;
        windows)
            # Lumora.exe for 32- and 64-bit Windows, each tested under Wine.
            for arch in i686 x86_64; do
                win_dir="$build_dir-windows-$arch"
                cmake -S . -B "$win_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
                    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-$arch-w64-mingw32.cmake"
                cmake --build "$win_dir"
                ctest --test-dir "$win_dir" --output-on-failure -j "$(nproc)"
            done
            ;;
    esac
done
