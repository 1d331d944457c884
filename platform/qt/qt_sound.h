// Asynchronous playing of short wave files, as the move and chat sounds
// need: Play returns at once, a new sound cuts off the one still playing,
// and a missing file or a machine without sound plays nothing.
//
// The audio stack lives in a module of its own (sound/sound_backend.h),
// loaded with the first sound that has a file to play: the program starts
// without it, and a machine whose module is missing plays nothing.
#pragma once

#include <QLibrary>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zervik {

class ISoundBackend;

// Program names of the sounds, looked up like the skin files.
inline constexpr std::string_view kMoveSoundFile = "Sounds/movesound.wav";
inline constexpr std::string_view kChatSoundFile = "Sounds/chatsound.wav";

class TSoundPlayer {
 public:
  TSoundPlayer();
  ~TSoundPlayer();
  // Owns a live sound; two owners would stop each other's sounds.
  TSoundPlayer(const TSoundPlayer&) = delete;
  TSoundPlayer& operator=(const TSoundPlayer&) = delete;

  // Starts playing `fileName` (a WAV file; a relative name is taken from the
  // current directory at the time of the call) and returns at once. Returns
  // false, and plays nothing, when the file does not exist, the sound module
  // cannot be loaded or the machine has no audio output; a file that turns
  // out not to be a playable wave plays nothing either.
  bool Play(std::string_view fileName);
  void Stop();
  // True from a sound's start until its end has released the audio stream.
  bool Busy() const;

  // The folders searched for the module, in order: beside the executable
  // (the build and a portable copy), the install's library folder, and the
  // folder the build put it in.
  static std::vector<std::string> ModuleFolders();

 private:
  bool LoadBackend();

  QLibrary module_;
  std::unique_ptr<ISoundBackend> backend_;
  bool loadTried_ = false;
};

}  // namespace zervik
