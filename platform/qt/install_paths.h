// Where the program finds its data and keeps its settings, for a copy that
// runs where it was built or unpacked (a portable folder, build/bin) and for
// one installed under a prefix (/usr, /usr/local, a package's staging
// folder). Installed, the executable lies in <prefix>/bin and the skins and
// sounds in <prefix>/share/zervik; the data folder is found from the
// executable's own folder, so a moved prefix keeps working.
//
// The decisions are plain functions of facts passed in, so that they can be
// tested as tables; the functions at the end gather the facts for the
// running program.
#pragma once

#include <string>

namespace zervik {

// The file name of the settings in the user's configuration folder. Beside
// the executable the name follows the executable's ("zervik" -> "zervik.INI").
inline constexpr const char* kIniFileName = "zervik.INI";

// What the file system says about the executable's folder.
struct TInstallFacts {
  bool exeDirWritable = false;   // this user may create files there
  bool dataDirExists = false;    // <exe dir>/<kDataFromBinDir> is a folder
  bool exeDirHasSkins = false;   // Figures/, Boards/ or Sounds/ beside the executable
  bool exeDirHasIni = false;     // the executable's settings file beside it
};

// An installed copy: the prefix's data folder exists and the executable's
// own folder holds neither skins nor settings. A copy laid out like that is
// never written into, even by a user (root) who could.
bool IsInstalledLayout(const TInstallFacts& facts);

enum TIniPlace {
  ipBesideExecutable,  // <exe dir>/zervik.INI, as the program has always kept it
  ipUserConfig,        // $XDG_CONFIG_HOME/zervik/zervik.INI
};

// The settings stay beside the executable when its folder is writable and
// not an installed prefix; otherwise they go to the user's configuration
// folder.
TIniPlace ChooseIniPlace(const TInstallFacts& facts);

// The user's configuration folder of the program: $XDG_CONFIG_HOME/zervik
// when the variable holds an absolute path, else $HOME/.config/zervik.
// Either argument may be null (unset).
std::string UserConfigFolder(const char* xdgConfigHome, const char* home);

// The data folder relative to the folder of the executable ("../share/zervik"
// unless the build installs elsewhere).
std::string DataFolderFromBinDir();

// Gathers the facts for the executable `exePath` (an absolute file name).
TInstallFacts InstallFactsFor(const std::string& exePath);

// The settings file for the executable `exePath`, with the environment's
// XDG_CONFIG_HOME and HOME.
std::string SettingsFilePathFor(const std::string& exePath);

// The installed data folder for an executable in `exeDir`, made absolute and
// clean; empty when it does not exist.
std::string InstalledDataFolderFor(const std::string& exeDir);

// The same two for the running program (QCoreApplication's executable);
// empty strings before the application object exists.
std::string ProgramSettingsFilePath();
std::string ProgramDataFolder();

}  // namespace zervik
