// Start-up of the main window: layout, restored settings, failing steps.

#include "controls.h"
#include "distributor.h"
#include "fixture.h"
#include "app/form1.h"
#include "namestore/namelistmodel.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>

using namespace quillfen;

namespace {

bool checked(QWidget *window, const char *name)
{
    return control<QRadioButton>(window, name)->isChecked();
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode makes QStandardPaths return test-only locations, so nothing a test stores reaches
    // the user's real settings or data folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Builds the form without running its load, so these are the values as built: the amount box
    // still reads Text1 and the first list has no columns yet, unlike after the load in
    // firstStart.
    void layoutAsBuilt()
    {
        Fixture f;
        f.copyShippedDatabase();
        Form1 form(f.services);
        QCOMPARE(form.size(), QSize(536, 731));
        QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
        // The window can be minimised but offers no maximise button.
        QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(control<QPushButton>(&form, "PushButton8")->geometry(), QRect(8, 8, 520, 27));
        QCOMPARE(control<QPushButton>(&form, "PushButton1")->text(), QStringLiteral("Start Generating"));
        QCOMPARE(control<QRadioButton>(&form, "Option9")->parentWidget()->objectName(), QStringLiteral("Frame4"));
        QCOMPARE(control<QRadioButton>(&form, "Option2")->geometry(), QRect(84, 20, 89, 17));
        QCOMPARE(control<QGroupBox>(&form, "Frame1")->title(), QStringLiteral("Gender Options (Marnek's List Only)"));
        QCOMPARE(control<QProgressBar>(&form, "ProgressBar1")->text(), QStringLiteral("Progress Bar"));
        QCOMPARE(control<QLineEdit>(&form, "Text1")->text(), QStringLiteral("Text1"));
        QCOMPARE(form.font().family(), QStringLiteral("Arial"));
        QVERIFY(form.font().bold());
        QCOMPARE(form.font().pointSizeF(), 9.0);
        // This button has its own font size, larger than the 9 point bold Arial that the rest of
        // the form carries.
        QCOMPARE(control<QPushButton>(&form, "PushButton2")->font().pointSizeF(), 11.25);
        QVERIFY(checked(&form, "Option9") && checked(&form, "Option1") && checked(&form, "Option4"));
        auto *list = control<QTreeView>(&form, "ListView1");
        QCOMPARE(list->toolTip(), QStringLiteral("Move | line to right and out of window to reveal full names."));
        QCOMPARE(list->model()->columnCount(), 0);
        // Tab order starts in the amount box and runs through the panels.
        QStringList order;
        QWidget *w = control<QLineEdit>(&form, "Text1");
        // Only widgets that accept Tab focus advance i, so the walk from the amount box skips the
        // others until five names are collected.
        for (int i = 0; i < 5; w = w->nextInFocusChain()) {
            if (w->focusPolicy() & Qt::TabFocus) {
                order << w->objectName();
                ++i;
            }
        }
        QCOMPARE(order,
                 (QStringList{QStringLiteral("Text1"), QStringLiteral("ListView1"), QStringLiteral("PushButton2"),
                              QStringLiteral("PushButton6"), QStringLiteral("PushButton4")}));
        // Each list sits in its panel, and both carry the advice.
        auto *lastList = control<QTreeView>(&form, "ListView2");
        QCOMPARE(list->parentWidget(), control<QGroupBox>(&form, "Frame6"));
        QCOMPARE(lastList->parentWidget(), control<QGroupBox>(&form, "Frame5"));
        QCOMPARE(lastList->toolTip(), list->toolTip());
    }

    // Loads and shows the form with the shipped database and no stored settings, so every value
    // checked is a default that the load picks and then writes back.
    void firstStart()
    {
        Fixture f;
        f.copyShippedDatabase();
        auto form = f.loadMainWindow();
        form->showLoaded();
        // Waiting for the window to be exposed lets the show finish, so the focus and selection
        // checks below see the state after the window appears.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));

        QVERIFY(f.dialogs.shown.isEmpty());
        QCOMPARE(form->windowTitle(), QStringLiteral("Quillfen"));
        QCOMPARE(f.services.applicationTitle, QStringLiteral("Quillfen"));
        QVERIFY(checked(form.get(), "Option9") && checked(form.get(), "Option1") && checked(form.get(), "Option4"));
        auto *amount = control<QLineEdit>(form.get(), "Text1");
        QCOMPARE(amount->text(), QStringLiteral("100"));
        // The default amount is shown, fully selected and focused, so the first keys typed replace
        // it.
        QCOMPARE(amount->selectedText(), QStringLiteral("100"));
        QCOMPARE(QApplication::focusWidget(), amount);

        // Every key is written by the first start.
        const QStringList keys{QStringLiteral("Option1"), QStringLiteral("Option2"), QStringLiteral("Option3"),
                               QStringLiteral("Option4"), QStringLiteral("Option5"), QStringLiteral("Option6"),
                               QStringLiteral("Option8"), QStringLiteral("Option9"), QStringLiteral("Text1")};
        for (const QString &key : keys)
            QVERIFY2(f.hasSetting(key), qPrintable(key));
        // Booleans are written as the words True and False, and the amount as plain text.
        QCOMPARE(f.setting(QStringLiteral("Option9")), QStringLiteral("True"));
        QCOMPARE(f.setting(QStringLiteral("Option8")), QStringLiteral("False"));
        QCOMPARE(f.setting(QStringLiteral("Option6")), QStringLiteral("False"));
        QCOMPARE(f.setting(QStringLiteral("Text1")), QStringLiteral("100"));

        // The built-in lists with their columns.
        QCOMPARE(form->firstNames().count(), 5163);
        // These counts come from the shipped database the fixture copied, so they change if that
        // file does.
        QCOMPARE(form->lastNames().count(), 88799);
        QCOMPARE(form->firstNames().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("First Names"));
        // The load gives the last-name column a width of 433.
        QCOMPARE(control<QTreeView>(form.get(), "ListView2")->header()->sectionSize(0), 433);
        // The load seeds the random source and draws from it exactly once, which is the draw
        // homePageDraw controls.
        QVERIFY(f.random.seeded);
        QCOMPARE(f.random.draws, 1);
    }

    // Stored values are read leniently: lowercase true counts as selected, -1 as True and 0 as
    // False. A group whose keys are all False keeps no selection instead of falling back to its
    // default.
    void restoredOptions()
    {
        Fixture f;
        f.copyShippedDatabase();
        for (const auto &[key, value] : {std::pair{"Option9", "False"},
                                         {"Option8", "true"},
                                         {"Option1", "False"},
                                         {"Option2", "False"},
                                         {"Option3", "0"},
                                         {"Option4", "False"},
                                         {"Option5", "False"},
                                         {"Option6", "-1"}})
            f.setSetting(QLatin1String(key), QLatin1String(value));
        // The amount is restored as raw text: 2,5 comes back unchanged, with no parsing or
        // reformatting.
        f.setSetting(QStringLiteral("Text1"), QStringLiteral("2,5"));
        auto form = f.loadMainWindow();

        QVERIFY(f.dialogs.shown.isEmpty());
        QVERIFY(checked(form.get(), "Option8") && !checked(form.get(), "Option9"));
        // A group stored all False ends with nothing selected.
        QVERIFY(!checked(form.get(), "Option1") && !checked(form.get(), "Option2") && !checked(form.get(), "Option3"));
        QVERIFY(checked(form.get(), "Option6") && !checked(form.get(), "Option4"));
        // With Option8 restored, Option1 is disabled as well as unselected.
        QVERIFY(!control<QRadioButton>(form.get(), "Option1")->isEnabled());
        QCOMPARE(control<QPushButton>(form.get(), "PushButton4")->text(), QStringLiteral("Clear"));
        QCOMPARE(control<QPushButton>(form.get(), "PushButton3")->text(), QStringLiteral("Clear"));
        QCOMPARE(control<QLineEdit>(form.get(), "Text1")->text(), QStringLiteral("2,5"));
        // The user tables are empty.
        QCOMPARE(form->firstNames().count(), 0);
        QCOMPARE(form->lastNames().count(), 0);
        // Restored selections are stored again in their written form.
        QCOMPARE(f.setting(QStringLiteral("Option6")), QStringLiteral("True"));
        QCOMPARE(f.setting(QStringLiteral("Option8")), QStringLiteral("True"));
    }

    // The load reads the lists once for the restored choice; once it has
    // ended, a refill of the same choice reads them again (a name taken off
    // the list only comes back that way).
    void refillsAfterTheLoad()
    {
        Fixture f;
        f.copyShippedDatabase();
        auto form = f.loadMainWindow();
        QVERIFY(f.dialogs.shown.isEmpty());
        const qsizetype shown = form->lastNames().count();
        QVERIFY(shown > 0);
        auto *view = control<QTreeView>(form.get(), "ListView2");
        // Selecting the first row and pressing Delete removes exactly one name, leaving shown - 1.
        view->setCurrentIndex(view->model()->index(0, 0));
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(form->lastNames().count(), shown - 1);
        // The refill runs with the choice unchanged after the load has ended, so it rereads the
        // lists and the deleted name returns, bringing the count back to shown.
        form->RefreshNameLists();
        QCOMPARE(form->lastNames().count(), shown);
        // The refill leaves the form not busy.
        QVERIFY(!form->isBusy());
    }

    // Each value is read before any option is applied, so a bad value is
    // boxed with its own line whatever the keys before it restored.
    void unreadableOptionValue_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("line");
        // The position reported in the box rises by two per key, in the order the keys are read:
        // 138 for Option9 up to 152 for Option6. Each row therefore pins which read failed.
        QTest::newRow("Option9") << QStringLiteral("Option9") << QStringLiteral("maybe") << 138;
        QTest::newRow("Option8") << QStringLiteral("Option8") << QStringLiteral("nan") << 140;
        QTest::newRow("Option1") << QStringLiteral("Option1") << QStringLiteral("inf") << 142;
        QTest::newRow("Option2") << QStringLiteral("Option2") << QStringLiteral("maybe") << 144;
        QTest::newRow("Option3") << QStringLiteral("Option3") << QString() << 146;
        QTest::newRow("Option4") << QStringLiteral("Option4") << QStringLiteral("yes") << 148;
        QTest::newRow("Option5") << QStringLiteral("Option5") << QStringLiteral("-inf") << 150;
        QTest::newRow("Option6") << QStringLiteral("Option6") << QStringLiteral("NaN") << 152;
    }
    void unreadableOptionValue()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, line);
        Fixture f;
        f.copyShippedDatabase();
        f.setSetting(key, value);
        auto form = f.loadMainWindow();
        // Exactly one box is expected, with the position from the row and the separators as
        // written. A second failure would add a second entry and fail the comparison.
        QCOMPARE(f.dialogs.messages(),
                 QStringList{QStringLiteral("Type mismatch\r\nin Pelmora2021/08/31.Form1.Form_Load at line %1\r\r"
                                            "Please email screenshot of this message to " QUILLFEN_SUPPORT_ADDRESS)
                                 .arg(line)});
        // Every option keeps or takes its state as built; the load went on.
        for (const char *name : {"Option9", "Option1", "Option4"})
            QVERIFY2(checked(form.get(), name), name);
        // Whichever key failed, every option ends in its built state: Option9, Option1 and Option4
        // selected, the rest not.
        for (const char *name : {"Option8", "Option2", "Option3", "Option5", "Option6"})
            QVERIFY2(!checked(form.get(), name), name);
        // The default 100 still reaches the amount box, which shows the load carried on past the
        // failed read.
        QCOMPARE(control<QLineEdit>(form.get(), "Text1")->text(), QStringLiteral("100"));
    }

    // Hand-edited settings with two options of a group True: the later key
    // wins, and the stored keys end up matching what is selected.
    void laterKeyOfAGroupWins()
    {
        Fixture f;
        f.copyShippedDatabase();
        // One user first name is stored in lower case; the check below expects it listed as Uma.
        f.insert(QStringLiteral("user_firstname"), {QStringLiteral("uma")});
        // Two keys in each of the three groups are set True: Option9 and Option8, Option1 and
        // Option3, Option4 and Option6.
        for (const char *key : {"Option9", "Option8", "Option1", "Option3", "Option4", "Option6"})
            f.setSetting(QLatin1String(key), QStringLiteral("True"));
        auto form = f.loadMainWindow();
        QVERIFY(f.dialogs.shown.isEmpty());
        // In each group the key read later keeps the selection: Option8, Option3 and Option6.
        QVERIFY(checked(form.get(), "Option8") && !checked(form.get(), "Option9"));
        QVERIFY(checked(form.get(), "Option3") && !checked(form.get(), "Option1"));
        QVERIFY(checked(form.get(), "Option6") && !checked(form.get(), "Option4"));
        QCOMPARE(form->firstNames().texts(), QStringList{QStringLiteral("Uma")});
        QCOMPARE(control<QPushButton>(form.get(), "PushButton4")->text(), QStringLiteral("Clear"));
        // The expected map covers all eight options, including Option2 and Option5, which this
        // test never wrote. The load therefore writes every key back, with False for each option
        // that lost.
        const QMap<QString, QString> stored{
            {QStringLiteral("Option9"), QStringLiteral("False")}, {QStringLiteral("Option8"), QStringLiteral("True")},
            {QStringLiteral("Option1"), QStringLiteral("False")}, {QStringLiteral("Option2"), QStringLiteral("False")},
            {QStringLiteral("Option3"), QStringLiteral("True")},  {QStringLiteral("Option4"), QStringLiteral("False")},
            {QStringLiteral("Option5"), QStringLiteral("False")}, {QStringLiteral("Option6"), QStringLiteral("True")}};
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            QCOMPARE(f.setting(it.key()), it.value());
    }

    void amountStoredOnEveryChange()
    {
        Fixture f;
        f.copyShippedDatabase();
        {
            auto form = f.loadMainWindow();
            auto *amount = control<QLineEdit>(form.get(), "Text1");
            amount->selectAll();
            // Typing over the selection stores the new text at once, with no confirming step.
            QTest::keyClicks(amount, QStringLiteral("25"));
            QCOMPARE(f.setting(QStringLiteral("Text1")), QStringLiteral("25"));
            // Clearing stores an empty value instead of removing the key.
            amount->clear();
            QVERIFY(f.hasSetting(QStringLiteral("Text1")));
            QCOMPARE(f.setting(QStringLiteral("Text1")), QString());
        }
        auto again = f.loadMainWindow();
        // Because the key exists, the reload shows the empty text rather than the default 100.
        QCOMPARE(control<QLineEdit>(again.get(), "Text1")->text(), QString());
    }

    void missingDatabase()
    {
        // A portable copy without names.db, found the way the program finds
        // itself: its own folder stays the program folder (skin, hand
        // pointer), the box names the file that is missing there, and a stale
        // per-user copy is not used behind the user's back.
        Fixture f;
        const QString portable = f.path(QStringLiteral("portable"));
        QVERIFY(QDir().mkpath(portable + QStringLiteral("/x")));
        QVERIFY(QFile::copy(QStringLiteral(QUILLFEN_BIN_DIR "/HAND-M.CUR"), portable + QStringLiteral("/HAND-M.CUR")));
        QVERIFY(QFile::copy(QStringLiteral(QUILLFEN_BIN_DIR "/x/o.cjs"), portable + QStringLiteral("/x/o.cjs")));
        const QString userData = f.path(QStringLiteral("data/quillfen"));
        QVERIFY(QDir().mkpath(userData));
        QVERIFY(QFile::copy(QStringLiteral(QUILLFEN_SHIPPED_DB), userData + QStringLiteral("/names.db")));
        // The data folder holds a copy of the shipped database, yet the load is expected to fail
        // on names.db in the portable folder. The database path found must therefore stay beside
        // the program.
        const Locations found = findLocations(portable, QStringLiteral("../share/quillfen"), userData);
        f.services.programFolder = found.programFolder;
        f.services.databaseFile = found.databaseFile;
        auto form = f.loadMainWindow();

        const QString missing = portable + QStringLiteral("/names.db");
        const QStringList boxes = f.dialogs.messages();
        QVERIFY(!boxes.isEmpty());
        QVERIFY2(boxes.first().startsWith(QStringLiteral("Could not find file '%1'.").arg(missing)),
                 qPrintable(boxes.first()));
        // The first box names the missing path and places the failure in Form_Load.
        QVERIFY(boxes.first().contains(QStringLiteral("in Pelmora2021/08/31.Form1.Form_Load at line 136\r")));
        // The restored options meet the same failure under their own names.
        QVERIFY(boxes.join(QString()).contains(QStringLiteral("Pelmora2021/08/31.Form1.Option9_Click at line 106")));
        // The failed open must not create the missing file.
        QVERIFY(!QFile::exists(missing));
        QCOMPARE(form->lastNames().count(), 0);
        // The skin script and the hand cursor are still taken from the portable folder, which
        // shows it stays the program folder.
        QVERIFY(f.skin.calls.join(QLatin1Char('\n')).contains(QStringLiteral("load %1/x/o.cjs").arg(portable)));
        QVERIFY(form->pointer().hasCustomImage());
        // The load still finished and the busy pointer is gone.
        QCOMPARE(control<QLineEdit>(form.get(), "Text1")->text(), QStringLiteral("100"));
        QVERIFY(!form->isBusy());
    }

    void homePageDraw_data()
    {
        QTest::addColumn<double>("draw");
        QTest::addColumn<QString>("homePage");
        QTest::addColumn<bool>("opened");
        // The row names label the resulting d. Draws of 0.06 and 0.069 give 7, 0.0599 gives 6 and
        // 0.07 gives 8, so both edges of the band for 7 are covered.
        QTest::newRow("d = 7 opens") << 0.06 << QStringLiteral("https://quillfen.example/") << true;
        // A draw that gives 7 still opens nothing when no home page address is set.
        QTest::newRow("d = 7 without address") << 0.069 << QString() << false;
        QTest::newRow("d = 8") << 0.07 << QStringLiteral("https://quillfen.example/") << false;
        QTest::newRow("d = 6") << 0.0599 << QStringLiteral("https://quillfen.example/") << false;
    }
    void homePageDraw()
    {
        QFETCH(double, draw);
        QFETCH(QString, homePage);
        QFETCH(bool, opened);
        Fixture f;
        f.copyShippedDatabase();
        // The one queued value is the single draw the load makes.
        f.random.values = {draw};
        f.services.homePage = homePage;
        auto form = f.loadMainWindow();
        QCOMPARE(f.random.draws, 1);
        // The shell opens the home page only when the draw gives 7 and an address is set.
        QCOMPARE(f.shell.opened.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(f.shell.opened.first(), QUrl(homePage));
    }

    void closingEndsTheProcess()
    {
        Fixture f;
        f.copyShippedDatabase();
        auto form = f.loadMainWindow();
        form->showLoaded();
        form->close();
        // Closing the shown window requests the end of the process exactly once, with no box shown
        // on the way.
        QCOMPARE(f.endRequests, 1);
        QVERIFY(f.dialogs.shown.isEmpty());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
