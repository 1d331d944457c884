/*
 * Turns the move text of a "hod" message into a TMoveText and back, and maps promotion letters to
 * piece codes and back. Parsing checks only the characters, in a fixed order: length first, then
 * the four coordinates, then the kind character.
 */
#include "core/move_text.h"

#include "core/record_text.h"
#include "core/types.h"

namespace zervik {

namespace {

// Two two-digit squares around one kind character, counted after any leading draw mark has been
// stripped.
constexpr std::size_t kMoveTextLength = 5;

bool IsCoordinate(char c) { return c >= '1' && c <= '8'; }

bool IsKind(char c) {
  switch (c) {
    case '.':
    case '1':
    case '2':
    case '3':
    case '4':
    case 'f':
    case 'l':
    case 'o':
    case 'k':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::variant<TMoveText, TRemoteMoveFault> ParseMoveText(std::string_view text) {
  TMoveText move;
  // The draw mark comes off first, so "=52.54" and "52.54" both reach the length check as five
  // characters.
  if (!text.empty() && text.front() == kDrawOfferMark) {
    move.drawOffer = true;
    text.remove_prefix(1);
  }
  // A text with both a bad coordinate and a bad kind reports rfBadSquare, because the squares are
  // checked first.
  if (text.size() != kMoveTextLength) return TRemoteMoveFault::rfWrongLength;
  if (!IsCoordinate(text[0]) || !IsCoordinate(text[1]) || !IsCoordinate(text[3]) ||
      !IsCoordinate(text[4]))
    return TRemoteMoveFault::rfBadSquare;
  if (!IsKind(text[2])) return TRemoteMoveFault::rfBadKind;
  // Each digit becomes its number ('5' - '0' = 5), so "52.54" gives from (5,2) to (5,4); the view
  // is not turned here.
  move.fromX = text[0] - '0';
  move.fromY = text[1] - '0';
  move.mark = text[2];
  move.toX = text[3] - '0';
  move.toY = text[4] - '0';
  return move;
}

// For coordinates 1 ... 8 this undoes ParseMoveText: an offer with (5,7,'f',5,8) gives "=57f58".
std::string FormatMoveText(const TMoveText& move) {
  std::string text;
  if (move.drawOffer) text += kDrawOfferMark;
  text += static_cast<char>('0' + move.fromX);
  text += static_cast<char>('0' + move.fromY);
  text += move.mark;
  text += static_cast<char>('0' + move.toX);
  text += static_cast<char>('0' + move.toY);
  return text;
}

std::optional<int> PromotionCode(char letter) {
  switch (letter) {
    case 'f':
      return pcQueen;
    case 'l':
      return pcRook;
    case 'o':
      return pcBishop;
    case 'k':
      return pcKnight;
    default:
      return std::nullopt;
  }
}

// Any code that is not a promotion piece gets '.', the ordinary mark.
char PromotionLetter(int code) {
  switch (code) {
    case pcQueen:
      return 'f';
    case pcRook:
      return 'l';
    case pcBishop:
      return 'o';
    case pcKnight:
      return 'k';
    default:
      return '.';
  }
}

}  // namespace zervik
