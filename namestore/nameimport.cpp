#include "nameimport.h"

#include "database.h"
#include "failure.h"
#include "filesystem.h"

#include <QFile>
#include <QStringEncoder>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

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

    // The names since the last commit, as UTF-8 one after another. A full disk
    // (or an I/O error) makes the engine roll back the whole open batch, not
    // only the failed insert: the names read before it are then stored again.
    std::string batch;
    std::vector<size_t> batchEnds;
    const auto clearBatch = [&] {
        batch.clear();
        batchEnds.clear();
    };
    if (opened) {
        const char *insert = insertStatement(source, kind);
        const auto keepBatch = [&] {
            if (connection.inTransaction() || batchEnds.empty())
                return;
            try {
                connection.begin();
                size_t begin = 0;
                for (const size_t end : batchEnds) {
                    connection.executeUtf8(insert, std::string_view(batch).substr(begin, end - begin));
                    begin = end;
                }
                connection.commit();
                report.stored += qint64(batchEnds.size());
            } catch (const DatabaseFailure &) {
                // The failure of the insert is the one reported.
            }
            clearBatch();
        };
        // One encoder for every name, writing straight into the batch.
        QStringEncoder toUtf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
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
                        const QStringView value = cutName(name);
                        const size_t begin = batch.size();
                        if (std::any_of(value.begin(), value.end(), [](QChar c) { return c.isSurrogate(); })) {
                            // A broken pair is stored as toUtf8 writes it ('?').
                            const QByteArray utf8 = value.toUtf8();
                            batch.append(utf8.constData(), size_t(utf8.size()));
                        } else {
                            batch.resize(begin + size_t(toUtf8.requiredSpace(value.size())));
                            char *end = toUtf8.appendToBuffer(batch.data() + begin, value);
                            batch.resize(size_t(end - batch.data()));
                        }
                        batchEnds.push_back(batch.size());
                        try {
                            connection.executeUtf8(insert, std::string_view(batch).substr(begin));
                        } catch (...) {
                            batch.resize(begin);
                            batchEnds.pop_back();
                            throw;
                        }
                        report.cut += value.size() < name.size();
                        if (batchEnds.size() == kBatch) {
                            connection.commit();
                            report.stored += qint64(batchEnds.size());
                            clearBatch();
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
            report.stored += qint64(batchEnds.size());
            clearBatch();
            connection.close();
        }
    });
    return report;
}

} // namespace quillfen
