// The record texts of "log" messages: every text read into its value and
// written back from it, and the texts that are no record text.
#include "core/record_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <variant>

#include "core/types.h"

namespace zervik {

// Failing rows show the value, not its bytes.
void PrintTo(const TRecordText& entry, std::ostream* os) {
  *os << "{kind " << entry.kind << ", text \"" << entry.text << "\", result " << entry.result
      << ", piece " << entry.piece << "}";
}

namespace testing {
namespace {

// A value written out field by field, so that a maker that builds the
// wrong value cannot hide behind the parser using the same maker.
TRecordText Value(TRecordKind kind, std::string text = "", TGameResult result = grDraw,
                  int piece = 0) {
  TRecordText entry;
  entry.kind = kind;
  entry.text = std::move(text);
  entry.result = result;
  entry.piece = piece;
  return entry;
}

struct TTextRow {
  const char* name;
  const char* text;
  TRecordText value;
};

void PrintTo(const TTextRow& row, std::ostream* os) { *os << row.name; }

class RecordTextRoundTrip : public ::testing::TestWithParam<TTextRow> {};

TEST_P(RecordTextRoundTrip, ParsesToItsValueAndIsFormattedBack) {
  const TTextRow& row = GetParam();
  const auto parsed = ParseRecordText(row.text);
  ASSERT_TRUE(std::holds_alternative<TRecordText>(parsed))
      << "refused with " << std::get<TRecordTextFault>(parsed);
  EXPECT_EQ(std::get<TRecordText>(parsed), row.value);
  EXPECT_EQ(FormatRecordText(row.value), row.text);
  EXPECT_EQ(FormatRecordMessage(row.value), std::string("log") + row.text);
}

// clang-format off
const TTextRow kTextRows[] = {
    {"MoveLine",           "l1. e4",              Value(rkLine, "1. e4")},
    {"MoveLineWithMarks",  "l9. Кf3+=",           Value(rkLine, "9. Кf3+=")},
    {"NewGameLine",        "lНачало новой игры.", Value(rkLine, "Начало новой игры.")},
    {"EmptyLine",          "l",                   Value(rkLine, "")},
    {"LineThatIsAMark",    "l+",                  Value(rkLine, "+")},
    {"DrawWithASpace",     "l1/2-1/2 ",           Value(rkLine, "1/2-1/2 ")},
    {"CutDrawText",        "l1",                  Value(rkLine, "1")},
    {"WhiteWins",          "l1-0",                Value(rkResult, "", grWhiteWins)},
    {"BlackWins",          "l0-1",                Value(rkResult, "", grBlackWins)},
    {"Draw",               "l1/2-1/2",            Value(rkResult, "", grDraw)},
    {"Repetition",         "nl1/2-1/2",           Value(rkRepetition)},
    {"Check",              "a+",                  Value(rkCheck)},
    {"Mate",               "a++",                 Value(rkMate)},
    {"QueenPromotion",     "aФ",                  Value(rkPromotion, "", grDraw, pcQueen)},
    {"RookPromotion",      "aЛ",                  Value(rkPromotion, "", grDraw, pcRook)},
    {"BishopPromotion",    "aС",                  Value(rkPromotion, "", grDraw, pcBishop)},
    {"KnightPromotion",    "aК",                  Value(rkPromotion, "", grDraw, pcKnight)},
    {"KingIsNoPromotion",  "aКр",                 Value(rkAppend, "Кр")},
    {"ThreePluses",        "a+++",                Value(rkAppend, "+++")},
    {"PromotionAndCheck",  "aФ+",                 Value(rkAppend, "Ф+")},
    {"EmptyAppend",        "a",                   Value(rkAppend, "")},
    {"AppendedResult",     "a1-0",                Value(rkAppend, "1-0")},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Texts, RecordTextRoundTrip, ::testing::ValuesIn(kTextRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecordText, MalformedTextsAreRefusedWithTheirReason) {
  const struct {
    const char* text;
    TRecordTextFault fault;
  } rows[] = {
      {"", tfEmpty},
      {"x1. e4", tfUnknownCommand},
      {"L1/2-1/2", tfUnknownCommand},  // the letters are compared case-sensitively
      {" l1. e4", tfUnknownCommand},
      {"Ф+", tfUnknownCommand},  // a Cyrillic letter is no command letter
      {"+", tfUnknownCommand},
      {"n", tfBadRepetition},
      {"n1/2-1/2", tfBadRepetition},
      {"nl1", tfBadRepetition},  // cut by the serial framing and not restored
      {"nl1-0", tfBadRepetition},
      {"nl1/2-1/2 ", tfBadRepetition},
      {"nnl1/2-1/2", tfBadRepetition},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string("\"") + row.text + "\"");
    const auto parsed = ParseRecordText(row.text);
    ASSERT_TRUE(std::holds_alternative<TRecordTextFault>(parsed));
    EXPECT_EQ(std::get<TRecordTextFault>(parsed), row.fault);
  }
}

// A maker gives the value its text parses to, so two values never stand
// for one text.
TEST(RecordText, MakersGiveTheValueOfTheirText) {
  const struct {
    const char* name;
    TRecordText made;
    TRecordText value;
  } rows[] = {
      {"ResultAsNewLine", TRecordText::NewLine("1-0"), TRecordText::ResultLine(grWhiteWins)},
      {"DrawAsNewLine", TRecordText::NewLine("1/2-1/2"), TRecordText::ResultLine(grDraw)},
      {"CheckAppended", TRecordText::Appended("+"), TRecordText::CheckMark()},
      {"MateAppended", TRecordText::Appended("++"), TRecordText::MateMark()},
      {"LetterAppended", TRecordText::Appended("С"), TRecordText::PromotionMark(pcBishop)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.made, row.value);
    const auto parsed = ParseRecordText(FormatRecordText(row.made));
    ASSERT_TRUE(std::holds_alternative<TRecordText>(parsed));
    EXPECT_EQ(std::get<TRecordText>(parsed), row.made);
  }
}

}  // namespace
}  // namespace testing
}  // namespace zervik
