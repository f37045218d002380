#include "generatecommand.h"

#include "censusweights.h"
#include "commandline.h"
#include "drawpool.h"
#include "failure.h"
#include "filesystem.h"
#include "listreader.h"
#include "namelistmodel.h"
#include "namewriter.h"
#include "runstats.h"
#include "seededgenerator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <cstdio>
#include <optional>

namespace quillfen {

namespace {

void printError(const QString &message)
{
    std::fprintf(stderr, "quillfen: %s\n", message.toLocal8Bit().constData());
}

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
    if (kind == ImportKind::LastNames)
        list.weights = censusWeights(list.pool, figures.last);
    else if (gender == Gender::Both)
        list.weights = censusWeights(list.pool, figures.male, &figures.female);
    else
        list.weights = censusWeights(list.pool, gender == Gender::Male ? figures.male : figures.female);
    list.table = AliasTable(list.weights);
}

LoadedList loadList(const GenerateRequest &request, ImportKind kind, const QString &databaseFile)
{
    LoadedList list;
    list.used = true;
    const QList<QByteArray> &files = kind == ImportKind::FirstNames ? request.firstFiles : request.lastFiles;
    if (!files.isEmpty()) {
        QList<InputPath> inputs;
        for (const QByteArray &file : files)
            inputs << InputPath::fromArgument(file);
        list.pool = DrawPool::fromShown(readShownNameFiles(inputs));
        list.from = files.size() == 1 ? inputs.first().shown() : QStringLiteral("%1 files").arg(files.size());
        return list;
    }
    if (request.source == NameSource::User || kind == ImportKind::LastNames) {
        readStoredNames(databaseFile, request.source, kind, [&](std::string_view utf8) { list.pool.addStored(utf8); });
        list.pool.finish();
    } else {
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

} // namespace

int runGenerate(const GenerateRequest &request, const QString &databaseFile, const QString &figuresFallback)
{
    QElapsedTimer timer;
    timer.start();
    const NamePart part = request.part;
    const bool needFirst = part == NamePart::FirstAndLast || part == NamePart::FirstOnly;
    const bool needLast = part == NamePart::FirstAndLast || part == NamePart::LastOnly;

    LoadedList first;
    LoadedList last;
    try {
        if (needFirst)
            first = loadList(request, ImportKind::FirstNames, databaseFile);
        if (needLast)
            last = loadList(request, ImportKind::LastNames, databaseFile);
        if (request.weighted) {
            const CensusLists figures = readCensusFigures(databaseFile, figuresFallback);
            if (needFirst)
                weigh(first, ImportKind::FirstNames, request.gender, figures);
            if (needLast)
                weigh(last, ImportKind::LastNames, request.gender, figures);
        }
    } catch (const Failure &failure) {
        printError(failure.description());
        return 1;
    }

    const std::uint64_t count = std::uint64_t(request.count);
    // A name needs a name from every list it draws on: an empty list would
    // only give empty parts.
    for (const auto &[list, label] : {std::pair{&first, "first-name"}, std::pair{&last, "last-name"}}) {
        if (count > 0 && list->used && list->pool.isEmpty()) {
            printError(QStringLiteral("The %1 list (%2) has no names; nothing was written.")
                           .arg(QLatin1String(label), list->from));
            return 1;
        }
    }
    // Weighted runs and middle names take their own draw; the plain one stays
    // as it was, so its seeds keep their names.
    const MiddleName middle = part == NamePart::FirstAndLast ? request.middle : MiddleName::None;
    const bool ownDraw = request.weighted || middle != MiddleName::None;
    if (middle != MiddleName::None && first.pool.distinctCount() < 2) {
        printError(QStringLiteral("--middle needs two different first names at least; the list has %1.")
                       .arg(first.pool.distinctCount()));
        return 2;
    }
    const std::uint64_t possible = ownDraw ? possibleNamesWithMiddle(first.pool, last.pool, part, middle)
                                           : possibleNames(first.pool, last.pool, part);
    if (request.unique && count > possible) {
        printError(QStringLiteral("Only %1 different names can be made from these lists; %2 were asked for.")
                       .arg(possible)
                       .arg(count));
        return 2;
    }
    if (request.format == OutputFormat::Workbook && count > kWorkbookRows) {
        printError(
            QStringLiteral("A workbook holds at most %1 rows; %2 were asked for.").arg(kWorkbookRows).arg(count));
        return 2;
    }

    const std::uint64_t seed = request.seed ? *request.seed : QRandomGenerator::system()->generate64();
    SeededRandom random(seed);

    const NameKeys keys(first.pool, last.pool, part, middle);
    std::optional<DistinctCounter> counter;
    if (request.stats && !request.unique)
        counter.emplace(ownDraw ? (keys.space() ? keys.space() : ~std::uint64_t(0)) : possible);
    std::uint64_t made = count;
    const std::uint64_t lasts = last.pool.isEmpty() ? 1 : std::uint64_t(last.pool.distinctCount());

    try {
        // Declared first, so that the writer, which writes into it, goes first.
        std::unique_ptr<Output> output = request.output.isEmpty() || request.output == "-"
                                             ? Output::standardOutput()
                                             : Output::open(request.output, shownPath(request.output));
        std::unique_ptr<NameWriter> writer;
        if (request.format == OutputFormat::Workbook)
            writer = makeWorkbookWriter(std::move(output), part, request.cells);
        else if (request.format == OutputFormat::Csv)
            writer = makeCsvWriter(*output, part, middle != MiddleName::None);
        else
            writer = makeTextWriter(*output, part, request.crlf);

        ProgressLine progress(count);
        std::uint64_t written = 0;
        auto sink = [&](std::string_view firstText, std::string_view lastText, std::int32_t firstId,
                        std::int32_t lastId) {
            writer->write(firstText, lastText);
            if (counter) {
                const std::uint64_t id = part == NamePart::FirstAndLast
                                             ? std::uint64_t(firstId) * lasts + std::uint64_t(lastId)
                                         : part == NamePart::FirstOnly ? std::uint64_t(firstId)
                                                                       : std::uint64_t(lastId);
                counter->add(id);
            }
            progress.update(++written);
        };
        if (ownDraw) {
            const PartDraw firstDraw(first.pool, request.weighted ? &first.table : nullptr);
            const PartDraw lastDraw(last.pool, request.weighted ? &last.table : nullptr);
            made = drawNamesWithMiddle(
                random, firstDraw, lastDraw, part, middle, count, request.unique,
                [&](std::string_view f, std::string_view m, std::string_view l, std::uint64_t key) {
                    if (middle != MiddleName::None)
                        writer->writeWithMiddle(f, m, l);
                    else
                        writer->write(f, l);
                    if (counter)
                        counter->add(key);
                    progress.update(++written);
                },
                counter.has_value());
        } else if (request.unique) {
            drawUniqueNames(random, first.pool, last.pool, part, count, sink);
        } else {
            drawNames(random, first.pool, last.pool, count, sink);
        }
        progress.clear();
        // The workbook commits its own output when it closes.
        writer->finish();
        if (output)
            output->commit();
    } catch (const Failure &failure) {
        printError(failure.description());
        return 1;
    } catch (const std::bad_alloc &) {
        printError(QStringLiteral("Out of memory"));
        return 1;
    }

    if (made < count)
        printError(QStringLiteral("Only %1 different names were made of the %2 asked for: %3 draws in a row gave "
                                  "names made before.")
                       .arg(made)
                       .arg(count)
                       .arg(kMostRepeatsInARow));
    if (request.stats) {
        const std::uint64_t distinct = counter ? counter->distinct() : made;
        const bool atLeast = counter && counter->overflowed();
        std::fprintf(stderr, "%-16s %llu\n", "names written:", static_cast<unsigned long long>(made));
        std::fprintf(stderr, "%-16s %s%llu\n", "distinct names:", atLeast ? "at least " : "",
                     static_cast<unsigned long long>(distinct));
        if (atLeast)
            std::fprintf(stderr, "%-16s at most %llu\n",
                         "duplicates:", static_cast<unsigned long long>(made - distinct));
        else
            std::fprintf(stderr, "%-16s %llu\n", "duplicates:", static_cast<unsigned long long>(made - distinct));
        if (request.weighted && !request.unique) {
            // What the weights make of this count; with a middle part, repeats
            // of the whole name are rarer still.
            const double share = expectedRepeatShare(first.weights, last.weights, part, count);
            std::fprintf(stderr, "%-16s %.4f %% of the names%s\n", "expected repeats:", 100.0 * share,
                         middle != MiddleName::None ? " (first and last name alone)" : "");
        }
        std::fprintf(stderr, "%-16s %llu\n", "seed:", static_cast<unsigned long long>(seed));
        printListStats("first names:", first);
        printListStats("last names:", last);
        std::fprintf(stderr, "%-16s %llu\n", "possible names:", static_cast<unsigned long long>(possible));
        if (request.weighted)
            std::fprintf(stderr, "%-16s by the 1990 Census figures\n", "weighted:");
        std::fprintf(stderr, "%-16s %.3f s\n", "time:", double(timer.nsecsElapsed()) / 1e9);
    }
    return made < count ? 1 : 0;
}

int runList(const ListRequest &request, const QString &databaseFile)
{
    NameListModel firstNames;
    NameListModel lastNames;
    try {
        refillNameLists(databaseFile, request.source, request.gender, firstNames, lastNames);
    } catch (const Failure &failure) {
        printError(failure.description());
        return 1;
    }
    const NameRows &rows = request.kind == ImportKind::FirstNames ? firstNames.rows() : lastNames.rows();
    try {
        const std::unique_ptr<Output> out = Output::standardOutput();
        auto writer = makeTextWriter(*out, NamePart::FirstOnly, false);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QByteArray name = rows.at(i).toUtf8();
            writer->write(std::string_view(name.constData(), size_t(name.size())), {});
        }
        writer->finish();
        out->commit();
    } catch (const Failure &failure) {
        printError(failure.description());
        return 1;
    }
    return 0;
}

} // namespace quillfen
