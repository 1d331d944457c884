// The texts of the game record: what the two copies send each other in
// "log" messages and what the game hands to its own record, read into a
// value and written from one.
//
//   log-message = "log" record-text
//   record-text = "l" line             a new line of the record
//               / "a" mark             appended to the last move line
//               / "n" "l" draw         the sender found the third repetition
//   line        = result / any-text    a move line, "Начало новой игры.", ...
//   result      = "1-0" / "0-1" / draw
//   draw        = "1/2-1/2"
//   mark        = "+"                  the receiver's king is in check
//               / "++"                 the receiver is mated
//               / letter               the piece a pawn became
//               / any-text
//   letter      = "Ф" / "Л" / "С" / "К"
//
//   move-line   = number ". " move [ "=" ]
//
// A move line carries "=" when its mover offers a draw with that move; the
// mark stays last whatever is appended to the line later ("9. Кf3+=").
// Every command letter and "=" is ASCII, so cutting a text after one never
// splits a UTF-8 character.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace zervik {

inline constexpr std::string_view kRecordTag = "log";
inline constexpr char kDrawOfferMark = '=';
// The line each new game starts with.
inline constexpr const char* kNewGameLine = "Начало новой игры.";

enum TGameResult {
  grWhiteWins,  // "1-0"
  grBlackWins,  // "0-1"
  grDraw,       // "1/2-1/2"
};

// What a record text says.
enum TRecordKind {
  rkLine,        // "l" + `text`: a new line (a move line or any other text)
  rkResult,      // "l" + `result`: a result line
  rkRepetition,  // "nl1/2-1/2": the sender's position repeated a third time
  rkCheck,       // "a+"
  rkMate,        // "a++"
  rkPromotion,   // "a" + the record letter of `piece`
  rkAppend,      // "a" + `text`: any other text appended to the last move line
};

// A record text as a value. The makers give the one value each text parses
// to: NewLine("1-0") is the result line, Appended("+") the check mark.
struct TRecordText {
  TRecordKind kind = rkLine;
  std::string text;             // rkLine, rkAppend
  TGameResult result = grDraw;  // rkResult
  int piece = 0;                // rkPromotion: pcQueen, pcRook, pcBishop or pcKnight

  static TRecordText NewLine(std::string line);
  static TRecordText ResultLine(TGameResult result);
  static TRecordText RepetitionDraw();
  static TRecordText CheckMark();
  static TRecordText MateMark();
  static TRecordText PromotionMark(int piece);
  static TRecordText Appended(std::string text);

  friend bool operator==(const TRecordText&, const TRecordText&) = default;
};

// Why a text is no record text. The record ignores such a text whole.
enum TRecordTextFault {
  tfEmpty,           // no command letter
  tfUnknownCommand,  // a first character other than "l", "a" or "n"
  tfBadRepetition,   // an "n" text other than "nl1/2-1/2"
};

std::variant<TRecordText, TRecordTextFault> ParseRecordText(std::string_view text);
std::string FormatRecordText(const TRecordText& entry);
// The whole message: "log" + FormatRecordText(entry).
std::string FormatRecordMessage(const TRecordText& entry);

// The command letter of a record text: what it does to the record.
enum TRecordCommand : char {
  rcNewLine = 'l',     // adds the body as a new line
  rcAppend = 'a',      // appends the body to the last move line
  rcRepetition = 'n',  // nothing by itself: the copy that receives it
                       // ends the game and records the draw
};
TRecordCommand CommandOf(const TRecordText& entry);
// The text after the command letter: the line added or the text appended.
std::string RecordTextBody(const TRecordText& entry);

std::string_view ResultText(TGameResult result);

// The piece letter of the record ("Л", "К", "С", "Ф", "Кр"; none for a
// pawn). A promotion is marked with the letter of the piece chosen.
std::string RecordPieceLetter(int code);

// "12. Кf3": the mover's own move number and the move's text.
std::string FormatMoveLine(int number, std::string_view move);
// Whether `line` is taken for a move line: a digit "1" ... "9" first and a
// ". " somewhere. A chat line of that shape is taken for one too.
bool IsMoveLine(std::string_view line);
// `line` with `text` appended before its draw-offer mark, if it has one (only
// the first "=" moves to the end).
std::string AppendToMoveLine(std::string line, std::string_view text);

}  // namespace zervik
