// Everyday desktop use around the described windows: keys, focus frame,
// accessible names, small screens, dropped files and undoing a removal.

#include "controls.h"
#include "fixture.h"
#include "app/form1.h"
#include "results/form2.h"
#include "results/resultsmodel.h"
#include "platform/shell.h"
#include "shownrows.h"
#include "namestore/namelistmodel.h"
#include "platform/skin.h"
#include "frame/windowkit.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QMimeData>
#include <QMouseEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTest>
#include <QTableView>
#include <QTreeView>

using namespace quillfen;

namespace {

void fill(Fixture &f)
{
    f.makeDatabase();
    f.insert(QStringLiteral("system_mfirstname"), {QStringLiteral("Bob")});
    f.insert(QStringLiteral("system_ffirstname"), {QStringLiteral("Ann"), QStringLiteral("cy")});
    f.insert(QStringLiteral("system_lastname"), {QStringLiteral("Roe"), QStringLiteral("Doe")});
}

std::unique_ptr<Form1> shownMainWindow(Fixture &f)
{
    auto form = f.loadMainWindow();
    form->showLoaded();
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning("the main window did not become active");
    return form;
}

QStringList names(std::initializer_list<const char *> list)
{
    QStringList all;
    for (const char *name : list)
        all << QString::fromLatin1(name);
    return all;
}

// The names of the controls that Tab reaches from the focused one, one a
// press; a control without a name shows as "?" and its class.
QStringList tabStops(int presses)
{
    QStringList stops;
    for (int i = 0; i < presses; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        stops << (!now                          ? QStringLiteral("(none)")
                  : now->objectName().isEmpty() ? QStringLiteral("?") + QLatin1String(now->metaObject()->className())
                                                : now->objectName());
    }
    return stops;
}

// The controls of a window whose font is not the one it was built with:
// push buttons 11.25 pt, everything else 9 pt, all bold.
QStringList unbuiltFonts(QWidget *window)
{
    QStringList wrong;
    const auto check = [&](QWidget *w, const QString &name, const QFont &built) {
        const QFont font = w->font();
        if (!font.bold() || font.pointSizeF() != built.pointSizeF() || font.family() != built.family())
            wrong << QStringLiteral("%1: %2 %3 pt%4")
                         .arg(name, font.family())
                         .arg(font.pointSizeF())
                         .arg(font.bold() ? QStringLiteral(" bold") : QString());
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        check(w, name, qobject_cast<QPushButton *>(w) ? buttonFont() : windowFont());
        // A list's rows and its header.
        if (auto *tree = qobject_cast<QTreeView *>(w)) {
            check(tree->viewport(), name + QStringLiteral(" rows"), windowFont());
            check(tree->header(), name + QStringLiteral(" header"), windowFont());
        } else if (auto *table = qobject_cast<QTableView *>(w)) {
            check(table->viewport(), name + QStringLiteral(" rows"), windowFont());
            check(table->horizontalHeader(), name + QStringLiteral(" header"), windowFont());
        }
    }
    return wrong;
}

} // namespace

class TestDesktop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void enterStartsEscapeGoesBack()
    {
        Fixture f;
        fill(f);
        auto form = shownMainWindow(f);
        auto *amount = control<QLineEdit>(form.get(), "Text1");
        amount->setText(QStringLiteral("7"));
        QTest::keyClick(amount, Qt::Key_Return);
        QVERIFY(form->hasForm2());
        Form2 &results = form->form2();
        QCOMPARE(results.results().count(), 7);
        QVERIFY(results.isVisible());
        QVERIFY(!form->isVisible());

        QVERIFY(QTest::qWaitForWindowActive(&results));
        QTest::keyClick(&results, Qt::Key_Escape);
        QVERIFY(form->isVisible());
        QVERIFY(!results.isVisible());

        // Enter with a bad amount gives the same box as the button.
        amount->setText(QStringLiteral("many"));
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(amount, Qt::Key_Enter);
        QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("How many does not appear to be a number.")});
        QCOMPARE(amount->text(), QStringLiteral("many"));
    }

    void f1ShowsHelp()
    {
        Fixture f;
        fill(f);
        auto form = shownMainWindow(f);
        control<QPushButton>(form.get(), "PushButton8")->click();
        const QStringList viaButton = f.dialogs.messages();
        QCOMPARE(viaButton.size(), 1);
        f.dialogs.clear();
        QTest::keyClick(control<QTreeView>(form.get(), "ListView2"), Qt::Key_F1);
        QCOMPARE(f.dialogs.messages(), viaButton);
        // The same box on the results window.
        f.dialogs.clear();
        control<QPushButton>(form.get(), "PushButton1")->click();
        Form2 &results = form->form2();
        QVERIFY(QTest::qWaitForWindowActive(&results));
        QTest::keyClick(control<QTableView>(&results, "ListView1"), Qt::Key_F1);
        QCOMPARE(f.dialogs.messages(), viaButton);
        QCOMPARE(f.dialogs.shown.first().title, QStringLiteral("Quillfen"));
        QVERIFY(results.isVisible());
    }

    // Enter on a focused push button presses it, as Space does.
    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter);
    }
    void enterPressesTheFocusedButton()
    {
        QFETCH(int, key);
        Fixture f;
        fill(f);
        auto form = shownMainWindow(f);
        auto *help = control<QPushButton>(form.get(), "PushButton8");
        help->setFocus(Qt::TabFocusReason);
        QTest::keyClick(help, Qt::Key(key));
        QCOMPARE(f.dialogs.messages().size(), 1);
        // A held key presses once.
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(help, &repeat);
        QCOMPARE(f.dialogs.messages().size(), 1);

        auto *start = control<QPushButton>(form.get(), "PushButton1");
        start->setFocus(Qt::TabFocusReason);
        QTest::keyClick(start, Qt::Key(key));
        QVERIFY(form->hasForm2());
        Form2 &results = form->form2();
        QCOMPARE(results.results().count(), 100);
        QVERIFY(QTest::qWaitForWindowActive(&results));
        auto *back = control<QPushButton>(&results, "PushButton8");
        back->setFocus(Qt::TabFocusReason);
        QTest::keyClick(back, Qt::Key(key));
        QVERIFY(form->isVisible());
        QVERIFY(!results.isVisible());
    }

    // Home and End go to the first and the last row of every list; with
    // Shift they select up to there.
    void homeAndEndInTheLists()
    {
        Fixture f;
        fill(f);
        auto form = shownMainWindow(f);
        Form2 &results = form->form2();
        results.results().assign(resultsShowing(
            {QStringLiteral("Ann Doe"), QStringLiteral("Bo Roe"), QStringLiteral("Cy Poe"), QStringLiteral("Di Loe")}));
        results.show();
        QVERIFY(QTest::qWaitForWindowActive(&results));
        auto *list = control<QTableView>(&results, "ListView1");
        list->setFocus();
        list->setCurrentIndex(list->model()->index(1, 0));
        auto rowsSelected = [&] {
            QList<int> rows;
            for (const QModelIndex &index : list->selectionModel()->selectedRows())
                rows << index.row();
            std::sort(rows.begin(), rows.end());
            return rows;
        };
        QTest::keyClick(list, Qt::Key_End);
        QCOMPARE(list->currentIndex().row(), 3);
        QCOMPARE(rowsSelected(), QList<int>{3});
        QTest::keyClick(list, Qt::Key_Home);
        QCOMPARE(list->currentIndex().row(), 0);
        QCOMPARE(rowsSelected(), QList<int>{0});
        QTest::keyClick(list, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(rowsSelected(), (QList<int>{0, 1, 2, 3}));
        QTest::keyClick(list, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(list->currentIndex().row(), 0);
        // The main window's lists as before.
        results.hide();
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        auto *last = control<QTreeView>(form.get(), "ListView2");
        last->setFocus();
        last->setCurrentIndex(last->model()->index(0, 0));
        QTest::keyClick(last, Qt::Key_End);
        QCOMPARE(last->currentIndex().row(), last->model()->rowCount() - 1);
        QTest::keyClick(last, Qt::Key_Home);
        QCOMPARE(last->currentIndex().row(), 0);
    }

    void copyAndSelectAll()
    {
        Fixture f;
        fill(f);
        auto form = shownMainWindow(f);
        QClipboard *clipboard = QGuiApplication::clipboard();

        // The main window's lists: the one selected row, as listed.
        auto *first = control<QTreeView>(form.get(), "ListView1");
        first->setFocus();
        first->setCurrentIndex(first->model()->index(1, 0));
        clipboard->clear();
        QTest::keyClick(first, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), form->firstNames().index(1, 0).data().toString());
        // Ctrl+A leaves a main-window list with one selected row.
        QTest::keyClick(first, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(first->selectionModel()->selectedRows().size(), 1);

        // The results list: Ctrl+A then Ctrl+C gives every row in order.
        Form2 &results = form->form2();
        results.results().assign(resultsShowing(
            {QStringLiteral("Ann Doe"), QStringLiteral("Bo Roe"), QStringLiteral("Cy Poe"), QStringLiteral("Di Loe")}));
        results.show();
        QVERIFY(QTest::qWaitForWindowActive(&results));
        auto *list = control<QTableView>(&results, "ListView1");
        list->setFocus();
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(list->selectionModel()->selectedRows().size(), 4);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("Ann Doe\nBo Roe\nCy Poe\nDi Loe"));

        // Rows picked out of order come in list order, each once.
        list->clearSelection();
        auto *selection = list->selectionModel();
        selection->select(list->model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->select(list->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(selectedRowsText(list), QStringLiteral("Ann Doe\nDi Loe"));
        list->clearSelection();
        QCOMPARE(selectedRowsText(list), QString());
    }

    // What a screen reader is told: lists by their frames' captions, option
    // groups by their own frames, the progress bar with its value, windows
    // as frames, and how many names the results hold. (The same through
    // AT-SPI: tests/accessibility/run.sh.)
    void accessibleNames()
    {
        Fixture f;
        fill(f);
        auto form = shownMainWindow(f);
        auto iface = [](QWidget *w) {
            QAccessibleInterface *found = QAccessible::queryAccessibleInterface(w);
            if (!found)
                qFatal("no accessible interface for %s", qPrintable(w->objectName()));
            return found;
        };
        QCOMPARE(iface(form.get())->role(), QAccessible::Window);
        QCOMPARE(iface(form.get())->text(QAccessible::Name), QStringLiteral("Quillfen"));
        QCOMPARE(iface(control<QTreeView>(form.get(), "ListView1"))->text(QAccessible::Name),
                 QStringLiteral("First Names"));
        QCOMPARE(iface(control<QTreeView>(form.get(), "ListView2"))->text(QAccessible::Name),
                 QStringLiteral("Last Names"));
        QAccessibleInterface *bar = iface(control<QProgressBar>(form.get(), "ProgressBar1"));
        QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Progress"));
        QVERIFY(bar->valueInterface());
        QCOMPARE(bar->valueInterface()->currentValue().toInt(), 0);

        const struct {
            const char *option;
            const char *group;
        } labels[] = {{"Option1", "Gender Options (Marnek's List Only)"},
                      {"Option3", "Gender Options (Marnek's List Only)"},
                      {"Option9", "List Options"},
                      {"Option8", "List Options"},
                      {"Option5", "Part Of Name"}};
        for (const auto &[option, group] : labels) {
            QStringList labelledBy;
            for (const auto &[other, relation] :
                 iface(control<QRadioButton>(form.get(), option))->relations(QAccessible::Label))
                labelledBy << other->text(QAccessible::Name);
            QCOMPARE(labelledBy, QStringList{QString::fromUtf8(group)});
        }

        control<QLineEdit>(form.get(), "Text1")->setText(QStringLiteral("1234"));
        control<QPushButton>(form.get(), "PushButton1")->click();
        Form2 &results = form->form2();
        QCOMPARE(iface(&results)->role(), QAccessible::Window);
        QAccessibleInterface *list = iface(control<QTableView>(&results, "ListView1"));
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Names"));
        QCOMPARE(list->text(QAccessible::Description), QStringLiteral("1,234 names"));
        results.results().clear();
        QCOMPARE(list->text(QAccessible::Description), QStringLiteral("0 names"));
        results.results().assign(resultsShowing({QStringLiteral("Ann Doe")}));
        QCOMPARE(list->text(QAccessible::Description), QStringLiteral("1 name"));
    }

    // Ctrl+Z puts back what the last Delete or Clear removed, as stored and
    // into the same tables, once.
    void undoRemoval_data()
    {
        QTest::addColumn<QString>("source"); // option that picks the list
        QTest::addColumn<QString>("gender"); // option, or empty
        QTest::addColumn<QString>("list"); // list to select in
        QTest::addColumn<QString>("button"); // Delete or Clear of that list
        QTest::addColumn<QString>("selected"); // listed text to select
        // One row a line: clang-format would break before every <<.
        // clang-format off
        QTest::newRow("first name, both") << "Option9" << "Option1" << "ListView1" << "PushButton4" << "Ann";
        QTest::newRow("first name, male") << "Option9" << "Option2" << "ListView1" << "PushButton4" << "Ann";
        QTest::newRow("first name, female") << "Option9" << "Option3" << "ListView1" << "PushButton4" << "Ann";
        QTest::newRow("last name with apostrophe") << "Option9" << "Option1" << "ListView2" << "PushButton3" << "O'Neil";
        // Stored as ılgaz and ILGAZ, two names to the collation, both listed as Ilgaz.
        QTest::newRow("last name equal only as listed")
            << "Option9" << "Option1" << "ListView2" << "PushButton3" << "Ilgaz";
        QTest::newRow("clear user first names") << "Option8" << "" << "ListView1" << "PushButton4" << "Uma";
        QTest::newRow("clear user last names") << "Option8" << "" << "ListView2" << "PushButton3" << "Ulm";
        // clang-format on
    }
    void undoRemoval()
    {
        QFETCH(QString, source);
        QFETCH(QString, gender);
        QFETCH(QString, list);
        QFETCH(QString, button);
        QFETCH(QString, selected);
        Fixture f;
        f.makeDatabase();
        // Stored spellings differ from the listed proper case.
        f.insert(QStringLiteral("system_mfirstname"), {QStringLiteral("ANN"), QStringLiteral("Bob")});
        f.insert(QStringLiteral("system_ffirstname"),
                 {QStringLiteral("ann"), QStringLiteral("Cy"), QStringLiteral("aNN")});
        f.insert(QStringLiteral("system_lastname"),
                 {QStringLiteral("o'neil"), QStringLiteral("Roe"), QStringLiteral("O'NEIL"),
                  QStringLiteral("\u0131lgaz"), QStringLiteral("ILGAZ")});
        f.insert(QStringLiteral("user_firstname"), {QStringLiteral("uma"), QStringLiteral("Vic")});
        f.insert(QStringLiteral("user_lastname"), {QStringLiteral("ULM"), QStringLiteral("Wu")});
        const QStringList tables{QStringLiteral("system_mfirstname"), QStringLiteral("system_ffirstname"),
                                 QStringLiteral("system_lastname"), QStringLiteral("user_firstname"),
                                 QStringLiteral("user_lastname")};
        auto contents = [&] {
            QMap<QString, QStringList> all;
            for (const QString &table : tables) {
                QStringList rows = f.rows(table);
                rows.sort();
                all[table] = rows;
            }
            return all;
        };
        const auto before = contents();

        auto form = shownMainWindow(f);
        control<QRadioButton>(form.get(), source.toLatin1())->click();
        if (!gender.isEmpty())
            control<QRadioButton>(form.get(), gender.toLatin1())->click();
        auto *view = control<QTreeView>(form.get(), list.toLatin1());
        const QModelIndexList found = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, selected);
        QCOMPARE(found.size(), 1);
        view->setCurrentIndex(found.first());
        control<QPushButton>(form.get(), button.toLatin1())->click();
        QVERIFY(contents() != before);
        QVERIFY(view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, selected).isEmpty());

        QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(contents(), before);
        QVERIFY(f.dialogs.shown.isEmpty());
        QCOMPARE(view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, selected).size(), 1);
        // One level: a second Ctrl+Z adds nothing.
        QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(contents(), before);
    }

    // In the amount box Ctrl+Z undoes the typing first, as any text box
    // does; with no typing left to undo it puts back the last removal.
    void undoFromTheAmountBox()
    {
        Fixture f;
        fill(f);
        f.insert(QStringLiteral("user_firstname"),
                 {QStringLiteral("Ada"), QStringLiteral("Bea"), QStringLiteral("Cy")});
        auto form = shownMainWindow(f);
        control<QRadioButton>(form.get(), "Option8")->click();
        control<QPushButton>(form.get(), "PushButton4")->click(); // Clear
        QVERIFY(f.rows(QStringLiteral("user_firstname")).isEmpty());
        auto *amount = control<QLineEdit>(form.get(), "Text1");
        amount->setFocus(Qt::MouseFocusReason);
        QVERIFY(amount->hasFocus());

        QTest::keyClicks(amount, QStringLiteral("25"));
        QCOMPARE(amount->text(), QStringLiteral("25"));
        QTest::keyClick(amount, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(amount->text(), QStringLiteral("100"));
        QVERIFY(f.rows(QStringLiteral("user_firstname")).isEmpty());

        QTest::keyClick(amount, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.rows(QStringLiteral("user_firstname")),
                 (QStringList{QStringLiteral("Ada"), QStringLiteral("Bea"), QStringLiteral("Cy")}));
        QCOMPARE(form->firstNames().count(), 3);
        QCOMPARE(amount->text(), QStringLiteral("100"));
        QVERIFY(amount->hasFocus());
        QVERIFY(f.dialogs.shown.isEmpty());
    }

    // The desktop opener gets an absolute path, so that no file name can
    // pass for one of its options.
    void openerGetsAbsolutePaths()
    {
        QTemporaryDir bin;
        const QString opened = bin.filePath(QStringLiteral("opened"));
        QFile script(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$*\" > '%1'\n").arg(opened).toUtf8());
        script.close();
        script.setPermissions(QFile::Permissions(0x7555));
        const QByteArray savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + savedPath);
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", savedPath); });

        QTemporaryDir work;
        QVERIFY(QDir(work.path()).mkpath(QStringLiteral("-x")));
        const QString saved = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        const auto restoreFolder = qScopeGuard([&] { QDir::setCurrent(saved); });
        const QString file = QStringLiteral("-x/results 2026-12-13 07.30.00.xlsx");
        QFile(file).open(QIODevice::WriteOnly);

        DesktopShell shell;
        QString failure;
        shell.openFile(file, [&](const QString &reason) { failure = reason; });
        const auto given = [&] {
            QFile result(opened);
            return result.open(QIODevice::ReadOnly) ? QFile::decodeName(result.readAll()) : QString();
        };
        QTRY_VERIFY(!given().isEmpty());
        QCOMPARE(given(), QDir(work.path()).absoluteFilePath(file));
        QTest::qWait(100);
        QCOMPARE(failure, QString());
    }

    void undoOnlyTheLastRemoval()
    {
        Fixture f;
        fill(f);
        auto form = shownMainWindow(f);
        // Nothing removed yet: nothing happens.
        QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(f.dialogs.shown.isEmpty());
        QCOMPARE(f.rows(QStringLiteral("system_lastname")),
                 (QStringList{QStringLiteral("Roe"), QStringLiteral("Doe")}));

        auto *last = control<QTreeView>(form.get(), "ListView2");
        auto *remove = control<QPushButton>(form.get(), "PushButton3");
        last->setCurrentIndex(last->model()->index(0, 0)); // Doe
        remove->click();
        last->setCurrentIndex(last->model()->index(0, 0)); // Roe
        remove->click();
        QVERIFY(f.rows(QStringLiteral("system_lastname")).isEmpty());
        // A Delete that removes nothing keeps the last removal to undo.
        form->firstNames().clear();
        control<QPushButton>(form.get(), "PushButton4")->click();
        // A database that cannot be reached: the box, and the removal stays
        // to be undone later.
        const QString database = f.services.databaseFile;
        f.services.databaseFile = f.path(QStringLiteral("missing.db"));
        QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.dialogs.messages().size(), 1);
        QVERIFY(f.dialogs.messages().first().contains(QStringLiteral("Form1.UndoRemoval at line 100\r")));
        QVERIFY(form->canUndoRemoval());
        f.services.databaseFile = database;
        QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.rows(QStringLiteral("system_lastname")), QStringList{QStringLiteral("Roe")});
        QVERIFY(!form->canUndoRemoval());
    }

    // On a screen whose free area is smaller than the windows (here 800 x
    // 800 at twice the scale), each window opens inside it and its layout
    // scrolls; at normal size nothing changes. Runs again in a child
    // process, since the scale is fixed when the program starts.
    void smallScreen()
    {
        if (!qEnvironmentVariableIsSet("QUILLFEN_SMALL_SCREEN")) {
            Fixture f;
            fill(f);
            auto form = shownMainWindow(f);
            QVERIFY(!form->scrollArea());
            QCOMPARE(form->size(), QSize(536, 731));

            const QByteArray output =
                runTestAgain(QStringLiteral("smallScreen"),
                             {QStringLiteral("QT_SCALE_FACTOR=2"), QStringLiteral("QUILLFEN_SMALL_SCREEN=1")});
            QVERIFY2(output.contains("PASS   : TestDesktop::smallScreen()"), output.constData());
            return;
        }
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(available.height() < 731);
        Fixture f;
        fill(f);
        auto form = shownMainWindow(f);
        auto fits = [&](ProgramWindow *window) {
            QVERIFY(window->scrollArea());
            QVERIFY2(available.contains(window->frameGeometry()),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                    .arg(window->objectName())
                                    .arg(window->frameGeometry().x())
                                    .arg(window->frameGeometry().y())
                                    .arg(window->frameGeometry().width())
                                    .arg(window->frameGeometry().height())));
        };
        fits(form.get());
        // Every control is still there, in place, and can be scrolled to.
        auto *start = control<QPushButton>(form.get(), "PushButton1");
        QCOMPARE(start->text(), QStringLiteral("Start Generating"));
        QCOMPARE(start->geometry(), twipsRect(120, 9945, 7800, 405));
        form->scrollArea()->ensureWidgetVisible(start);
        QVERIFY(!start->visibleRegion().isEmpty());
        // The hand over a button, the arrow again over the window's blank
        // parts, which now lie inside the scrolling area.
        auto moveOver = [](QWidget *w, QPoint at) {
            QMouseEvent move(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(w, &move);
        };
        moveOver(start, start->visibleRegion().boundingRect().center());
        QCOMPARE(form->pointer().state(), WindowPointer::State::Custom);
        QWidget *layout = form->scrollArea()->widget();
        const int x = start->visibleRegion().boundingRect().center().x();
        moveOver(layout, start->mapTo(layout, QPoint(x, start->height() + 3)));
        QCOMPARE(form->pointer().state(), WindowPointer::State::Default);
        QTest::mouseClick(start, Qt::LeftButton);
        Form2 &results = form->form2();
        QVERIFY(QTest::qWaitForWindowExposed(&results));
        fits(&results);
        QCOMPARE(results.results().count(), 100);
        // The keys still reach the window.
        QVERIFY(QTest::qWaitForWindowActive(&results));
        QTest::keyClick(&results, Qt::Key_Escape);
        QVERIFY(form->isVisible());
    }

    // Tab takes the same way through both windows, and every control keeps
    // its font, whether or not the window had to scroll to fit the screen.
    // Skinned, as the program runs from its folder; run again at twice the
    // scale in a child process, where both windows scroll.
    void smallScreenKeepsTabOrderAndFonts()
    {
        const bool small = qEnvironmentVariableIsSet("QUILLFEN_SMALL_SCREEN");
        Fixture f;
        fill(f);
        StyleSheetSkin skin;
        f.services.skin = &skin;
        QDir(f.folder()).mkpath(QStringLiteral("x"));
        QVERIFY(QFile::copy(QStringLiteral(QUILLFEN_BIN_DIR "/x/o.cjs"), f.path(QStringLiteral("x/o.cjs"))));
        auto form = shownMainWindow(f);
        QCOMPARE(form->scrollArea() != nullptr, small);
        QCOMPARE(QApplication::focusWidget(), control<QWidget>(form.get(), "Text1"));
        QCOMPARE(tabStops(14), names({"ListView1", "PushButton2", "PushButton6", "PushButton4", "ListView2",
                                      "PushButton5", "PushButton7", "PushButton3", "PushButton1", "PushButton8",
                                      "Option9", "Option1", "Option4", "Text1"}));
        QStringList wrong = unbuiltFonts(form.get());

        control<QPushButton>(form.get(), "PushButton1")->click();
        Form2 &results = form->form2();
        QVERIFY(QTest::qWaitForWindowActive(&results));
        QCOMPARE(results.scrollArea() != nullptr, small);
        control<QTableView>(&results, "ListView1")->setFocus(Qt::OtherFocusReason);
        QCOMPARE(tabStops(6), names({"Option4", "PushButton2", "PushButton8", "Text2", "PushButton1", "ListView1"}));
        wrong << unbuiltFonts(&results);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
        if (small)
            return;

        const QByteArray output =
            runTestAgain(QStringLiteral("smallScreenKeepsTabOrderAndFonts"),
                         {QStringLiteral("QT_SCALE_FACTOR=2"), QStringLiteral("QUILLFEN_SMALL_SCREEN=1")});
        QVERIFY2(output.contains("PASS   : TestDesktop::smallScreenKeepsTabOrderAndFonts()"), output.constData());
    }

    // The import dialog opens in the folder of the last import, kept in the
    // settings; the folder chooser in the current save folder.
    void dialogsStartWhereTheUserWas()
    {
        Fixture f;
        fill(f);
        auto form = f.loadMainWindow();
        auto import = [&](const char *button, const QString &answer) {
            f.dialogs.clear();
            f.dialogs.answers << answer;
            control<QPushButton>(form.get(), button)->click();
            return f.dialogs.shown.first().startFolder;
        };
        QDir(f.folder()).mkpath(QStringLiteral("lists/more"));
        QFile(f.path(QStringLiteral("lists/more/a.txt"))).open(QIODevice::WriteOnly);
        QCOMPARE(import("PushButton6", QString()), QString()); // first time: the toolkit's choice
        QCOMPARE(import("PushButton6", f.path(QStringLiteral("lists/more/a.txt"))), QString());
        QCOMPARE(f.setting(QStringLiteral("LastImportFolder")), f.path(QStringLiteral("lists/more")));
        // Several files: their folder; the other list's button uses it too.
        QCOMPARE(import("PushButton7", f.path(QStringLiteral("lists/")) + QChar(u'\0') + QStringLiteral("b.txt")
                                           + QChar(u'\0') + QStringLiteral("c.txt")),
                 f.path(QStringLiteral("lists/more")));
        QCOMPARE(import("PushButton6", QString()), f.path(QStringLiteral("lists")));
        // Cancel changes nothing; the next start remembers it.
        form = f.loadMainWindow();
        QCOMPARE(import("PushButton7", QString()), f.path(QStringLiteral("lists")));

        Form2 &results = form->form2();
        control<QLineEdit>(&results, "Text2")->setText(f.path(QStringLiteral("lists/")));
        f.dialogs.clear();
        control<QPushButton>(&results, "PushButton1")->click();
        QCOMPARE(f.dialogs.shown.first().kind, QStringLiteral("folder"));
        QCOMPARE(f.dialogs.shown.first().startFolder, f.path(QStringLiteral("lists/")));
    }

    // Name files dropped on a list panel are imported into that panel's
    // table of the selected list, as its Load button does; only local files
    // are taken.
    void dropToImport()
    {
        Fixture f;
        fill(f);
        f.insert(QStringLiteral("user_lastname"), {QStringLiteral("Ulm")});
        auto form = shownMainWindow(f);
        control<QRadioButton>(form.get(), "Option8")->click();
        QDir(f.folder()).mkpath(QStringLiteral("elsewhere"));
        auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile file(f.path(name));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            return f.path(name);
        };
        const QString a = write(QStringLiteral("a.txt"), "Quinn\r\nRhea\r\n");
        const QString b = write(QStringLiteral("elsewhere/b.txt"), "O'Brien\n");
        auto drop = [&](const char *panel, const QList<QUrl> &urls) {
            QWidget *target = control<QWidget>(form.get(), panel);
            // Over a list, the drag reaches its viewport.
            if (auto *list = qobject_cast<QTreeView *>(target))
                target = list->viewport();
            QMimeData data;
            data.setUrls(urls);
            const QPoint at(target->width() / 2, target->height() / 2);
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &enter);
            if (!enter.isAccepted())
                return false;
            QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &dropped);
            QCoreApplication::processEvents();
            return dropped.isAccepted();
        };

        // Two files from two folders onto the last-name panel.
        QVERIFY(drop("Frame5", {QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}));
        QCOMPARE(f.rows(QStringLiteral("user_lastname")),
                 (QStringList{QStringLiteral("Ulm"), QStringLiteral("Quinn"), QStringLiteral("Rhea"),
                              QStringLiteral("O'Brien")}));
        QCOMPARE(form->lastNames().texts(), (QStringList{QStringLiteral("O'brien"), QStringLiteral("Quinn"),
                                                         QStringLiteral("Rhea"), QStringLiteral("Ulm")}));
        QVERIFY(f.rows(QStringLiteral("user_firstname")).isEmpty());
        QVERIFY(f.dialogs.shown.isEmpty());
        QVERIFY(!form->isBusy());

        // Onto the first-name list, the same file as "Load First Names From File" would.
        QVERIFY(drop("ListView1", {QUrl::fromLocalFile(a)}));
        QCOMPARE(f.rows(QStringLiteral("user_firstname")),
                 (QStringList{QStringLiteral("Quinn"), QStringLiteral("Rhea")}));

        // Not taken: web addresses, folders, nothing.
        QVERIFY(!drop("Frame6", {QUrl(QStringLiteral("https://example.org/names.txt"))}));
        QVERIFY(!drop("Frame6", {QUrl::fromLocalFile(f.path(QStringLiteral("elsewhere")))}));
        QVERIFY(!drop("Frame6", {}));
        QCOMPARE(f.rows(QStringLiteral("user_firstname")).size(), 2);

        // A file gone by the time it lands gets the same box as from the dialog.
        QVERIFY(drop("Frame6", {QUrl::fromLocalFile(f.path(QStringLiteral("gone.txt")))}));
        QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("File not found")});
        f.dialogs.clear();
        f.dialogs.answers << f.path(QStringLiteral("gone.txt"));
        control<QPushButton>(form.get(), "PushButton6")->click();
        QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("File not found")});
    }

    // The shipped skin draws a focus frame on the push buttons that differs
    // from both the plain and the hovered button.
    void focusFrameOnSkinnedButtons()
    {
        Fixture f;
        fill(f);
        StyleSheetSkin skin;
        f.services.skin = &skin;
        QDir(f.folder()).mkpath(QStringLiteral("x"));
        QVERIFY(QFile::copy(QStringLiteral(QUILLFEN_BIN_DIR "/x/o.cjs"), f.path(QStringLiteral("x/o.cjs"))));
        auto form = shownMainWindow(f);
        auto *button = control<QPushButton>(form.get(), "PushButton1");
        const QString caption = button->text();
        const QImage plain = button->grab().toImage();
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(button->hasFocus());
        const QImage focused = button->grab().toImage();
        QVERIFY(plain != focused);
        QCOMPARE(button->text(), caption);
    }
};

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
