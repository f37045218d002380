// Refilling the list panels: the shipped database with "Both" selected
// (5,163 distinct first names and 88,799 last names), then a user list of
// 1,000,000 first names, some of them accented; beside it the floor, a
// minimal refill of the same rows with SQLite and ICU alone, phase by phase.

#include "benchutil.h"
#include "platform/database.h"
#include "fixture.h"
#include "app/form1.h"
#include "namestore/namelistmodel.h"

#include <QApplication>
#include <QRadioButton>
#include <QStandardPaths>
#include <QtEndian>

#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <chrono>
#include <ctime>
#include <cstring>
#include <string>
#include <vector>
#include <random>

using namespace quillfen;

namespace {

// Inserts count rows in one transaction, so there is one commit instead of one per name. Each row
// is a stem plus a number under 100000, drawn with seed 7, so every run writes the same rows.
// Stems such as "Zoë" and "zoe" differ only by accent and case.
void fillUserFirstNames(const QString &databaseFile, int count)
{
    static const char16_t *const stems[] = {u"Smith", u"garcía", u"NGUYEN", u"Ødegaard", u"kowalski",
                                            u"Jones", u"Müller", u"ÉLODIE", u"straße",   u"Zoë",
                                            u"anna",  u"Łukasz", u"Çelik",  u"zoe",      u"Ärne"};
    std::mt19937 engine(7);
    DbConnection db;
    db.open(databaseFile);
    db.begin();
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf16(stems[engine() % 15]) + QString::number(engine() % 100000);
        db.execute("insert into user_firstname (firstname) values (?)", name);
    }
    db.commit();
}

// Processor time of the process in milliseconds (the refill works on two
// threads): steadier than the clock on a busy machine.
double cpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Prints timeRuns' own figures, then the processor time of all runs divided by their count; for
// the 21 built-in refills the total is divided by 21.
template <typename Work> void timeRefills(const char *label, int runs, Work &&work)
{
    const double start = cpuMilliseconds();
    bench::timeRuns(label, runs, work);
    std::printf("%-58s mean %10.1f ms processor time\n", "", (cpuMilliseconds() - start) / runs);
}

double sinceMs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The floor of a refill on one core: the same select in table order, proper
// case by the simple mapping, the root collation's secondary keys straight
// from ICU for every name, one sort of the keys, the shown texts in order.
// No framework, no shortcuts the program has (its learned ASCII keys).
struct FloorPhases {
    double read = 0, keys = 0, sort = 0, text = 0;
    double total() const { return read + keys + sort + text; }
};

// Reads every firstname into one UTF-16 buffer with start offsets. It proper-cases each name in
// place, builds a sort key for each, sorts row numbers by key, and copies the names out in that
// order. Each of the four phases is timed by the wall clock.
FloorPhases floorRefill(const QByteArray &databaseFile)
{
    FloorPhases phases;
    auto start = std::chrono::steady_clock::now();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(databaseFile.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(db, "select firstname from user_firstname", -1, &select, nullptr);
    std::u16string units;
    // begins holds n+1 offsets, and row r spans begins[r] up to begins[r+1]: names of 5, 6 and 4
    // units give 0, 5, 11, 15.
    std::vector<uint32_t> begins{0};
    std::vector<UChar> buffer;
    while (sqlite3_step(select) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(select, 0));
        const int bytes = sqlite3_column_bytes(select, 0);
        // A UTF-8 string never has fewer bytes than its UTF-16 units, so bytes + 1 units always
        // leave room.
        buffer.resize(size_t(bytes) + 1);
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8(buffer.data(), int32_t(buffer.size()), &length, text, bytes, &status);
        units.append(buffer.data(), buffer.data() + length);
        begins.push_back(uint32_t(units.size()));
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    phases.read = sinceMs(start);

    start = std::chrono::steady_clock::now();
    const size_t n = begins.size() - 1;
    for (size_t row = 0; row < n; ++row) {
        // Only the first unit of a name is upper-cased and every later unit lower-cased, one unit
        // at a time: "NGUYEN12" becomes "Nguyen12".
        bool first = true;
        for (uint32_t i = begins[row]; i < begins[row + 1]; ++i) {
            units[i] = char16_t(first ? u_toupper(units[i]) : u_tolower(units[i]));
            first = false;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    UCollator *collator = ucol_open("", &status);
    // Secondary strength compares letters and accents but not case, so "Zoë" and "zoe" keep
    // different keys while case alone makes none.
    ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    std::string keys;
    std::vector<uint32_t> keyBegins{0};
    keys.reserve(units.size() * 3);
    for (size_t row = 0; row < n; ++row) {
        const size_t at = keys.size();
        // Room of four bytes per unit plus 16 is made first. ucol_getSortKey returns the key's
        // length with its terminating zero, which the resize below drops, so keys lie back to back
        // with no separators.
        keys.resize(at + (begins[row + 1] - begins[row]) * 4 + 16);
        const int32_t needed = ucol_getSortKey(collator, reinterpret_cast<const UChar *>(units.data() + begins[row]),
                                               int32_t(begins[row + 1] - begins[row]),
                                               reinterpret_cast<uint8_t *>(keys.data() + at), int32_t(keys.size() - at));
        keys.resize(at + size_t(needed) - 1);
        // keyBegins works like begins: key r spans keyBegins[r] up to keyBegins[r+1].
        keyBegins.push_back(uint32_t(keys.size()));
    }
    ucol_close(collator);
    phases.keys = sinceMs(start);

    start = std::chrono::steady_clock::now();
    // Sorted on the keys' first sixteen bytes, the rest only on a tie.
    struct Entry {
        uint64_t head[2];
        uint32_t row;
    };
    std::vector<Entry> entries(n);
    for (uint32_t row = 0; row < n; ++row) {
        // The zero fill makes a key shorter than 16 bytes compare as if padded with zeros.
        unsigned char head[16] = {};
        std::memcpy(head, keys.data() + keyBegins[row], std::min<size_t>(keyBegins[row + 1] - keyBegins[row], 16));
        // Loading both halves big-endian makes comparing the integers the same as comparing the 16
        // bytes in order.
        entries[row] = {{qFromBigEndian<quint64>(head), qFromBigEndian<quint64>(head + 8)}, row};
    }
    std::sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        if (a.head[0] != b.head[0])
            return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1])
            return a.head[1] < b.head[1];
        const std::string_view x(keys.data() + keyBegins[a.row], keyBegins[a.row + 1] - keyBegins[a.row]);
        const std::string_view y(keys.data() + keyBegins[b.row], keyBegins[b.row + 1] - keyBegins[b.row]);
        const int c = x.compare(y);
        // Equal keys fall back to the row number, so rows that tie keep table order and the
        // unstable std::sort still gives one fixed order.
        return c != 0 ? c < 0 : a.row < b.row;
    });
    std::vector<uint32_t> order(n);
    for (size_t k = 0; k < n; ++k)
        order[k] = entries[k].row;
    phases.sort = sinceMs(start);

    start = std::chrono::steady_clock::now();
    std::u16string shown;
    shown.reserve(units.size());
    std::vector<uint32_t> ends;
    ends.reserve(n);
    // The last phase only assembles the sorted texts: ends[k] is where the k-th shown name ends in
    // shown.
    for (const uint32_t row : order) {
        shown.append(units, begins[row], begins[row + 1] - begins[row]);
        ends.push_back(uint32_t(shown.size()));
    }
    phases.text = sinceMs(start);
    return phases;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::MainWindowBench b;
    Form1 *form = b.form.get();
    form->show();
    std::printf("rows: %lld first names, %lld last names\n", qlonglong(form->firstNames().count()),
                qlonglong(form->lastNames().count()));
    // 21 refills over the shipped database, with the panel counts printed above as the rows each
    // refill rebuilds.
    timeRefills("RefreshNameLists, built-in list, Both", 21, [&] { form->RefreshNameLists(); });

    // The million rows are written straight to the database. The count printed after the Option8
    // click is what the first-name panel then holds.
    fillUserFirstNames(b.fixture.databaseFile(), 1000000);
    form->findChild<QRadioButton *>(QStringLiteral("Option8"))->click();
    std::printf("rows: %lld user first names\n", qlonglong(form->firstNames().count()));
    timeRefills("refill of a 1,000,000-name user list (target <= 500 ms)", 7, [&] { form->RefreshNameLists(); });

    std::vector<FloorPhases> floors;
    for (int i = 0; i < 7; ++i)
        floors.push_back(floorRefill(QFile::encodeName(b.fixture.databaseFile())));
    // The 7 floors are sorted by total and the middle one, index 3, is printed whole, so its phase
    // figures all come from the same run.
    std::sort(floors.begin(), floors.end(),
              [](const FloorPhases &x, const FloorPhases &y) { return x.total() < y.total(); });
    const FloorPhases &median = floors[floors.size() / 2];
    std::printf("%-58s median %8.1f ms   (read %.1f, proper case and keys %.1f, sort %.1f, texts %.1f)\n",
                "floor: the same refill with SQLite and ICU alone", median.total(), median.read, median.keys,
                median.sort, median.text);
    return 0;
}
