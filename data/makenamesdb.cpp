// Build step: turns the schema and the built-in name lists into names.db.
// Usage: makenamesdb SCHEMA OUTPUT MALE FEMALE LAST
//            [FREQSCHEMA MALEFREQ FEMALEFREQ LASTFREQ [LOCALESCHEMA LOCALESDIR]]

#include "platform/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

using namespace quillfen;

namespace {

// The view points into the buffer of utf8, so the array must outlive every use of the view. That
// is why callers keep each converted QByteArray in a named local before building the bound values.
std::string_view view(const QByteArray &utf8)
{
    return std::string_view(utf8.constData(), size_t(utf8.size()));
}

// Each non-empty line is inserted with the statement given. The names come back in file order so
// importFigures can check its rows against them. A file that cannot be opened throws.
QStringList importList(DbConnection &db, const char *insert, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Failure(QStringLiteral("cannot read %1").arg(path));
    QTextStream in(&file);
    QString line;
    QStringList names;
    // Empty lines are skipped both in the database and in the returned list, so a figure file is
    // matched against the non-empty names only.
    while (in.readLineInto(&line)) {
        if (!line.isEmpty()) {
            db.execute(insert, line);
            names << line;
        }
    }
    return names;
}

// "1.006" as 1006: the figures have three decimals, read exactly.
qint64 thousandths(const QString &text, const QString &where)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    // Exactly three digits must follow the dot, because text.size() - dot is 4 only then. For
    // example, "12.5" fails, ".250" fails because the dot must come after at least one digit, and
    // "0.250" passes.
    bool ok = dot > 0 && text.size() - dot == 4;
    const qint64 whole = ok ? text.left(dot).toLongLong(&ok) : 0;
    bool fractionOk = false;
    // toLongLong accepts a sign, so "1.-05" parses to a fraction of -5. The negative checks below
    // refuse it, as they refuse "-1.000".
    const qint64 fraction = ok ? text.mid(dot + 1).toLongLong(&fractionOk) : 0;
    if (!ok || !fractionOk || whole < 0 || fraction < 0)
        throw Failure(QStringLiteral("%1: not a figure with three decimals: '%2'").arg(where, text));
    // For example, "1.006" gives 1 * 1000 + 6 = 1006.
    return whole * 1000 + fraction;
}

// The figures of one list; the file must name exactly the list's names, in
// its order, so that no name goes without its weight.
void importFigures(DbConnection &db, const char *list, const QString &path, const QStringList &names)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Failure(QStringLiteral("cannot read %1").arg(path));
    QTextStream in(&file);
    QString line;
    // The header must be exactly these four tab-separated titles.
    if (!in.readLineInto(&line) || line != QLatin1String("name\tpercent\tcumulative_percent\trank"))
        throw Failure(QStringLiteral("%1: unexpected header").arg(path));
    // row counts data rows from 0. Messages add 2 to it: one for the header and one to count from
    // 1.
    qsizetype row = 0;
    while (in.readLineInto(&line)) {
        if (line.isEmpty())
            continue;
        const QString where = QStringLiteral("%1 line %2").arg(path).arg(row + 2);
        const QStringList fields = line.split(QLatin1Char('\t'));
        bool rankOk = false;
        // Without exactly four fields rankOk stays false, so a short or long row gets the same
        // message as a rank that is not a number.
        const qint64 rank = fields.size() == 4 ? fields.at(3).toLongLong(&rankOk) : 0;
        if (!rankOk)
            throw Failure(QStringLiteral("%1: expected name, percent, cumulative and rank").arg(where));
        // Ranks must run 1, 2, 3 and so on with no gaps, so each rank must equal row + 1.
        if (rank != row + 1)
            throw Failure(QStringLiteral("%1: rank %2, expected %3").arg(where).arg(rank).arg(row + 1));
        // The name must match the list's name at the same position. A file longer than its list
        // fails here instead of reading past the list.
        if (row >= names.size() || fields.at(0) != names.at(row))
            throw Failure(QStringLiteral("%1: '%2' is not the list's name there").arg(where, fields.at(0)));
        const QByteArray name = fields.at(0).toUtf8();
        // percent and cumulative are stored as whole numbers of thousandths.
        db.execute("insert into system_namefrequency (list, name, percent, cumulative, rank) values (?, ?, ?, ?, ?)",
                   {list, view(name), thousandths(fields.at(1), where), thousandths(fields.at(2), where),
                    rank});
        ++row;
    }
    // A figure file shorter than its list fails here, so every name in the list has its figures.
    if (row != names.size())
        throw Failure(QStringLiteral("%1: %2 names, the list has %3").arg(path).arg(row).arg(names.size()));
}

// Reads the whole file as bytes and throws when it cannot be opened.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("cannot read %1").arg(path));
    return file.readAll();
}

// The lines of a committed locale file: strict UTF-8 in normal form C, LF
// line ends, the last line ended too. Hand edits that break this fail the
// build here rather than reach a user's names.
QStringList localeLines(const QString &path)
{
    const QByteArray bytes = readAll(path);
    // The whole file is decoded in one stateless call, and hasError then reports any invalid UTF-8
    // sequence.
    auto decode = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decode(bytes);
    // A UTF-8 byte order mark is also refused. It is checked on the raw bytes, since the decoded
    // text need not show it.
    if (decode.hasError() || bytes.startsWith("\xEF\xBB\xBF"))
        throw Failure(QStringLiteral("%1: not plain UTF-8").arg(path));
    if (bytes.contains('\r') || !bytes.endsWith('\n'))
        throw Failure(QStringLiteral("%1: lines must end in LF, the last one too").arg(path));
    if (text.normalized(QString::NormalizationForm_C) != text)
        throw Failure(QStringLiteral("%1: not in Unicode normal form C").arg(path));
    // The text ends in LF, so split leaves an empty last item, which is dropped: "a\nb\n" gives a
    // and b.
    QStringList lines = text.split(QLatin1Char('\n'));
    lines.removeLast();
    return lines;
}

bool invisibleEdge(QChar c)
{
    // Besides whitespace, the listed code points count as invisible, so no name may start or end
    // with one.
    const char16_t u = c.unicode();
    return c.isSpace() || (u >= 0x200B && u <= 0x200F) || u == 0x2060 || u == 0xFEFF;
}

// One list of a collection, in the file's order: no empty, padded or
// repeated names, no control characters.
QStringList localeNames(const QString &path)
{
    const QStringList names = localeLines(path);
    if (names.isEmpty())
        throw Failure(QStringLiteral("%1: no names").arg(path));
    QSet<QString> seen;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        const QString where = QStringLiteral("%1 line %2").arg(path).arg(i + 1);
        // Lines are counted from 1 in messages.
        if (name.isEmpty() || invisibleEdge(name.front()) || invisibleEdge(name.back()))
            throw Failure(QStringLiteral("%1: empty, or space at an edge").arg(where));
        // Other_Control covers control characters such as tab. Format characters inside a name are
        // not refused.
        for (const QChar c : name) {
            if (c.category() == QChar::Other_Control)
                throw Failure(QStringLiteral("%1: control character").arg(where));
        }
        // Every line is already in normal form C, so two canonically equal spellings are the same
        // string here and are caught as a repeat.
        if (seen.contains(name))
            throw Failure(QStringLiteral("%1: '%2' again").arg(where, name));
        seen.insert(name);
    }
    return names;
}

// These are the parts and sexes a list file name may carry; checkPattern maps pattern tokens onto
// the same parts.
const QStringList localeParts = {QStringLiteral("first"), QStringLiteral("middle"), QStringLiteral("last"),
                                 QStringLiteral("prefix"), QStringLiteral("suffix")};
const QStringList localeSexes = {QStringLiteral("generic"), QStringLiteral("female"), QStringLiteral("male")};

// Whether a collection has a list of the part, for any sex.
bool hasList(const QSet<QString> &lists, const QString &part)
{
    // For example, "first" is found when any of first.generic, first.female or first.male exists.
    return std::any_of(localeSexes.cbegin(), localeSexes.cend(),
                       [&](const QString &sex) { return lists.contains(part + QLatin1Char('.') + sex); });
}

// The lists of a collection folder, each file PART.SEX.txt; returns the
// lists found, as "part.sex".
QSet<QString> importLists(DbConnection &db, const QString &collection, const QString &folder)
{
    QSet<QString> lists;
    const QByteArray collectionUtf8 = collection.toUtf8();
    // Hidden files are listed too, so a stray dot file fails the name check instead of being
    // passed over. Sorting by name fixes the order of inserts.
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &file : files) {
        // patterns.tsv is the one other file allowed in the folder, and importCollection reads it
        // after the lists.
        if (file == QLatin1String("patterns.tsv"))
            continue;
        const QStringList pieces = file.split(QLatin1Char('.'));
        // For example, "last.female.txt" splits into last, female and txt, while "first.txt" and
        // "nick.male.txt" are refused.
        if (pieces.size() != 3 || !localeParts.contains(pieces.at(0)) || !localeSexes.contains(pieces.at(1))
            || pieces.at(2) != QLatin1String("txt"))
            throw Failure(QStringLiteral("%1/%2: not a PART.SEX.txt list").arg(folder, file));
        const QStringList names = localeNames(folder + QLatin1Char('/') + file);
        const QByteArray part = pieces.at(0).toUtf8();
        const QByteArray sex = pieces.at(1).toUtf8();
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QByteArray name = names.at(i).toUtf8();
            // position keeps the file's order, counted from 0 within each list.
            db.execute("insert into locale_name (collection, part, sex, position, name) values (?, ?, ?, ?, ?)",
                       {view(collectionUtf8), view(part), view(sex), std::int64_t(i),
                        view(name)});
        }
        lists.insert(pieces.at(0) + QLatin1Char('.') + pieces.at(1));
    }
    return lists;
}

// Each name in a pattern must have a list to draw from: any list of the part
// for a full name, the surname list of the pattern's sex for a surname.
void checkPattern(const QString &where, const QString &kind, const QString &sex, const QString &pattern,
                  const QSet<QString> &lists)
{
    // A token is {{name}}, and the capture is whatever lies between the braces. Names that are not
    // allowed are refused below.
    static const QRegularExpression token(QStringLiteral("\\{\\{([^}]*)\\}\\}"));
    static const QHash<QString, QString> fullTokens = {{QStringLiteral("prefix"), QStringLiteral("prefix")},
                                                       {QStringLiteral("firstName"), QStringLiteral("first")},
                                                       {QStringLiteral("middleName"), QStringLiteral("middle")},
                                                       {QStringLiteral("lastName"), QStringLiteral("last")},
                                                       {QStringLiteral("suffix"), QStringLiteral("suffix")}};
    // The sex is checked before the pattern, so a bad sex field gets its own message.
    if (!localeSexes.contains(sex))
        throw Failure(QStringLiteral("%1: no sex '%2'").arg(where, sex));
    if (!pattern.contains(token))
        throw Failure(QStringLiteral("%1: a pattern without a name in it").arg(where));
    for (auto it = token.globalMatch(pattern); it.hasNext();) {
        const QString name = it.next().captured(1);
        // A "name" pattern may use the five full-name tokens, and each needs a list of its part
        // for some sex. A "last" pattern may use only {{lastName}}, which needs the list
        // last.<sex> itself. Any other kind, or a token its kind does not allow, fails at its
        // first token.
        if (kind == QLatin1String("name") && fullTokens.contains(name)) {
            if (!hasList(lists, fullTokens.value(name)))
                throw Failure(QStringLiteral("%1: {{%2}} without a list to draw from").arg(where, name));
        } else if (kind == QLatin1String("last") && name == QLatin1String("lastName")) {
            if (!lists.contains(QStringLiteral("last.") + sex))
                throw Failure(QStringLiteral("%1: no %2 surname list").arg(where, sex));
        } else {
            throw Failure(QStringLiteral("%1: no {{%2}} in a '%3' pattern").arg(where, name, kind));
        }
    }
}

// The patterns of a collection folder; returns how many there are of each
// kind and sex, as "kind.sex".
QHash<QString, qint64> importPatterns(DbConnection &db, const QString &collection, const QString &path,
                                      const QSet<QString> &lists)
{
    const QStringList rows = localeLines(path);
    // The header must match exactly, and the data rows start at index 1.
    if (rows.value(0) != QLatin1String("kind\tsex\tweight\tpattern"))
        throw Failure(QStringLiteral("%1: unexpected header").arg(path));
    const QByteArray collectionUtf8 = collection.toUtf8();
    QHash<QString, qint64> positions;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QString where = QStringLiteral("%1 line %2").arg(path).arg(i + 1);
        const QStringList fields = rows.at(i).split(QLatin1Char('\t'));
        bool ok = fields.size() == 4;
        const qint64 weight = ok ? fields.at(2).toLongLong(&ok) : 0;
        // The weight must be written in its plain form. "007" parses as 7 but differs from
        // QString::number(7), so it is refused, while "3" passes.
        if (!ok || weight <= 0 || fields.at(2) != QString::number(weight))
            throw Failure(QStringLiteral("%1: expected kind, sex, a whole weight above 0, pattern").arg(where));
        const QString &kind = fields.at(0);
        const QString &sex = fields.at(1);
        checkPattern(where, kind, sex, fields.at(3), lists);
        const QByteArray kindUtf8 = kind.toUtf8();
        const QByteArray sexUtf8 = sex.toUtf8();
        const QByteArray pattern = fields.at(3).toUtf8();
        // position counts patterns per kind.sex from 0. The first name.generic row gets 0 and the
        // next gets 1, whatever rows of other kinds come between. The hash returned holds these
        // counts.
        db.execute("insert into locale_pattern (collection, kind, sex, position, weight, pattern) "
                   "values (?, ?, ?, ?, ?, ?)",
                   {view(collectionUtf8), view(kindUtf8), view(sexUtf8),
                    std::int64_t(positions[kind + QLatin1Char('.') + sex]++), std::int64_t(weight),
                    view(pattern)});
    }
    return positions;
}

// One collection folder: its lists, then its patterns, each token of which
// must have a list to draw from.
void importCollection(DbConnection &db, const QString &collection, const QString &folder)
{
    if (!QDir(folder).exists())
        throw Failure(QStringLiteral("%1: no such collection folder").arg(folder));
    // The lists are read first because every pattern is checked against the lists found.
    const QSet<QString> lists = importLists(db, collection, folder);
    // First and last names are required, while middle, prefix and suffix lists are optional.
    if (!hasList(lists, QStringLiteral("first")) || !hasList(lists, QStringLiteral("last")))
        throw Failure(QStringLiteral("%1: needs first and last names").arg(folder));

    const QString path = folder + QStringLiteral("/patterns.tsv");
    const QHash<QString, qint64> positions = importPatterns(db, collection, path, lists);
    if (!positions.contains(QStringLiteral("name.generic")))
        throw Failure(QStringLiteral("%1: no full-name pattern").arg(path));
    // A surname can be made for either sex: from the female and male lists
    // where the surnames agree with the sex, else from the generic one.
    const bool sexed = lists.contains(QStringLiteral("last.female")) && lists.contains(QStringLiteral("last.male"));
    // For example, with last.female and last.male both present, patterns for last.female and
    // last.male are required. With only one of them or neither, a last.generic pattern is
    // required.
    const QStringList needed =
        sexed ? QStringList{QStringLiteral("female"), QStringLiteral("male")} : QStringList{QStringLiteral("generic")};
    for (const QString &sex : needed) {
        if (!positions.contains(QStringLiteral("last.") + sex))
            throw Failure(QStringLiteral("%1: no %2 surname pattern").arg(path, sex));
    }
}

// locales.tsv names every code and its collection; each collection is read
// once from the folder of that name.
void importLocales(DbConnection &db, const QString &folder)
{
    const QString path = folder + QStringLiteral("/locales.tsv");
    const QStringList rows = localeLines(path);
    if (rows.value(0)
        != QLatin1String("code\tcollection\ttitle\tendonym\tlanguage\tcountry\tvariant\tscript\tdirection"))
        throw Failure(QStringLiteral("%1: unexpected header").arg(path));
    // Codes and collection names share one shape: two or three lowercase letters, then any number
    // of groups of letters or digits joined by _, for example "de" or "de_CH".
    static const QRegularExpression codeShape(QStringLiteral("^[a-z]{2,3}(_[A-Za-z0-9]+)*$"));
    QSet<QString> codes;
    QStringList collections;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QString where = QStringLiteral("%1 line %2").arg(path).arg(i + 1);
        const QStringList fields = rows.at(i).split(QLatin1Char('\t'));
        if (fields.size() != 9)
            throw Failure(QStringLiteral("%1: expected 9 fields").arg(where));
        const QString &code = fields.at(0);
        const QString &collection = fields.at(1);
        if (!codeShape.match(code).hasMatch() || !codeShape.match(collection).hasMatch())
            throw Failure(QStringLiteral("%1: not a locale code").arg(where));
        // A code may appear only once, but several codes may share one collection.
        if (codes.contains(code))
            throw Failure(QStringLiteral("%1: %2 again").arg(where, code));
        codes.insert(code);
        // collections keeps the order of first appearance without repeats, so each folder is
        // imported once, in file order.
        if (!collections.contains(collection))
            collections << collection;
        // The UTF-8 arrays must stay alive until execute returns, because the views point into
        // them.
        QByteArray utf8[9];
        for (int field = 0; field < 9; ++field)
            utf8[field] = fields.at(field).toUtf8();
        db.execute("insert into locale (code, collection, title, endonym, language, country, variant, script, "
                   "direction) values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {view(utf8[0]), view(utf8[1]), view(utf8[2]), view(utf8[3]),
                    view(utf8[4]), view(utf8[5]), view(utf8[6]), view(utf8[7]),
                    view(utf8[8])});
    }
    // A file with a header and no rows is refused.
    if (codes.isEmpty())
        throw Failure(QStringLiteral("%1: no locales").arg(path));
    // Collections are imported only after every locale row is in, each from the folder that bears
    // its name.
    for (const QString &collection : std::as_const(collections))
        importCollection(db, collection, folder + QLatin1Char('/') + collection);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program accepts 6, 10 or 12 arguments, counting its own name: the three base lists, then
    // the figures as well, then the locales as well.
    if (args.size() != 6 && args.size() != 10 && args.size() != 12) {
        std::fprintf(stderr, "usage: makenamesdb SCHEMA OUTPUT MALE FEMALE LAST "
                             "[FREQSCHEMA MALEFREQ FEMALEFREQ LASTFREQ [LOCALESCHEMA LOCALESDIR]]\n");
        return 2;
    }
    const QString output = args.at(2);
    // The database is built under OUTPUT.part and renamed at the end, so OUTPUT is never left half
    // written. A part file left from an earlier run is removed first.
    const QString partial = output + QStringLiteral(".part");
    QFile::remove(partial);
    try {
        QByteArray schema = readAll(args.at(1));
        // The extra schemas are appended to the base schema, so create builds every table in one
        // step.
        const bool figures = args.size() >= 10;
        const bool locales = args.size() == 12;
        if (figures)
            schema += '\n' + readAll(args.at(6));
        if (locales)
            schema += '\n' + readAll(args.at(10));

        DbConnection::create(partial, schema);

        DbConnection db;
        db.open(partial);
        // All inserts run in one transaction. A throw leaves it uncommitted, and the part file is
        // removed.
        db.begin();
        const QStringList male = importList(db, "insert into system_mfirstname (Mfirst) values (?)", args.at(3));
        const QStringList female = importList(db, "insert into system_ffirstname (Ffirst) values (?)", args.at(4));
        const QStringList last = importList(db, "insert into system_lastname ([Last]) values (?)", args.at(5));
        // The figures are checked against the lists just read, in the same order.
        if (figures) {
            importFigures(db, "male", args.at(7), male);
            importFigures(db, "female", args.at(8), female);
            importFigures(db, "last", args.at(9), last);
        }
        if (locales)
            importLocales(db, args.at(11));
        db.commit();
        // VACUUM runs only after the commit, because SQLite refuses it inside a transaction.
        db.execute("VACUUM");
        db.close();
    } catch (const Failure &failure) {
        std::fprintf(stderr, "makenamesdb: %s\n", failure.what());
        // On any failure the part file is removed, so none is left behind.
        QFile::remove(partial);
        return 1;
    }
    // rename() replaces the old file in one step, so a failure keeps it.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(output).constData()) != 0) {
        std::fprintf(stderr, "makenamesdb: cannot write %s\n", qPrintable(output));
        QFile::remove(partial);
        return 1;
    }
    return 0;
}
