#include "nameimport.h"

#include "database.h"
#include "failure.h"
#include "filesystem.h"

#include <QFile>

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
    if (!step(failed, 106, [&] {
            connection.open(databaseFile);
            connection.begin();
        })) {
        report.stopped = true;
        return report;
    }

    QFile file(path);
    const bool opened = step(failed, 108, [&] {
        if (!file.open(QIODevice::ReadOnly))
            throw Failure(QStringLiteral("%1: '%2'").arg(file.errorString(), path));
    });

    qint64 pending = 0;
    if (opened) {
        const char *insert = insertStatement(source, kind);
        NameFileReader reader(file);
        report.read = step(failed, 110, [&] {
            reader.read([&](QStringView name, PieceEnd end) {
                if (!insert)
                    return true;
                bool more = true;
                step(failed, insertLine(source, kind, end), [&] {
                    try {
                        const QString cut = cutName(name.toString());
                        connection.execute(insert, cut);
                        report.cut += cut.size() < name.size();
                        if (++pending == kBatch) {
                            connection.commit();
                            report.stored += pending;
                            pending = 0;
                            connection.begin();
                        }
                    } catch (const DatabaseFailure &failure) {
                        more = !failure.repeats();
                        report.stopped = !more;
                        report.refused += more;
                        throw;
                    }
                });
                return more;
            });
        });
        report.encoding = reader.encoding();
        report.blankLines = reader.blankLines();
        step(failed, 192, [&] { file.close(); });
    }

    step(failed, 194, [&] {
        if (connection.state() != ObjectState::Closed) {
            connection.commit();
            report.stored += pending;
            pending = 0;
            connection.close();
        }
    });
    return report;
}

} // namespace quillfen
