#include "apptitle.h"
#include "config.h"
#include "dialogs.h"
#include "form1.h"
#include "programfolder.h"
#include "randomsource.h"
#include "services.h"
#include "settingsstore.h"
#include "shell.h"
#include "skin.h"
#include "spreadsheet.h"

#include <QApplication>
#include <QStandardPaths>

using namespace quillfen;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    identifyApplication(QStringLiteral(QUILLFEN_VERSION), QStringLiteral(QUILLFEN_APP_ID));

    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const Locations locations =
        findLocations(QCoreApplication::applicationDirPath(), QStringLiteral(QUILLFEN_DATA_FROM_BIN),
                      dataHome.isEmpty() ? QString() : dataHome + QStringLiteral("/quillfen"));

    IniSettingsStore settings;
    QtDialogs dialogs;
    DesktopShell shell;
    TimeSeededRandom random;
    StyleSheetSkin skin;
    XlsxSpreadsheet spreadsheet(shell);

    Services services;
    services.settings = &settings;
    services.dialogs = &dialogs;
    services.shell = &shell;
    services.random = &random;
    services.skin = &skin;
    services.spreadsheet = &spreadsheet;
    services.programFolder = locations.programFolder;
    services.databaseFile = locations.databaseFile;
    services.supportAddress = QStringLiteral(QUILLFEN_SUPPORT_ADDRESS);
    services.homePage = QStringLiteral(QUILLFEN_HOME_PAGE);
    services.endProcess = [] { QCoreApplication::exit(0); };

    Form1 form(services);
    form.Form_Load();
    form.showLoaded();
    return app.exec();
}
