#include "namestore/sortedlist.h"

#include "platform/collation.h"
#include "platform/database.h"
#include "namestore/namelistmodel.h"
#include "namestore/nametext.h"

#include <QStringDecoder>
#include <QVarLengthArray>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace quillfen {

namespace {

// The work after the read is split in two halves, one for each processor
// core; below this many names a second thread costs more than it saves.
constexpr size_t kTwoThreadsFrom = 4096;

// Runs work(0) on a second thread and work(1) on this one, then passes on a
// failure of either. Both run here when the machine will not start a thread.
template <typename Work> void onTwoThreads(bool split, Work &&work)
{
    std::exception_ptr failure;
    std::thread other;
    if (split) {
        try {
            other = std::thread([&] {
                try {
                    work(0);
                } catch (...) {
                    failure = std::current_exception();
                }
            });
        } catch (const std::system_error &) {
        }
    }
    if (!other.joinable())
        work(0);
    try {
        work(1);
    } catch (...) {
        if (other.joinable())
            other.join();
        throw;
    }
    if (other.joinable())
        other.join();
    if (failure)
        std::rethrow_exception(failure);
}

bool isAscii(std::string_view text)
{
    unsigned char any = 0;
    for (const char c : text)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

// The text of a name as UTF-16, as QString::fromUtf8 gives it, in a buffer of
// the caller that is reused from name to name.
class Widener
{
public:
    QStringView operator()(std::string_view utf8)
    {
        const auto bytes = qsizetype(utf8.size());
        if (isAscii(utf8)) {
            m_units.resize(bytes);
            std::copy(utf8.begin(), utf8.end(), m_units.begin());
            return QStringView(m_units.data(), bytes);
        }
        m_units.resize(m_decoder.requiredSpace(bytes));
        auto *begin = reinterpret_cast<QChar *>(m_units.data());
        const QChar *end = m_decoder.appendToBuffer(begin, QByteArrayView(utf8.data(), bytes));
        return QStringView(begin, end);
    }

private:
    QStringDecoder m_decoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    QVarLengthArray<char16_t, 128> m_units;
};

// A name to sort: the first sixteen bytes of its sort key, so that most
// comparisons need nothing else, the key's length, and its row in table
// order, which orders names with equal keys.
struct Entry {
    quint64 head[2];
    quint32 keyLength;
    quint32 row;
};

// The sort keys of the two halves of the rows, each half in its own buffer,
// and where each row's key begins in its half's buffer.
struct SortKeys {
    std::string keys[2];
    std::vector<quint32> begins;
    size_t half = 0;

    const char *of(const Entry &entry) const { return keys[entry.row >= half].data() + begins[entry.row]; }

    bool before(const Entry &a, const Entry &b) const
    {
        if (a.head[0] != b.head[0])
            return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1])
            return a.head[1] < b.head[1];
        // Equal heads: keys of up to sixteen bytes are equal, longer ones
        // differ past the head, if at all.
        if (a.keyLength > 16 || b.keyLength > 16) {
            const std::string_view x(of(a) + 16, a.keyLength - std::min<quint32>(a.keyLength, 16));
            const std::string_view y(of(b) + 16, b.keyLength - std::min<quint32>(b.keyLength, 16));
            if (const int order = x.compare(y))
                return order < 0;
        }
        return a.row < b.row;
    }
};

// The names of a select, UTF-8, one after another, in table order.
struct StoredNames {
    std::string text;
    std::vector<quint32> begins{0};

    size_t size() const { return begins.size() - 1; }
    std::string_view at(size_t row) const
    {
        return std::string_view(text.data() + begins[row], begins[row + 1] - begins[row]);
    }
};

void readNames(DbConnection &connection, const char *select, NameListModel &list, StoredNames &names)
{
    // A refill mostly reads about as many names as the list shows; the text
    // of ASCII names takes a byte where the list takes a character.
    names.begins.reserve(size_t(list.count()) + 1);
    names.text.reserve(size_t(list.rows().textSize()) + size_t(list.rows().textSize()) / 8);
    DbRowReader rows(connection, select);
    while (rows.next()) {
        // A null row holds no name.
        if (rows.isNull(0))
            continue;
        names.text.append(rows.text(0));
        // Rows end as four-byte positions, here and in the list.
        if (names.text.size() > 0xffffffffu)
            throw std::bad_alloc();
        names.begins.push_back(quint32(names.text.size()));
    }
}

// Sort keys of the rows [begin, end) of a half, each with its head.
void makeEntries(const StoredNames &names, size_t begin, size_t end, int part, std::vector<Entry> &entries,
                 SortKeys &sortKeys)
{
    const SortKeyMaker maker;
    Widener widen;
    QString shown;
    std::string &keys = sortKeys.keys[part];
    keys.reserve(size_t(names.begins[end] - names.begins[begin]) * 2 + (end - begin) * 4);
    for (size_t row = begin; row < end; ++row) {
        Entry &entry = entries[row];
        const size_t keyBegin = keys.size();
        // The shown (proper-cased) text decides the order: ılgaz is shown
        // as Ilgaz and sorts among the I's. Names whose case the collation
        // ignores (ASCII, most Latin letters) order the same either way.
        const std::string_view name = names.at(row);
        if (isAscii(name)) {
            maker.append(keys, widen(name));
        } else if (const QStringView wide = widen(name); caseKeepsSortKey(wide)) {
            maker.append(keys, wide);
        } else {
            shown.clear();
            appendProperCase(shown, wide);
            maker.append(keys, shown);
        }
        sortKeys.begins[row] = quint32(keyBegin);
        entry.keyLength = quint32(keys.size() - keyBegin);
        entry.row = quint32(row);
        // Keys hold no zero byte: padding with zeros keeps their order.
        unsigned char head[16] = {};
        std::memcpy(head, keys.data() + keyBegin, std::min<size_t>(entry.keyLength, 16));
        entry.head[0] = qFromBigEndian<quint64>(head);
        entry.head[1] = qFromBigEndian<quint64>(head + 8);
    }
    if (keys.size() > 0xffffffffu)
        throw std::bad_alloc();
}

// Writes the name as the list shows it at out, which has room for as many
// characters as the name has bytes; returns the end.
char16_t *writeShown(char16_t *out, std::string_view utf8, Widener &widen)
{
    if (isAscii(utf8))
        return writeAsciiProperCase(out, utf8);
    return writeProperCase(out, widen(utf8));
}

// Each half sorted on its own thread...
std::vector<Entry> sortHalves(const StoredNames &names, bool split, SortKeys &keys)
{
    const size_t n = names.size();
    const size_t half = n / 2;
    std::vector<Entry> entries(n);
    keys.begins.resize(n);
    keys.half = half;
    onTwoThreads(split, [&](int part) {
        const size_t begin = part == 0 ? 0 : half;
        const size_t end = part == 0 ? half : n;
        makeEntries(names, begin, end, part, entries, keys);
        std::sort(entries.begin() + ptrdiff_t(begin), entries.begin() + ptrdiff_t(end),
                  [&keys](const Entry &a, const Entry &b) { return keys.before(a, b); });
    });
    return entries;
}

// ...then merged: one thread takes the smallest names from the fronts of the
// halves, the other the largest from their backs. No two entries are equal
// (the rows differ), so the two meet exactly. The rows in list order, and in
// frontBytes the bytes of the front half's names.
std::vector<quint32> mergeHalves(const StoredNames &names, const std::vector<Entry> &entries, const SortKeys &keys,
                                 bool split, size_t &frontBytes)
{
    const size_t n = names.size();
    const size_t half = n / 2;
    std::vector<quint32> order(n);
    frontBytes = 0;
    onTwoThreads(split, [&](int part) {
        const Entry *e = entries.data();
        if (part == 0) {
            size_t a = 0;
            size_t b = half;
            for (size_t k = 0; k < half; ++k) {
                const bool takeA = b == n || (a < half && keys.before(e[a], e[b]));
                const quint32 row = takeA ? e[a++].row : e[b++].row;
                order[k] = row;
                frontBytes += names.begins[row + 1] - names.begins[row];
            }
        } else {
            ptrdiff_t a = ptrdiff_t(half) - 1;
            ptrdiff_t b = ptrdiff_t(n) - 1;
            for (size_t k = n; k-- > half;) {
                const bool takeA = b < ptrdiff_t(half) || (a >= 0 && keys.before(e[b], e[a]));
                order[k] = takeA ? e[a--].row : e[b--].row;
            }
        }
    });
    return order;
}

// The shown texts in that order: a name never takes more characters than it
// has bytes, so the back half is written behind the front half's bytes and
// moved up to it afterwards.
NameRows shownInOrder(const StoredNames &names, const std::vector<quint32> &order, size_t frontBytes, bool split)
{
    const size_t n = names.size();
    const size_t half = n / 2;
    QString text;
    text.resize(qsizetype(names.text.size()));
    auto *out = reinterpret_cast<char16_t *>(text.data());
    std::vector<quint32> ends(n);
    size_t written[2] = {};
    onTwoThreads(split, [&](int part) {
        const size_t begin = part == 0 ? 0 : half;
        const size_t end = part == 0 ? half : n;
        const size_t start = part == 0 ? 0 : frontBytes;
        Widener widen;
        char16_t *at = out + start;
        for (size_t k = begin; k < end; ++k) {
            // The names are read in a random order: ask for them early.
            if (k + 32 < end)
                __builtin_prefetch(&names.begins[order[k + 32]]);
            if (k + 16 < end)
                __builtin_prefetch(names.text.data() + names.begins[order[k + 16]]);
            at = writeShown(at, names.at(order[k]), widen);
            ends[k] = quint32(at - out);
        }
        written[part] = size_t(at - out) - start;
    });
    if (written[0] < frontBytes) {
        const size_t gap = frontBytes - written[0];
        std::memmove(out + written[0], out + frontBytes, written[1] * sizeof(char16_t));
        for (size_t k = half; k < n; ++k)
            ends[k] -= quint32(gap);
    }
    text.resize(qsizetype(written[0] + written[1]));

    NameRows rows;
    rows.assign(std::move(text), std::move(ends));
    return rows;
}

} // namespace

void fillSortedList(DbConnection &connection, const char *rowsInTableOrder, NameListModel &list)
{
    StoredNames names;
    readNames(connection, rowsInTableOrder, list, names);
    const bool split = names.size() >= kTwoThreadsFrom;
    size_t frontBytes = 0;
    std::vector<quint32> order;
    {
        // The keys are let go before the texts are made.
        SortKeys keys;
        const std::vector<Entry> entries = sortHalves(names, split, keys);
        order = mergeHalves(names, entries, keys, split, frontBytes);
    }
    list.assign(shownInOrder(names, order, frontBytes, split));
}

} // namespace quillfen
