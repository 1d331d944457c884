// Every game kept: when a game ends (or is cut short) it is appended as PGN
// to the player's games file, by default $XDG_DATA_HOME/zervik/games.pgn
// (~/.local/share/zervik/games.pgn without it), written whole or not at
// all. The same object gives the game on the board as PGN for the record
// panel's menu.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "core/pgn.h"
#include "core/services.h"

namespace zervik {

// Where the games file lives when nothing else is said.
std::string DefaultGamesPath();

class TGameArchive : public IGameArchive {
 public:
  // `path` empty: DefaultGamesPath().
  explicit TGameArchive(std::string path = {});

  void GameStarted(const TGame& game) override;
  void GameEnded(const TGame& game, const std::string& result) override;

  // The game on the board as PGN: the running one with the result "*", or
  // the last one with its result. Empty before the first game.
  std::string GamePgn(const TGame& game) const;
  // The tags the game gets (its start, the names by colour, the link).
  TPgnTags TagsOf(const TGame& game, const std::string& result) const;

  const std::string& Path() const { return path_; }
  void SetPath(std::string path) { path_ = std::move(path); }
  // Whether ended games go to the file (the headless tools leave it off
  // unless asked).
  bool saving = true;
  // The link the games are played over ("LAN", "Modem"), asked as a game
  // starts; empty: none named.
  std::function<std::string()> linkKind;
  // The local time now; a test sets its own.
  std::function<std::tm()> now;
  // Where the games are played; the machine's name by default.
  std::string site;
  // What went wrong with the last write, empty after a good one.
  std::string lastError;
  int gamesWritten = 0;

 private:
  std::string path_;
  std::string date_ = "????.??.??";
  std::string time_;
  std::string link_;
  std::string lastResult_;  // of the game on the board; empty while it runs
};

}  // namespace zervik
