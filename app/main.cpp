/*
 * Starts the program in one of two modes, chosen by the argument count. With any argument, it runs
 * the command line under a QCoreApplication without touching the display. With no argument, it
 * first checks that a display is named. It then builds the platform objects on the stack and hands
 * them to Form1 through a Services struct, then loads and shows the window and runs the event
 * loop. Both modes find the program folder and names.db through programLocations.
 */
#include "frame/apptitle.h"
#include "cli/cli.h"
#include "config.h"
#include "platform/dialogs.h"
#include "distributor.h"
#include "app/form1.h"
#include "export/output.h"
#include "platform/programfolder.h"
#include "platform/randomsource.h"
#include "frame/services.h"
#include "platform/settingsstore.h"
#include "platform/shell.h"
#include "platform/skin.h"
#include "export/xlsxspreadsheet.h"

#include <QApplication>
#include <QStandardPaths>

#include <cstdio>

using namespace quillfen;

namespace {

// The same for the window and the command line: both use the same names.db.
Locations programLocations()
{
    // An empty data home passes an empty string to findLocations rather than a bare "/quillfen".
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return findLocations(QCoreApplication::applicationDirPath(), QStringLiteral(QUILLFEN_DATA_FROM_BIN),
                         dataHome.isEmpty() ? QString() : dataHome + QStringLiteral("/quillfen"));
}

// Without any of these Qt finds no display and aborts the program.
bool displayNamed()
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    holdStandardStreams();
    // With arguments the program runs headless: no display, no window code.
    if (argc > 1) {
        // The arguments as the system gave them: file names need not be UTF-8.
        QList<QByteArray> arguments;
        // Every argument is kept as raw bytes, the program name at index 0 included.
        for (int i = 0; i < argc; ++i)
            arguments << QByteArray(argv[i]);
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("quillfen"));
        QCoreApplication::setApplicationVersion(QStringLiteral(QUILLFEN_VERSION));
        return runCommandLine(arguments, programLocations());
    }

    // Checked before QApplication is built, so the user gets a message and exit status 1 instead
    // of an abort.
    if (!displayNamed()) {
        std::fputs("quillfen: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set) to open the window in; "
                   "for the command line see quillfen --help\n",
                   stderr);
        return 1;
    }

    QApplication app(argc, argv);
    identifyApplication(QStringLiteral(QUILLFEN_VERSION), QStringLiteral(QUILLFEN_APP_ID));

    const Locations locations = programLocations();

    IniSettingsStore settings;
    QtDialogs dialogs;
    DesktopShell shell;
    TimeSeededRandom random;
    StyleSheetSkin skin;
    XlsxSpreadsheet spreadsheet(shell);

    // Services holds plain pointers to the objects above; form is declared after them, so it is
    // destroyed before any of them.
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
    // ProgramWindow::closeEvent calls this, so closing the main window ends the event loop with
    // status 0.
    services.endProcess = [] { QCoreApplication::exit(0); };

    Form1 form(services);
    form.Form_Load();
    form.showLoaded();
    return app.exec();
}
