#include "importer.h"

#include "database.h"
#include "dialogs.h"
#include "errorbox.h"
#include "filesystem.h"
#include "namefile.h"
#include "services.h"
#include "statements.h"

#include <QFile>

namespace quillfen {

QString CleanPath(const QString &path)
{
    const QString pair = QStringLiteral("//");
    if (!path.startsWith(QLatin1Char('/'))) {
        QString cleaned = path;
        return cleaned.replace(pair, QStringLiteral("/"));
    }
    qsizetype first = 0;
    while (first < path.size() && path.at(first) == QLatin1Char('/'))
        ++first;
    QString rest = path.mid(first);
    rest.replace(pair, QStringLiteral("/"));
    // There are no network paths to keep here: a leading run of separators
    // is the root.
    return QLatin1Char('/') + rest;
}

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

} // namespace

void FileToListview(Services &services, QWidget *owner, const QString &path, ImportKind kind, NameSource source)
{
    Operation op(services, owner, errorTag(QStringLiteral("Main"), QStringLiteral("FileToListview")));

    bool exists = false;
    op.step(102, [&] { exists = FileExists(path); });
    if (!exists) {
        op.step(196, [&] {
            services.dialogs->messageBox(owner, QStringLiteral("File not found"), MessageIcon::None,
                                         services.applicationTitle);
        });
        return;
    }

    DbConnection connection;
    op.step(104, [&] { connection.setMode(3); });
    // A database that cannot be opened would fail every name again: one box
    // for the file, then the import of that file ends.
    if (!op.step(106, [&] { connection.open(services.databaseFile); }))
        return;

    QFile file(path);
    const bool opened = op.step(108, [&] {
        if (!file.open(QIODevice::ReadOnly))
            throw Failure(QStringLiteral("%1: '%2'").arg(file.errorString(), path));
    });

    if (opened) {
        const char *insert = insertStatement(source, kind);
        // The names since the last commit. A full disk (or an I/O error) makes
        // the engine roll back the whole open batch, not only the failed
        // insert: the names read before it are then stored again.
        QStringList batch;
        const auto keepBatch = [&] {
            if (connection.inTransaction() || batch.isEmpty())
                return;
            try {
                connection.begin();
                for (const QString &kept : std::as_const(batch))
                    connection.execute(insert, kept);
                connection.commit();
            } catch (const DatabaseFailure &) {
                // The failure of the insert is the one reported.
            }
            batch.clear();
        };
        NameFileReader reader(file);
        op.step(110, [&] {
            reader.read([&](QStringView name, PieceEnd end) {
                if (!insert)
                    return true;
                bool more = true;
                op.step(insertLine(source, kind, end), [&] {
                    try {
                        if (!connection.inTransaction())
                            connection.begin();
                        const QString value = cutName(name.toString());
                        connection.execute(insert, value);
                        batch.append(value);
                        if (batch.size() == kBatch) {
                            connection.commit();
                            batch.clear();
                        }
                    } catch (const DatabaseFailure &failure) {
                        more = !failure.repeats();
                        keepBatch();
                        throw;
                    }
                });
                return more;
            });
        });
        op.step(192, [&] { file.close(); });
    }

    op.step(194, [&] {
        if (connection.state() != ObjectState::Closed) {
            connection.commit();
            connection.close();
        }
    });
}

} // namespace quillfen
