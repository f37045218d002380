#include "nameimport.h"

#include "database.h"
#include "failure.h"
#include "filesystem.h"
#include "nametext.h"

#include <QFile>
#include <QStringEncoder>

#include <algorithm>
#include <array>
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

// Commit in batches: each name still stands or falls on its own, a crash
// loses at most the open batch and leaves the database whole. Every commit
// waits for the disk (the journal, then the database, each synced for a
// power cut), so batches are large: ten commits for a million names.
constexpr size_t kBatch = 100000;

// Names go to the engine in groups, one statement for many rows: most of an
// insert's cost is the statement's, not the row's. A batch is whole groups.
constexpr size_t kGroup = 250;
static_assert(kBatch % kGroup == 0);

// The insert of one name as the insert of a group: "values (?)" repeated.
std::string groupInsert(const char *insert)
{
    std::string sql(insert);
    for (size_t i = 1; i < kGroup; ++i)
        sql += ",(?)";
    return sql;
}

// Runs one numbered step; a failure goes to failed and the caller goes on.
template <typename Step> bool step(const ImportFailure &failed, int line, Step &&action)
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

    // The names since the last commit, as UTF-8 one after another: first the
    // ones inserted in the open transaction, then the ones taken from the file
    // for the next group. A full disk (or an I/O error) makes the engine roll
    // back the whole open batch, not only the failed insert: the names
    // inserted before it are then stored again.
    std::string batch;
    std::vector<size_t> batchEnds;
    size_t inserted = 0;
    // For each name taken but not yet inserted: where it stood, whether it
    // was cut, and what the reader had counted when it came, for a stop there.
    struct Pending {
        PieceEnd end;
        bool cut;
        NameFileReader::Counts counts;
    };
    std::vector<Pending> pending;
    const auto nameAt = [&](size_t i) {
        const size_t begin = i == 0 ? 0 : batchEnds[i - 1];
        return std::string_view(batch).substr(begin, batchEnds[i] - begin);
    };
    const auto dropPending = [&] {
        batch.resize(inserted == 0 ? 0 : batchEnds[inserted - 1]);
        batchEnds.resize(inserted);
        pending.clear();
    };
    // Forgets the inserted names after their commit, or after they were lost.
    const auto clearBatch = [&] {
        const size_t bytes = inserted == 0 ? 0 : batchEnds[inserted - 1];
        batch.erase(0, bytes);
        batchEnds.erase(batchEnds.begin(), batchEnds.begin() + qsizetype(inserted));
        for (size_t &end : batchEnds)
            end -= bytes;
        inserted = 0;
    };
    const char *insert = insertStatement(source, kind);
    // Stores the inserted names again after the engine lost them. On a
    // nearly full disk the whole batch may no longer fit: the names go in
    // again in pieces, halved after each piece that does not fit, so
    // that what fits is kept, in the file's order.
    const auto keepInPieces = [&] {
        size_t done = 0;
        size_t piece = inserted;
        while (done < inserted) {
            const size_t count = std::min(piece, inserted - done);
            try {
                connection.begin();
                for (size_t i = done; i < done + count; ++i)
                    connection.executeUtf8(insert, nameAt(i));
                connection.commit();
                done += count;
                report.stored += qint64(count);
            } catch (const DatabaseFailure &failure) {
                // The failure that lost them is the one reported.
                connection.rollback();
                if (!failure.full() || count == 1)
                    break;
                piece = (count + 1) / 2;
            }
        }
        clearBatch();
    };
    const auto commitBatch = [&] {
        try {
            connection.commit();
        } catch (const DatabaseFailure &failure) {
            // A disk too full for the whole batch may hold part of it.
            if (failure.full()) {
                connection.rollback();
                keepInPieces();
            }
            throw;
        }
        report.stored += qint64(inserted);
        clearBatch();
    };
    if (opened) {
        const std::string insertGroup = insert ? groupInsert(insert) : std::string();
        NameFileReader reader(file);
        const auto keepBatch = [&] {
            if (connection.inTransaction() || inserted == 0)
                return;
            keepInPieces();
        };
        // A failure at the name of row. A failure of the database itself ends
        // the import there, as if the file had ended after that name.
        const auto failedAt = [&](const DatabaseFailure &failure, const Pending &row) {
            const bool more = !failure.repeats();
            report.stopped = !more;
            report.refused += more;
            if (!more) {
                reader.restoreCounts(row.counts);
                dropPending();
            }
            keepBatch();
            return more;
        };
        // Inserts the taken names one by one, each as its own step with the
        // line of where it stood.
        const auto insertOneByOne = [&] {
            const size_t start = inserted == 0 ? 0 : batchEnds[inserted - 1];
            const std::string names = batch.substr(start);
            std::vector<size_t> ends;
            for (size_t i = inserted; i < batchEnds.size(); ++i)
                ends.push_back(batchEnds[i] - start);
            const std::vector<Pending> rows = std::move(pending);
            dropPending();
            for (size_t k = 0; k < rows.size(); ++k) {
                const size_t begin = k == 0 ? 0 : ends[k - 1];
                const std::string_view name = std::string_view(names).substr(begin, ends[k] - begin);
                bool more = true;
                step(failed, insertLine(source, kind, rows[k].end), [&] {
                    try {
                        if (!connection.inTransaction())
                            connection.begin();
                        batch.append(name);
                        batchEnds.push_back(batch.size());
                        try {
                            connection.executeUtf8(insert, std::string_view(batch).substr(batch.size() - name.size()));
                        } catch (...) {
                            batch.resize(batch.size() - name.size());
                            batchEnds.pop_back();
                            throw;
                        }
                        ++inserted;
                        report.cut += rows[k].cut;
                        if (inserted >= kBatch)
                            commitBatch();
                    } catch (const DatabaseFailure &failure) {
                        more = failedAt(failure, rows[k]);
                        throw;
                    }
                });
                if (!more)
                    return false;
            }
            return true;
        };
        // Inserts a whole group of taken names in one statement. When that
        // fails, the names are inserted again one by one, after what the
        // batch held before the group is kept should the engine have rolled
        // it back: the failure comes again at its own name, or a refused name
        // is left out. A locked database fails the first write of a
        // transaction whatever it writes, and trying again would wait for the
        // lock again: that failure is the first name's.
        const auto insertTheGroup = [&] {
            std::array<std::string_view, kGroup> values;
            for (size_t k = 0; k < kGroup; ++k)
                values[k] = nameAt(inserted + k);
            try {
                if (!connection.inTransaction())
                    connection.begin();
                connection.executeUtf8(insertGroup.c_str(), values);
            } catch (const DatabaseFailure &failure) {
                if (!failure.locked()) {
                    keepBatch();
                    return insertOneByOne();
                }
                bool more = true;
                const Pending first = pending.front();
                step(failed, insertLine(source, kind, first.end), [&] {
                    more = failedAt(failure, first);
                    throw failure;
                });
                return more;
            }
            inserted += kGroup;
            for (const Pending &row : pending)
                report.cut += row.cut;
            const Pending last = pending.back();
            pending.clear();
            bool more = true;
            if (inserted >= kBatch) {
                step(failed, insertLine(source, kind, last.end), [&] {
                    try {
                        commitBatch();
                    } catch (const DatabaseFailure &failure) {
                        more = failedAt(failure, last);
                        throw;
                    }
                });
            }
            return more;
        };
        // The taken names that make no whole group, at the end.
        const auto insertTheRest = [&] { return pending.empty() || insertOneByOne(); };

        // One encoder for every name, writing straight into the batch.
        QStringEncoder toUtf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
        report.read = step(failed, 110, [&] {
            try {
                reader.read([&](QStringView name, PieceEnd end) {
                    if (!insert)
                        return true;
                    const QStringView value = cutName(name);
                    const size_t begin = batch.size();
                    if (std::any_of(value.begin(), value.end(), [](QChar c) { return c.isSurrogate(); })) {
                        // A broken pair is stored as toUtf8 writes it ('?').
                        const QByteArray utf8 = value.toUtf8();
                        batch.append(utf8.constData(), size_t(utf8.size()));
                    } else {
                        batch.resize(begin + size_t(toUtf8.requiredSpace(value.size())));
                        const char *written = toUtf8.appendToBuffer(batch.data() + begin, value);
                        batch.resize(size_t(written - batch.data()));
                    }
                    batchEnds.push_back(batch.size());
                    pending.push_back({end, value.size() < name.size(), reader.counts()});
                    // A batch left short by a refused name is filled up one by one.
                    if (inserted + kGroup > kBatch)
                        return insertOneByOne();
                    return pending.size() < kGroup || insertTheGroup();
                });
            } catch (...) {
                // The names taken before the failure go in first; a failure
                // of the database among them ends the import before it.
                if (!insertTheRest())
                    return;
                throw;
            }
            insertTheRest();
        });
        report.blankLines = reader.blankLines();
        report.apostropheLines = reader.apostropheLines();
        report.encoding = reader.encodingFound();
        step(failed, 192, [&] { file.close(); });
    }

    step(failed, 194, [&] {
        if (connection.state() != ObjectState::Closed) {
            commitBatch();
            connection.close();
        }
    });
    return report;
}

} // namespace quillfen
