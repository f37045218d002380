// "Start Generating", the help box and the results window.

#include "app/amount.h"
#include "controls.h"
#include "fixture.h"
#include "app/form1.h"
#include "results/form2.h"
#include "results/resultsmodel.h"
#include "generator/generator.h"
#include "namestore/namelistmodel.h"
#include "namestore/nametext.h"
#include "results/saving.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QScopeGuard>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTableView>
#include <QTreeView>

using namespace quillfen;

namespace {

const QString kNotANumber = QStringLiteral("How many does not appear to be a number.");
const QString kTooMany = QStringLiteral("You must select an amount less than one million.");

void fill(Fixture &f)
{
    f.makeDatabase();
    f.insert(QStringLiteral("system_mfirstname"), {QStringLiteral("Bob")});
    f.insert(QStringLiteral("system_ffirstname"), {QStringLiteral("cy"), QStringLiteral("Ann")});
    f.insert(QStringLiteral("system_lastname"), {QStringLiteral("ROE"), QStringLiteral("Doe")});
    f.insert(QStringLiteral("user_firstname"), {QStringLiteral("mary ann"), QStringLiteral("jean-LUC")});
}

void generate(Form1 &form, const QString &amount)
{
    control<QLineEdit>(&form, "Text1")->setText(amount);
    control<QPushButton>(&form, "PushButton1")->click();
}

} // namespace

class TestGenerator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode sends QStandardPaths locations to test folders, so settings and files these runs
    // write stay apart from the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Each row gives the text typed as the amount, the message box expected for it, and the row
    // count expected in the results, where -1 means the run is refused and no results are made.
    void amounts_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("rows"); // -1: no run
        QTest::newRow("empty") << QString() << kNotANumber << -1;
        QTest::newRow("letters") << QStringLiteral("abc") << kNotANumber << -1;
        QTest::newRow("1000001") << QStringLiteral("1000001") << kTooMany << -1;
        // The data sets the boundary: "1000001" is refused as too many, but "1000000.9" passes and
        // makes 1000001 rows.
        QTest::newRow("1000000.9 passes") << QStringLiteral("1000000.9") << QString() << 1000001;
        // Halves round to the even neighbour: 2.5 gives 2 rows and 3.5 gives 4.
        QTest::newRow("2.5 halves to even") << QStringLiteral("2.5") << QString() << 2;
        QTest::newRow("3.5 halves to even") << QStringLiteral("3.5") << QString() << 4;
        QTest::newRow("0") << QStringLiteral("0") << QString() << 0;
        // A negative amount is no error: it is accepted and makes no rows.
        QTest::newRow("-5") << QStringLiteral("-5") << QString() << 0;
        QTest::newRow("spaces") << QStringLiteral(" 12 ") << QString() << 12;
        QTest::newRow("exponent") << QStringLiteral("1e3") << QString() << 1000;
        QTest::newRow("sign") << QStringLiteral("+7") << QString() << 7;
        // An amount far below the 32-bit range still ends as zero rows, with no message.
        QTest::newRow("below 32 bits") << QStringLiteral("-3000000000") << QString() << 0;
        // This exponent underflows to zero, so the amount is accepted with no rows.
        QTest::newRow("exponent below the smallest double") << QStringLiteral("1e-400") << QString() << 0;
        // This exponent overflows the double range, so it is refused as too many. The literal
        // texts "inf" and "nan" below are refused as not a number instead.
        QTest::newRow("exponent above the largest double") << QStringLiteral("1e400") << kTooMany << -1;
        // Below the most negative double: still a number, and no names.
        QTest::newRow("negative beyond the largest double") << QStringLiteral("-1e400") << QString() << 0;
        QTest::newRow("inf") << QStringLiteral("inf") << kNotANumber << -1;
        QTest::newRow("nan") << QStringLiteral("nan") << kNotANumber << -1;
    }

    // Each row gives a locale, a text, whether checkAmount accepts it, and the value it should
    // read when accepted.
    void amountInLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("number");
        QTest::addColumn<double>("value");
        // The user's locale reads decimal and group separators alike
        // everywhere; the C locale only helps where the text holds none of
        // the user's group separators.
        QTest::newRow("de 5,5") << QStringLiteral("de_DE") << QStringLiteral("5,5") << true << 5.5;
        // In German the dot is the group separator, so "1.000" reads as one thousand.
        QTest::newRow("de 1.000") << QStringLiteral("de_DE") << QStringLiteral("1.000") << true << 1000.0;
        QTest::newRow("de 1.000,5") << QStringLiteral("de_DE") << QStringLiteral("1.000,5") << true << 1000.5;
        // The dot here is a German group separator in a place that makes no number, and the text
        // holds a group separator, so no C-locale retry happens and it is refused.
        QTest::newRow("de 5.5") << QStringLiteral("de_DE") << QStringLiteral("5.5") << false << 0.0;
        // A comma decimal with an exponent far below the double range is accepted as zero.
        QTest::newRow("de 1,5e-400") << QStringLiteral("de_DE") << QStringLiteral("1,5e-400") << true << 0.0;
        QTest::newRow("de -1E-400") << QStringLiteral("de_DE") << QStringLiteral("-1E-400") << true << 0.0;
        QTest::newRow("en 5.5") << QStringLiteral("en_US") << QStringLiteral("5.5") << true << 5.5;
        QTest::newRow("en 1,000") << QStringLiteral("en_US") << QStringLiteral("1,000") << true << 1000.0;
        // The comma is the English group separator, so the C locale is not tried and "5,5" is
        // refused.
        QTest::newRow("en 5,5") << QStringLiteral("en_US") << QStringLiteral("5,5") << false << 0.0;
        // "5.5" holds no French group separator, so it fails in French and the C locale then reads
        // it as 5.5.
        QTest::newRow("fr 5.5 through C") << QStringLiteral("fr_FR") << QStringLiteral("5.5") << true << 5.5;
        // A second exponent, a group separator inside an exponent, or an exponent with no digits
        // before it all make the text not a number.
        QTest::newRow("en 1e-400e5") << QStringLiteral("en_US") << QStringLiteral("1e-400e5") << false << 0.0;
        QTest::newRow("en 1e-4,000") << QStringLiteral("en_US") << QStringLiteral("1e-4,000") << false << 0.0;
        QTest::newRow("en e-400") << QStringLiteral("en_US") << QStringLiteral("e-400") << false << 0.0;
    }
    // Calls checkAmount directly with the row's locale. The value is compared only for accepted
    // texts, since a refused one has no value to check.
    void amountInLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, amount);
        QFETCH(bool, number);
        QFETCH(double, value);
        const Amount checked = checkAmount(amount, QLocale(locale));
        QCOMPARE(checked.verdict, number ? Amount::Verdict::Accepted : Amount::Verdict::NotANumber);
        if (number)
            QCOMPARE(checked.value, value);
    }

    // The window's check uses the default locale, so it is switched to German here. The scope
    // guard puts the saved default back even when a failing QCOMPARE returns early.
    void amountInGermanLocale()
    {
        // Through the window, in the user's locale.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
        Fixture f;
        fill(f);
        auto form = f.loadMainWindow();
        // Through the window, "5.5" gets the not-a-number box, while "1.000" makes 1000 rows.
        generate(*form, QStringLiteral("5.5"));
        QCOMPARE(f.dialogs.messages(), QStringList{kNotANumber});
        generate(*form, QStringLiteral("1.000"));
        QCOMPARE(form->form2().results().count(), 1000);
    }
    // First a run of three rows is made, so a refused amount can be shown to leave those rows in
    // place. Then the amount under test is typed while the progress bar's highest value is
    // recorded.
    void amounts()
    {
        QFETCH(QString, amount);
        QFETCH(QString, message);
        QFETCH(int, rows);
        Fixture f;
        fill(f);
        auto form = f.loadMainWindow();
        form->show();
        // Rows from an earlier run stay when the amount is refused.
        generate(*form, QStringLiteral("3"));
        // Goes back to the main window, so the refused case below can check that the main window
        // stays visible.
        form->form2().PushButton8_Click();
        QCOMPARE(form->form2().results().count(), 3);
        // Drops the dialogs of the first run, so only the second run's messages are compared.
        f.dialogs.clear();

        auto *bar = control<QProgressBar>(form.get(), "ProgressBar1");
        int highest = 0;
        // The lambda records the peak value the bar reached during the run. A refused amount must
        // leave it at 0.
        connect(bar, &QProgressBar::valueChanged, this, [&](int value) { highest = std::max(highest, value); });
        generate(*form, amount);
        // On refusal there is exactly one box, titled "Quillfen" with no icon. The main window
        // stays up and the three earlier rows remain.
        if (rows < 0) {
            QCOMPARE(f.dialogs.messages(), QStringList{message});
            QCOMPARE(f.dialogs.shown.first().title, QStringLiteral("Quillfen"));
            QCOMPARE(f.dialogs.shown.first().icon, MessageIcon::None);
            QVERIFY(form->isVisible());
            QCOMPARE(form->form2().results().count(), 3);
            QCOMPARE(highest, 0);
            return;
        }
        // On acceptance there is no box, the main window hides behind the results, and the window
        // is no longer busy. The bar peaks at 100 only when rows were made, then is reset to 0
        // with its "Progress Bar" text.
        QVERIFY(f.dialogs.shown.isEmpty());
        QCOMPARE(form->form2().results().count(), rows);
        QVERIFY(!form->isVisible());
        QVERIFY(form->form2().isVisible());
        QVERIFY(!form->isBusy());
        QCOMPARE(highest, rows > 0 ? 100 : 0);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(bar->text(), QStringLiteral("Progress Bar"));
    }

    // The part column is the object name of the main form's radio button: Option4 for first and
    // last, Option5 for first only, Option6 for last only. Names are case-folded to a capital and
    // lower case, so "cy" shows as "Cy" and "ROE" as "Roe".
    void exactRows_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<bool>("userList");
        QTest::addColumn<QStringList>("expected");
        // Draws: last 0.0 -> Doe, first 0.99 -> Cy, last 0.5 -> Roe, first 0.4 -> Bob.
        QTest::newRow("first and last") << QStringLiteral("Option4") << false
                                        << QStringList{QStringLiteral("Cy Doe"), QStringLiteral("Bob Roe")};
        QTest::newRow("first only") << QStringLiteral("Option5") << false
                                    << QStringList{QStringLiteral("Cy"), QStringLiteral("Bob")};
        QTest::newRow("last only") << QStringLiteral("Option6") << false
                                   << QStringList{QStringLiteral("Doe"), QStringLiteral("Roe")};
        // The user list has first names only: the last name stays empty.
        QTest::newRow("empty last panel") << QStringLiteral("Option4") << true
                                          << QStringList{QStringLiteral("Maryann "), QStringLiteral("Jean-luc ")};
        // With only the last name wanted and no last names in the panel, each row is an empty
        // string, not a space.
        QTest::newRow("empty panel, last only")
            << QStringLiteral("Option6") << true << QStringList{QString(), QString()};
    }
    // draws is set to 1 before the run and must be 5 after it, so the two names cost four draws
    // even when only one part is shown.
    void exactRows()
    {
        QFETCH(QString, part);
        QFETCH(bool, userList);
        QFETCH(QStringList, expected);
        Fixture f;
        fill(f);
        f.random.values = {0.5, 0.0, 0.99, 0.5, 0.4};
        auto form = f.loadMainWindow();
        if (userList) {
            control<QRadioButton>(form.get(), "Option8")->click();
            // The same script is set again after the switch to the user list, so both branches
            // generate from identical values.
            f.random.values = {0.5, 0.0, 0.99, 0.5, 0.4};
        }
        // The row's part is turned into the Latin-1 object name of the radio button to click.
        control<QRadioButton>(form.get(), part.toLatin1().constData())->click();
        f.random.draws = 1;
        generate(*form, QStringLiteral("2"));
        QCOMPARE(form->form2().results().texts(), expected);
        QCOMPARE(f.random.draws, 5); // two draws a name, whatever the part
    }

    void emptyFirstPanel()
    {
        Fixture f;
        fill(f);
        // The loop ends only because removeAt(1) takes an entry out on each pass while any are
        // left.
        auto form = f.loadMainWindow();
        // Remove every first name from the panel: the first name stays empty.
        while (form->firstNames().count() > 0)
            form->firstNames().removeAt(1);
        // The single draw 0.0 picks "Doe". The empty first part leaves the text as a space
        // followed by the last name.
        f.random.values = {0.0};
        generate(*form, QStringLiteral("1"));
        QCOMPARE(form->form2().results().texts(), QStringList{QStringLiteral(" Doe")});
        while (form->lastNames().count() > 0)
            form->lastNames().removeAt(1);
        // Shown results keep their names when the lists change after the run.
        QCOMPARE(form->form2().results().texts(), QStringList{QStringLiteral(" Doe")});
        // After going back, a new run with both panels empty gives rows of a single space each.
        form->form2().PushButton8_Click();
        generate(*form, QStringLiteral("2"));
        QCOMPARE(form->form2().results().texts(), (QStringList{QStringLiteral(" "), QStringLiteral(" ")}));
    }

    // Each RandomIndex call takes exactly one draw, three in all here. The results fit floor(draw
    // × count) + 1: 0.0 gives 1, and 0.999999 × 10 = 9.99999 gives 10. A count of 0 still returns
    // 1 and still uses a draw.
    void drawHelpers()
    {
        ScriptedRandom random({0.0, 0.999999, 0.5});
        QCOMPARE(RandomIndex(random, 10), 1);
        QCOMPARE(RandomIndex(random, 10), 10);
        QCOMPARE(RandomIndex(random, 0), 1);
        QCOMPARE(random.draws, 3);
        // RemoveSpaces drops space characters only: the tab between b and c stays.
        QCOMPARE(RemoveSpaces(u" a b\tc "), QStringLiteral("ab\tc"));
    }

    void helpBox()
    {
        Fixture f;
        fill(f);
        auto form = f.loadMainWindow();
        // On the main form PushButton8 shows the help text in one box.
        control<QPushButton>(form.get(), "PushButton8")->click();
        QCOMPARE(f.dialogs.messages().size(), 1);
        // Compared as UTF-8 bytes, so the "\r\r" paragraph breaks must match exactly.
        QCOMPARE(
            f.dialogs.messages().first().toUtf8(),
            QByteArray("You have two options for generating: \r\r"
                       "1. You can generate from Marnek's List which contains my collection of first and last names."
                       "\r\r"
                       "2. You can generate using your User List. In this case, names can be loaded from a text "
                       "file or added one at a time."));
        QCOMPARE(f.dialogs.shown.first().title, QStringLiteral("Quillfen"));
    }

    // HOME points at a temporary folder with a Desktop inside, so the default save folder is
    // predictable. The guard is declared before the fixture, so it restores HOME after the fixture
    // is torn down, and the temporary folder goes last.
    void resultsWindow()
    {
        // A home of the test's own, with a desktop folder in it.
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Desktop")));
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", savedHome); });
        Fixture f;
        fill(f);
        auto form = f.loadMainWindow();
        form->show();
        // The results window is not made until the first run needs it.
        QVERIFY(!form->hasForm2());
        generate(*form, QStringLiteral("2"));
        Form2 &results = form->form2();
        QCOMPARE(results.windowTitle(), QStringLiteral("Quillfen"));
        // The results window opens at a fixed 536 by 520 size with one "Names" column 467 pixels
        // wide.
        QCOMPARE(results.size(), QSize(536, 520));
        QCOMPARE(results.results().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Names"));
        QCOMPARE(control<QTableView>(&results, "ListView1")->horizontalHeader()->sectionSize(0), 467);
        // The save folder defaults to the desktop with a trailing "/", stored at once.
        auto *folder = control<QLineEdit>(&results, "Text2");
        QCOMPARE(folder->text(), home.path() + QStringLiteral("/Desktop/"));
        QCOMPARE(f.setting(QStringLiteral("Text2")), folder->text());
        // Clearing the field also writes an empty value to the setting at once.
        folder->clear();
        QCOMPARE(f.setting(QStringLiteral("Text2")), QString());

        // The output choice survives "< Back" and a new run.
        QVERIFY(control<QRadioButton>(&results, "Option4")->isChecked());
        control<QRadioButton>(&results, "Option6")->click();
        // The results window's PushButton8 shows the main window again and hides the results,
        // which keep their two rows.
        control<QPushButton>(&results, "PushButton8")->click();
        QVERIFY(form->isVisible());
        QVERIFY(!results.isVisible());
        QCOMPARE(results.results().count(), 2);
        // The reference taken before still reaches the results after a new run, because form2()
        // hands back the same window. The radio choice made before "< Back" is still checked.
        generate(*form, QStringLiteral("3"));
        QCOMPARE(results.results().count(), 3);
        QVERIFY(control<QRadioButton>(&results, "Option6")->isChecked());

        results.close();
        // Closing the results window asks the application to end exactly once.
        QCOMPARE(f.endRequests, 1);
    }

    void defaultSaveFolderWithoutDesktop()
    {
        // A desktop folder that was never made: home instead.
        QTemporaryDir home;
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", savedHome); });
        // With no Desktop folder, DefaultSaveFolder falls back to the home path with a trailing
        // "/".
        QCOMPARE(DefaultSaveFolder(), home.path() + QStringLiteral("/"));
    }

    void storedFolderComesBackEmpty()
    {
        Fixture f;
        fill(f);
        // A stored empty folder comes back as empty. It is not replaced by the desktop default
        // when the results window is built through form2() without a run.
        f.setSetting(QStringLiteral("Text2"), QString());
        auto form = f.loadMainWindow();
        QCOMPARE(control<QLineEdit>(&form->form2(), "Text2")->text(), QString());
    }
};

// QTEST_MAIN builds the application and runs every private slot in turn, feeding each test from
// its matching _data slot.
QTEST_MAIN(TestGenerator)
#include "tst_generator.moc"
