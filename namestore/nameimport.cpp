#include "namestore/nameimport.h"

#include "namestore/batchinserter.h"
#include "platform/database.h"
#include "platform/failure.h"
#include "platform/filesystem.h"

#include <QFile>

namespace quillfen {

ImportReport importNameFile(const QString &databaseFile, const QString &path, ImportKind kind, NameSource source,
                            const ImportFailure &failed)
{
    return importNameFile(databaseFile, InputPath{QFile::encodeName(path)}, kind, source, failed);
}

ImportReport importNameFile(const QString &databaseFile, const InputPath &input, ImportKind kind, NameSource source,
                            const ImportFailure &failed)
{
    ImportReport report;
    step(failed, 102, [&] { report.found = inputExists(input); });
    if (!report.found)
        return report;

    DbConnection connection;
    // A connection opens read-write: line 104 has nothing left to do.
    // A database that cannot be opened would fail every name again: one
    // failure for the file, then the import of that file ends.
    if (!step(failed, 106, [&] { connection.open(databaseFile); })) {
        report.stopped = true;
        return report;
    }
    // The open batch stays in memory until its commit: a page written out
    // before it would first need the journal synced, one more wait on the
    // disk each time. A hint only; it reads nothing from the file.
    try {
        connection.execute("PRAGMA cache_spill=OFF");
    } catch (const DatabaseFailure &) {
    }

    QFile file;
    const bool opened = step(failed, 108, [&] {
        QString error;
        if (!openInput(file, input, error))
            throw Failure(QStringLiteral("%1: '%2'").arg(error, input.shown()));
    });

    BatchInserter names(connection, source, kind, failed, report);
    if (opened) {
        NameFileReader reader(file);
        report.read = step(failed, 110, [&] { names.insertAll(reader); });
        report.blankLines = reader.blankLines();
        report.apostropheLines = reader.apostropheLines();
        report.encoding = reader.encodingFound();
        step(failed, 192, [&] { file.close(); });
    }

    step(failed, 194, [&] {
        if (connection.state() != ObjectState::Closed) {
            names.commit();
            connection.close();
        }
    });
    return report;
}

ImportReport importNames(const QString &databaseFile, QIODevice &names, ImportKind kind, NameSource source,
                         const ImportFailure &failed)
{
    ImportReport report;
    report.found = true;
    DbConnection connection;
    if (!step(failed, 106, [&] { connection.open(databaseFile); })) {
        report.stopped = true;
        return report;
    }
    BatchInserter inserter(connection, source, kind, failed, report);
    NameFileReader reader(names);
    report.read = step(failed, 110, [&] { inserter.insertAll(reader); });
    report.blankLines = reader.blankLines();
    report.apostropheLines = reader.apostropheLines();
    report.encoding = reader.encodingFound();
    step(failed, 194, [&] {
        if (connection.state() != ObjectState::Closed) {
            inserter.commit();
            connection.close();
        }
    });
    return report;
}

} // namespace quillfen
