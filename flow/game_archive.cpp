/*
 * Keeps the tags of the game on the board and writes each ended game as PGN. GameStarted stamps
 * the date, time and link from the clock and linkKind. GameEnded records the result and, while
 * saving is on, appends the whole game through AppendToFileAtomically, counting good writes or
 * keeping the error. GamePgn formats the running or last game on demand, with tags and moves both
 * taken from the TGame passed in.
 */
#include "flow/game_archive.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/game.h"
#include "platform/base/atomic_file.h"

namespace zervik {

namespace {

std::tm LocalNow() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

std::string HostName() {
  char name[256] = {};
  // One byte is held back so the name stays NUL-terminated if gethostname cuts it short; an error
  // or an empty name gives "?".
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "?";
  return name;
}

}  // namespace

std::string DefaultGamesPath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string folder;
  // Only an absolute XDG_DATA_HOME is used; otherwise HOME, or "." when it is unset or empty, so
  // HOME=/h gives /h/.local/share/zervik/games.pgn.
  if (data && data[0] == '/') {
    folder = data;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home && home[0] ? home : ".") + "/.local/share";
  }
  return folder + "/zervik/games.pgn";
}

TGameArchive::TGameArchive(std::string path)
    : now(LocalNow), site(HostName()), path_(path.empty() ? DefaultGamesPath() : std::move(path)) {}

void TGameArchive::GameStarted(const TGame&) {
  const std::tm t = now();
  char date[32], time[32];  // room for any int the fields could hold
  std::snprintf(date, sizeof date, "%04d.%02d.%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  date_ = date;
  time_ = time;
  link_ = linkKind ? linkKind() : std::string();
  lastResult_.clear();
}

TPgnTags TGameArchive::TagsOf(const TGame& game, const std::string& result) const {
  TPgnTags tags;
  tags.site = site;
  tags.date = date_;
  tags.round = game.round > 0 ? std::to_string(game.round) : "?";
  const std::string& own = game.playerName.empty() ? std::string("?") : game.playerName;
  const std::string& other = game.opponentName.empty() ? std::string("?") : game.opponentName;
  // localColour 0 puts the local player in the White tag.
  tags.white = game.localColour == 0 ? own : other;
  tags.black = game.localColour == 0 ? other : own;
  tags.result = result;
  tags.link = link_;
  tags.time = time_;
  return tags;
}

void TGameArchive::GameEnded(const TGame& game, const std::string& result) {
  lastResult_ = result;
  if (!saving) return;
  std::string error;
  if (AppendToFileAtomically(path_, FormatPgnGame(TagsOf(game, result), game.playedMoves), error)) {
    lastError.clear();
    ++gamesWritten;
  } else {
    lastError = error;
  }
}

std::string TGameArchive::GamePgn(const TGame& game) const {
  if (game.round == 0 && game.playedMoves.empty()) return {};
  // The result is "*" while the game is open or when no result was recorded since GameStarted.
  const std::string result = game.gameOpen || lastResult_.empty() ? "*" : lastResult_;
  return FormatPgnGame(TagsOf(game, result), game.playedMoves);
}

}  // namespace zervik
