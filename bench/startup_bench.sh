#!/bin/sh
# Start-up of Zervik beside XBoard and the least Qt window: the time from
# exec to the window's map, the time from exec to the board drawn, and the
# resident memory a second after the map, as medians over several rounds.
#
#   bench/startup_bench.sh [--rounds N] [--build DIR] [--settle-ms MS] [--dump-dir DIR]
#
# One private Xvfb (a free display, no window manager) serves the whole
# run. The programs take turns, zervik, xboard, trivial, zervik, ...: one
# warm-up round that is not counted, then N rounds (5 unless told), so that
# a busy moment of the machine falls on all three alike. Every start has a
# fresh HOME and fresh XDG folders, a clean environment (PATH, DISPLAY,
# LANG) and, for Zervik, a private copy of its runtime folder without a
# settings file, as on a first start.
#
# Each start goes through zervik_launch_watch (bench/launch_watch.cpp),
# which spawns the program, takes the map from the X server's MapNotify
# and polls the board region with XGetImage every 2 ms, on one monotonic
# clock. The board counts as drawn when 98% of the region's pixels have
# the colour they keep once the window has settled. The regions:
#   zervik   the top two rows of squares (the opening panel over the middle
#            of the board never reaches them), 14,14 480x120;
#   xboard   the whole board with its pieces at its default square size 49,
#            2,88 401x401 (its window grows to 424x490 after the map);
#   trivial  its whole board, 14,14 480x480.
# --dump-dir DIR leaves each program's final region of the last round as a
# picture there, to check a region against what the program shows.
#
# Memory: Rss and Pss from /proc/PID/smaps_rollup 1 s after the map
# (--settle-ms), the number of distinct shared libraries mapped and the
# threads. Prints every start, then a table of medians and the ratios
# Zervik/XBoard and Zervik/trivial.
#
# Needs Xvfb and the bench helpers built (cmake --build build --target
# zervik zervik_launch_watch zervik_trivial_window); installs XBoard with
# apt-get when it is missing. XBoard runs without an engine (-ncp), without
# its start-up message and without saving settings.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build
rounds=5
settle_ms=1000
dump_dir=
while [ $# -gt 0 ]; do
  case $1 in
    --rounds) rounds=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --settle-ms) settle_ms=$2; shift 2 ;;
    --dump-dir) dump_dir=$2; shift 2 ;;
    -h|--help) sed -n '2,/^set -eu/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "startup_bench.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done

fail() {
  echo "startup_bench.sh: $*" >&2
  exit 1
}

echo "$rounds" | grep -Eq '^[1-9][0-9]*$' || fail "--rounds takes a positive number"
command -v Xvfb >/dev/null 2>&1 || fail "Xvfb is missing (apt-get install xvfb)"
watch=$build/bench/zervik_launch_watch
trivial=$build/bench/zervik_trivial_window
[ -x "$build/bin/zervik" ] || fail "$build/bin/zervik is not built"
[ -x "$watch" ] || fail "$watch is not built"
[ -x "$trivial" ] || fail "$trivial is not built"

xboard=$(PATH=$PATH:/usr/games command -v xboard 2>/dev/null || true)
if [ -z "$xboard" ]; then
  echo "startup_bench.sh: installing xboard" >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends xboard >&2 ||
    fail "xboard could not be installed"
  xboard=$(PATH=$PATH:/usr/games command -v xboard) || fail "xboard is not on the PATH after its install"
fi

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

. "$repo/tools/private_xvfb.sh"
start_private_xvfb 1024x768x24
display=$DISPLAY

# Zervik's runtime folder: its settings file lies beside the executable.
cp -R "$build/bin/." "$work/app/" 2>/dev/null || { mkdir -p "$work/app" && cp -R "$build/bin/." "$work/app/"; }

results=$work/results
: >"$results"

# Runs program $1 once in round $2 and records its figures.
run_one() {
  name=$1
  round=$2
  home=$work/home-$name-$round
  mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/runtime"
  chmod 700 "$home/runtime"
  dump=
  [ -n "$dump_dir" ] && [ "$round" -eq "$rounds" ] && dump="--dump $dump_dir/startup-$name.ppm"
  set -- env -i PATH="$PATH" DISPLAY="$display" LANG=C.UTF-8 HOME="$home" \
    XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime" \
    "$watch" --settle-ms "$settle_ms"
  case $name in
    zervik)
      rm -f "$work/app/zervik.INI"
      line=$(cd "$work/app" && "$@" --region 14,14,480,120 $dump -- env QT_QPA_PLATFORM=xcb ./zervik 2>>"$work/stderr") ;;
    xboard)
      line=$(cd "$home" && "$@" --region 2,88,401,401 $dump -- "$xboard" -ncp -size 49 \
        -startupMessage "" -saveSettingsOnExit false 2>>"$work/stderr") ;;
    trivial)
      line=$(cd "$home" && "$@" --region 14,14,480,480 $dump -- env QT_QPA_PLATFORM=xcb "$trivial" 2>>"$work/stderr") ;;
  esac
  rm -rf "$home"
  [ -n "$line" ] || { cat "$work/stderr" >&2; fail "$name did not show its window"; }
  label=$round
  [ "$round" -eq 0 ] && label=warm-up
  printf '%-8s %-8s %s\n' "$name" "$label" "$line"
  [ "$round" -eq 0 ] || echo "$name $line" >>"$results"
}

[ -z "$dump_dir" ] || mkdir -p "$dump_dir"
echo "startup_bench.sh: $rounds rounds after a warm-up, display $display, $(nproc) cores"
round=0
while [ $round -le "$rounds" ]; do
  for name in zervik xboard trivial; do run_one $name $round; done
  round=$((round + 1))
done

# Medians per program; the memory in MB.
awk '
  function median(list,   n, a, i, j, t) {
    n = split(list, a, " ")
    for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] + 0 > t + 0; j--) a[j + 1] = a[j]; a[j + 1] = t }
    if (n == 0) return "NA"
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  {
    for (i = 2; i <= NF; i++) {
      split($i, kv, "=")
      if (kv[2] != "NA") values[$1, kv[1]] = values[$1, kv[1]] " " kv[2]
    }
  }
  END {
    split("map_ms board_ms rss_kb pss_kb libs threads", keys, " ")
    split("zervik xboard trivial", names, " ")
    for (p = 1; p <= 3; p++) for (k = 1; k <= 6; k++) m[names[p], keys[k]] = median(values[names[p], keys[k]])
    printf "\nmedians                 map ms   board ms     Rss MB     Pss MB  libs  threads\n"
    for (p = 1; p <= 3; p++) {
      n = names[p]
      printf "%-20s %9s %10s %10.1f %10.1f %5s %8s\n", n, m[n, "map_ms"], m[n, "board_ms"],
        m[n, "rss_kb"] / 1024, m[n, "pss_kb"] / 1024, m[n, "libs"], m[n, "threads"]
    }
    for (p = 2; p <= 3; p++) {
      n = names[p]
      printf "%-20s", "zervik/" n
      for (k = 1; k <= 6; k++) {
        a = m["zervik", keys[k]]; b = m[n, keys[k]]
        if (a == "NA" || b == "NA" || b + 0 == 0) r = "NA"; else r = sprintf("%.2f", a / b)
        printf (k <= 2 ? (k == 1 ? " %9s" : " %10s") : (k <= 4 ? " %10s" : (k == 5 ? " %5s" : " %8s"))), r
      }
      printf "\n"
    }
  }' "$results"
