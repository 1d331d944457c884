/*
 * Keeps a chess position in real squares (white pieces positive, black negative, files and ranks 1
 * ... 8) and finds its legal moves by trying each pseudo-legal move on a copy and testing the
 * mover's king. On top of that it writes moves as SAN and the position as FEN. FormatPgnGame
 * replays a move list from the initial position with these, stops at the first illegal move, and
 * wraps the tags and numbered moves into PGN text.
 */
#include "core/pgn.h"

#include <cstdlib>

#include "core/types.h"

namespace zervik {

namespace {

// The same offsets serve both attack tests and move generation; a step is used only when OnBoard
// accepts its target.
constexpr int kKnightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2},
                                    {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr int kKingSteps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
constexpr int kRookLines[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int kBishopLines[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
// Each push or capture onto the last rank is listed once per piece, in this order.
constexpr std::int8_t kPromotions[4] = {pcQueen, pcRook, pcBishop, pcKnight};

bool OnBoard(int file, int rank) { return file >= 1 && file <= 8 && rank >= 1 && rank <= 8; }

char PieceLetter(int kind) {
  switch (kind) {
    case pcKnight: return 'N';
    case pcBishop: return 'B';
    case pcRook: return 'R';
    case pcQueen: return 'Q';
    case pcKing: return 'K';
    default: return 'P';
  }
}

// File 1 gives 'a', rank 8 gives '8'.
char FileChar(int file) { return static_cast<char>('a' + file - 1); }
char RankChar(int rank) { return static_cast<char>('0' + rank); }

}  // namespace

// Only ranks 1, 2, 7 and 8 are written; black mirrors white with negated codes, so file 5 holds
// pcKing on rank 1 and -pcKing on rank 8. Index 0 of kBackRow is never read.
TPgnPosition::TPgnPosition() {
  constexpr std::int8_t kBackRow[9] = {0, pcRook, pcKnight, pcBishop, pcQueen, pcKing, pcBishop, pcKnight, pcRook};
  for (int file = 1; file <= 8; ++file) {
    board_[file][1] = kBackRow[file];
    board_[file][2] = pcPawn;
    board_[file][7] = -pcPawn;
    board_[file][8] = static_cast<std::int8_t>(-kBackRow[file]);
  }
}

bool TPgnPosition::Attacked(int file, int rank, int bySide) const {
  // bySide is +1 or -1; a white attacker's pawn stands one rank lower, so for (5,4) the squares
  // (4,3) and (6,3) are tested.
  const int pawnRank = rank - bySide;  // where an attacking pawn stands
  for (int df : {-1, 1})
    if (OnBoard(file + df, pawnRank) && board_[file + df][pawnRank] == bySide * pcPawn) return true;
  for (const auto& s : kKnightSteps)
    if (OnBoard(file + s[0], rank + s[1]) && board_[file + s[0]][rank + s[1]] == bySide * pcKnight)
      return true;
  for (const auto& s : kKingSteps)
    if (OnBoard(file + s[0], rank + s[1]) && board_[file + s[0]][rank + s[1]] == bySide * pcKing)
      return true;
  // Each line is walked to its first piece: that piece attacks only if it is the side's given kind
  // or its queen, and any other piece blocks the line.
  const auto slides = [&](const int (&lines)[4][2], int kind) {
    for (const auto& d : lines)
      for (int f = file + d[0], r = rank + d[1]; OnBoard(f, r); f += d[0], r += d[1]) {
        const int piece = board_[f][r];
        if (piece == 0) continue;
        if (piece == bySide * kind || piece == bySide * pcQueen) return true;
        break;
      }
    return false;
  };
  return slides(kRookLines, pcRook) || slides(kBishopLines, pcBishop);
}

// Tests the king of the side to move; a board without that king counts as not in check.
bool TPgnPosition::InCheck() const {
  for (int f = 1; f <= 8; ++f)
    for (int r = 1; r <= 8; ++r)
      if (board_[f][r] == side_ * pcKing) return Attacked(f, r, -side_);
  return false;
}

// Moves of the side to move that ignore the mover's own king, except that castling already refuses
// to start from or pass through an attacked square.
std::vector<TPgnMove> TPgnPosition::PseudoMoves() const {
  std::vector<TPgnMove> moves;
  const auto add = [&](int f, int r, int tf, int tr) {
    moves.push_back({f, r, tf, tr, 0});
  };
  const auto addPawn = [&](int f, int r, int tf, int tr) {
    // Promotions on rank 8 for white and rank 1 for black become four moves, one per promotion
    // piece.
    if (tr == 8 || tr == 1) {
      for (std::int8_t piece : kPromotions) moves.push_back({f, r, tf, tr, piece});
    } else {
      add(f, r, tf, tr);
    }
  };
  for (int f = 1; f <= 8; ++f)
    for (int r = 1; r <= 8; ++r) {
      const int piece = board_[f][r];
      if (piece == 0 || (piece > 0) != (side_ > 0)) continue;
      const int kind = std::abs(piece);
      const auto target = [&](int tf, int tr) {
        return OnBoard(tf, tr) && board_[tf][tr] * side_ <= 0;  // empty or the other side's
      };
      switch (kind) {
        case pcPawn: {
          const int ahead = r + side_;
          if (OnBoard(f, ahead) && board_[f][ahead] == 0) {
            addPawn(f, r, f, ahead);
            const int home = side_ > 0 ? 2 : 7;
            // The double step needs the single-step square empty as well; from rank 2 it checks
            // rank 3, then rank 4.
            if (r == home && board_[f][ahead + side_] == 0) add(f, r, f, ahead + side_);
          }
          for (int df : {-1, 1}) {
            const int tf = f + df;
            if (!OnBoard(tf, ahead)) continue;
            // A negative product means the diagonal square holds a piece of the other side.
            if (board_[tf][ahead] * side_ < 0) addPawn(f, r, tf, ahead);
            const int epRank = side_ > 0 ? 6 : 3;
            // epFile_ is the file of a pawn that just stepped two ranks: after black d7-d5 it is
            // 4, and a white pawn on (5,5) gets (5,5) to (4,6).
            if (epFile_ == tf && ahead == epRank && board_[tf][ahead] == 0) add(f, r, tf, ahead);
          }
          break;
        }
        case pcKnight:
          for (const auto& s : kKnightSteps)
            if (target(f + s[0], r + s[1])) add(f, r, f + s[0], r + s[1]);
          break;
        case pcKing: {
          for (const auto& s : kKingSteps)
            if (target(f + s[0], r + s[1])) add(f, r, f + s[0], r + s[1]);
          const int home = side_ > 0 ? 1 : 8;
          // Rights 0 and 1 are white's king side and queen side, 2 and 3 black's, as Fen prints
          // them (K Q k q).
          const int rights = side_ > 0 ? 0 : 2;
          // The king may not castle out of check or across an attacked square; the landing square
          // is left to KingSafeAfter.
          if (f == 5 && r == home && !Attacked(5, home, -side_)) {
            if (castle_[rights] && board_[6][home] == 0 && board_[7][home] == 0 &&
                board_[8][home] == side_ * pcRook && !Attacked(6, home, -side_))
              add(5, home, 7, home);
            if (castle_[rights + 1] && board_[4][home] == 0 && board_[3][home] == 0 &&
                board_[2][home] == 0 && board_[1][home] == side_ * pcRook &&
                !Attacked(4, home, -side_))
              add(5, home, 3, home);
          }
          break;
        }
        default: {
          const auto slide = [&](const int (&lines)[4][2]) {
            for (const auto& d : lines)
              for (int tf = f + d[0], tr = r + d[1]; OnBoard(tf, tr); tf += d[0], tr += d[1]) {
                // An own piece stops the line unlisted; an enemy piece is listed as a capture and
                // then stops it.
                if (board_[tf][tr] * side_ > 0) break;
                add(f, r, tf, tr);
                if (board_[tf][tr] != 0) break;
              }
          };
          if (kind == pcRook || kind == pcQueen) slide(kRookLines);
          if (kind == pcBishop || kind == pcQueen) slide(kBishopLines);
        }
      }
    }
  return moves;
}

// Makes the move without a legality test, then updates the rights, the en passant file, both
// clocks and the side to move.
void TPgnPosition::MakeUnchecked(const TPgnMove& m) {
  const int piece = board_[m.fromFile][m.fromRank];
  const int kind = std::abs(piece);
  const bool capture = board_[m.toFile][m.toRank] != 0;
  // En passant: a pawn moving diagonally onto an empty square.
  if (kind == pcPawn && m.fromFile != m.toFile && !capture) board_[m.toFile][m.fromRank] = 0;
  // Castling: the rook jumps over the king.
  if (kind == pcKing && std::abs(m.toFile - m.fromFile) == 2) {
    // A king-side castling (to file 7) moves the rook from file 8 to 6; a queen-side one from file
    // 1 to 4.
    const int rookFrom = m.toFile == 7 ? 8 : 1;
    const int rookTo = m.toFile == 7 ? 6 : 4;
    board_[rookTo][m.fromRank] = board_[rookFrom][m.fromRank];
    board_[rookFrom][m.fromRank] = 0;
  }
  // The promoted piece takes the mover's sign: black promoting to a queen writes -pcQueen.
  board_[m.toFile][m.toRank] =
      m.promotion != 0 ? static_cast<std::int8_t>(side_ * m.promotion) : static_cast<std::int8_t>(piece);
  board_[m.fromFile][m.fromRank] = 0;

  // Castling rights go with the king, and with a rook leaving or taken on
  // its corner.
  const auto corner = [&](int file, int rank) {
    // Running each corner test on both the from-square and the to-square drops a right when its
    // rook leaves or is taken there.
    if (rank == 1 && file == 8) castle_[0] = false;
    if (rank == 1 && file == 1) castle_[1] = false;
    if (rank == 8 && file == 8) castle_[2] = false;
    if (rank == 8 && file == 1) castle_[3] = false;
  };
  if (kind == pcKing) castle_[side_ > 0 ? 0 : 2] = castle_[side_ > 0 ? 1 : 3] = false;
  corner(m.fromFile, m.fromRank);
  corner(m.toFile, m.toRank);

  // Set only by a two-rank pawn step, so every other move clears it.
  epFile_ = kind == pcPawn && std::abs(m.toRank - m.fromRank) == 2 ? m.fromFile : 0;
  // Pawn moves and captures reset the clock; en passant resets it as a pawn move.
  halfMoves_ = kind == pcPawn || capture ? 0 : halfMoves_ + 1;
  // The full move number grows after each black move.
  if (side_ < 0) ++fullMoves_;
  side_ = -side_;
}

// side_ in *this is still the mover's, so this finds the mover's king on the copy and asks whether
// the other side attacks it; with no king the move is refused.
bool TPgnPosition::KingSafeAfter(const TPgnMove& move) const {
  TPgnPosition after = *this;
  after.MakeUnchecked(move);
  for (int f = 1; f <= 8; ++f)
    for (int r = 1; r <= 8; ++r)
      if (after.board_[f][r] == side_ * pcKing) return !after.Attacked(f, r, -side_);
  return false;
}

std::vector<TPgnMove> TPgnPosition::LegalMoves() const {
  std::vector<TPgnMove> legal;
  for (const TPgnMove& move : PseudoMoves())
    if (KingSafeAfter(move)) legal.push_back(move);
  return legal;
}

// The comparison includes the promotion piece, so a pawn reaching the last rank with promotion 0
// is not legal.
bool TPgnPosition::IsLegal(const TPgnMove& move) const {
  for (const TPgnMove& candidate : LegalMoves())
    if (candidate == move) return true;
  return false;
}

// Returns false and leaves the position unchanged for an illegal move.
bool TPgnPosition::Apply(const TPgnMove& move) {
  if (!IsLegal(move)) return false;
  MakeUnchecked(move);
  return true;
}

std::string TPgnPosition::San(const TPgnMove& m) const {
  const int kind = std::abs(board_[m.fromFile][m.fromRank]);
  std::string san;
  if (kind == pcKing && std::abs(m.toFile - m.fromFile) == 2) {
    san = m.toFile == 7 ? "O-O" : "O-O-O";
  } else {
    // A diagonal pawn move onto an empty square is en passant and still counts as a capture.
    const bool capture = board_[m.toFile][m.toRank] != 0 || (kind == pcPawn && m.fromFile != m.toFile);
    if (kind == pcPawn) {
      if (capture) san += FileChar(m.fromFile);
    } else {
      san += PieceLetter(kind);
      // Another piece of the same kind that could go to the same square.
      bool rival = false, sameFile = false, sameRank = false;
      // Disambiguation: rooks on a1 and h1 both reaching d1 share the rank, giving "Rad1"; rooks
      // on a1 and a5 reaching a3 share the file, so the rank is used and the move from a1 reads
      // "R1a3".
      for (const TPgnMove& other : LegalMoves()) {
        if (other.toFile != m.toFile || other.toRank != m.toRank) continue;
        if (other.fromFile == m.fromFile && other.fromRank == m.fromRank) continue;
        // Only rivals of the same kind count; pawns never reach this loop.
        if (std::abs(board_[other.fromFile][other.fromRank]) != kind) continue;
        rival = true;
        if (other.fromFile == m.fromFile) sameFile = true;
        if (other.fromRank == m.fromRank) sameRank = true;
      }
      if (rival) {
        if (!sameFile) {
          san += FileChar(m.fromFile);
        } else if (!sameRank) {
          san += RankChar(m.fromRank);
        } else {
          // When rivals share the file and others share the rank, both are written, as with three
          // queens.
          san += FileChar(m.fromFile);
          san += RankChar(m.fromRank);
        }
      }
    }
    if (capture) san += 'x';
    san += FileChar(m.toFile);
    san += RankChar(m.toRank);
    if (m.promotion != 0) {
      san += '=';
      san += PieceLetter(m.promotion);
    }
  }
  TPgnPosition after = *this;
  after.MakeUnchecked(m);
  // The check mark is '#' when the side left in check has no legal move, '+' otherwise.
  if (after.InCheck()) san += after.LegalMoves().empty() ? '#' : '+';
  return san;
}

// Ranks go from 8 down to 1, each run of empty squares written as one digit.
std::string TPgnPosition::Fen() const {
  std::string fen;
  for (int r = 8; r >= 1; --r) {
    int empty = 0;
    for (int f = 1; f <= 8; ++f) {
      const int piece = board_[f][r];
      if (piece == 0) {
        ++empty;
        continue;
      }
      if (empty) fen += static_cast<char>('0' + empty);
      empty = 0;
      const char letter = PieceLetter(std::abs(piece));
      // Black's letters are lowered by shifting from 'A' to 'a'.
      fen += piece > 0 ? letter : static_cast<char>(letter - 'A' + 'a');
    }
    if (empty) fen += static_cast<char>('0' + empty);
    if (r > 1) fen += '/';
  }
  fen += side_ > 0 ? " w " : " b ";
  std::string rights;
  if (castle_[0]) rights += 'K';
  if (castle_[1]) rights += 'Q';
  if (castle_[2]) rights += 'k';
  if (castle_[3]) rights += 'q';
  fen += rights.empty() ? "-" : rights;
  fen += ' ';
  if (epFile_ != 0) {
    fen += FileChar(epFile_);
    // White to move means black made the double step, so the passed square lies on rank 6;
    // otherwise on rank 3.
    fen += side_ > 0 ? '6' : '3';
  } else {
    fen += '-';
  }
  fen += ' ' + std::to_string(halfMoves_) + ' ' + std::to_string(fullMoves_);
  return fen;
}

// Quotes and backslashes get a backslash; line breaks and tabs become spaces, so a tag value stays
// on one line.
std::string PgnTagValue(const std::string& value) {
  std::string escaped;
  for (const char c : value) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
  }
  return escaped;
}

// The seven fixed tags are always written, Link and Time only when not empty.
std::string FormatPgnGame(const TPgnTags& tags, const std::vector<TPgnMove>& moves) {
  std::string text;
  const auto tag = [&text](const char* name, const std::string& value) {
    text += std::string("[") + name + " \"" + PgnTagValue(value) + "\"]\n";
  };
  tag("Event", tags.event);
  tag("Site", tags.site);
  tag("Date", tags.date);
  tag("Round", tags.round);
  tag("White", tags.white);
  tag("Black", tags.black);
  tag("Result", tags.result);
  if (!tags.link.empty()) tag("Link", tags.link);
  if (!tags.time.empty()) tag("Time", tags.time);
  text += '\n';

  // The move text, broken into lines of at most 79 characters.
  std::string line;
  const auto put = [&](const std::string& token) {
    // A token that would push the line past 79 starts a new line; a single longer token still
    // stands alone on its own line.
    if (!line.empty() && line.size() + 1 + token.size() > 79) {
      text += line + '\n';
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += token;
  };
  TPgnPosition position;
  // The move number comes from the move's index in the list: index 4 is white's third move,
  // written "3. " before its SAN.
  for (const TPgnMove& move : moves) {
    // Moves after the first illegal one are dropped, but the result token is still written.
    if (!position.IsLegal(move)) break;
    const std::string san = position.San(move);
    // Games start from the initial position, so white's moves are the
    // even ones.
    if (position.WhiteToMove())
      put(std::to_string((&move - moves.data()) / 2 + 1) + ". " + san);
    else
      put(san);
    // Legality was already tested above, so this always makes the move.
    position.Apply(move);
  }
  // The result closes the move text, wrapped like any other token.
  put(tags.result);
  text += line + "\n\n";
  return text;
}

}  // namespace zervik
