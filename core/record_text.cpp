/*
 * Turns record texts to and from TRecordText values. ParseRecordText splits off the one-character
 * command and passes the body to NewLine or Appended; these pick the narrowest kind (result,
 * check, mate, promotion), so equal texts give equal values. FormatRecordText reverses this by
 * joining CommandOf and RecordTextBody. For example, "aФ" becomes PromotionMark(pcQueen), which is
 * written as "aФ" again.
 */
#include "core/record_text.h"

#include <optional>

#include "core/types.h"

namespace zervik {

namespace {

constexpr std::string_view kCheckMarkText = "+";
constexpr std::string_view kMateMarkText = "++";
constexpr std::string_view kMoveNumberEnd = ". ";
constexpr TGameResult kResults[] = {grWhiteWins, grBlackWins, grDraw};
// The pieces a pawn may become, whose letters mark a promotion.
constexpr int kPromotionPieces[] = {pcQueen, pcRook, pcBishop, pcKnight};

// Only an exact match counts: "1-0 " with a trailing space stays an ordinary line.
std::optional<TGameResult> ResultOf(std::string_view text) {
  for (TGameResult result : kResults)
    if (text == ResultText(result)) return result;
  return std::nullopt;
}

// Only the four promotion pieces are tried, so an appended "Кр" stays a plain rkAppend text.
std::optional<int> PromotionPieceOf(std::string_view letter) {
  for (int piece : kPromotionPieces)
    if (letter == RecordPieceLetter(piece)) return piece;
  return std::nullopt;
}

}  // namespace

// A line equal to a result text becomes rkResult, so parsing "l1-0" gives the same value as
// ResultLine(grWhiteWins).
TRecordText TRecordText::NewLine(std::string line) {
  if (const auto result = ResultOf(line)) return ResultLine(*result);
  TRecordText entry;
  entry.kind = rkLine;
  entry.text = std::move(line);
  return entry;
}

TRecordText TRecordText::ResultLine(TGameResult result) {
  TRecordText entry;
  entry.kind = rkResult;
  entry.result = result;
  return entry;
}

TRecordText TRecordText::RepetitionDraw() {
  TRecordText entry;
  entry.kind = rkRepetition;
  return entry;
}

TRecordText TRecordText::CheckMark() {
  TRecordText entry;
  entry.kind = rkCheck;
  return entry;
}

TRecordText TRecordText::MateMark() {
  TRecordText entry;
  entry.kind = rkMate;
  return entry;
}

TRecordText TRecordText::PromotionMark(int piece) {
  TRecordText entry;
  entry.kind = rkPromotion;
  entry.piece = piece;
  return entry;
}

// The comparisons are exact, so "++" matches only the mate mark and never the check mark.
TRecordText TRecordText::Appended(std::string text) {
  if (text == kCheckMarkText) return CheckMark();
  if (text == kMateMarkText) return MateMark();
  if (const auto piece = PromotionPieceOf(text)) return PromotionMark(*piece);
  TRecordText entry;
  entry.kind = rkAppend;
  entry.text = std::move(text);
  return entry;
}

std::variant<TRecordText, TRecordTextFault> ParseRecordText(std::string_view text) {
  if (text.empty()) return tfEmpty;
  // Cutting one byte is enough because each command letter is a single ASCII byte.
  const std::string_view body = text.substr(1);
  switch (text.front()) {
    case rcNewLine:
      return TRecordText::NewLine(std::string(body));
    case rcAppend:
      return TRecordText::Appended(std::string(body));
    // The required body is the formatted draw line "l1/2-1/2", so the whole accepted text is
    // "nl1/2-1/2".
    case rcRepetition:
      // Only a draw follows the "n": a repetition ends nothing else.
      if (body != RecordTextBody(TRecordText::RepetitionDraw())) return tfBadRepetition;
      return TRecordText::RepetitionDraw();
    default:
      return tfUnknownCommand;
  }
}

TRecordCommand CommandOf(const TRecordText& entry) {
  switch (entry.kind) {
    case rkLine:
    case rkResult:
      return rcNewLine;
    case rkRepetition:
      return rcRepetition;
    case rkCheck:
    case rkMate:
    case rkPromotion:
    case rkAppend:
      break;
  }
  // Also reached by a kind value outside the enum, which is then treated as appended text.
  return rcAppend;
}

std::string RecordTextBody(const TRecordText& entry) {
  switch (entry.kind) {
    case rkLine:
    case rkAppend:
      return entry.text;
    case rkResult:
      return std::string(ResultText(entry.result));
    case rkRepetition:
      // The body of a repetition is itself a whole record text, the draw result line with its "l".
      return FormatRecordText(TRecordText::ResultLine(grDraw));
    case rkCheck:
      return std::string(kCheckMarkText);
    case rkMate:
      return std::string(kMateMarkText);
    case rkPromotion:
      return RecordPieceLetter(entry.piece);
  }
  return {};
}

std::string FormatRecordText(const TRecordText& entry) {
  return static_cast<char>(CommandOf(entry)) + RecordTextBody(entry);
}

std::string FormatRecordMessage(const TRecordText& entry) {
  return std::string(kRecordTag) + FormatRecordText(entry);
}

std::string_view ResultText(TGameResult result) {
  switch (result) {
    case grWhiteWins:
      return "1-0";
    case grBlackWins:
      return "0-1";
    case grDraw:
      break;
  }
  // Reached for grDraw and for any value outside the enum.
  return "1/2-1/2";
}

// A pawn, and any code not listed, has no letter, so pawn moves start with their square. The king
// takes two letters.
std::string RecordPieceLetter(int code) {
  switch (code) {
    case pcRook:
      return "Л";
    case pcKnight:
      return "К";
    case pcBishop:
      return "С";
    case pcQueen:
      return "Ф";
    case pcKing:
      return "Кр";
    default:
      return "";
  }
}

// For example, FormatMoveLine(12, "Кf3") gives "12. Кf3".
std::string FormatMoveLine(int number, std::string_view move) {
  return std::to_string(number) + std::string(kMoveNumberEnd) + std::string(move);
}

// Only the first character is checked, so "10. ..." passes through its leading "1", while a line
// starting with "0" never does.
bool IsMoveLine(std::string_view line) {
  return !line.empty() && line[0] >= '1' && line[0] <= '9' &&
         line.find(kMoveNumberEnd) != std::string_view::npos;
}

// For example, "9. Кf3=" with "+" gives "9. Кf3+=". Only the first "=" moves, and an "=" inside
// the appended text stays where it is.
std::string AppendToMoveLine(std::string line, std::string_view text) {
  const std::size_t offer = line.find(kDrawOfferMark);
  if (offer == std::string::npos) return line + std::string(text);
  line.erase(offer, 1);
  return line + std::string(text) + kDrawOfferMark;
}

}  // namespace zervik
