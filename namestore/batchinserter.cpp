#include "namestore/batchinserter.h"

#include "namestore/nametext.h"

#include <algorithm>
#include <array>

namespace quillfen {

namespace {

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

} // namespace

BatchInserter::BatchInserter(DbConnection &connection, NameSource source, ImportKind kind, const ImportFailure &failed,
                             ImportReport &report)
    : m_connection(connection), m_source(source), m_kind(kind), m_failed(failed), m_report(report),
      m_insert(insertStatement(source, kind)), m_insertGroup(m_insert ? groupInsert(m_insert) : std::string())
{ }

// The line number of an insert, by target table and where the name stood.
int BatchInserter::lineOf(PieceEnd end) const
{
    int base = 0; // the line for a name before a LF
    if (m_source == NameSource::BuiltIn)
        base = m_kind == ImportKind::FirstNames ? 130 : 140;
    else
        base = m_kind == ImportKind::FirstNames ? 134 : 144;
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

std::string_view BatchInserter::nameAt(size_t i) const
{
    const size_t begin = i == 0 ? 0 : m_batchEnds[i - 1];
    return std::string_view(m_batch).substr(begin, m_batchEnds[i] - begin);
}

void BatchInserter::insertAll(NameFileReader &reader)
{
    m_reader = &reader;
    try {
        reader.read([&](QStringView name, PieceEnd end) { return take(name, end); });
    } catch (...) {
        // The names taken before the failure go in first; a failure of the
        // database among them ends the import before it.
        if (!insertTheRest())
            return;
        throw;
    }
    insertTheRest();
}

// Takes a name from the file into the batch; false when a failure of the
// database ends the import.
bool BatchInserter::take(QStringView name, PieceEnd end)
{
    if (!m_insert)
        return true;
    const QStringView value = cutName(name);
    const size_t begin = m_batch.size();
    if (std::any_of(value.begin(), value.end(), [](QChar c) { return c.isSurrogate(); })) {
        // A broken pair is stored as toUtf8 writes it ('?').
        const QByteArray utf8 = value.toUtf8();
        m_batch.append(utf8.constData(), size_t(utf8.size()));
    } else {
        m_batch.resize(begin + size_t(m_toUtf8.requiredSpace(value.size())));
        const char *written = m_toUtf8.appendToBuffer(m_batch.data() + begin, value);
        m_batch.resize(size_t(written - m_batch.data()));
    }
    m_batchEnds.push_back(m_batch.size());
    m_pending.push_back({end, value.size() < name.size(), m_reader->counts()});
    // A batch left short by a refused name is filled up one by one.
    if (m_inserted + kGroup > kBatch)
        return insertOneByOne();
    return m_pending.size() < kGroup || insertTheGroup();
}

// Inserts a whole group of taken names in one statement. When that fails,
// the names are inserted again one by one, after what the batch held before
// the group is kept should the engine have rolled it back: the failure comes
// again at its own name, or a refused name is left out. A locked database
// fails the first write of a transaction whatever it writes, and trying again
// would wait for the lock again: that failure is the first name's.
bool BatchInserter::insertTheGroup()
{
    std::array<std::string_view, kGroup> values;
    for (size_t k = 0; k < kGroup; ++k)
        values[k] = nameAt(m_inserted + k);
    try {
        if (!m_connection.inTransaction())
            m_connection.begin();
        m_connection.executeUtf8(m_insertGroup.c_str(), values);
    } catch (const DatabaseFailure &failure) {
        if (!failure.locked()) {
            keepBatch();
            return insertOneByOne();
        }
        bool more = true;
        const Pending first = m_pending.front();
        step(m_failed, lineOf(first.end), [&] {
            more = failedAt(failure, first);
            throw failure;
        });
        return more;
    }
    m_inserted += kGroup;
    for (const Pending &row : m_pending)
        m_report.cut += row.cut;
    const Pending last = m_pending.back();
    m_pending.clear();
    bool more = true;
    if (m_inserted >= kBatch) {
        step(m_failed, lineOf(last.end), [&] {
            try {
                commit();
            } catch (const DatabaseFailure &failure) {
                more = failedAt(failure, last);
                throw;
            }
        });
    }
    return more;
}

// Inserts the taken names one by one, each as its own step with the line of
// where it stood.
bool BatchInserter::insertOneByOne()
{
    const size_t start = m_inserted == 0 ? 0 : m_batchEnds[m_inserted - 1];
    const std::string names = m_batch.substr(start);
    std::vector<size_t> ends;
    for (size_t i = m_inserted; i < m_batchEnds.size(); ++i)
        ends.push_back(m_batchEnds[i] - start);
    const std::vector<Pending> rows = std::move(m_pending);
    dropPending();
    for (size_t k = 0; k < rows.size(); ++k) {
        const size_t begin = k == 0 ? 0 : ends[k - 1];
        const std::string_view name = std::string_view(names).substr(begin, ends[k] - begin);
        bool more = true;
        step(m_failed, lineOf(rows[k].end), [&] {
            try {
                if (!m_connection.inTransaction())
                    m_connection.begin();
                m_batch.append(name);
                m_batchEnds.push_back(m_batch.size());
                try {
                    m_connection.executeUtf8(m_insert, std::string_view(m_batch).substr(m_batch.size() - name.size()));
                } catch (...) {
                    m_batch.resize(m_batch.size() - name.size());
                    m_batchEnds.pop_back();
                    throw;
                }
                ++m_inserted;
                m_report.cut += rows[k].cut;
                if (m_inserted >= kBatch)
                    commit();
            } catch (const DatabaseFailure &failure) {
                more = failedAt(failure, rows[k]);
                throw;
            }
        });
        if (!more)
            return false;
    }
    return true;
}

// A failure at the name of row. A failure of the database itself ends the
// import there, as if the file had ended after that name.
bool BatchInserter::failedAt(const DatabaseFailure &failure, const Pending &row)
{
    const bool more = !failure.repeats();
    m_report.stopped = !more;
    m_report.refused += more;
    if (!more) {
        m_reader->restoreCounts(row.counts);
        dropPending();
    }
    keepBatch();
    return more;
}

void BatchInserter::commit()
{
    try {
        m_connection.commit();
    } catch (const DatabaseFailure &failure) {
        // A disk too full for the whole batch may hold part of it.
        if (failure.full()) {
            m_connection.rollback();
            keepInPieces();
        }
        throw;
    }
    m_report.stored += qint64(m_inserted);
    clearBatch();
}

// Stores the inserted names again when the engine rolled their transaction
// back.
void BatchInserter::keepBatch()
{
    if (m_connection.inTransaction() || m_inserted == 0)
        return;
    keepInPieces();
}

// Stores the inserted names again after the engine lost them. On a nearly
// full disk the whole batch may no longer fit: the names go in again in
// pieces, halved after each piece that does not fit, so that what fits is
// kept, in the file's order.
void BatchInserter::keepInPieces()
{
    size_t done = 0;
    size_t piece = m_inserted;
    while (done < m_inserted) {
        const size_t count = std::min(piece, m_inserted - done);
        try {
            m_connection.begin();
            for (size_t i = done; i < done + count; ++i)
                m_connection.executeUtf8(m_insert, nameAt(i));
            m_connection.commit();
            done += count;
            m_report.stored += qint64(count);
        } catch (const DatabaseFailure &failure) {
            // The failure that lost them is the one reported.
            m_connection.rollback();
            if (!failure.full() || count == 1)
                break;
            piece = (count + 1) / 2;
        }
    }
    clearBatch();
}

void BatchInserter::dropPending()
{
    m_batch.resize(m_inserted == 0 ? 0 : m_batchEnds[m_inserted - 1]);
    m_batchEnds.resize(m_inserted);
    m_pending.clear();
}

// Forgets the inserted names after their commit, or after they were lost.
void BatchInserter::clearBatch()
{
    const size_t bytes = m_inserted == 0 ? 0 : m_batchEnds[m_inserted - 1];
    m_batch.erase(0, bytes);
    m_batchEnds.erase(m_batchEnds.begin(), m_batchEnds.begin() + qsizetype(m_inserted));
    for (size_t &end : m_batchEnds)
        end -= bytes;
    m_inserted = 0;
}

} // namespace quillfen
