#!/bin/sh
# Builds the Debian package of Zervik and checks it.
#
#   tools/release.sh [--build-dir DIR] [--try-in-debian [--mirror URL]]
#
# 1. Configures a Release tree (DIR, by default build-release/ of the
#    repository) for the prefix /usr and builds the installed programs.
# 2. `cpack -G DEB` makes DIR/zervik_<version>-1_<arch>.deb; its Depends come
#    from dpkg-shlibdeps (package dpkg-dev) plus the window's font.
# 3. Unpacks the package and checks its desktop entry with
#    desktop-file-validate and its metainfo with `appstreamcli validate
#    --no-net`.
# 4. With --try-in-debian: makes a fresh Debian 12 root with debootstrap in a
#    temporary folder, installs the package there with
#    `apt-get install ./zervik_....deb` (which fetches what it depends on),
#    and starts the installed `zervik` as a new user from that user's home
#    folder, on a private X server of this machine. The board the window
#    draws must be the installed Wood board, and leaving must leave the
#    settings in ~/.config/zervik/zervik.INI. Needs root, network access to
#    a Debian mirror (debootstrap's own unless --mirror names one),
#    debootstrap, Xvfb, xdotool and ImageMagick; the screenshot is kept as
#    DIR/installed-in-debian.png.
#
# Needs: cmake, a C++ compiler and the Qt packages of the README, dpkg-dev,
# desktop-file-utils, appstream.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build-release
try=no
mirror=
while [ $# -gt 0 ]; do
  case $1 in
    --build-dir) build=$2; shift 2 ;;
    --try-in-debian) try=yes; shift ;;
    --mirror) mirror=$2; shift 2 ;;
    *) echo "usage: tools/release.sh [--build-dir DIR] [--try-in-debian [--mirror URL]]" >&2; exit 2 ;;
  esac
done

say() { echo "release.sh: $*"; }
fail() {
  echo "release.sh: $*" >&2
  exit 1
}

for tool in cmake cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null 2>&1 ||
    fail "$tool is missing (apt-get install cmake dpkg-dev desktop-file-utils appstream)"
done

# ---- 1. The Release tree ----
say "configuring $build"
# CMAKE_SKIP_INSTALL_ALL_DEPENDENCY: cpack's install step does not build
# everything first.
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
# Only what the package holds (every target with an install rule); the tests
# and benches are not built.
say "building"
cmake --build "$build" -j2 --target zervik zervik-peer zervik-modem-sim zervik_man

# ---- 2. The package ----
say "packing"
rm -f "$build"/zervik_*.deb
(cd "$build" && cpack -G DEB) >"$build/cpack.log" 2>&1 || { cat "$build/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$build"/zervik_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack made no zervik_*.deb"
say "made $deb"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'
dpkg-deb --field "$deb" Description | awk 'length > 80 { bad = 1 } END { exit bad }' ||
  fail "a line of the package's description is longer than 80 columns"

# ---- 3. The desktop's files in it ----
unpacked=$(mktemp -d)
root=
xvfb_pid=
app_pid=
cleanup() {
  for pid in $app_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$unpacked"
  if [ -n "$root" ]; then
    for mount in tmp/.X11-unix dev/pts dev proc; do
      umount "$root/$mount" 2>/dev/null || true
    done
    # Never remove through a mount that is still there: the lent X socket
    # folder and /dev belong to this machine.
    if grep -q " $root/" /proc/mounts; then
      echo "release.sh: $root still has mounts; left in place" >&2
    else
      rm -rf --one-file-system "$root"
    fi
  fi
}
trap cleanup EXIT INT TERM
dpkg-deb -x "$deb" "$unpacked"
id=io.github.zervik.Zervik
desktop-file-validate "$unpacked/usr/share/applications/$id.desktop" || fail "desktop-file-validate complains"
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/$id.metainfo.xml" ||
  fail "appstreamcli validate fails"
say "the desktop entry and the metainfo are valid"
[ "$try" = yes ] || exit 0

# ---- 4. A fresh Debian 12 ----
for tool in debootstrap chroot Xvfb xdotool import convert compare; do
  command -v "$tool" >/dev/null 2>&1 ||
    fail "$tool is missing (apt-get install debootstrap xvfb xauth xdotool imagemagick)"
done
[ "$(id -u)" = 0 ] || fail "--try-in-debian needs root (debootstrap, chroot)"
root=$(mktemp -d /tmp/zervik-debian.XXXXXX)
chmod 755 "$root"  # the root folder of a system: every user passes through it
say "debootstrap bookworm into $root"
# shellcheck disable=SC2086 # an empty $mirror is no argument
debootstrap --variant=minbase bookworm "$root" $mirror >"$build/debootstrap.log" 2>&1 ||
  { tail -n 20 "$build/debootstrap.log" >&2; fail "debootstrap failed"; }
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
in_root apt-get update >"$build/apt.log" 2>&1 || { tail -n 20 "$build/apt.log" >&2; fail "apt-get update failed"; }
say "apt-get install ./$(basename "$deb")"
in_root sh -c "cd /tmp && apt-get install -y ./$(basename "$deb")" >>"$build/apt.log" 2>&1 ||
  { tail -n 30 "$build/apt.log" >&2; fail "apt-get install of the package failed"; }
grep -E '^(Setting up|Unpacking) zervik' "$build/apt.log" || true
in_root dpkg -s zervik | grep -E '^(Status|Version|Depends|Recommends):'

# The X server runs here; its socket is lent to the Debian root.
. "$repo/tools/private_xvfb.sh"
start_private_xvfb 1024x768x24
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"

in_root useradd --create-home --shell /bin/sh player
player=$(grep '^player:' "$root/etc/passwd" | cut -d: -f3,4)
say "starting zervik as player from /home/player"
chroot --userspec="$player" "$root" env -i PATH=/usr/bin:/bin HOME=/home/player \
  DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb sh -c 'cd && exec zervik' >"$build/zervik-in-debian.log" 2>&1 &
app_pid=$!
tries=0
until window=$(xdotool search --name '^Zervik$' 2>/dev/null | head -n 1) && [ -n "$window" ]; do
  tries=$((tries + 1))
  kill -0 "$app_pid" 2>/dev/null || { cat "$build/zervik-in-debian.log" >&2; fail "zervik ended at start-up"; }
  [ $tries -gt 300 ] && { cat "$build/zervik-in-debian.log" >&2; fail "the zervik window did not appear"; }
  sleep 0.1
done
xdotool windowmove "$window" 0 0
sleep 2
shot=$build/installed-in-debian.png
import -window "$window" "$shot"
say "screenshot: $shot"
# The corners of the board area against the installed board picture.
for corner in 0,0 370,0 0,370 370,370; do
  x=${corner%,*}
  y=${corner#*,}
  convert "$shot" -crop "120x120+$((x + 9))+$((y + 9))" +repage "$unpacked/shot.png"
  convert "$root/usr/share/zervik/Boards/Wood.bmp" -crop "120x120+$x+$y" +repage "$unpacked/board.png"
  differ=$(compare -metric AE "$unpacked/shot.png" "$unpacked/board.png" null: 2>&1 || true)
  [ "$differ" = 0 ] || fail "the window does not show the installed board ($differ pixels differ at $x,$y)"
done
say "the window shows the installed Wood board"
# "Выход": with no link the window closes and writes its settings.
xdotool mousemove --window "$window" 606 96 click 1
tries=0
while kill -0 "$app_pid" 2>/dev/null; do
  tries=$((tries + 1))
  [ $tries -gt 100 ] && fail "the window did not close on \"Выход\""
  sleep 0.1
done
app_pid=
ini=$root/home/player/.config/zervik/zervik.INI
[ -f "$ini" ] || fail "no settings in ~/.config/zervik of the player"
say "settings kept in /home/player/.config/zervik/zervik.INI:"
tr -d '\r' <"$ini"
[ -z "$(find "$root/usr" -name 'zervik.INI')" ] || fail "a zervik.INI appeared under /usr"
say "the package installs and runs on a fresh Debian 12"
