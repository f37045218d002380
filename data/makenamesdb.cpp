// Build step: turns the schema and the built-in name lists into names.db.
// Usage: makenamesdb SCHEMA OUTPUT MALE FEMALE LAST [FREQSCHEMA MALEFREQ FEMALEFREQ LASTFREQ]

#include "database.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <sqlite3.h>

#include <cstdio>

using namespace quillfen;

namespace {

QStringList importList(DbConnection &db, const char *insert, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Failure(QStringLiteral("cannot read %1").arg(path));
    QTextStream in(&file);
    QString line;
    QStringList names;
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
    bool ok = dot > 0 && text.size() - dot == 4;
    const qint64 whole = ok ? text.left(dot).toLongLong(&ok) : 0;
    bool fractionOk = false;
    const qint64 fraction = ok ? text.mid(dot + 1).toLongLong(&fractionOk) : 0;
    if (!ok || !fractionOk || whole < 0 || fraction < 0)
        throw Failure(QStringLiteral("%1: not a figure with three decimals: '%2'").arg(where, text));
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
    if (!in.readLineInto(&line) || line != QLatin1String("name\tpercent\tcumulative_percent\trank"))
        throw Failure(QStringLiteral("%1: unexpected header").arg(path));
    sqlite3_stmt *insert = db.prepared("insert into system_namefrequency (list, name, percent, cumulative, rank) "
                                       "values (?, ?, ?, ?, ?)");
    qsizetype row = 0;
    while (in.readLineInto(&line)) {
        if (line.isEmpty())
            continue;
        const QString where = QStringLiteral("%1 line %2").arg(path).arg(row + 2);
        const QStringList fields = line.split(QLatin1Char('\t'));
        bool rankOk = false;
        const qint64 rank = fields.size() == 4 ? fields.at(3).toLongLong(&rankOk) : 0;
        if (!rankOk)
            throw Failure(QStringLiteral("%1: expected name, percent, cumulative and rank").arg(where));
        if (rank != row + 1)
            throw Failure(QStringLiteral("%1: rank %2, expected %3").arg(where).arg(rank).arg(row + 1));
        if (row >= names.size() || fields.at(0) != names.at(row))
            throw Failure(QStringLiteral("%1: '%2' is not the list's name there").arg(where, fields.at(0)));
        const QByteArray name = fields.at(0).toUtf8();
        sqlite3_reset(insert);
        sqlite3_bind_text(insert, 1, list, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 3, thousandths(fields.at(1), where));
        sqlite3_bind_int64(insert, 4, thousandths(fields.at(2), where));
        sqlite3_bind_int64(insert, 5, rank);
        if (sqlite3_step(insert) != SQLITE_DONE)
            db.fail(sqlite3_errcode(db.handle()));
        ++row;
    }
    if (row != names.size())
        throw Failure(QStringLiteral("%1: %2 names, the list has %3").arg(path).arg(row).arg(names.size()));
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("cannot read %1").arg(path));
    return file.readAll();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6 && args.size() != 10) {
        std::fprintf(stderr, "usage: makenamesdb SCHEMA OUTPUT MALE FEMALE LAST [FREQSCHEMA MALEFREQ FEMALEFREQ LASTFREQ]\n");
        return 2;
    }
    const QString output = args.at(2);
    const QString partial = output + QStringLiteral(".part");
    QFile::remove(partial);
    try {
        QByteArray schema = readAll(args.at(1));
        const bool figures = args.size() == 10;
        if (figures)
            schema += '\n' + readAll(args.at(6));

        sqlite3 *raw = nullptr;
        if (sqlite3_open(QFile::encodeName(partial).constData(), &raw) != SQLITE_OK)
            throw Failure(QStringLiteral("cannot create %1").arg(partial));
        registerCollation(raw);
        char *error = nullptr;
        if (sqlite3_exec(raw, schema.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            const QString message = QString::fromUtf8(error);
            sqlite3_free(error);
            sqlite3_close(raw);
            throw Failure(message);
        }
        sqlite3_close(raw);

        DbConnection db;
        db.setMode(3);
        db.open(partial);
        db.begin();
        const QStringList male = importList(db, "insert into system_mfirstname (Mfirst) values (?)", args.at(3));
        const QStringList female = importList(db, "insert into system_ffirstname (Ffirst) values (?)", args.at(4));
        const QStringList last = importList(db, "insert into system_lastname ([Last]) values (?)", args.at(5));
        if (figures) {
            importFigures(db, "male", args.at(7), male);
            importFigures(db, "female", args.at(8), female);
            importFigures(db, "last", args.at(9), last);
        }
        db.commit();
        db.execute("VACUUM");
        db.close();
    } catch (const Failure &failure) {
        std::fprintf(stderr, "makenamesdb: %s\n", failure.what());
        QFile::remove(partial);
        return 1;
    }
    QFile::remove(output);
    if (!QFile::rename(partial, output)) {
        std::fprintf(stderr, "makenamesdb: cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}
