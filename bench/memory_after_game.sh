#!/bin/sh
# Zervik's memory and idle wake-ups after start-up and after the start of a
# game with a move sound, without and with a sound server.
#
#   bench/memory_after_game.sh [--build DIR] [--idle-seconds S] [--sound off|on|both]
#
# Under a private Xvfb the window starts with a fresh HOME, fresh XDG
# folders and a private copy of its runtime folder. After start-up (its
# first panel open) it reads the window's Rss and Pss (/proc/PID/
# smaps_rollup), the distinct shared libraries mapped (/proc/PID/maps) and
# the threads, and counts the process's context switches, voluntary and
# not, summed over all its threads (/proc/PID/task/*/status), over S idle
# seconds (30 unless told): the wake-ups per second of a window that only
# waits. Then the window opens a server on the LAN screens, zervik-peer
# connects over loopback as black, the window types a name, takes white
# and drags e2-e4 with xdotool; the peer answers e7-e5, whose glide ends
# with the move sound. Two seconds later the same figures again, and, from
# eleven seconds after the drag (when the text cursor has stopped
# blinking), the wake-ups over S more idle seconds (the link watch's
# exchange every 20 s included).
#
# The whole sequence runs once without a sound server and once with a
# PulseAudio server of its own (a null sink, the native protocol on a
# socket in the run's XDG_RUNTIME_DIR; installed with apt-get when it is
# missing); --sound off or on runs one of them. Clients never start a
# server of their own (autospawn off), so "off" is a machine without sound.
# "sound module" tells whether the program has mapped its sound module and
# libpulse, and with the server how many streams were opened on it (a
# sound played). The wake-ups are also given per thread, by thread name.
# Pss shares each page among all processes that map it: in the game
# zervik-peer, with the same Qt libraries, runs beside the window, so Pss
# falls there while Rss grows; compare Rss between the two rows.
#
# Needs Xvfb, xdotool, zervik and zervik-peer built (BUILD_DIR/bin).
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build
idle=30
sound=both
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --idle-seconds) idle=$2; shift 2 ;;
    --sound) sound=$2; shift 2 ;;
    -h|--help) sed -n '2,/^set -eu/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "memory_after_game.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done

fail() {
  echo "memory_after_game.sh: $*" >&2
  [ -f "${peer_out:-/nonexistent}" ] && { echo "--- peer output ---" >&2; cat "$peer_out" >&2; }
  exit 1
}

case $sound in off) passes=off ;; on) passes=on ;; both) passes="off on" ;;
  *) fail "--sound takes off, on or both" ;; esac
echo "$idle" | grep -Eq '^[1-9][0-9]*$' || fail "--idle-seconds takes a positive number"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (apt-get install xvfb xdotool)"
done
[ -x "$build/bin/zervik" ] || fail "$build/bin/zervik is not built"
[ -x "$build/bin/zervik-peer" ] || fail "$build/bin/zervik-peer is not built"
case $passes in *on*)
  if ! command -v pulseaudio >/dev/null 2>&1; then
    echo "memory_after_game.sh: installing pulseaudio for the sound server" >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends pulseaudio >&2 ||
      fail "pulseaudio could not be installed"
    echo "note: pulseaudio was installed by this run"
  fi ;;
esac

work=$(mktemp -d)
xvfb_pid=
app_pid=
peer_pid=
pulse_pid=
subscribe_pid=
stop() {
  for pid in "$@"; do [ -z "$pid" ] || kill "$pid" 2>/dev/null || true; done
  for pid in "$@"; do [ -z "$pid" ] || wait "$pid" 2>/dev/null || true; done
}
cleanup() {
  stop "$app_pid" "$peer_pid" "$subscribe_pid" "$pulse_pid" "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

. "$repo/tools/private_xvfb.sh"
start_private_xvfb 1024x768x24
printf 'autospawn = no\n' >"$work/client.conf"
# One copy of the programs for every pass, so that a build running
# meanwhile cannot give the two passes different programs.
cp -R "$build/bin" "$work/bin"

# ---- Figures of process $1 ----
memory() {
  awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } END { printf "%.1f %.1f", r / 1024, p / 1024 }' \
    "/proc/$1/smaps_rollup"
}
libraries() {
  awk '$6 ~ /^\// { n = split($6, part, "/"); if (part[n] ~ /\.so(\.|$)/) libs[$6] = 1 }
       END { print length(libs) }' "/proc/$1/maps"
}
threads() { awk '/^Threads:/ { print $2 }' "/proc/$1/status"; }
sound_module() {
  if grep -q 'libzervik-sound' "/proc/$1/maps"; then
    if grep -q 'libpulse' "/proc/$1/maps"; then echo "yes, libpulse too"; else echo "yes"; fi
  else
    echo "no"
  fi
}
# Context switches of every thread of process $1, one "tid count name" a
# line.
switches() {
  for task in /proc/"$1"/task/*; do
    name=$(tr ' ' '_' <"$task/comm" 2>/dev/null) || continue
    awk -v tid="$(basename "$task")" -v name="$name" \
      '/^(non)?voluntary_ctxt_switches:/ { n += $2 } END { print tid, n, name }' "$task/status" 2>/dev/null || true
  done
}
# Wake-ups per second of process $1 over $idle seconds: the switches of
# the threads alive at the end (a thread born meanwhile counts whole).
# Each thread's share goes to file $2, "name rate" a line.
wakeups() {
  switches "$1" >"$work/before"
  sleep "$idle"
  switches "$1" >"$work/after"
  awk -v s="$idle" -v shares="$2" 'NR == FNR { before[$1] = $2; next }
    { d = $2 - before[$1]; n += d; printf "%s %.2f\n", $3, d / s >shares }
    END { printf "%.2f", n / s }' "$work/before" "$work/after"
}

# ---- Input at client pixels of the window (tests/e2e/lan_game_e2e.sh) ----
click() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.1
  xdotool click 1
  sleep 0.1
}
drag() {  # from x y to x y
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.1
  xdotool mousedown 1
  sleep 0.1
  xdotool mousemove --window "$window" $((($1 + $3) / 2)) $((($2 + $4) / 2))
  sleep 0.1
  xdotool mousemove --window "$window" "$3" "$4"
  sleep 0.1
  xdotool mouseup 1
  sleep 0.2
}
listening_port() {
  inodes=$(ls -l "/proc/$1/fd" 2>/dev/null | sed -n 's/.*socket:\[\([0-9]*\)\]$/\1/p' | tr '\n' ' ')
  [ -n "$inodes" ] || return 0
  cat /proc/net/tcp /proc/net/tcp6 2>/dev/null | awk -v inodes="$inodes" '
    BEGIN { n = split(inodes, list, " "); for (i = 1; i <= n; i++) own[list[i]] = 1 }
    $4 == "0A" && ($10 in own) { split($2, local, ":"); print local[2]; exit }' |
    while read -r hex; do printf '%d\n' "0x$hex"; done
}
wait_for_peer() {  # a line matching $1 in the peer's output
  tries=0
  until grep -q "$1" "$peer_out" 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -gt 200 ] && fail "the peer never printed '$1'"
    sleep 0.1
  done
}

table=$work/table
: >"$table"
: >"$work/shares"

# ---- One pass: $1 is off or on ----
run_pass() {
  pass=$1
  home=$work/home-$pass
  mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/runtime"
  chmod 700 "$home/runtime"
  rm -rf "$work/app"
  cp -R "$work/bin" "$work/app"
  printf '[Options]\r\nLANPort=0\r\n[Player]\r\nName=\r\n' >"$work/app/zervik.INI"
  env_of_run="PATH=$PATH DISPLAY=$DISPLAY LANG=C.UTF-8 HOME=$home XDG_CONFIG_HOME=$home/.config
    XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$home/runtime
    PULSE_CLIENTCONFIG=$work/client.conf"
  if [ "$pass" = on ]; then
    # The user's own server: a null sink and the native protocol on
    # $XDG_RUNTIME_DIR/pulse/native.
    env -i $env_of_run pulseaudio --daemonize=no --exit-idle-time=-1 -n \
      -L module-null-sink -L module-native-protocol-unix >"$work/pulse.log" 2>&1 &
    pulse_pid=$!
    tries=0
    until [ -S "$home/runtime/pulse/native" ]; do
      tries=$((tries + 1))
      [ $tries -gt 100 ] && { cat "$work/pulse.log" >&2; fail "pulseaudio did not start"; }
      sleep 0.1
    done
    # Every stream a client opens on the server, to see that a sound played.
    env -i $env_of_run pactl subscribe >"$work/streams" 2>&1 &
    subscribe_pid=$!
  fi

  (cd "$work/app" && exec env -i $env_of_run QT_QPA_PLATFORM=xcb ./zervik) >"$work/app.log" 2>&1 &
  app_pid=$!
  tries=0
  until window=$(xdotool search --pid "$app_pid" --name '^Zervik$' 2>/dev/null | head -n 1) &&
    [ -n "$window" ]; do
    tries=$((tries + 1))
    [ $tries -gt 300 ] && fail "the zervik window did not appear"
    sleep 0.1
  done
  xdotool windowmove "$window" 0 0
  sleep 2  # the first panel opens

  start_memory=$(memory "$app_pid")
  start_libs=$(libraries "$app_pid")
  start_threads=$(threads "$app_pid")
  start_sound=$(sound_module "$app_pid")
  echo "sound server $pass: $idle idle seconds after start-up..." >&2
  start_wakeups=$(wakeups "$app_pid" "$work/shares-start")

  # The LAN screens: "Игра по локальной сети", "Сервер".
  click 254 241
  sleep 1.5
  click 254 229
  sleep 1.5
  tries=0
  until lan_port=$(listening_port "$app_pid") && [ -n "$lan_port" ]; do
    tries=$((tries + 1))
    [ $tries -gt 100 ] && fail "the window's server did not listen"
    sleep 0.1
  done
  peer_out=$work/peer-$pass.out
  QT_QPA_PLATFORM=offscreen "$work/bin/zervik-peer" --connect "127.0.0.1:$lan_port" --name Peer \
    --colour black --moves "e7e5" --stay >"$peer_out" 2>&1 &
  peer_pid=$!
  sleep 3
  click 254 218  # the name field
  xdotool key ctrl+a
  xdotool type --delay 50 Bench
  sleep 0.2
  click 254 271  # "Белые"
  wait_for_peer '^Начало новой игры\.$'
  sleep 1.5
  drag 284 404 284 284  # e2-e4
  wait_for_peer '^1\. e5$'
  sleep 2  # the answer's glide, its sound, and a moment after

  game_memory=$(memory "$app_pid")
  game_libs=$(libraries "$app_pid")
  game_threads=$(threads "$app_pid")
  game_sound=$(sound_module "$app_pid")
  # The text cursor blinks for 10 s after the last input (the drag), then
  # rests: the count starts once it does.
  sleep 9
  echo "sound server $pass: $idle idle seconds in the game..." >&2
  game_wakeups=$(wakeups "$app_pid" "$work/shares-game")
  kill -0 "$peer_pid" 2>/dev/null || fail "the peer left during the idle time"

  streams=
  if [ "$pass" = on ]; then
    streams=", $(grep -c "'new' on sink-input" "$work/streams" || true) streams opened on the server"
  fi
  stop "$app_pid" "$peer_pid" "$subscribe_pid" "$pulse_pid"
  app_pid=
  peer_pid=
  pulse_pid=
  subscribe_pid=
  rm -rf "$home"
  label=none
  [ "$pass" = on ] && label=pulseaudio
  set -- $start_memory
  printf '%-11s %-16s %8s %8s %5s %8s %11s  %s\n' "$label" "after start-up" "$1" "$2" \
    "$start_libs" "$start_threads" "$start_wakeups" "$start_sound" >>"$table"
  set -- $game_memory
  printf '%-11s %-16s %8s %8s %5s %8s %11s  %s\n' "$label" "in a game" "$1" "$2" \
    "$game_libs" "$game_threads" "$game_wakeups" "$game_sound$streams" >>"$table"
  {
    echo "wake-ups/s by thread, sound server $label, after start-up: $(tr '\n' ' ' <"$work/shares-start")"
    echo "wake-ups/s by thread, sound server $label, in a game:      $(tr '\n' ' ' <"$work/shares-game")"
  } >>"$work/shares"
}

for pass in $passes; do run_pass "$pass"; done
printf '%-11s %-16s %8s %8s %5s %8s %11s  %s\n' "sound srv" "when" "Rss MB" "Pss MB" "libs" \
  "threads" "wake-ups/s" "sound module"
cat "$table"
echo
cat "$work/shares"
