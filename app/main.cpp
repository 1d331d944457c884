// The program entry: the application titled "Zervik", the program with its
// main window (the window's construction runs the start-up sequence), then
// the event loop until the main window closes. The skin and About window is
// made the first time it is opened.
#include <QApplication>
#include <memory>

#include "app/program.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_translations.h"
#include "shell/form2.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Zervik"));
  // Ties the window to its desktop entry and icon where the desktop asks.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.zervik.Zervik"));
  // Without the translation files the program still runs, with Qt's own
  // texts in English.
  zervik::InstallQtTranslations(application);
  zervik::LoadWindowFonts();
  QApplication::setFont(zervik::WindowFont());

  // Its waiting server can be found on the LAN, and it finds others.
  zervik::TProgramOptions options;
  options.discovery = true;
  // Every game is kept in the player's data folder.
  options.gamesPath = zervik::DefaultGamesPath();
  zervik::TProgram program(std::move(options));
  // The skin and About window is made when first opened, and goes before
  // the main window it draws with.
  std::unique_ptr<zervik::TForm2> form2;
  program.form1.makeForm2 = [&] {
    form2 = std::make_unique<zervik::TForm2>(program.form1);
    return form2.get();
  };
  program.form1.show();
  return application.exec();
}
