#!/bin/sh
# An independent reader, pgn-extract, reads every game that the soak's two
# copies kept as PGN: no diagnostics, as many games as were played, and the
# final position of each (its FEN comment) the board the game ended on.
#
#   pgn_reader_check.sh MATCH_TESTS
#
# Needs pgn-extract (Debian: pgn-extract, installed under /usr/games).
set -eu

tests=$1
reader=$(command -v pgn-extract 2>/dev/null || echo /usr/games/pgn-extract)
fail() {
  echo "pgn_reader_check: $*" >&2
  exit 1
}
[ -x "$reader" ] || fail "pgn-extract is missing (apt-get install pgn-extract)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

ZERVIK_PGN_DIR=$work "$tests" --gtest_filter='Soak.*' >"$work/soak.out" 2>&1 ||
  { cat "$work/soak.out" >&2; fail "the soak failed"; }
[ -s "$work/server.pgn" ] || fail "the soak kept no games"
played=$(wc -l <"$work/final.fen")

"$reader" -s -F -l "$work/log" -o "$work/read.pgn" "$work/server.pgn" ||
  fail "pgn-extract ended with an error"
if [ -s "$work/log" ]; then
  head -n 20 "$work/log" >&2
  fail "pgn-extract reported problems"
fi
read_games=$(grep -c '^\[Event ' "$work/read.pgn" || true)
[ "$read_games" -eq "$played" ] || fail "pgn-extract read $read_games of $played games"

grep -o '{ "[^"]*" }' "$work/read.pgn" | sed 's/^{ "\([^ ]*\) .*$/\1/' >"$work/read.fen"
if ! cmp -s "$work/final.fen" "$work/read.fen"; then
  diff "$work/final.fen" "$work/read.fen" | head -n 10 >&2
  fail "the positions pgn-extract reached differ from the boards the games ended on"
fi
echo "pgn_reader_check: pgn-extract read all $played games and reached every final position"
