/*
 * Runs the generate command on the database's name lists; runGenerate hands locale requests to
 * runLocaleGenerate instead. GenerateRun::run calls load, check, draw and report in that order.
 * load fills one LoadedList per needed part and adds Census weights for weighted runs. check
 * refuses what the lists cannot make. draw seeds the random source, opens the writer and picks one
 * of three draws, each handing its names to a NameSink. report prints any shortfall and, on
 * request, the statistics. m_possible is set by check, and m_seed, m_made and m_counter by draw;
 * report reads all four.
 */
#include "cli/generatecommand.h"

#include "generator/censusweights.h"
#include "cli/commandline.h"
#include "cli/generaterun.h"
#include "generator/drawpool.h"
#include "platform/failure.h"
#include "platform/filesystem.h"
#include "namestore/listreader.h"
#include "export/namewriter.h"
#include "cli/runstats.h"
#include "generator/seededgenerator.h"

#include <QFile>
#include <QRandomGenerator>

#include <cstdio>
#include <optional>

namespace quillfen {

namespace {

// One part's names. used stays false when the run does not need that part, and from is the label
// shown in errors and statistics.
struct LoadedList {
    bool used = false;
    QString from;
    DrawPool pool;
    // For weighted runs: the weight of each distinct entry, and their table.
    std::vector<std::uint64_t> weights;
    AliasTable table;
};

// The Census weights of a built-in list, in the pool's order.
void weigh(LoadedList &list, ImportKind kind, Gender gender, const CensusLists &figures)
{
    // For both genders the male figures are passed together with the female ones as a second
    // table.
    if (kind == ImportKind::LastNames)
        list.weights = censusWeights(list.pool, figures.last);
    else if (gender == Gender::Both)
        list.weights = censusWeights(list.pool, figures.male, &figures.female);
    else
        list.weights = censusWeights(list.pool, gender == Gender::Male ? figures.male : figures.female);
    // Built after the weights are set, so the table matches them entry for entry.
    list.table = AliasTable(list.weights);
}

LoadedList loadList(const GenerateRequest &request, ImportKind kind, const QString &databaseFile)
{
    LoadedList list;
    list.used = true;
    // Files given for a part replace the database for that part only, so first-name files can be
    // drawn with built-in last names.
    const QList<QByteArray> &files = kind == ImportKind::FirstNames ? request.firstFiles : request.lastFiles;
    if (!files.isEmpty()) {
        QList<InputPath> inputs;
        for (const QByteArray &file : files)
            inputs << InputPath::fromArgument(file);
        list.pool = DrawPool::fromShown(readShownNameFiles(inputs));
        // One file shows its path; three files show "3 files".
        list.from = files.size() == 1 ? inputs.first().shown() : QStringLiteral("%1 files").arg(files.size());
        return list;
    }
    // User lists and last names stream each stored entry into the pool, and finish is called once
    // after the last one is added.
    if (request.source == NameSource::User || kind == ImportKind::LastNames) {
        readStoredNames(databaseFile, request.source, kind, [&](std::string_view utf8) { list.pool.addStored(utf8); });
        list.pool.finish();
    } else {
        // When readBuiltInFirstNames returns false, the list is read whole through readShownList
        // instead.
        if (readBuiltInFirstNames(databaseFile, request.gender,
                                  [&](std::string_view utf8) { list.pool.addStored(utf8); }))
            list.pool.finish();
        else
            list.pool = DrawPool::fromShown(readShownList(databaseFile, request.source, request.gender, kind));
    }
    if (request.source == NameSource::User)
        list.from = QStringLiteral("user list");
    else if (kind == ImportKind::LastNames || request.gender == Gender::Both)
        list.from = QStringLiteral("built-in list");
    else
        list.from = request.gender == Gender::Male ? QStringLiteral("built-in list, male")
                                                   : QStringLiteral("built-in list, female");
    return list;
}

// The label is padded to 16 columns to line up with the other statistics lines.
void printListStats(const char *label, const LoadedList &list)
{
    if (!list.used) {
        std::fprintf(stderr, "%-16s not used\n", label);
        return;
    }
    std::fprintf(stderr, "%-16s %d (%d distinct) from %s, fingerprint %s\n", label, list.pool.size(),
                 list.pool.distinctCount(), list.from.toLocal8Bit().constData(),
                 list.pool.fingerprint().toLatin1().constData());
}

// Where every drawn name goes: the writer, the distinct count and the
// progress line, from whichever draw made it.
class NameSink
{
public:
    // The counter is held by reference to GenerateRun's optional, which draw emplaces before
    // building the sink. lasts is the number of distinct last names and is used to number first
    // and last pairs.
    NameSink(NameWriter &writer, std::optional<DistinctCounter> &counter, std::uint64_t total, NamePart part,
             bool withMiddle, std::uint64_t lasts)
        : m_writer(writer), m_counter(counter), m_progress(total), m_part(part), m_withMiddle(withMiddle),
          m_lasts(lasts)
    { }

    // From the plain and the unique draw: the name's number comes from its
    // two drawn positions.
    void operator()(std::string_view first, std::string_view last, std::int32_t firstId, std::int32_t lastId)
    {
        m_writer.write(first, last);
        // The pair's number is firstId * lasts + lastId: with 10 distinct last names, first 3 and
        // last 5 give 35.
        if (m_counter)
            m_counter->add(m_part == NamePart::FirstAndLast ? std::uint64_t(firstId) * m_lasts + std::uint64_t(lastId)
                           : m_part == NamePart::FirstOnly  ? std::uint64_t(firstId)
                                                            : std::uint64_t(lastId));
        // Pre-increment, so the first name written reports 1.
        m_progress.update(++m_written);
    }
    // From the weighted and middle-name draw, which numbers its names itself.
    void operator()(std::string_view first, std::string_view middle, std::string_view last, std::uint64_t key)
    {
        // Without middle names the middle part is dropped and only first and last are written.
        if (m_withMiddle)
            m_writer.writeWithMiddle(first, middle, last);
        else
            m_writer.write(first, last);
        if (m_counter)
            m_counter->add(key);
        m_progress.update(++m_written);
    }
    void clearProgress() { m_progress.clear(); }

private:
    NameWriter &m_writer;
    std::optional<DistinctCounter> &m_counter;
    ProgressLine m_progress;
    NamePart m_part;
    bool m_withMiddle;
    std::uint64_t m_lasts;
    std::uint64_t m_written = 0;
};

// One run of generate: load the lists, check the request against them,
// open the writer and draw, then report.
class GenerateRun : private GenerateRunBase
{
public:
    explicit GenerateRun(const GenerateRequest &request) : GenerateRunBase(request) { }

    // The exit status; every message is written to standard error.
    int run(const QString &databaseFile, const QString &figuresFallback)
    {
        // The order matters: check reads the pools that load fills, draw needs m_possible from
        // check, and report reads m_made from draw.
        if (!load(databaseFile, figuresFallback))
            return 1;
        if (const int refused = check())
            return refused;
        if (!drawReportingFailures([this] { draw(); }))
            return 1;
        report();
        // Status 1 when the draw stopped short of the count asked for.
        return m_made < m_count ? 1 : 0;
    }

private:
    bool needFirst() const { return m_part == NamePart::FirstAndLast || m_part == NamePart::FirstOnly; }
    bool needLast() const { return m_part == NamePart::FirstAndLast || m_part == NamePart::LastOnly; }
    // Weighted runs and middle names take their own draw; the plain one stays
    // as it was, so its seeds keep their names.
    bool ownDraw() const { return m_request.weighted || m_middle != MiddleName::None; }
    // Every first name's gender, where the list drawn has one.
    std::string_view knownGender() const
    {
        // Empty when no first names are drawn, when they come from a user list or from files, or
        // when both genders are drawn.
        if (m_part == NamePart::LastOnly || m_request.source != NameSource::BuiltIn || !m_request.firstFiles.isEmpty())
            return {};
        return m_request.gender == Gender::Female ? "female" : m_request.gender == Gender::Male ? "male" : "";
    }

    bool load(const QString &databaseFile, const QString &figuresFallback)
    {
        try {
            if (needFirst())
                m_first = loadList(m_request, ImportKind::FirstNames, databaseFile);
            if (needLast())
                m_last = loadList(m_request, ImportKind::LastNames, databaseFile);
            // The Census figures are read only for weighted runs, from figuresFallback when the
            // database lacks them.
            if (m_request.weighted) {
                const CensusLists figures = readCensusFigures(databaseFile, figuresFallback);
                if (needFirst())
                    weigh(m_first, ImportKind::FirstNames, m_request.gender, figures);
                if (needLast())
                    weigh(m_last, ImportKind::LastNames, m_request.gender, figures);
            }
        } catch (const Failure &failure) {
            // A Failure from any list or figures read ends the run here with status 1.
            printError(failure.description());
            return false;
        }
        return true;
    }

    // 0 when the lists can make what is asked for, else the exit status.
    int check()
    {
        // A name needs a name from every list it draws on: an empty list would
        // only give empty parts.
        for (const auto &[list, label] : {std::pair{&m_first, "first-name"}, std::pair{&m_last, "last-name"}}) {
            // A count of 0 is not refused, even with an empty list; lists the run does not use are
            // skipped.
            if (m_count > 0 && list->used && list->pool.isEmpty()) {
                printError(QStringLiteral("The %1 list (%2) has no names; nothing was written.")
                               .arg(QLatin1String(label), list->from));
                return 1;
            }
        }
        // Request problems return 2, while an empty list returns 1.
        if (m_middle != MiddleName::None && m_first.pool.distinctCount() < 2) {
            printError(QStringLiteral("--middle needs two different first names at least; the list has %1.")
                           .arg(m_first.pool.distinctCount()));
            return 2;
        }
        // Own draws count the possible names with the middle part included.
        m_possible = ownDraw() ? possibleNamesWithMiddle(m_first.pool, m_last.pool, m_part, m_middle)
                               : possibleNames(m_first.pool, m_last.pool, m_part);
        // A unique request for more names than can exist is refused before anything is drawn.
        if (m_request.unique && m_count > m_possible) {
            printError(QStringLiteral("Only %1 different names can be made from these lists; %2 were asked for.")
                           .arg(m_possible)
                           .arg(m_count));
            return 2;
        }
        if (const int refused = refuseTooManyRows(m_request, m_count))
            return refused;
        return 0;
    }

    void draw()
    {
        // The seed is kept in m_seed so printStats can show it.
        m_seed = m_request.seed ? *m_request.seed : QRandomGenerator::system()->generate64();
        SeededRandom random(m_seed);
        const NameKeys keys(m_first.pool, m_last.pool, m_part, m_middle);
        // Unique draws get no counter: printCounts then counts every name made as distinct. A key
        // space of 0 is replaced by the largest 64-bit value.
        if (m_request.stats && !m_request.unique)
            m_counter.emplace(ownDraw() ? (keys.space() ? keys.space() : ~std::uint64_t(0)) : m_possible);
        // Only the own draw returns how many it made; the plain and unique draws are taken to make
        // the whole count.
        m_made = m_count;
        // At least 1 when no last list is loaded.
        const std::uint64_t lasts = m_last.pool.isEmpty() ? 1 : std::uint64_t(m_last.pool.distinctCount());

        GenerateOutput out =
            openGenerateOutput(m_request, m_part, m_middle != MiddleName::None, false, knownGender());
        NameSink sink(*out.writer, m_counter, m_count, m_part, m_middle != MiddleName::None, lasts);
        if (ownDraw()) {
            // The alias tables are passed only for weighted runs; a null table leaves the draw
            // unweighted.
            const PartDraw firstDraw(m_first.pool, m_request.weighted ? &m_first.table : nullptr);
            const PartDraw lastDraw(m_last.pool, m_request.weighted ? &m_last.table : nullptr);
            m_made = drawNamesWithMiddle(random, firstDraw, lastDraw, m_part, m_middle, m_count, m_request.unique, sink,
                                         m_counter.has_value());
        } else if (m_request.unique) {
            drawUniqueNames(random, m_first.pool, m_last.pool, m_part, m_count, sink);
        } else {
            drawNames(random, m_first.pool, m_last.pool, m_count, sink);
        }
        // The progress line on standard error is cleared before the output is finished.
        sink.clearProgress();
        out.finish();
    }

    void report() const
    {
        // The shortfall message cites kMostRepeatsInARow as the number of repeats that stopped the
        // draw.
        reportShortfall(m_made, m_count, kMostRepeatsInARow);
        if (m_request.stats)
            printStats();
    }

    void printStats() const
    {
        printCounts(m_made, m_counter);
        // Expected repeats are printed only for weighted runs that are not unique.
        if (m_request.weighted && !m_request.unique) {
            // What the weights make of this count; with a middle part, repeats
            // of the whole name are rarer still.
            const double share = expectedRepeatShare(m_first.weights, m_last.weights, m_part, m_count);
            std::fprintf(stderr, "%-16s %.4f %% of the names%s\n", "expected repeats:", 100.0 * share,
                         m_middle != MiddleName::None ? " (first and last name alone)" : "");
        }
        std::fprintf(stderr, "%-16s %llu\n", "seed:", static_cast<unsigned long long>(m_seed));
        printListStats("first names:", m_first);
        printListStats("last names:", m_last);
        std::fprintf(stderr, "%-16s %llu\n", "possible names:", static_cast<unsigned long long>(m_possible));
        if (m_request.weighted)
            std::fprintf(stderr, "%-16s by the 1990 Census figures\n", "weighted:");
        // Elapsed time is read from the base class's m_timer.
        std::fprintf(stderr, "%-16s %.3f s\n", "time:", double(m_timer.nsecsElapsed()) / 1e9);
    }

    LoadedList m_first;
    LoadedList m_last;
    std::uint64_t m_possible = 0;
    std::uint64_t m_seed = 0;
    std::optional<DistinctCounter> m_counter;
    std::uint64_t m_made = 0;
};

} // namespace

// Locale requests read their collections from figuresFallback when it is given, otherwise from
// databaseFile.
int runGenerate(const GenerateRequest &request, const QString &databaseFile, const QString &figuresFallback)
{
    if (!request.locale.isEmpty())
        return runLocaleGenerate(request, figuresFallback.isEmpty() ? databaseFile : figuresFallback);
    return GenerateRun(request).run(databaseFile, figuresFallback);
}

} // namespace quillfen
