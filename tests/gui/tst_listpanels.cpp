// The list panels of the main window: options, refills and single removals.

#include "controls.h"
#include "fixture.h"
#include "app/form1.h"
#include "results/form2.h"
#include "results/resultsmodel.h"
#include "namestore/namelistmodel.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolTip>
#include <QTableView>
#include <QTreeView>

using namespace quillfen;

// Drives the main window's two name lists through a Fixture that builds a fresh database for each
// test, then checks list contents, saved settings and dialogs after clicks, key presses and
// double-clicks. Each test calls fill first so the lists start from the same rows, loads the main
// window, and then acts through controls found by object name or through the window's public
// handlers. Standard paths are put in test mode once before any test, so settings and files go to
// Qt's test locations. List contents are read from the firstNames and lastNames models, and
// database contents through Fixture::rows.
class TestListPanels : public QObject
{
    Q_OBJECT

    static void fill(Fixture &f)
    {
        // Kim is in both first-name tables, so with both tables shown the first test expects the
        // four names Ada, Adam, Kim and Zoe, with Kim only once; the sorted last names are Brown,
        // Jones, Smith, and row numbers in later tests refer to that order.
        f.makeDatabase();
        f.insert(QStringLiteral("system_mfirstname"), {QStringLiteral("Kim"), QStringLiteral("Adam")});
        f.insert(QStringLiteral("system_ffirstname"),
                 {QStringLiteral("Kim"), QStringLiteral("Zoe"), QStringLiteral("Ada")});
        f.insert(QStringLiteral("system_lastname"),
                 {QStringLiteral("Smith"), QStringLiteral("Jones"), QStringLiteral("Brown")});
        f.insert(QStringLiteral("user_firstname"), {QStringLiteral("Uma")});
        f.insert(QStringLiteral("user_lastname"), {QStringLiteral("Ulm"), QStringLiteral("Ury")});
    }

    static void select(QWidget *window, const char *list, int row)
    {
        // Selects a whole row through the selection model only, with no mouse event or focus
        // change, so handlers such as ListView2_DblClick and ListView2_KeyDown act on that row
        // when called directly.
        auto *view = control<QTreeView>(window, list);
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

private Q_SLOTS:
    // Runs once before all tests, so the fixture's settings and files go to Qt's test locations
    // instead of the user's.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void sourceAndGenderOptions()
    {
        Fixture f;
        fill(f);
        auto form = f.loadMainWindow();
        // With the default options both first-name tables are merged and sorted.
        QCOMPARE(form->firstNames().texts(), (QStringList{QStringLiteral("Ada"), QStringLiteral("Adam"),
                                                          QStringLiteral("Kim"), QStringLiteral("Zoe")}));

        // Option8 switches to the user tables; the Option8 and Option9 pair is saved as the
        // strings True and False, both PushButton3 and PushButton4 read Clear, and all three
        // gender options are disabled, since the user tables are not split by gender.
        control<QRadioButton>(form.get(), "Option8")->click();
        QCOMPARE(f.setting(QStringLiteral("Option9")), QStringLiteral("False"));
        QCOMPARE(f.setting(QStringLiteral("Option8")), QStringLiteral("True"));
        QCOMPARE(control<QPushButton>(form.get(), "PushButton4")->text(), QStringLiteral("Clear"));
        QCOMPARE(control<QPushButton>(form.get(), "PushButton3")->text(), QStringLiteral("Clear"));
        for (const char *gender : {"Option1", "Option2", "Option3"})
            QVERIFY(!control<QRadioButton>(form.get(), gender)->isEnabled());
        // Only the user tables' rows are shown now: one first name and two last names.
        QCOMPARE(form->firstNames().texts(), QStringList{QStringLiteral("Uma")});
        QCOMPARE(form->lastNames().texts(), (QStringList{QStringLiteral("Ulm"), QStringLiteral("Ury")}));

        // Back on the built-in tables, PushButton4 reads Delete again, the gender options are
        // enabled and all three last names return.
        control<QRadioButton>(form.get(), "Option9")->click();
        QCOMPARE(control<QPushButton>(form.get(), "PushButton4")->text(), QStringLiteral("Delete"));
        QVERIFY(control<QRadioButton>(form.get(), "Option2")->isEnabled());
        QCOMPARE(form->lastNames().count(), 3);

        // Option2 saves all three gender settings and keeps only the male table (Adam, Kim);
        // Option3 then keeps only the female one (Ada, Kim, Zoe).
        control<QRadioButton>(form.get(), "Option2")->click();
        QCOMPARE(f.setting(QStringLiteral("Option1")), QStringLiteral("False"));
        QCOMPARE(f.setting(QStringLiteral("Option2")), QStringLiteral("True"));
        QCOMPARE(f.setting(QStringLiteral("Option3")), QStringLiteral("False"));
        QCOMPARE(form->firstNames().texts(), (QStringList{QStringLiteral("Adam"), QStringLiteral("Kim")}));
        control<QRadioButton>(form.get(), "Option3")->click();
        QCOMPARE(form->firstNames().texts(),
                 (QStringList{QStringLiteral("Ada"), QStringLiteral("Kim"), QStringLiteral("Zoe")}));
        // None of these switches may open a dialog or leave the window busy.
        QVERIFY(f.dialogs.shown.isEmpty());
        QVERIFY(!form->isBusy());
    }

    void partOfNameOnlySaves()
    {
        Fixture f;
        fill(f);
        auto form = f.loadMainWindow();
        // Removes Brown, row 0, from the screen only, so a refill would show up as a return to
        // three rows.
        select(form.get(), "ListView2", 0);
        form->ListView2_DblClick();
        QCOMPARE(form->lastNames().count(), 2);
        // Option5 belongs to the Option4 to Option6 group; the click stores all three settings but
        // must not refill the lists.
        control<QRadioButton>(form.get(), "Option5")->click();
        QCOMPARE(f.setting(QStringLiteral("Option4")), QStringLiteral("False"));
        QCOMPARE(f.setting(QStringLiteral("Option5")), QStringLiteral("True"));
        QCOMPARE(f.setting(QStringLiteral("Option6")), QStringLiteral("False"));
        // No refill: the removed entry stays removed.
        QCOMPARE(form->lastNames().count(), 2);
    }

    void singleRemoval()
    {
        Fixture f;
        fill(f);
        auto form = f.loadMainWindow();
        // Shown so the view has geometry for visualRect and for real mouse clicks.
        form->show();
        auto *view = control<QTreeView>(form.get(), "ListView2");
        // Nothing selected: nothing happens.
        form->ListView2_DblClick();
        QTest::keyClick(view, Qt::Key_Delete);
        // The double-click and the Delete key, with no row selected, both leave the three rows in
        // place.
        QCOMPARE(form->lastNames().count(), 3);

        // Double-click on a row removes that row only, from the screen only.
        view->scrollToTop();
        // Row 1 is Jones; the click selects it and the double-click removes it, leaving Brown and
        // Smith.
        const QRect second = view->visualRect(view->model()->index(1, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(form->lastNames().texts(), (QStringList{QStringLiteral("Brown"), QStringLiteral("Smith")}));

        // The Delete key, with any modifier.
        select(form.get(), "ListView2", 1);
        // Row 1 is now Smith; Shift+Delete still removes it, and the table in the database keeps
        // all three rows, so removal changes only the model.
        QTest::keyClick(view, Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(form->lastNames().texts(), QStringList{QStringLiteral("Brown")});
        QCOMPARE(f.rows(QStringLiteral("system_lastname")).size(), 3);

        // Other keys do nothing; neither does anything while busy.
        select(form.get(), "ListView2", 0);
        // Backspace on Brown must do nothing.
        QTest::keyClick(view, Qt::Key_Backspace);
        // While busy, both Delete and a double-click are ignored, so Brown is still listed.
        form->enterBusy();
        QTest::keyClick(view, Qt::Key_Delete);
        form->ListView2_DblClick();
        QCOMPARE(form->lastNames().count(), 1);
        form->leaveBusy();
        // Once busy is left, the key handler called directly removes the last row.
        form->ListView2_KeyDown(Qt::Key_Delete);
        QCOMPARE(form->lastNames().count(), 0);
        // An empty list: nothing to do.
        form->ListView2_KeyDown(Qt::Key_Delete);
        QCOMPARE(form->lastNames().count(), 0);
    }

    void refillFailureUnderAnOption()
    {
        Fixture f;
        fill(f);
        auto form = f.loadMainWindow();
        // Deleting the database file after the load makes the next refill fail.
        QVERIFY(QFile::remove(f.databaseFile()));
        // Option2 starts a refill that cannot read the database.
        control<QRadioButton>(form.get(), "Option2")->click();
        const QStringList boxes = f.dialogs.messages();
        QCOMPARE(boxes.size(), 1);
        // The one message box names the failing handler and its line, ending in a carriage return.
        QVERIFY(boxes.first().contains(QStringLiteral("in Pelmora2021/08/31.Form1.Option2_Click at line 102\r")));
        // The lists keep their contents; the setting was still saved.
        QCOMPARE(form->firstNames().count(), 4);
        QCOMPARE(f.setting(QStringLiteral("Option2")), QStringLiteral("True"));
        // The failure must still release the busy state.
        QVERIFY(!form->isBusy());
    }

    // The main window's lists show their advice everywhere, rows included;
    // the results list keeps a row's full name as its tip.
    void listTips()
    {
        Fixture f;
        fill(f);
        auto form = f.loadMainWindow();
        form->showLoaded();
        // Tooltips need a window that is exposed and has real geometry.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const QString advice = QStringLiteral("Move | line to right and out of window to reveal full names.");
        // Sends a synthetic ToolTip help event to the view's viewport and returns the tip text it
        // raised; hiding first keeps a tip from the previous probe from being read as this one's.
        auto tipAt = [](QAbstractItemView *view, QPoint pos) {
            QToolTip::hideText();
            QHelpEvent help(QEvent::ToolTip, pos, view->viewport()->mapToGlobal(pos));
            QCoreApplication::sendEvent(view->viewport(), &help);
            return QToolTip::text();
        };
        // Each list is probed on its first row and near the bottom-left corner of its viewport,
        // and both probes must give the same advice.
        for (const char *name : {"ListView1", "ListView2"}) {
            auto *view = control<QTreeView>(form.get(), name);
            QVERIFY(view->model()->rowCount() > 0);
            const QPoint onRow = view->visualRect(view->model()->index(0, 0)).center();
            QCOMPARE(tipAt(view, onRow), advice);
            QCOMPARE(tipAt(view, QPoint(5, view->viewport()->height() - 3)), advice);
        }

        // Asks for two names and runs generation, which fills the results window's table.
        control<QLineEdit>(form.get(), "Text1")->setText(QStringLiteral("2"));
        control<QPushButton>(form.get(), "PushButton1")->click();
        auto *results = control<QTableView>(&form->form2(), "ListView1");
        const QModelIndex first = results->model()->index(0, 0);
        // Over a result row the tip is that row's own text.
        QCOMPARE(tipAt(results, results->visualRect(first).center()), first.data().toString());
        // Hidden so the tip does not carry into later tests.
        QToolTip::hideText();
    }

    // Tab enters an option group on its selected option, in both windows.
    void tabEntersAGroupOnItsSelectedOption()
    {
        Fixture f;
        fill(f);
        auto form = f.loadMainWindow();
        form->showLoaded();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // Checks Option2 and Option5 first, so focus landing on them shows Tab picks each group's
        // checked option.
        control<QRadioButton>(form.get(), "Option2")->click();
        control<QRadioButton>(form.get(), "Option5")->click();
        // Focuses a widget, sends one key, and returns the object name of the widget that has
        // focus afterwards, or an empty string when none has.
        auto focusAfter = [](QWidget *from, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            from->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(from, key, modifiers);
            return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        };
        // From PushButton8 Tab goes to the source group's checked Option9, then to Option2 in the
        // gender group, then to Option5; Shift+Tab from Option5 goes back to Option2.
        QCOMPARE(focusAfter(control<QPushButton>(form.get(), "PushButton8"), Qt::Key_Tab), QStringLiteral("Option9"));
        QCOMPARE(focusAfter(control<QRadioButton>(form.get(), "Option9"), Qt::Key_Tab), QStringLiteral("Option2"));
        QCOMPARE(focusAfter(control<QRadioButton>(form.get(), "Option2"), Qt::Key_Tab), QStringLiteral("Option5"));
        QCOMPARE(focusAfter(control<QRadioButton>(form.get(), "Option5"), Qt::Key_Backtab, Qt::ShiftModifier),
                 QStringLiteral("Option2"));
        // The user list: the gender options are greyed out and skipped.
        control<QRadioButton>(form.get(), "Option8")->click();
        // With the user tables chosen the gender group is disabled and skipped, so Tab from
        // PushButton8 stops on the checked Option8.
        QCOMPARE(focusAfter(control<QPushButton>(form.get(), "PushButton8"), Qt::Key_Tab), QStringLiteral("Option8"));

        // The same rule holds in the results window: its table is followed by the checked Option5,
        // then PushButton2, and Shift+Tab returns to Option5.
        Form2 &results = form->form2();
        results.show();
        results.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&results));
        control<QRadioButton>(&results, "Option5")->click();
        QCOMPARE(focusAfter(control<QTableView>(&results, "ListView1"), Qt::Key_Tab), QStringLiteral("Option5"));
        QCOMPARE(focusAfter(control<QRadioButton>(&results, "Option5"), Qt::Key_Tab), QStringLiteral("PushButton2"));
        QCOMPARE(focusAfter(control<QPushButton>(&results, "PushButton2"), Qt::Key_Backtab, Qt::ShiftModifier),
                 QStringLiteral("Option5"));
    }
};

// Expands to a main function that creates the application and runs the private slots of
// TestListPanels in order.
QTEST_MAIN(TestListPanels)
#include "tst_listpanels.moc"
