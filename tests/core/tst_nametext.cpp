// The text of a name: proper case, space removal, the 50-character cut and
// the drawn form, through the panel's path and the stored bytes' path.

#include "namestore/nametext.h"

#include <QTest>

#include <algorithm>
#include <string>

using namespace quillfen;

namespace {

QString astral(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QString::fromUcs4(U"\U0001F600");
    return text;
}

// A row whose text is its UTF-8 bytes; cut and noSpaces default to the text
// itself, for rows short enough and without spaces.
void row(const char *name, const QByteArray &bytes, const QString &properCase, const QByteArray &drawn,
         const QString &cut = {}, const QString &noSpaces = {})
{
    const QString text = QString::fromUtf8(bytes);
    QTest::newRow(name) << bytes << properCase << drawn << (cut.isNull() ? text : cut)
                        << (noSpaces.isNull() ? text : noSpaces);
}

} // namespace

class TestNameText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rules_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("properCase");
        QTest::addColumn<QByteArray>("drawn");
        QTest::addColumn<QString>("cut");
        QTest::addColumn<QString>("noSpaces");

        row("hyphen", "mary-ann", u"Mary-ann"_qs, "Mary-ann");
        row("apostrophe", "o'NEIL", u"O'neil"_qs, "O'neil");
        row("upper", "MCDONALD", u"Mcdonald"_qs, "Mcdonald");
        row("mixed letters", "mArY", u"Mary"_qs, "Mary");
        row("one letter", "q", u"Q"_qs, "Q");
        // Next to the letters in ASCII, one bit of case away from them.
        row("near letters", "a@b[c`d{e", u"A@b[c`d{e"_qs, "A@b[c`d{e");
        row("digits", "1st x", u"1st X"_qs, "1stx", {}, u"1stx"_qs);
        // A removed space starts no word; the other separators stay and do.
        row("spaces", "  mary  ANN ", u"  Mary  Ann "_qs, "Maryann", {}, u"maryANN"_qs);
        row("separators", "a\tb\rc\nd\ve\ff g", u"A\tB\rC\nD\vE\fF G"_qs, "A\tB\rC\nD\vE\fFg", {},
            u"a\tb\rc\nd\ve\ffg"_qs);
        row("nul", QByteArray("ab\0cd", 5), QString::fromUtf16(u"Ab\0Cd", 5), QByteArray("Ab\0Cd", 5));
        row("empty", "", u""_qs, "");
        row("spaces only", "   ", u"   "_qs, "", {}, u""_qs);
        row("accents", "ÉLODIE ñuñez", u"Élodie Ñuñez"_qs, "Élodieñuñez", {}, u"ÉLODIEñuñez"_qs);
        row("cyrillic", "иван", u"Иван"_qs, "Иван");
        // The simple case mapping: İ lowers to i, ı uppers to I.
        row("dotted capital I", "ŞİMŞEK", u"Şimşek"_qs, "Şimşek");
        row("dotless i", "ılgaz İLKAY", u"Ilgaz İlkay"_qs, "Ilgazilkay", {}, u"ılgazİLKAY"_qs);
        // No simple upper case of their own: ß and ﬁ stay as they are.
        row("sharp s", "ßandra STRAUß", u"ßandra Strauß"_qs, "ßandrastrauß", {}, u"ßandraSTRAUß"_qs);
        row("ligature", "ﬁONA ﬂYNN", u"ﬁona ﬂynn"_qs, "ﬁonaﬂynn", {}, u"ﬁONAﬂYNN"_qs);
        // Drawn from the shown text: the long s is an S there, an s after it.
        row("long s", "ſam ſ", u"Sam S"_qs, "Sams", {}, u"ſamſ"_qs);
        row("astral", "\xF0\x90\x90\xA8\xF0\x90\x90\x80", QString::fromUcs4(U"\U00010400\U00010428"),
            "\xF0\x90\x90\x80\xF0\x90\x90\xA8");

        const QByteArray fifty(50, 'a');
        row("exactly 50", fifty, u"A"_qs + QString(49, u'a'), "A" + QByteArray(49, 'a'));
        row("51 cut to 50", fifty + 'B', u"A"_qs + QString(49, u'a') + u'b', "A" + QByteArray(49, 'a') + 'b',
            QString::fromLatin1(fifty));
        // 51 units, 50 characters: kept whole.
        row("pair at the cut", QByteArray(49, 'a') + astral(2).toUtf8(), u"A"_qs + QString(48, u'a') + astral(2),
            "A" + QByteArray(48, 'a') + astral(2).toUtf8(), QString(49, u'a') + astral(1));
        row("pairs only", astral(51).toUtf8(), astral(51), astral(51).toUtf8(), astral(50));

        // Bytes that are no UTF-8 read as U+FFFD, on both paths alike.
        row("broken byte", "ann\xFFLEE", u"Ann\uFFFDlee"_qs, "Ann\xEF\xBF\xBDlee");
        row("cut sequence", "bob\xC3", u"Bob\uFFFD"_qs, "Bob\xEF\xBF\xBD");
        row("encoded surrogate", "\xED\xA0\x80x", u"\uFFFD\uFFFD\uFFFDx"_qs, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx");
    }
    void rules()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, properCase);
        QFETCH(QByteArray, drawn);
        QFETCH(QString, cut);
        QFETCH(QString, noSpaces);
        const QString text = QString::fromUtf8(bytes);
        const std::string_view stored(bytes.constData(), size_t(bytes.size()));

        QCOMPARE(ProperCase(text), properCase);
        QString appended = QStringLiteral("x");
        appendProperCase(appended, text);
        QCOMPARE(appended, u"x"_qs + properCase);
        const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
        if (ascii) {
            std::u16string written(stored.size(), u'?');
            written.resize(size_t(writeAsciiProperCase(written.data(), stored) - written.data()));
            QCOMPARE(QString::fromStdU16String(written), properCase);
        }

        QCOMPARE(cutName(text), cut);
        QCOMPARE(cutName(QStringView(text)).toString(), cut);
        QCOMPARE(RemoveSpaces(text), noSpaces);

        // The panel's path and the stored bytes' path draw the same text.
        QCOMPARE(drawnText(ProperCase(text)), drawn);
        std::string pool = "x";
        appendDrawnText(pool, stored);
        QCOMPARE(QByteArray::fromStdString(pool), "x" + drawn);
    }
};

QTEST_APPLESS_MAIN(TestNameText)
#include "tst_nametext.moc"
