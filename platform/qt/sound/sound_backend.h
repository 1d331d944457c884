// The line between the sound player and the module that holds the audio
// stack. The module (zervik-sound, built from sound_effect_module.cpp) is
// loaded with the first sound, so a program that never plays one never maps
// Qt Multimedia, PulseAudio and the codec libraries it pulls in.
#pragma once

#include <QString>

namespace zervik {

// Bumped whenever this interface changes: a module of another version is
// not used.
inline constexpr int kSoundBackendVersion = 1;

class ISoundBackend {
 public:
  virtual ~ISoundBackend() = default;
  // False when the machine has no audio output.
  virtual bool HasOutput() = 0;
  // Starts `absolutePath` (an existing file) and returns at once; a sound
  // still playing is cut off. Once a sound has ended, everything that
  // played it is released again.
  virtual void Play(const QString& absolutePath) = 0;
  virtual void Stop() = 0;
  // True while a sound holds the audio output (or waits to be decoded).
  virtual bool Busy() const = 0;
};

}  // namespace zervik

// The module's one entry: a new backend, or null for another version.
extern "C" {
using ZervikCreateSoundBackend = zervik::ISoundBackend* (*)(int version);
}
#define ZERVIK_SOUND_ENTRY "zervik_create_sound_backend"
