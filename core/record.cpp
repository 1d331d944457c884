// The game record: the line of each local move in short algebraic notation
// with Russian piece letters, and every change of the record panel.
#include "core/game.h"
#include "core/record_text.h"

namespace zervik {

// Maps a board column to its letter in fileLetters, reading from the other end when localColour is
// not 0. For example, x = 1 with localColour 1 takes index 7. A column outside 1..8, or an index
// past the end of fileLetters, yields an empty string.
std::string TGame::FileLetter(int x) const {
  if (x < 1 || x > 8) return "";
  const std::size_t index = static_cast<std::size_t>(localColour == 0 ? x - 1 : 8 - x);
  return index < fileLetters.size() ? fileLetters.substr(index, 1) : "";
}

// With localColour 0 the row is written as it stands; otherwise it is mirrored, so y = 2 is
// written as "7".
std::string TGame::RankDigit(int y) const { return std::to_string(localColour == 0 ? y : 9 - y); }

// Reads the mover from board[fromX][fromY] and a capture from board[toX][toY], so it must run
// before the local move changes the board.
void TGame::RecordMove() {
  notePiece.clear();
  noteCapture.clear();
  noteTarget.clear();
  ++moveNumber;

  const int code = board[fromX][fromY];
  notePiece = RecordPieceLetter(code);
  // A pawn capture names its own file before the "x", as in "ex" followed by the target square.
  if (board[toX][toY] != 0) noteCapture = code == pcPawn ? FileLetter(fromX) + "x" : "x";
  noteTarget = FileLetter(toX) + RankDigit(toY);
  // On an en passant capture the target square is empty, so no "x" is written. The line becomes
  // the origin file, the target square and " e.p.".
  if (enPassantDone) {
    notePiece = FileLetter(fromX);
    noteTarget += " e.p.";
  }

  if (code != pcPawn) {
    // Only geometry counts: a rival pinned to its king still forces the
    // disambiguation.
    rivalElsewhere = rivalSameColumn = rivalSameRow = false;
    const int ownX = fromX, ownY = fromY;
    // CheckMoveLegal reads fromX and fromY, so the rival's square is put there for the test and
    // the own square is restored before the result is read from moveLegal.
    auto rivalReaches = [&](int c, int r) {
      if (board[c][r] != code) return false;
      fromX = c;
      fromY = r;
      CheckMoveLegal();
      fromX = ownX;
      fromY = ownY;
      return moveLegal;
    };
    // Counts rivals standing on neither the own row nor the own column; the next two loops count
    // rivals sharing the column and the row.
    for (int r = 1; r <= 8; ++r)
      for (int c = 1; c <= 8; ++c)
        if (r != ownY && c != ownX && rivalReaches(c, r)) rivalElsewhere = true;
    for (int r = 1; r <= 8; ++r)
      if (r != ownY && rivalReaches(ownX, r)) rivalSameColumn = true;
    for (int c = 1; c <= 8; ++c)
      if (c != ownX && rivalReaches(c, ownY)) rivalSameRow = true;
    // A rival on the same row or on another line adds the file letter. A rival in the same column
    // adds the rank digit, and both are added when rivals stand in both places.
    if (rivalSameRow || rivalElsewhere) notePiece += FileLetter(ownX);
    if (rivalSameColumn) notePiece += RankDigit(ownY);
  }

  // Marks '1' and '4' are short castling and '2' and '3' long, matching the table for received
  // castlings; castling replaces the whole move text.
  if (castleMark == '1' || castleMark == '4') {
    notePiece = "0-0";
    noteCapture.clear();
    noteTarget.clear();
  } else if (castleMark == '2' || castleMark == '3') {
    notePiece = "0-0-0";
    noteCapture.clear();
    noteTarget.clear();
  }
  // The draw-offer mark is written last; AppendToMoveLine keeps it last when "+" or "++" is added
  // later.
  if (drawOfferOpen && drawOfferToSend) noteTarget += kDrawOfferMark;

  const TRecordText line =
      TRecordText::NewLine(FormatMoveLine(moveNumber, notePiece + noteCapture + noteTarget));
  AddToRecord(line);
  services.sender->SendToOpponent(FormatRecordMessage(line));
  services.view->PlayMoveSound();
}

void TGame::AddLogLine(const std::string& text) {
  const auto parsed = ParseRecordText(text);
  if (const auto* entry = std::get_if<TRecordText>(&parsed)) AddToRecord(*entry);
}

// Every entry is stored in recordEntries in its message form, including repetition entries, which
// change no panel line.
void TGame::AddToRecord(const TRecordText& entry) {
  recordEntries.push_back(FormatRecordMessage(entry));
  IRecordPanel& record = *services.record;
  switch (CommandOf(entry)) {
    case rcNewLine:
      record.FocusAtEnd();
      record.AddLine(RecordTextBody(entry));
      break;
    case rcAppend:
      // Searches from the bottom for the last line taken for a move line. If there is none, the
      // entry changes nothing on the panel.
      for (int i = record.LineCount() - 1; i >= 0; --i) {
        const std::string line = record.Line(i);
        if (!IsMoveLine(line)) continue;
        record.ReplaceLine(i, AppendToMoveLine(line, RecordTextBody(entry)));
        return;
      }
      break;
    case rcRepetition:
      break;
  }
}

}  // namespace zervik
