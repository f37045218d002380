// Build step: turns the schema and the built-in name lists into names.db.
// Usage: makenamesdb SCHEMA OUTPUT MALE FEMALE LAST

#include "database.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <sqlite3.h>

#include <cstdio>

using namespace quillfen;

namespace {

void importList(DbConnection &db, const char *insert, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Failure(QStringLiteral("cannot read %1").arg(path));
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        if (!line.isEmpty())
            db.execute(insert, line);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: makenamesdb SCHEMA OUTPUT MALE FEMALE LAST\n");
        return 2;
    }
    const QString output = args.at(2);
    const QString partial = output + QStringLiteral(".part");
    QFile::remove(partial);
    try {
        QFile schemaFile(args.at(1));
        if (!schemaFile.open(QIODevice::ReadOnly))
            throw Failure(QStringLiteral("cannot read %1").arg(args.at(1)));
        const QByteArray schema = schemaFile.readAll();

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
        importList(db, "insert into system_mfirstname (Mfirst) values (?)", args.at(3));
        importList(db, "insert into system_ffirstname (Ffirst) values (?)", args.at(4));
        importList(db, "insert into system_lastname ([Last]) values (?)", args.at(5));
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
