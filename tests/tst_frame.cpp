// The application title, stored truth values, the settings store and the
// error box with its step runner.

#include "apptitle.h"
#include "errorbox.h"
#include "fixture.h"
#include "settings.h"

#include <QFile>
#include <QTest>

using namespace quillfen;

class TestFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows expect single words cut to 40 characters, and titles of several words to lose at
    // least their last word and then more words until 40 characters fit.
    void applicationTitle_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("title");
        QTest::newRow("one word") << QStringLiteral("Quillfen") << QStringLiteral("Quillfen");
        // A single 45-character word has no word to drop, so it is cut to its first 40 characters.
        QTest::newRow("one long word") << QString(45, QLatin1Char('q')) << QString(40, QLatin1Char('q'));
        QTest::newRow("short, several words loses the last")
            << QStringLiteral("Quick Name Generator Deluxe") << QStringLiteral("Quick Name Generator");
        // Even at 30 characters, which is under 40, a title of three words drops its last word.
        QTest::newRow("30 characters, three words")
            << QStringLiteral("Abcdefghijk Lmnopqrstu Vwxyzab") << QStringLiteral("Abcdefghijk Lmnopqrstu");
        // The expected title is 39 characters long; adding " For" would make it 43, past 40.
        QTest::newRow("long loses words until it fits")
            << QStringLiteral("Quillfen Random Personal Name Generator For Every Desktop")
            << QStringLiteral("Quillfen Random Personal Name Generator");
        // Dropping " b" still leaves 45 characters in one word, so that word is then cut to 40.
        QTest::newRow("long first word after cuts") << (QString(45, QLatin1Char('a')) + QStringLiteral(" b"))
                                                   << QString(40, QLatin1Char('a'));
    }
    void applicationTitle()
    {
        QFETCH(QString, product);
        QFETCH(QString, title);
        QCOMPARE(ApplicationTitle(product), title);
    }

    // The rows expect "true"/"false" in any case, and numbers read as zero for false and non-zero
    // for true. Any other text must throw Failure.
    void truthValues_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected"); // -1: not a truth value
        QTest::newRow("True") << QStringLiteral("True") << 1;
        QTest::newRow("false lower") << QStringLiteral("false") << 0;
        QTest::newRow("TRUE upper") << QStringLiteral("TRUE") << 1;
        QTest::newRow("1") << QStringLiteral("1") << 1;
        QTest::newRow("0") << QStringLiteral("0") << 0;
        // A negative number counts as non-zero, so it is true.
        QTest::newRow("-1") << QStringLiteral("-1") << 1;
        QTest::newRow("0.0") << QStringLiteral("0.0") << 0;
        QTest::newRow("2.5") << QStringLiteral("2.5") << 1;
        QTest::newRow("yes") << QStringLiteral("yes") << -1;
        QTest::newRow("empty") << QString() << -1;
        QTest::newRow("nan") << QStringLiteral("nan") << -1;
        QTest::newRow("inf") << QStringLiteral("inf") << -1;
        QTest::newRow("-inf") << QStringLiteral("-inf") << -1;
        // 1e400 lies beyond double's range, so it is rejected like nan and inf rather than taken
        // as non-zero.
        QTest::newRow("1e400") << QStringLiteral("1e400") << -1;
    }
    void truthValues()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        if (expected < 0) {
            QVERIFY_THROWS_EXCEPTION(Failure, parseTruth(stored));
        } else {
            QCOMPARE(parseTruth(stored), expected == 1);
        }
    }

    void settingsStore()
    {
        Fixture f;
        Settings settings(f.settings);
        // An absent key gives the default passed in: "100" for Text1 and the given truth for the
        // options.
        QCOMPARE(settings.text(QStringLiteral("Text1"), QStringLiteral("100")), QStringLiteral("100"));
        QVERIFY(settings.truth(QStringLiteral("Option9"), true));
        QVERIFY(!settings.truth(QStringLiteral("Option8"), false));

        settings.setText(QStringLiteral("Text1"), QString());
        // An empty string that was stored is a value of its own, so it wins over the default.
        QCOMPARE(settings.text(QStringLiteral("Text1"), QStringLiteral("100")), QString());
        settings.setText(QStringLiteral("Text2"), QStringLiteral("/home/a, b/"));
        QCOMPARE(settings.text(QStringLiteral("Text2"), {}), QStringLiteral("/home/a, b/"));
        settings.setTruth(QStringLiteral("Option8"), true);

        // On disk at once, in Tavrin.conf, section [Quillfen].
        QFile file(f.configFolder() + QStringLiteral("/Tavrin.conf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray ini = file.readAll();
        // The section header is already on disk right after the setters run, with no explicit sync
        // call.
        QVERIFY(ini.startsWith("[Quillfen]"));
        QVERIFY(ini.contains("Option8=True"));
    }

    // A value that the file holds already leaves the file alone (every
    // rewrite waits for the disk); any other text is written, a hand-edited
    // "1" for True included.
    void settingsWrittenOnlyWhenChanged_data()
    {
        // Rows compare the stored and written text exactly and case-sensitively: "true" against
        // "True" still counts as a change.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("rewritten");
        QTest::newRow("same truth") << QStringLiteral("True") << QStringLiteral("True") << false;
        QTest::newRow("same empty text") << QString() << QString() << false;
        QTest::newRow("other truth") << QStringLiteral("False") << QStringLiteral("True") << true;
        QTest::newRow("number for a truth") << QStringLiteral("1") << QStringLiteral("True") << true;
        QTest::newRow("other case") << QStringLiteral("true") << QStringLiteral("True") << true;
    }
    void settingsWrittenOnlyWhenChanged()
    {
        QFETCH(QString, stored);
        QFETCH(QString, written);
        QFETCH(bool, rewritten);
        Fixture f;
        Settings settings(f.settings);
        // The first write sets the stored text; the marker is appended only after it, so just the
        // second write can drop it.
        settings.setText(QStringLiteral("Option9"), stored);
        const QString path = f.configFolder() + QStringLiteral("/Tavrin.conf");
        // A comment that any rewrite of the file drops.
        QFile marker(path);
        QVERIFY(marker.open(QIODevice::Append));
        marker.write("; marker\n");
        marker.close();
        settings.setText(QStringLiteral("Option9"), written);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The marker being gone must match the expected rewritten flag.
        QCOMPARE(!file.readAll().contains("; marker"), rewritten);
        // Whether or not the file was rewritten, the value reads back as written: stored "1" with
        // written "True" reads "True".
        QCOMPARE(settings.text(QStringLiteral("Option9"), QStringLiteral("x")), written);
    }

    void errorBoxText()
    {
        // The expected layout is the message, then CRLF, then "in <tag> at line N", then two CRs,
        // then the request to email a screenshot to the support address.
        QCOMPARE(quillfen::errorBoxText(QStringLiteral("Disk full"), QStringLiteral("Pelmora2021/08/31.Form2.PushButton2_Click"),
                                        118, QStringLiteral("help@example.org")),
                 QStringLiteral("Disk full\r\nin Pelmora2021/08/31.Form2.PushButton2_Click at line 118\r\r"
                                "Please email screenshot of this message to help@example.org"));
        // errorTag joins a fixed prefix to "Form.Procedure".
        QCOMPARE(errorTag(QStringLiteral("Form1"), QStringLiteral("Form_Load")),
                 QStringLiteral("Pelmora2021/08/31.Form1.Form_Load"));
    }

    void operationGoesOnAfterAFailedStep()
    {
        Fixture f;
        Operation op(f.services, nullptr, errorTag(QStringLiteral("Main"), QStringLiteral("Test")));
        QStringList ran;
        // step returns false when its function throws. It catches Failure and std::exception
        // alike, and the operation goes on to the next step.
        QVERIFY(!op.step(100, [&] { throw Failure(QStringLiteral("first")); }));
        QVERIFY(op.step(102, [&] { ran << QStringLiteral("102"); }));
        QVERIFY(!op.step(104, [&] {
            ran << QStringLiteral("104");
            throw std::runtime_error("second");
        }));
        // "104" was recorded before its throw, so work done in a step before it fails stays done.
        QCOMPARE(ran, (QStringList{QStringLiteral("102"), QStringLiteral("104")}));
        // Each failed step shows its own warning box, so two failures give two boxes, in order.
        QCOMPARE(f.dialogs.shown.size(), 2);
        const auto &box = f.dialogs.shown.first();
        QCOMPARE(box.title, QStringLiteral("Application Error"));
        QCOMPARE(box.icon, MessageIcon::Warning);
        QVERIFY(box.text.startsWith(QStringLiteral("first\r\nin Pelmora2021/08/31.Main.Test at line 100\r\r")));
        QVERIFY(f.dialogs.shown.at(1).text.contains(QStringLiteral("at line 104")));
    }

    void nestedStepsReportTheirOwnLine()
    {
        Fixture f;
        Operation op(f.services, nullptr, errorTag(QStringLiteral("Main"), QStringLiteral("FileToListview")));
        QVERIFY(!op.step(110, [&] {
            // QVERIFY inside the lambda returns only from the lambda, not from the test.
            QVERIFY(op.step(134, [] {}));
            // The inner failure is reported with the inner line, 134, and caught there, so the
            // outer step runs on until its own throw.
            QVERIFY(!op.step(134, [] { throw Failure(QStringLiteral("insert refused")); }));
            throw Failure(QStringLiteral("read failed"));
        }));
        QVERIFY(!op.step(192, [] { throw Failure(QStringLiteral("close failed")); }));
        const QStringList boxes = f.dialogs.messages();
        // The boxes come in the order of the failures: inner 134, outer 110, then 192.
        QCOMPARE(boxes.size(), 3);
        QVERIFY(boxes.at(0).startsWith(QStringLiteral("insert refused\r\nin Pelmora2021/08/31.Main.FileToListview at line 134\r")));
        QVERIFY(boxes.at(1).startsWith(QStringLiteral("read failed\r\nin Pelmora2021/08/31.Main.FileToListview at line 110\r")));
        QVERIFY(boxes.at(2).contains(QStringLiteral(" at line 192\r")));
    }
};

QTEST_MAIN(TestFrame)
#include "tst_frame.moc"
