#!/bin/sh
# The installed program, as a user starts it from the menu: `cmake --install`
# into a fresh prefix, then `<prefix>/bin/zervik` started from an empty
# folder under a private X server, with HOME, XDG_CONFIG_HOME and
# XDG_DATA_HOME of its own.
#
#   install_test.sh BUILD_DIR ARTIFACT_DIR SOUND_MODULE_FROM_BIN
#
# SOUND_MODULE_FROM_BIN is where the program looks for its sound module,
# relative to its own folder, as the build compiled it in.
# Checks that
#  - the install holds the three programs and nothing of the tests, the
#    benches or zervik-artgen, and the data, desktop entry, metainfo, icons
#    and manual pages where the desktop looks for them;
#  - the window draws the installed board: the corners of the board area are
#    the pixels of <prefix>/share/zervik/Boards/Wood.bmp;
#  - leaving writes the settings into $XDG_CONFIG_HOME/zervik/zervik.INI, a
#    folder that did not exist, and nothing at all into the prefix or the
#    current folder;
#  - a second start from a folder with a board of its own lists the union of
#    both folders: configured names that are gone fall back to the last set
#    (Modern, installed) and the last board (the current folder's, drawn
#    from there).
# The screenshots are left in ARTIFACT_DIR. Needs Xvfb, xdotool and
# ImageMagick (Debian: xvfb xauth xdotool imagemagick).
set -eu

build=$1
artifacts=$2
module_from_bin=$3

fail() {
  echo "install_test: $*" >&2
  [ -f "${work:-/nonexistent}/app.log" ] && { echo "--- program output ---" >&2; cat "$work/app.log" >&2; }
  exit 1
}

for tool in Xvfb xdotool import convert compare; do
  command -v "$tool" >/dev/null 2>&1 ||
    fail "$tool is missing (apt-get install xvfb xauth xdotool imagemagick)"
done

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  for pid in $app_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
mkdir -p "$artifacts"

# ---- The install ----
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }

id=io.github.zervik.Zervik
for file in bin/zervik bin/zervik-peer bin/zervik-modem-sim \
  share/zervik/Boards/Wood.bmp share/zervik/Figures/Classic/wrook.bmp \
  share/zervik/Figures/Modern/bpawn.bmp share/zervik/Sounds/movesound.wav \
  share/zervik/Sounds/chatsound.wav \
  share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
  share/icons/hicolor/scalable/apps/$id.svg \
  share/man/man6/zervik.6.gz share/man/man1/zervik-peer.1.gz share/man/man1/zervik-modem-sim.1.gz; do
  [ -f "$prefix/$file" ] || fail "the install lacks $file"
done
# The sound module lies where the installed program looks for it (besides
# its own folder, the program would otherwise find only the build's copy).
[ -f "$prefix/bin/$module_from_bin/libzervik-sound.so" ] ||
  fail "the sound module is not at bin/$module_from_bin: $(cd "$prefix" && find . -name 'libzervik-sound*')"
for size in 16 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x$size/apps/$id.png
  [ -f "$icon" ] || fail "the install lacks the ${size}px icon"
  [ "$(identify -format '%wx%h' "$icon")" = "${size}x$size" ] || fail "the ${size}px icon has another size"
done
# Only the programs for the player: no test, bench or generator.
extra=$(cd "$prefix/bin" && ls | grep -v -x -e zervik -e zervik-peer -e zervik-modem-sim || true)
[ -z "$extra" ] || fail "the install puts more into bin/: $extra"
[ -z "$(find "$prefix" -name '*test*' -o -name '*bench*' -o -name 'zervik-artgen' -o -name 'zervik-chaos')" ] ||
  fail "the install holds test or tool files: $(find "$prefix" -name '*test*' -o -name '*bench*' -o -name 'zervik-artgen' -o -name 'zervik-chaos')"

# Everything in the prefix with its size and time of change: compared after
# the runs, so that the program is seen to write nothing there.
listing() { (cd "$prefix" && find . -printf '%p %y %s %T@\n' | LC_ALL=C sort); }
listing >"$work/prefix.before"
cp "$prefix/share/zervik/Boards/Wood.bmp" "$work/wood.bmp"  # what the window must show

# ---- A private X server ----
. "$(dirname "$0")/../../tools/private_xvfb.sh"
start_private_xvfb 1024x768x24

home=$work/home
mkdir -p "$home"
config=$work/config  # does not exist: the program makes its folder

# Starts the installed program from folder $1 and waits for its first panel.
start() {
  (cd "$1" && HOME=$home XDG_CONFIG_HOME=$config XDG_DATA_HOME=$work/data \
    QT_QPA_PLATFORM=xcb exec "$prefix/bin/zervik") >"$work/app.log" 2>&1 &
  app_pid=$!
  tries=0
  until window=$(xdotool search --pid "$app_pid" --name '^Zervik$' 2>/dev/null | head -n 1) &&
    [ -n "$window" ]; do
    tries=$((tries + 1))
    [ $tries -gt 300 ] && fail "the zervik window did not appear"
    kill -0 "$app_pid" 2>/dev/null || fail "zervik ended at start-up"
    sleep 0.1
  done
  xdotool windowmove "$window" 0 0
  sleep 2  # the first panel opens
}

# "Выход" of the menu: with no link the window closes at once, writing its
# settings.
leave() {
  xdotool mousemove --window "$window" 606 96
  sleep 0.1
  xdotool click 1
  tries=0
  while kill -0 "$app_pid" 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -gt 100 ] && fail "the window did not close on \"Выход\""
    sleep 0.1
  done
  status=0
  wait "$app_pid" || status=$?
  app_pid=
  [ "$status" -eq 0 ] || fail "zervik ended with status $status"
}

# The four 120 x 120 corners of the board area (the board's window pixels
# begin at 9, 9) against the same corners of the board picture $2, in the
# screenshot $1.
board_corners_are() {
  for corner in +0+0 +370+0 +0+370 +370+370; do
    x=${corner#+}; x=${x%%+*}; y=${corner##*+}
    convert "$1" -crop "120x120+$((x + 9))+$((y + 9))" +repage "$work/shot.png"
    convert "$2" -crop "120x120+$x+$y" +repage "$work/board.png"
    differ=$(compare -metric AE "$work/shot.png" "$work/board.png" null: 2>&1 || true)
    [ "$differ" = 0 ] || fail "$1: $differ pixels of the board corner at $x,$y differ from $2"
  done
}

ini_value() { sed -n "s/^$1=//p" "$config/zervik/zervik.INI" | tr -d '\r'; }

# ---- First start: an empty folder, no settings anywhere ----
mkdir "$work/empty"
start "$work/empty"
import -window "$window" "$artifacts/installed-first-start.png" || fail "no screenshot"
board_corners_are "$artifacts/installed-first-start.png" "$work/wood.bmp"
leave
[ -f "$config/zervik/zervik.INI" ] || fail "no settings in \$XDG_CONFIG_HOME/zervik after leaving"
[ "$(ini_value Figures)" = Classic ] || fail "the settings name the set '$(ini_value Figures)'"
[ "$(ini_value Board)" = Wood ] || fail "the settings name the board '$(ini_value Board)'"
[ -z "$(ls -A "$work/empty")" ] || fail "the program wrote into its current folder: $(ls -A "$work/empty")"

# ---- Second start: a board of one's own, names that are gone ----
mkdir -p "$work/own/Boards"
convert -size 490x490 xc:'rgb(40,90,160)' -type TrueColor "BMP3:$work/own/Boards/Zinc.bmp"
sed -e 's/^Figures=.*/Figures=Gone/' -e 's/^Board=.*/Board=Gone/' "$config/zervik/zervik.INI" \
  >"$work/ini" && mv "$work/ini" "$config/zervik/zervik.INI"
start "$work/own"
import -window "$window" "$artifacts/installed-own-board.png" || fail "no screenshot"
board_corners_are "$artifacts/installed-own-board.png" "$work/own/Boards/Zinc.bmp"
leave
[ "$(ini_value Figures)" = Modern ] || fail "the gone set became '$(ini_value Figures)', not the installed Modern"
[ "$(ini_value Board)" = Zinc ] || fail "the gone board became '$(ini_value Board)', not the folder's own Zinc"
[ "$(ls -A "$work/own")" = Boards ] || fail "the program wrote into its current folder: $(ls -A "$work/own")"

# ---- Nothing was written into the prefix ----
listing >"$work/prefix.after"
diff "$work/prefix.before" "$work/prefix.after" >&2 || fail "the prefix changed while the program ran"
echo "install_test: the installed program drew its board, kept its settings in \$XDG_CONFIG_HOME and left the prefix alone"
