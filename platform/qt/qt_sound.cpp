/*
 * Plays sounds through a backend loaded on demand from a separate module. LoadBackend searches
 * ModuleFolders in order, resolves the module's entry and asks it for a backend of
 * kSoundBackendVersion; Play, Stop and Busy then forward to that backend. The load is tried once
 * per player, so after a failed load every later Play returns false.
 */
#include "platform/qt/qt_sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include "platform/qt/sound/sound_backend.h"

namespace zervik {

TSoundPlayer::TSoundPlayer() = default;

// The backend goes before its module; the module itself stays mapped, as
// Qt libraries are not made to be unloaded.
TSoundPlayer::~TSoundPlayer() { backend_.reset(); }

std::vector<std::string> TSoundPlayer::ModuleFolders() {
  std::vector<std::string> folders;
  // Without an application object the folders beside the executable are skipped and only the build
  // folder is searched.
  if (QCoreApplication::instance()) {
    const QString app = QCoreApplication::applicationDirPath();
    folders.push_back(app.toStdString());
    folders.push_back(
        QDir::cleanPath(app + QStringLiteral("/" ZERVIK_SOUND_MODULE_FROM_BIN)).toStdString());
  }
  folders.push_back(ZERVIK_SOUND_MODULE_BUILD_DIR);
  return folders;
}

bool TSoundPlayer::LoadBackend() {
  if (backend_) return true;
  if (loadTried_) return false;
  loadTried_ = true;
  for (const std::string& folder : ModuleFolders()) {
    module_.setFileName(QString::fromStdString(folder) + QStringLiteral("/zervik-sound"));
    // A folder where the module is missing or refuses to load is passed over for the next one.
    if (!module_.load()) continue;
    const auto create =
        reinterpret_cast<ZervikCreateSoundBackend>(module_.resolve(ZERVIK_SOUND_ENTRY));
    if (create) backend_.reset(create(kSoundBackendVersion));
    if (backend_) return true;
    // A module without the entry, or whose entry refuses this version, is unloaded before the next
    // folder is tried, so module_ keeps only a module that gave a backend.
    module_.unload();
  }
  return false;
}

bool TSoundPlayer::Play(std::string_view fileName) {
  const QFileInfo file(QString::fromUtf8(fileName.data(), static_cast<qsizetype>(fileName.size())));
  if (!file.isFile()) {
    // A missing file also cuts off the sound still playing.
    Stop();
    return false;
  }
  if (!LoadBackend() || !backend_->HasOutput()) return false;
  backend_->Play(file.absoluteFilePath());
  return true;
}

void TSoundPlayer::Stop() {
  if (backend_) backend_->Stop();
}

bool TSoundPlayer::Busy() const { return backend_ && backend_->Busy(); }

}  // namespace zervik
