// Games in Portable Game Notation: a position of its own in real squares
// (white at the bottom, files a..h = 1..8), which turns the moves a game
// was played with into standard algebraic notation with English letters,
// and the writing of a whole game with its tags.
//
// The position follows the moves of both sides as they were made; it is
// independent of the game's rules for the local side, so a game is written
// the same by both copies.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zervik {

// One move in real squares. `promotion` is the piece code (4 queen,
// 1 rook, 3 bishop, 2 knight) of a pawn reaching the last rank, else 0.
struct TPgnMove {
  int fromFile = 0, fromRank = 0, toFile = 0, toRank = 0;
  std::int8_t promotion = 0;
  friend bool operator==(const TPgnMove&, const TPgnMove&) = default;
};

class TPgnPosition {
 public:
  // The starting position, white to move.
  TPgnPosition();

  // The legal moves of the side to move.
  std::vector<TPgnMove> LegalMoves() const;
  bool IsLegal(const TPgnMove& move) const;
  // Whether the side to move stands in check.
  bool InCheck() const;
  // The move in standard algebraic notation ("Nbd7", "exd6", "O-O",
  // "e8=Q+", "Qh4#"), for a legal move of the side to move.
  std::string San(const TPgnMove& move) const;
  // Makes a legal move; a move that is not legal here changes nothing and
  // returns false.
  bool Apply(const TPgnMove& move);
  // Forsyth-Edwards notation of the position.
  std::string Fen() const;

  bool WhiteToMove() const { return side_ > 0; }

 private:
  // Piece codes as the game has them: positive white, negative black.
  std::array<std::array<std::int8_t, 9>, 9> board_{};
  int side_ = 1;  // +1 white, -1 black
  bool castle_[4] = {true, true, true, true};  // white short, white long, black short, black long
  int epFile_ = 0;                              // file a pawn may be taken en passant on
  int halfMoves_ = 0;
  int fullMoves_ = 1;

  std::vector<TPgnMove> PseudoMoves() const;
  bool Attacked(int file, int rank, int bySide) const;
  void MakeUnchecked(const TPgnMove& move);
  bool KingSafeAfter(const TPgnMove& move) const;
};

// The tags of one game, in the order they are written: the seven standard
// ones, then the link the game was played over and the time it began.
struct TPgnTags {
  std::string event = "Zervik";
  std::string site = "?";
  std::string date = "????.??.??";  // YYYY.MM.DD
  std::string round = "?";
  std::string white = "?";
  std::string black = "?";
  std::string result = "*";  // "1-0", "0-1", "1/2-1/2" or "*"
  std::string link;          // "LAN", "Modem"; not written when empty
  std::string time;          // HH:MM:SS; not written when empty
};

// One whole game: the tags, an empty line, the moves in lines of at most
// 79 characters ending with the result, and an empty line. Moves that are
// not legal in the position they are played in end the move list there
// (the game is still written, with what was legal).
std::string FormatPgnGame(const TPgnTags& tags, const std::vector<TPgnMove>& moves);

// A tag value with its quotes and backslashes escaped and line breaks
// turned into spaces.
std::string PgnTagValue(const std::string& value);

}  // namespace zervik
