// The audio stack of the program, loaded on the first sound: a QSoundEffect
// per sound, made when a sound starts and let go when it ends. A sound
// effect that is kept keeps its audio stream and a 20 ms timer alive for as
// long as it lives, so the program would wake 50 times a second after its
// first move; made anew, a wave file of a few kilobytes is decoded again,
// which takes well under a millisecond.
#include <QAudioDevice>
#include <QMediaDevices>
#include <QObject>
#include <QSoundEffect>
#include <QUrl>
#include <vector>

#include "platform/qt/sound/sound_backend.h"

namespace zervik {
namespace {

class TSoundEffectBackend final : public ISoundBackend {
 public:
  ~TSoundEffectBackend() override {
    Retire();
    Purge();
    // What still loads cannot be deleted (see Purge); it is left to the
    // end of the process.
    for (QSoundEffect* effect : retired_) effect->disconnect();
  }

  bool HasOutput() override { return !QMediaDevices::defaultAudioOutput().isNull(); }

  void Play(const QString& absolutePath) override {
    Retire();
    Purge();
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull()) return;
    effect_ = new QSoundEffect(output);
    // Let go once the sound has ended or turned out unplayable, on the next
    // turn of the event loop, never inside the effect's own signal.
    QObject::connect(effect_, &QSoundEffect::playingChanged, &context_, [this] { Settle(); },
                     Qt::QueuedConnection);
    QObject::connect(effect_, &QSoundEffect::statusChanged, &context_, [this] { Settle(); },
                     Qt::QueuedConnection);
    effect_->setSource(QUrl::fromLocalFile(absolutePath));
    // While the file is still being decoded this queues the sound, which
    // then starts as soon as it is ready.
    effect_->play();
  }

  void Stop() override {
    Retire();
    Purge();
  }

  bool Busy() const override { return effect_ != nullptr; }

 private:
  static bool Loading(const QSoundEffect* effect) {
    return effect->status() == QSoundEffect::Loading || effect->status() == QSoundEffect::Null;
  }

  void Settle() {
    if (effect_) {
      const bool failed = effect_->status() == QSoundEffect::Error;
      const bool ended = effect_->status() == QSoundEffect::Ready && !effect_->isPlaying();
      if (failed || ended) Retire();
    }
    Purge();
  }

  void Retire() {
    if (!effect_) return;
    effect_->stop();
    retired_.push_back(effect_);
    effect_ = nullptr;
  }

  // Deletes the retired effects, but only while no sound is being decoded:
  // Qt's sample cache waits for its decoding thread when a sample is let
  // go, and that thread ends only through the event loop this would block.
  void Purge() {
    if (effect_ && Loading(effect_)) return;
    for (const QSoundEffect* effect : retired_)
      if (Loading(effect)) return;
    for (QSoundEffect* effect : retired_) delete effect;
    retired_.clear();
  }

  QObject context_;
  QSoundEffect* effect_ = nullptr;
  std::vector<QSoundEffect*> retired_;
};

}  // namespace
}  // namespace zervik

extern "C" __attribute__((visibility("default"))) zervik::ISoundBackend*
zervik_create_sound_backend(int version) {
  if (version != zervik::kSoundBackendVersion) return nullptr;
  return new zervik::TSoundEffectBackend();
}
