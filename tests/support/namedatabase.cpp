/*
 * Creates and fills the name database of a DatabaseFolder for tests. It can start from the schema
 * file or from a copy of the shipped database, insert rows through the program's own DbConnection,
 * and read a table back in rowid order. execSql goes straight to sqlite3 with the program's
 * collation registered, so SQL that uses that collation runs as it would in the program. Each
 * helper opens its own connection per call.
 */
#include "namedatabase.h"

#include "platform/collation.h"
#include "platform/database.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMap>
#include <QTest>

#include <sqlite3.h>

namespace quillfen {

void execSql(const QString &databaseFile, const QString &sql)
{
    sqlite3 *db = nullptr;
    // QVERIFY2 in a void helper returns only from this helper; the calling test carries on past a
    // failure here.
    QVERIFY2(sqlite3_open(QFile::encodeName(databaseFile).constData(), &db) == SQLITE_OK, "open");
    registerCollation(db);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // The message is copied before sqlite3_free releases it, and the database is closed before the
    // check, which may return.
    const QByteArray message = error ? QByteArray(error) : QByteArray();
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, message.constData());
}

void DatabaseFolder::makeDatabase()
{
    // The file is removed first so the schema runs on a new empty file, never over an existing
    // database.
    QFile::remove(databaseFile());
    QFile schema(QStringLiteral(QUILLFEN_SCHEMA));
    QVERIFY(schema.open(QIODevice::ReadOnly));
    execSql(databaseFile(), QString::fromUtf8(schema.readAll()));
}

void DatabaseFolder::copyShippedDatabase()
{
    QFile::remove(databaseFile());
    QVERIFY(QFile::copy(QStringLiteral(QUILLFEN_SHIPPED_DB), databaseFile()));
    // Owner read and write are set so tests can change the copy, whatever the mode of the shipped
    // source is.
    QFile::setPermissions(databaseFile(), QFile::ReadOwner | QFile::WriteOwner);
}

static QString columnOf(const QString &table)
{
    // Maps each table to its single column. A table not listed gives an empty name, so the SQL
    // names a column "".
    static const QMap<QString, QString> columns{{QStringLiteral("system_mfirstname"), QStringLiteral("Mfirst")},
                                                {QStringLiteral("system_ffirstname"), QStringLiteral("Ffirst")},
                                                {QStringLiteral("system_lastname"), QStringLiteral("Last")},
                                                {QStringLiteral("user_firstname"), QStringLiteral("firstname")},
                                                {QStringLiteral("user_lastname"), QStringLiteral("lastname")}};
    return columns.value(table);
}

void DatabaseFolder::insert(const QString &table, const QStringList &names)
{
    DbConnection db;
    db.open(databaseFile());
    // The table and column names go into the SQL text; only the name value is bound. Every row
    // goes in within one transaction.
    const QByteArray sql = QStringLiteral("insert into %1 (\"%2\") values (?)").arg(table, columnOf(table)).toUtf8();
    db.begin();
    for (const QString &name : names)
        db.execute(sql.constData(), name);
    db.commit();
}

QStringList DatabaseFolder::rows(const QString &table) const
{
    DbConnection db;
    db.open(databaseFile());
    const QByteArray sql =
        QStringLiteral("select \"%1\" as v from %2 order by rowid").arg(columnOf(table), table).toUtf8();
    DbRecordSet records;
    records.open(sql.constData(), db);
    QStringList values;
    for (; !records.eof(); records.moveNext())
        values << records.field("v");
    return values;
}

QByteArray digest(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result();
}

} // namespace quillfen
