#!/bin/sh
# Takes a screenshot of the zervik window under a private X server.
#
#   tools/screenshot.sh [--scale FACTOR] [--game] [BUILD_DIR] [OUTPUT_PNG] [INI_LINES...]
#
# BUILD_DIR defaults to ./build, OUTPUT_PNG to docs/screenshot.png. The
# program runs from BUILD_DIR/bin, where the build copies the skins, with a
# settings file of its own (any INI_LINES, e.g. "DrawHV=1", go into its
# [Options] section) so that the user's zervik.INI is left alone.
#
# --scale FACTOR runs the program as on a desktop scaled FACTOR times
# (QT_SCALE_FACTOR, e.g. 1.5 or 2): the window keeps its layout and the
# picture has its device pixels, FACTOR times as many each way.
# --game first plays the opening of a game against zervik-peer (from
# BUILD_DIR/bin) over loopback, the window white, and chooses white's
# knight with a click, so that the board shows pieces, the last move, the
# players and the knight's targets; without it the picture shows the first
# dialog panel.
#
# Needs Xvfb, xdotool and ImageMagick (Debian: xvfb xauth xdotool imagemagick).
set -eu

scale=1
game=no
while [ $# -gt 0 ]; do
  case $1 in
    --scale) scale=$2; shift 2 ;;
    --game) game=yes; shift ;;
    *) break ;;
  esac
done

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
output=${2:-$repo/docs/screenshot.png}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift

fail() {
  echo "screenshot.sh: $*" >&2
  exit 1
}

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null 2>&1 ||
    fail "$tool is missing (apt-get install xvfb xauth xdotool imagemagick)"
done
[ -x "$build/bin/zervik" ] || fail "$build/bin/zervik is not built"
[ "$game" = no ] || [ -x "$build/bin/zervik-peer" ] || fail "$build/bin/zervik-peer is not built"
echo "$scale" | grep -Eq '^[0-9]+(\.[0-9]+)?$' || fail "--scale takes a number, not '$scale'"

# A private copy of the runtime folder: the INI file lies beside the
# executable, and the user's own must not change.
work=$(mktemp -d)
xvfb_pid=
app_pid=
peer_pid=
cleanup() {
  for pid in $app_pid $peer_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

cp -R "$build/bin/." "$work/"
rm -f "$work/zervik.INI"
board_left=9
{
  echo "[Options]"
  [ "$game" = no ] || echo "LANPort=0"  # any free port, read back below
  for line in "$@"; do
    echo "$line"
    [ "$line" = DrawHV=1 ] && board_left=20
  done
} >"$work/zervik.INI"

# A screen large enough for the scaled window.
screen_size=$(awk -v s="$scale" 'BEGIN { printf "%dx%d", 1024 * (s < 1 ? 1 : s) + 0.5, 768 * (s < 1 ? 1 : s) + 0.5 }')
. "$repo/tools/private_xvfb.sh"
start_private_xvfb "${screen_size}x24"

(cd "$work" && QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale exec ./zervik) >/dev/null 2>&1 &
app_pid=$!

tries=0
until window=$(xdotool search --pid "$app_pid" --name '^Zervik$' 2>/dev/null | head -n 1) &&
  [ -n "$window" ]; do
  tries=$((tries + 1))
  [ $tries -gt 300 ] && fail "the zervik window did not appear"
  sleep 0.1
done
xdotool windowmove "$window" 0 0
# Long enough for the first dialog panel to finish its opening.
sleep 1.5

if [ "$game" = yes ]; then
  peer_out=$work/peer.out
  # Input at logical pixels of the window, which the X server sees scaled.
  at() { awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", v * s + 0.5 }'; }
  move_to() { xdotool mousemove --window "$window" "$(at "$1")" "$(at "$2")"; }
  click() {
    move_to "$1" "$2"
    sleep 0.1
    xdotool click 1
    sleep 0.1
  }
  # The middle of the board, where the panel's buttons stand, and of a
  # square given as file and rank in white's view.
  mid=$((board_left + 245))
  square_x() { echo $((board_left + 35 + ($1 - 1) * 60)); }
  square_y() { echo $((44 + (8 - $1) * 60)); }
  file_number() { printf '%d' "'$1" | awk '{ print $1 - 96 }'; }
  drag() {
    fx=$(square_x "$(file_number "$(echo "$1" | cut -c1)")")
    fy=$(square_y "$(echo "$1" | cut -c2)")
    tx=$(square_x "$(file_number "$(echo "$1" | cut -c3)")")
    ty=$(square_y "$(echo "$1" | cut -c4)")
    move_to "$fx" "$fy"
    sleep 0.1
    xdotool mousedown 1
    sleep 0.1
    move_to $(((fx + tx) / 2)) $(((fy + ty) / 2))
    sleep 0.1
    move_to "$tx" "$ty"
    sleep 0.1
    xdotool mouseup 1
    sleep 0.2
  }
  # The TCP port process $1 listens on, from /proc: its sockets matched
  # against the kernel's listening ones.
  listening_port() {
    inodes=$(ls -l "/proc/$1/fd" 2>/dev/null | sed -n 's/.*socket:\[\([0-9]*\)\]$/\1/p' | tr '\n' ' ')
    [ -n "$inodes" ] || return 0
    cat /proc/net/tcp /proc/net/tcp6 2>/dev/null | awk -v inodes="$inodes" '
      BEGIN { n = split(inodes, list, " "); for (i = 1; i <= n; i++) own[list[i]] = 1 }
      $4 == "0A" && ($10 in own) { split($2, local, ":"); print local[2]; exit }' |
      while read -r hex; do printf '%d\n' "0x$hex"; done
  }
  wait_for() {
    tries=0
    until grep -q "$1" "$peer_out" 2>/dev/null; do
      tries=$((tries + 1))
      [ $tries -gt 200 ] && fail "the peer never printed '$1'"
      sleep 0.1
    done
  }
  moves_printed() { grep -c '^[0-9][0-9]*\. ' "$peer_out" 2>/dev/null || true; }

  click "$mid" 241  # "Игра по локальной сети"
  sleep 1.5
  click "$mid" 229  # "Сервер"
  sleep 1.5
  tries=0
  until lan_port=$(listening_port "$app_pid") && [ -n "$lan_port" ]; do
    tries=$((tries + 1))
    [ $tries -gt 100 ] && fail "the window's server did not listen"
    sleep 0.1
  done
  QT_QPA_PLATFORM=offscreen "$build/bin/zervik-peer" --connect "127.0.0.1:$lan_port" --name Bob \
    --colour black --moves "e7e5 b8c6 f8c5" >"$peer_out" 2>&1 &
  peer_pid=$!
  sleep 3
  click "$mid" 218  # the name field
  xdotool key ctrl+a
  xdotool type --delay 50 Alice
  sleep 0.2
  click "$mid" 271  # "Белые"
  wait_for '^Начало новой игры\.$'
  sleep 1.5
  number=0
  for move in e2e4 g1f3 f1c4; do
    number=$((number + 1))
    drag "$move"
    tries=0
    while [ "$(moves_printed)" -lt $((number * 2)) ]; do
      tries=$((tries + 1))
      [ $tries -gt 200 ] && fail "the peer did not answer move $number"
      sleep 0.1
    done
    sleep 1  # the answer's glide over the board
  done
  # White's knight chosen with a click: its square and where it may go.
  click "$(square_x 6)" "$(square_y 3)"
  # The pointer off the board and the menu.
  xdotool mousemove "$(at 760)" "$(at 10)"
  sleep 0.5
fi

mkdir -p "$(dirname "$output")"
import -window root -crop "$(xdotool getwindowgeometry --shell "$window" |
  awk -F= '/^WIDTH/{w=$2}/^HEIGHT/{h=$2}/^X/{x=$2}/^Y/{y=$2}END{printf "%sx%s+%s+%s", w, h, x, y}')" \
  +repage "$output"
echo "screenshot.sh: wrote $output"
