/*
 * Decides where the settings file goes and where the installed data lies. InstallFactsFor probes
 * the executable's folder. IsInstalledLayout and ChooseIniPlace turn those facts into a choice,
 * and SettingsFilePathFor and InstalledDataFolderFor build the paths from it. The Program*
 * functions pass in the running QCoreApplication's executable.
 */
#include "platform/qt/install_paths.h"

#include <unistd.h>

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>

#include "platform/base/ini_file.h"

namespace zervik {

namespace fs = std::filesystem;

namespace {

#ifndef ZERVIK_DATA_FROM_BINDIR
// A build may define its own relative data path; this is the fallback.
#define ZERVIK_DATA_FROM_BINDIR "../share/zervik"
#endif

// The error_code overload makes a failed check (a folder it may not read) count as "not a folder"
// instead of throwing.
bool IsFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool IsEntry(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

std::string ApplicationDir() {
  // Without an application object both helpers return empty strings.
  if (!QCoreApplication::instance()) return {};
  return QCoreApplication::applicationDirPath().toStdString();
}

std::string ApplicationFile() {
  if (!QCoreApplication::instance()) return {};
  return QCoreApplication::applicationFilePath().toStdString();
}

}  // namespace

bool IsInstalledLayout(const TInstallFacts& facts) {
  // A present data folder with no skins and no INI beside the executable counts as installed. One
  // skin folder or an existing INI makes the copy portable.
  return facts.dataDirExists && !facts.exeDirHasSkins && !facts.exeDirHasIni;
}

TIniPlace ChooseIniPlace(const TInstallFacts& facts) {
  // A writable installed prefix (root under /usr) still sends the settings to the user folder.
  if (facts.exeDirWritable && !IsInstalledLayout(facts)) return ipBesideExecutable;
  return ipUserConfig;
}

std::string UserConfigFolder(const char* xdgConfigHome, const char* home) {
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG base
  // directory rules say.
  if (xdgConfigHome && xdgConfigHome[0] == '/') return std::string(xdgConfigHome) + "/zervik";
  // An unset or empty HOME gives ".", so the folder becomes ./.config/zervik.
  const std::string base = home && home[0] ? home : ".";
  return base + "/.config/zervik";
}

std::string DataFolderFromBinDir() { return ZERVIK_DATA_FROM_BINDIR; }

TInstallFacts InstallFactsFor(const std::string& exePath) {
  const fs::path dir = fs::path(exePath).parent_path();
  TInstallFacts facts;
  // A bare file name has an empty parent, so the current folder is checked instead.
  facts.exeDirWritable = ::access(dir.empty() ? "." : dir.c_str(), W_OK) == 0;
  facts.dataDirExists = IsFolder(dir / DataFolderFromBinDir());
  facts.exeDirHasSkins =
      IsFolder(dir / "Figures") || IsFolder(dir / "Boards") || IsFolder(dir / "Sounds");
  facts.exeDirHasIni = IsEntry(IniPathForExecutable(exePath));
  return facts;
}

std::string SettingsFilePathFor(const std::string& exePath) {
  if (ChooseIniPlace(InstallFactsFor(exePath)) == ipBesideExecutable)
    return IniPathForExecutable(exePath);
  // With XDG_CONFIG_HOME unset and HOME=/home/a this gives /home/a/.config/zervik/zervik.INI.
  return UserConfigFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")) + "/" +
         kIniFileName;
}

std::string InstalledDataFolderFor(const std::string& exeDir) {
  if (exeDir.empty()) return {};
  const fs::path data = fs::path(exeDir) / DataFolderFromBinDir();
  if (!IsFolder(data)) return {};
  std::error_code ec;
  // Resolves ".." and links, so /opt/p/bin/../share/zervik becomes /opt/p/share/zervik. On error
  // the purely lexical form is used.
  const fs::path clean = fs::weakly_canonical(data, ec);
  return (ec ? data.lexically_normal() : clean).string();
}

std::string ProgramSettingsFilePath() {
  const std::string exe = ApplicationFile();
  // Before the application object exists the executable's name is empty, and so is the result.
  return exe.empty() ? std::string() : SettingsFilePathFor(exe);
}

std::string ProgramDataFolder() { return InstalledDataFolderFor(ApplicationDir()); }

}  // namespace zervik
