#pragma once

#include <QString>

#include <functional>

namespace quillfen {

class Dialogs;
class RandomSource;
class SettingsStore;
class Shell;
class SkinEngine;
class Spreadsheet;

inline const QString kProductName = QStringLiteral("Quillfen");
inline const QString kSettingsApplication = QStringLiteral("Tavrin");

// Everything the windows take from outside, so that a test can build a real
// window over test doubles and a temporary program folder.
struct Services {
    SettingsStore *settings = nullptr;
    Dialogs *dialogs = nullptr;
    Shell *shell = nullptr;
    RandomSource *random = nullptr;
    SkinEngine *skin = nullptr;
    Spreadsheet *spreadsheet = nullptr;

    // The folder with HAND-M.CUR and x/o.cjs, without a trailing separator.
    QString programFolder;
    // The name database in use.
    QString databaseFile;

    QString supportAddress;
    QString homePage;

    // Made once by the main window's load step; boxes without a title of
    // their own show it.
    QString applicationTitle = kProductName;

    // Closing either window ends the process at once.
    std::function<void()> endProcess;
};

} // namespace quillfen
