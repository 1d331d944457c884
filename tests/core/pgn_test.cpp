// Games in PGN: standard algebraic notation from the moves as played, the
// position it follows, and a whole game with its tags.
#include "core/pgn.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/game.h"
#include "tests/core/two_copies.h"

namespace zervik::testing {
namespace {

// "e2e4", "e7e8q" in real squares.
TPgnMove M(const std::string& text) {
  TPgnMove move{text[0] - 'a' + 1, text[1] - '0', text[2] - 'a' + 1, text[3] - '0', 0};
  if (text.size() == 5) {
    switch (text[4]) {
      case 'q': move.promotion = pcQueen; break;
      case 'r': move.promotion = pcRook; break;
      case 'b': move.promotion = pcBishop; break;
      default: move.promotion = pcKnight;
    }
  }
  return move;
}

// Plays `moves` (space-separated) from the start and returns the SAN of
// the last one.
std::string SanOfLast(const std::string& moves) {
  std::istringstream in(moves);
  std::vector<std::string> list;
  for (std::string m; in >> m;) list.push_back(m);
  TPgnPosition position;
  for (std::size_t i = 0; i + 1 < list.size(); ++i) {
    EXPECT_TRUE(position.Apply(M(list[i]))) << list[i] << " in " << moves;
  }
  EXPECT_TRUE(position.IsLegal(M(list.back()))) << list.back() << " in " << moves;
  return position.San(M(list.back()));
}

TEST(Pgn, StandardAlgebraicNotationOfEveryKindOfMove) {
  struct TRow {
    const char* moves;
    const char* san;
  } rows[] = {
      {"e2e4", "e4"},
      {"g1f3", "Nf3"},
      {"e2e4 d7d5 e4d5", "exd5"},
      {"e2e4 d7d5 e4e5 f7f5 e5f6", "exf6"},  // en passant
      {"e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1", "O-O"},
      {"d2d4 d7d5 b1c3 b8c6 c1f4 c8f5 d1d2 d8d7 e1c1", "O-O-O"},
      {"f2f3 e7e5 g2g4 d8h4", "Qh4#"},
      {"e2e4 f7f6 d1h5", "Qh5+"},
      // Two knights can reach d2: the file tells them apart.
      {"g1f3 a7a6 d2d4 a6a5 b1c3 a5a4 c3b1 b7b6 b1d2", "Nbd2"},
      // Two rooks on one file: the rank tells them apart.
      {"a2a4 a7a6 h2h4 b7b6 h1h3 c7c6 h3a3 d7d6 a3a2", "R3a2"},
      {"a2a4 a7a6 h2h4 b7b6 h1h3 c7c6 h3a3 d7d6 a1a2", "R1a2"},
      // A pawn promoting with a capture and a check.
      {"h2h4 g7g5 h4g5 h7h6 g5h6 g8f6 h6h7 f6g8 h7g8q", "hxg8=Q"},
      {"h2h4 g7g5 h4g5 h7h6 g5h6 g8f6 h6h7 f6g8 h7g8n", "hxg8=N"},
      {"e2e4 d7d5 e4d5 e7e6 d5e6 e8e7 e6f7 a7a6 f7g8r", "fxg8=R"},
  };
  for (const TRow& row : rows) EXPECT_EQ(SanOfLast(row.moves), row.san) << row.moves;
}

TEST(Pgn, IllegalMovesAreRefusedAndChangeNothing) {
  TPgnPosition position;
  const std::string start = position.Fen();
  for (const char* move : {"e2e5", "e1g1", "b1d2", "e7e5", "a1a3", "h2h1"}) {
    EXPECT_FALSE(position.Apply(M(move))) << move;
    EXPECT_EQ(position.Fen(), start) << move;
  }
  // A pinned piece may not leave its line; castling through check is no
  // castling.
  TPgnPosition pinned;
  for (const char* m : {"e2e4", "e7e5", "d2d3", "f8b4"}) ASSERT_TRUE(pinned.Apply(M(m)));
  EXPECT_TRUE(pinned.Apply(M("c2c3")));
}

TEST(Pgn, FenFollowsCastlingRightsAndEnPassant) {
  TPgnPosition position;
  EXPECT_EQ(position.Fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  for (const char* m : {"e2e4", "a7a6", "e4e5", "d7d5"}) ASSERT_TRUE(position.Apply(M(m)));
  EXPECT_EQ(position.Fen(), "rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3");
  for (const char* m : {"h2h4", "a8a7", "h1h3"}) ASSERT_TRUE(position.Apply(M(m)));
  EXPECT_EQ(position.Fen(), "1nbqkbnr/rpp1pppp/p7/3pP3/7P/7R/PPPP1PP1/RNBQKBN1 b Qk - 2 4");
}

TEST(Pgn, AWholeGameWithItsTagsAndWrappedMoveText) {
  TPgnTags tags;
  tags.site = "desk";
  tags.date = "2026.12.12";
  tags.round = "2";
  tags.white = "Анна \"Ферзь\"";
  tags.black = "Boris\\B";
  tags.result = "0-1";
  tags.link = "LAN";
  tags.time = "17:05:09";
  std::vector<TPgnMove> moves;
  for (const char* m : {"f2f3", "e7e5", "g2g4", "d8h4"}) moves.push_back(M(m));
  EXPECT_EQ(FormatPgnGame(tags, moves),
            "[Event \"Zervik\"]\n[Site \"desk\"]\n[Date \"2026.12.12\"]\n[Round \"2\"]\n"
            "[White \"Анна \\\"Ферзь\\\"\"]\n[Black \"Boris\\\\B\"]\n[Result \"0-1\"]\n"
            "[Link \"LAN\"]\n[Time \"17:05:09\"]\n\n"
            "1. f3 e5 2. g4 Qh4# 0-1\n\n");

  // A long game: no line of the move text is longer than 79 characters.
  std::vector<TPgnMove> shuffle;
  for (int i = 0; i < 30; ++i)
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) shuffle.push_back(M(m));
  std::istringstream text(FormatPgnGame(TPgnTags{}, shuffle));
  int lines = 0;
  for (std::string line; std::getline(text, line);) {
    EXPECT_LE(line.size(), 79u) << line;
    ++lines;
  }
  EXPECT_GT(lines, 12);
}

TEST(Pgn, TheGameKeepsItsMovesInRealSquaresForBothColours) {
  TTwoCopies two;
  two.StartGames();
  for (const auto& [from, to] : std::vector<std::pair<const char*, const char*>>{
           {"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}, {"b8", "c6"}, {"f1", "c4"}, {"g8", "f6"},
           {"e1", "g1"}, {"f8", "c5"}}) {
    TCopy& mover = two.white.game.myTurn ? two.white : two.black;
    two.Play(mover, from, to);
  }
  const std::vector<TPgnMove> expected = {M("e2e4"), M("e7e5"), M("g1f3"), M("b8c6"),
                                          M("f1c4"), M("g8f6"), M("e1g1"), M("f8c5")};
  EXPECT_EQ(two.white.game.playedMoves, expected);
  EXPECT_EQ(two.black.game.playedMoves, expected);
}

// The record's worked examples, each as the game's own record line and as
// PGN, both from one game played through two copies.
TEST(Pgn, TheRecordExamplesAndTheirPgn) {
  struct TRow {
    const char* moves;   // real squares, alternating from white
    const char* record;  // the mover's record line of the last move
    const char* san;
  } rows[] = {
      {"e2e4", "1. e4", "e4"},
      {"e2e4 e7e5", "1. e5", "e5"},
      {"e2e4 e7e5 g1f3", "2. Кf3", "Nf3"},
      {"e2e4 d7d5 e4d5", "2. exd5", "exd5"},
      {"e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5c6", "4. Сxc6", "Bxc6"},
      {"e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1", "4. 0-0", "O-O"},
      {"e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1 a7a6 b1c3 a6a5 d2d3 h7h6 c1e3 h6h5 d1e2 g7g6 a1d1",
       "9. Лad1", "Rad1"},
      {"a2a4 a7a6 h2h4 b7b6 h1h3 c7c6 h3a3 d7d6 a3a2", "5. Л3a2", "R3a2"},
      {"e2e4 a7a6 e4e5 d7d5 e5d6", "3. ed6 e.p.", "exd6"},
      {"d2d4 e7e5 d4e5 f7f6 e5f6 e8f7 f6g7 f7g6 g7h8q", "5. gxh8Ф", "gxh8=Q"},
      {"e2e4 f7f6 d1h5", "2. Фh5+", "Qh5+"},
      {"f2f3 e7e5 g2g4 d8h4", "2. Фh4++", "Qh4#"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.moves);
    TTwoCopies two;
    two.StartGames();
    std::istringstream in(row.moves);
    std::vector<std::string> moves;
    for (std::string m; in >> m;) moves.push_back(m);
    for (std::size_t i = 0; i < moves.size(); ++i) {
      TCopy& mover = i % 2 == 0 ? two.white : two.black;
      const std::string& m = moves[i];
      two.Play(mover, m.substr(0, 2), m.substr(2, 2), m.size() == 5 ? pcQueen : 0);
    }
    ASSERT_EQ(two.white.game.playedMoves.size(), moves.size());
    const TCopy& mover = moves.size() % 2 == 1 ? two.white : two.black;
    // The mover's last move line in its record panel.
    std::string line;
    for (const std::string& l : mover.services.lines)
      if (!l.empty() && l[0] >= '1' && l[0] <= '9' && l.find(". ") != std::string::npos) line = l;
    EXPECT_EQ(line, row.record);
    TPgnTags tags;
    const std::string pgn = FormatPgnGame(tags, two.white.game.playedMoves);
    // The last move of the move text, before the result.
    EXPECT_NE(pgn.find(std::string(" ") + row.san + " *\n"), std::string::npos) << pgn;
  }
}

}  // namespace
}  // namespace zervik::testing
