// The texts that Qt draws itself (the context menus of the text fields, the
// buttons of standard dialogs) in Russian, from Qt's own translations as
// the system installs them (Debian: qt6-translations-l10n).
#pragma once

class QCoreApplication;

namespace zervik {

// Installs Qt's Russian translations into the application and makes Russian
// the default locale. Returns false when the translation files are missing
// (the texts then stay English).
bool InstallQtTranslations(QCoreApplication& application);

}  // namespace zervik
