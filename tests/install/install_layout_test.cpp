// Where an installed copy and a copy in its own folder find their data and
// keep their settings: the decision as a table, the facts read from real
// folders, and the skin lookup over two roots (the current folder, then the
// install's data folder).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "platform/qt/install_paths.h"
#include "shell/skin_files.h"
#include "tests/shell/shell_fixture.h"

namespace zervik::test {
namespace {

// ---- The place of the settings ----

struct TIniPlaceCase {
  const char* name;
  TInstallFacts facts;  // writable, data folder, skins beside, settings beside
  TIniPlace expected;
};

void PrintTo(const TIniPlaceCase& row, std::ostream* out) { *out << row.name; }

class IniPlaceTest : public ::testing::TestWithParam<TIniPlaceCase> {};

TEST_P(IniPlaceTest, FollowsTheLayoutNotOnlyTheRightToWrite) {
  EXPECT_EQ(ChooseIniPlace(GetParam().facts), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, IniPlaceTest,
    ::testing::Values(
        TIniPlaceCase{"BuildTree", {true, false, true, false}, ipBesideExecutable},
        TIniPlaceCase{"PortableCopyWithItsSettings", {true, false, true, true}, ipBesideExecutable},
        TIniPlaceCase{"BareExecutableInAWritableFolder", {true, false, false, false},
                      ipBesideExecutable},
        TIniPlaceCase{"ReadOnlyPortableCopy", {false, false, true, true}, ipUserConfig},
        TIniPlaceCase{"InstalledForAUser", {false, true, false, false}, ipUserConfig},
        // Root may write into /usr/bin; an installed prefix is still left alone.
        TIniPlaceCase{"InstalledAndRunByRoot", {true, true, false, false}, ipUserConfig},
        TIniPlaceCase{"PrefixWithSkinsBesideTheExecutable", {true, true, true, false},
                      ipBesideExecutable},
        TIniPlaceCase{"PrefixWithSettingsBesideTheExecutable", {true, true, false, true},
                      ipBesideExecutable},
        TIniPlaceCase{"ReadOnlyPrefixWithSettingsBeside", {false, true, false, true},
                      ipUserConfig}),
    [](const auto& info) { return std::string(info.param.name); });

struct TConfigFolderCase {
  const char* name;
  const char* xdgConfigHome;  // nullptr: unset
  const char* home;
  const char* expected;
};

void PrintTo(const TConfigFolderCase& row, std::ostream* out) { *out << row.name; }

class ConfigFolderTest : public ::testing::TestWithParam<TConfigFolderCase> {};

TEST_P(ConfigFolderTest, XdgConfigHomeWhenAbsoluteElseDotConfig) {
  const TConfigFolderCase& row = GetParam();
  EXPECT_EQ(UserConfigFolder(row.xdgConfigHome, row.home), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Environment, ConfigFolderTest,
    ::testing::Values(
        TConfigFolderCase{"XdgSet", "/srv/cfg", "/home/vera", "/srv/cfg/zervik"},
        TConfigFolderCase{"XdgUnset", nullptr, "/home/vera", "/home/vera/.config/zervik"},
        TConfigFolderCase{"XdgEmpty", "", "/home/vera", "/home/vera/.config/zervik"},
        TConfigFolderCase{"XdgRelativeIsIgnored", "cfg", "/home/vera", "/home/vera/.config/zervik"},
        TConfigFolderCase{"NoHomeEither", nullptr, nullptr, "./.config/zervik"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The facts read from real folders ----

// Sets an environment variable for one test and puts back what was there.
class TScopedEnv {
 public:
  TScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~TScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class InstallFoldersTest : public ::testing::Test {
 protected:
  InstallFoldersTest() : config_("XDG_CONFIG_HOME", Path("config")) { TestApp(); }

  std::string Path(const QString& relative) const {
    return (dir_.path() + "/" + relative).toStdString();
  }
  std::string MakeExecutable(const QString& folder) {
    EXPECT_TRUE(QDir(dir_.path()).mkpath(folder));
    QFile exe(dir_.path() + "/" + folder + "/zervik");
    EXPECT_TRUE(exe.open(QIODevice::WriteOnly));
    return Path(folder + "/zervik");
  }
  void MakeFolder(const QString& folder) { ASSERT_TRUE(QDir(dir_.path()).mkpath(folder)); }

  QTemporaryDir dir_;
  TScopedEnv config_;
};

TEST_F(InstallFoldersTest, AnInstalledPrefixKeepsItsSettingsInTheUserConfigFolder) {
  const std::string exe = MakeExecutable("usr/bin");
  MakeFolder("usr/share/zervik/Boards");
  const TInstallFacts facts = InstallFactsFor(exe);
  EXPECT_TRUE(facts.dataDirExists);
  EXPECT_FALSE(facts.exeDirHasSkins);
  EXPECT_FALSE(facts.exeDirHasIni);
  EXPECT_EQ(SettingsFilePathFor(exe), Path("config/zervik/zervik.INI"));
  EXPECT_EQ(InstalledDataFolderFor(Path("usr/bin")),
            QDir(dir_.path() + "/usr/share/zervik").canonicalPath().toStdString());
}

TEST_F(InstallFoldersTest, ACopyWithItsSkinsKeepsItsSettingsBesideTheExecutable) {
  const std::string exe = MakeExecutable("portable");
  MakeFolder("portable/Figures/Classic");
  EXPECT_TRUE(InstallFactsFor(exe).exeDirHasSkins);
  EXPECT_EQ(SettingsFilePathFor(exe), Path("portable/zervik.INI"));
  EXPECT_EQ(InstalledDataFolderFor(Path("portable")), "");
}

TEST_F(InstallFoldersTest, SettingsAlreadyBesideAnExecutableInAPrefixStayThere) {
  const std::string exe = MakeExecutable("opt/bin");
  MakeFolder("opt/share/zervik");
  QFile ini(QString::fromStdString(Path("opt/bin/zervik.INI")));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.close();
  EXPECT_TRUE(InstallFactsFor(exe).exeDirHasIni);
  EXPECT_EQ(SettingsFilePathFor(exe), Path("opt/bin/zervik.INI"));
}

// ---- The skins over two roots ----

// The first root stands for the current folder, the second for the
// install's data folder.
class TwoRootsTest : public ::testing::Test {
 protected:
  TSkinFixture own;
  TSkinFixture installed;
  TSkinFolders Folders() const { return TSkinFolders(QStringList{own.Root(), installed.Root()}); }
};

TEST_F(TwoRootsTest, EachFileIsTakenFromTheFirstRootThatHasIt) {
  installed.AddSet("Classic", 1);
  installed.AddBoard("Wood.bmp");
  own.AddBoard("Wood.bmp", 1);
  own.AddSet("Classic", 2);
  own.Remove("Figures/Classic/bpawn.bmp");
  const TSkinFolders folders = Folders();
  struct TRow {
    const char* path;
    QString expected;
  };
  for (const TRow& row : {
           TRow{"Boards/Wood.bmp", own.Path("Boards/Wood.bmp")},
           TRow{"Figures/Classic/wrook.bmp", own.Path("Figures/Classic/wrook.bmp")},
           // A file the own set lacks comes from the installed one.
           TRow{"Figures/Classic/bpawn.bmp", installed.Path("Figures/Classic/bpawn.bmp")},
           // Letter case is forgiven in the own folder before the installed
           // one is asked.
           TRow{"boards/wood.BMP", own.Path("Boards/Wood.bmp")},
           // Found nowhere: the own folder's name, for the error to show.
           TRow{"Boards/Gone.bmp", own.Path("Boards/Gone.bmp")},
       })
    EXPECT_EQ(folders.Locate(QString::fromLatin1(row.path)), row.expected) << row.path;
  EXPECT_TRUE(folders.Exists("Figures/Classic/bpawn.bmp"));
  EXPECT_FALSE(folders.Exists("Boards/Gone.bmp"));
}

TEST_F(TwoRootsTest, SoundsGoThroughTheSameLookup) {
  ASSERT_TRUE(QDir(installed.Root()).mkpath("Sounds"));
  ASSERT_TRUE(QDir(own.Root()).mkpath("Sounds"));
  EXPECT_FALSE(Folders().Exists("Sounds/movesound.wav"));
  installed.WriteText("Sounds/movesound.wav", "RIFF");
  EXPECT_EQ(Folders().Locate("Sounds/movesound.wav"), installed.Path("Sounds/movesound.wav"));
  own.WriteText("Sounds/movesound.wav", "RIFF");
  EXPECT_EQ(Folders().Locate("Sounds/movesound.wav"), own.Path("Sounds/movesound.wav"));
}

TEST_F(TwoRootsTest, CataloguesAreTheUnionAndTheFirstRootsSpellingWins) {
  installed.AddBoard("Wood.bmp");
  installed.AddBoard("Green.bmp");
  installed.AddSet("Classic", 1);
  installed.AddSet("Modern", 2);
  own.AddBoard("wood.bmp");
  own.AddBoard("Zinc.BMP");
  own.AddSet("Mine", 3);
  const TSkinFolders folders = Folders();
  EXPECT_EQ(folders.Boards(), QStringList({"Green", "Zinc", "wood"}));
  EXPECT_EQ(folders.PieceSets(), QStringList({"Classic", "Mine", "Modern"}));
  // Either root alone lists only its own.
  EXPECT_EQ(TSkinFolders(installed.Root()).Boards(), QStringList({"Green", "Wood"}));
}

TEST_F(TwoRootsTest, FallbackTakesTheLastEntryOfTheUnion) {
  installed.AddDefaults();
  installed.AddSet("Modern", 2);
  own.AddBoard("Zinc.bmp");
  std::string set = "Gone", board = "Gone";
  Folders().ApplyFallback(set, board);
  EXPECT_EQ(set, "Modern");
  EXPECT_EQ(board, "Zinc");
  // Names that exist in either root stay.
  set = "Classic";
  board = "Wood";
  Folders().ApplyFallback(set, board);
  EXPECT_EQ(set, "Classic");
  EXPECT_EQ(board, "Wood");
}

TEST(SkinRootsTest, ANamedRootIsTheOnlyOne) {
  TestApp();
  EXPECT_EQ(TSkinFolders(QStringLiteral("/some/skins")).Roots(), QStringList({"/some/skins"}));
  // The program's own roots begin with the current folder.
  const QStringList roots = TSkinFolders().Roots();
  ASSERT_FALSE(roots.isEmpty());
  EXPECT_EQ(roots.front(), QString());
}

}  // namespace
}  // namespace zervik::test
