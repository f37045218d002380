#include "nameimport.h"

#include "database.h"
#include "failure.h"
#include "filesystem.h"

#include <QFile>
#include <QStringList>

namespace quillfen {

namespace {

// The line number of an insert, by target table and where the name stood.
int insertLine(NameSource source, ImportKind kind, PieceEnd end)
{
    int base = 0; // the line for a name before a LF
    if (source == NameSource::BuiltIn)
        base = kind == ImportKind::FirstNames ? 130 : 140;
    else
        base = kind == ImportKind::FirstNames ? 134 : 144;
    switch (end) {
    case PieceEnd::BeforeLineFeed:
        return base;
    case PieceEnd::RestAfterLineFeed:
        return base + 24;
    case PieceEnd::WholeLine:
        return base + 46;
    }
    return base;
}

// Commit in batches: each insert still stands or falls on its own, a crash
// loses at most the open batch and leaves the database whole.
constexpr int kBatch = 20000;

// Runs one numbered step; a failure goes to failed and the caller goes on.
template <typename Step>
bool step(const ImportFailure &failed, int line, Step &&action)
{
    try {
        action();
        return true;
    } catch (const Failure &failure) {
        failed(line, failure.description());
    } catch (const std::bad_alloc &) {
        failed(line, QStringLiteral("Out of memory"));
    } catch (const std::exception &error) {
        failed(line, QString::fromLocal8Bit(error.what()));
    }
    return false;
}

} // namespace

ImportReport importNameFile(const QString &databaseFile, const QString &path, ImportKind kind, NameSource source,
                            const ImportFailure &failed)
{
    ImportReport report;
    step(failed, 102, [&] { report.found = FileExists(path); });
    if (!report.found)
        return report;

    DbConnection connection;
    step(failed, 104, [&] { connection.setMode(3); });
    // A database that cannot be opened would fail every name again: one
    // failure for the file, then the import of that file ends.
    if (!step(failed, 106, [&] { connection.open(databaseFile); })) {
        report.stopped = true;
        return report;
    }

    QFile file(path);
    const bool opened = step(failed, 108, [&] {
        if (!file.open(QIODevice::ReadOnly))
            throw Failure(QStringLiteral("%1: '%2'").arg(file.errorString(), path));
    });

    // The names since the last commit. A full disk (or an I/O error) makes the
    // engine roll back the whole open batch, not only the failed insert: the
    // names read before it are then stored again.
    QStringList batch;
    if (opened) {
        const char *insert = insertStatement(source, kind);
        const auto keepBatch = [&] {
            if (connection.inTransaction() || batch.isEmpty())
                return;
            try {
                connection.begin();
                for (const QString &kept : std::as_const(batch))
                    connection.execute(insert, kept);
                connection.commit();
                report.stored += batch.size();
            } catch (const DatabaseFailure &) {
                // The failure of the insert is the one reported.
            }
            batch.clear();
        };
        NameFileReader reader(file);
        report.read = step(failed, 110, [&] {
            reader.read([&](QStringView name, PieceEnd end) {
                if (!insert)
                    return true;
                bool more = true;
                step(failed, insertLine(source, kind, end), [&] {
                    try {
                        if (!connection.inTransaction())
                            connection.begin();
                        const QString value = cutName(name.toString());
                        connection.execute(insert, value);
                        report.cut += value.size() < name.size();
                        batch.append(value);
                        if (batch.size() == kBatch) {
                            connection.commit();
                            report.stored += batch.size();
                            batch.clear();
                        }
                    } catch (const DatabaseFailure &failure) {
                        more = !failure.repeats();
                        report.stopped = !more;
                        report.refused += more;
                        keepBatch();
                        throw;
                    }
                });
                return more;
            });
        });
        report.blankLines = reader.blankLines();
        report.apostropheLines = reader.apostropheLines();
        report.encoding = reader.encodingFound();
        step(failed, 192, [&] { file.close(); });
    }

    step(failed, 194, [&] {
        if (connection.state() != ObjectState::Closed) {
            connection.commit();
            report.stored += batch.size();
            batch.clear();
            connection.close();
        }
    });
    return report;
}

} // namespace quillfen
