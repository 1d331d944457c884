#!/bin/sh
# Builds a fuzz target with clang's libFuzzer and the address and
# undefined-behaviour sanitizers, straight from the Qt-free sources, and
# runs it for a bounded time. Exits non-zero when the fuzzer finds a crash
# (the crashing input is left in the build folder).
#
#   run_fuzz.sh SOURCE_DIR BUILD_DIR [SECONDS [TARGET]]
#
# TARGET is match_messages (the default: bytes reaching a copy of the match)
# or discovery (datagrams of LAN discovery).
set -eu
src=$1
out=$2
seconds=${3:-60}
target=${4:-match_messages}
cxx=${CLANGXX:-clang++-14}
command -v "$cxx" >/dev/null 2>&1 || { echo "$cxx not found (Debian package clang-14)" >&2; exit 1; }

flags="-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -I$src"
mkdir -p "$out/obj"
case $target in
  match_messages)
    sources="$src/platform/base/virtual_timers.cpp $src/platform/base/text_encoding.cpp $src/platform/base/settings.cpp $src/platform/base/ini_file.cpp $src/platform/base/atomic_file.cpp"
    for f in "$src"/core/*.cpp "$src"/protocol/*.cpp "$src"/flow/*.cpp "$src"/tests/fuzz/fuzz_match_messages.cpp; do
      sources="$sources $f"
    done
    seeds=$src/tests/fuzz/corpus
    ;;
  discovery)
    sources="$src/protocol/discovery.cpp $src/tests/fuzz/fuzz_discovery.cpp"
    seeds=$src/tests/fuzz/corpus_discovery
    ;;
  *)
    echo "unknown fuzz target $target" >&2
    exit 2
    ;;
esac
# One object per source, two compilers at a time; an object newer than its
# source (and every header) is kept.
newest_header=$(ls -t "$src"/core/*.h "$src"/protocol/*.h "$src"/flow/*.h "$src"/platform/base/*.h "$src"/tests/match/*.h | head -n 1)
for f in $sources; do echo "$f"; done | xargs -P 2 -I{} sh -c '
  f={}; o="'"$out"'/obj/$(echo "$f" | tr / _).o"
  if [ ! -f "$o" ] || [ "$f" -nt "$o" ] || [ "'"$newest_header"'" -nt "$o" ]; then
    '"$cxx"' '"$flags"' -c "$f" -o "$o" || exit 255
  fi'
"$cxx" $flags "$out"/obj/*.o -o "$out/fuzz_$target"

# New inputs go to a scratch corpus; the committed seeds are only read.
rm -rf "$out/corpus" && mkdir -p "$out/corpus"
cd "$out"
"./fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
  "$out/corpus" "$seeds"
