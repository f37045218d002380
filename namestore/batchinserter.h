#pragma once

#include "platform/database.h"
#include "platform/failure.h"
#include "namestore/namefile.h"
#include "namestore/importreport.h"
#include "namestore/namestore.h"

#include <QStringEncoder>

#include <string>
#include <string_view>
#include <vector>

namespace quillfen {

// Runs one numbered step of an import; a failure goes to failed and the
// caller goes on.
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

// The names of one file on their way into the database: the open batch and
// its commits, the grouped inserts, the one-by-one inserts that give each
// failing name its own step, and on a full disk the retry that keeps what
// fits. Counts go to the report.
class BatchInserter
{
public:
    BatchInserter(DbConnection &connection, NameSource source, ImportKind kind, const ImportFailure &failed,
                  ImportReport &report);

    // Reads the file's names and inserts them (the reading step); throws the
    // reader's failure once the names taken before it are in.
    void insertAll(NameFileReader &reader);
    // Commits the open batch; on a full disk what fits of it is kept before
    // the failure goes on.
    void commit();

private:
    // A name taken but not yet inserted: where it stood, whether it was cut,
    // and what the reader had counted when it came, for a stop there.
    struct Pending {
        PieceEnd end;
        bool cut;
        NameFileReader::Counts counts;
    };

    int lineOf(PieceEnd end) const;
    std::string_view nameAt(size_t i) const;
    bool take(QStringView name, PieceEnd end);
    bool insertTheGroup();
    bool insertOneByOne();
    bool insertTheRest() { return m_pending.empty() || insertOneByOne(); }
    bool failedAt(const DatabaseFailure &failure, const Pending &row);
    void keepBatch();
    void keepInPieces();
    void dropPending();
    void clearBatch();

    DbConnection &m_connection;
    const NameSource m_source;
    const ImportKind m_kind;
    const ImportFailure &m_failed;
    ImportReport &m_report;
    const char *m_insert;
    std::string m_insertGroup;
    NameFileReader *m_reader = nullptr;
    // The names since the last commit, as UTF-8 one after another: first the
    // ones inserted in the open transaction, then the ones taken from the file
    // for the next group. A full disk (or an I/O error) makes the engine roll
    // back the whole open batch, not only the failed insert: the names
    // inserted before it are then stored again.
    std::string m_batch;
    std::vector<size_t> m_batchEnds;
    size_t m_inserted = 0;
    std::vector<Pending> m_pending;
    // One encoder for every name, writing straight into the batch.
    QStringEncoder m_toUtf8{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
};

} // namespace quillfen
