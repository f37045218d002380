/*
 * Generates names from a locale's collection for generate --locale. LocaleRun::run reads the
 * collection and refuses, with exit code 2, any request it cannot meet: --weighted, anything
 * LocaleDraw rejects, more unique names than can exist, or too many workbook rows. It then draws.
 * draw seeds the generator, opens the output and writes names until the count is reached or, with
 * --unique, until too many repeats come in a row. The shortfall and --stats are reported
 * afterwards on standard error. The exit code is 1 when reading or writing failed or when fewer
 * names were made than asked.
 */
#include "cli/commandline.h"
#include "cli/generatecommand.h"
#include "cli/generaterun.h"
#include "cli/runstats.h"
#include "export/namewriter.h"
#include "export/output.h"
#include "generator/localedraw.h"
#include "namestore/localestore.h"
#include "platform/failure.h"
#include "platform/filesystem.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

namespace quillfen {

namespace {

std::string_view genderWord(LocaleSex sex)
{
    // This word fills the gender field, and a name of any other sex gets an empty view.
    return sex == LocaleSex::Female ? std::string_view("female")
           : sex == LocaleSex::Male ? std::string_view("male")
                                    : std::string_view();
}

// One run of generate --locale: the same steps and messages as a run on the
// built-in lists, over the locale's collection.
class LocaleRun : private GenerateRunBase
{
public:
    explicit LocaleRun(const GenerateRequest &request) : GenerateRunBase(request) { }

    // The order matters here. The draw can be built only from a collection that has been read, and
    // m_possible must be known before the unique check and the repeat limit use it.
    int run(const QString &localeDatabase)
    {
        try {
            m_locale = readLocaleCollection(localeDatabase, m_request.locale);
        } catch (const UnknownLocale &unknown) {
            printError(unknown.description());
            return 2;
        } catch (const Failure &failure) {
            printError(failure.description());
            return 1;
        }
        // --weighted is refused only after the collection is read, so the message can name the
        // locale's code.
        if (m_request.weighted) {
            printError(QStringLiteral("The %1 locale has no name frequencies; its names are drawn evenly. Leave out "
                                      "--weighted.")
                           .arg(m_locale.code));
            return 2;
        }
        try {
            m_draw.emplace(m_locale, m_part, m_request.gender, m_middle, m_request.titles);
        } catch (const LocaleRefusal &refusal) {
            printError(refusal.description());
            return 2;
        }
        // m_possible is an upper bound, so a unique request within it can still stop short;
        // reportShortfall reports that case.
        m_possible = m_draw->possibleAtMost();
        if (m_request.unique && m_count > m_possible) {
            printError(QStringLiteral("At most %1 different names can be made from the %2 locale; %3 were asked for.")
                           .arg(m_possible)
                           .arg(m_locale.code)
                           .arg(m_count));
            return 2;
        }
        if (const int refused = refuseTooManyRows(m_request, m_count))
            return refused;
        if (!drawReportingFailures([this] { draw(); }))
            return 1;
        reportShortfall(m_made, m_count, mostRepeats());
        if (m_request.stats)
            printStats();
        // A unique run that stops short exits 1 even though the names it made were written.
        return m_made < m_count ? 1 : 0;
    }

private:
    // A unique run that asks for most of a small collection's names finds
    // its last ones only after many repeats: it gives up only after twenty
    // times the names there can be, so that stopping early is a chance of
    // about e^-20, and never sooner than the plain lists' draws do.
    std::uint64_t mostRepeats() const
    {
        const std::uint64_t most = 10000000;
        // For example, 1000 possible names give a limit of 20000 repeats, or kMostRepeatsInARow if
        // that is larger. Above 500000 possible names the limit stays at 10000000, which also
        // keeps 20 * m_possible far from overflow.
        return std::max<std::uint64_t>(kMostRepeatsInARow, m_possible > most / 20 ? most : 20 * m_possible);
    }

    void draw()
    {
        // The seed is kept in m_seed so --stats can print it and the same run can be repeated with
        // it.
        m_seed = m_request.seed ? *m_request.seed : QRandomGenerator::system()->generate64();
        SeededRandom random(m_seed);
        // Without --unique, distinct names are counted by hashing the written name into the full
        // 64-bit space. That space is past kBitmapLimit, so the counter uses its hash set. With
        // --unique every written name is already distinct, so no counter is made.
        if (m_request.stats && !m_request.unique)
            m_counter.emplace(~std::uint64_t(0));

        // true adds the column for the name as written, and no fixed gender is passed because each
        // name carries its own.
        GenerateOutput out = openGenerateOutput(m_request, m_part, m_middle != MiddleName::None, true, {});

        // --unique compares the names as written, so it is exact whatever
        // the lists hold twice.
        std::unordered_set<std::string> seen;
        if (m_request.unique)
            seen.reserve(size_t(std::min<std::uint64_t>(m_count, std::uint64_t(1) << 24)));
        const bool withMiddle = m_middle != MiddleName::None;
        ProgressLine progress(m_count);
        const std::uint64_t mostRepeats = this->mostRepeats();
        std::uint64_t repeats = 0;
        while (m_made < m_count) {
            const LocaleName &name = m_draw->next(random);
            // A repeat is neither written nor counted. Only repeats in an unbroken row move toward
            // the limit, because every new name resets the count.
            if (m_request.unique && !seen.emplace(name.written).second) {
                if (++repeats >= mostRepeats)
                    break;
                continue;
            }
            repeats = 0;
            out.writer->writeName({name.first, name.middle, name.last, name.written, genderWord(name.sex), withMiddle});
            if (m_counter)
                m_counter->add(std::hash<std::string_view>()(name.written));
            // m_made counts only the names written, and the progress line redraws at most once
            // every 65536 of them.
            progress.update(++m_made);
        }
        // The progress line is cleared before finishing, so the messages that follow start on a
        // clean line.
        progress.clear();
        out.finish();
    }

    // The statistics go to standard error after the names, with labels padded to 16 characters,
    // for example "seed:            12345".
    void printStats() const
    {
        const auto number = [](std::uint64_t n) { return static_cast<unsigned long long>(n); };
        printCounts(m_made, m_counter);
        std::fprintf(stderr, "%-16s %llu\n", "seed:", number(m_seed));
        std::fprintf(stderr, "%-16s %s (%s, collection %s)\n", "locale:", m_locale.code.toLocal8Bit().constData(),
                     m_locale.title.toLocal8Bit().constData(), m_locale.collection.toLocal8Bit().constData());
        // A list's size is shown only when the part uses it, and middle names only when the run
        // draws them.
        const bool first = m_part != NamePart::LastOnly;
        const bool last = m_part != NamePart::FirstOnly;
        for (const auto &[label, used, part] :
             {std::tuple{"first names:", first, LocalePart::First}, std::tuple{"last names:", last, LocalePart::Last},
              std::tuple{"middle names:", m_middle != MiddleName::None, LocalePart::Middle}}) {
            if (used)
                std::fprintf(stderr, "%-16s %lld\n", label, static_cast<long long>(m_draw->listSize(part)));
            else
                std::fprintf(stderr, "%-16s not used\n", label);
        }
        std::fprintf(stderr, "%-16s at most %llu\n", "possible names:", number(m_possible));
        std::fprintf(stderr, "%-16s %.3f s\n", "time:", double(m_timer.nsecsElapsed()) / 1e9);
    }

    LocaleCollection m_locale;
    std::optional<LocaleDraw> m_draw;
    std::uint64_t m_possible = 0;
    std::uint64_t m_seed = 0;
    std::optional<DistinctCounter> m_counter;
    std::uint64_t m_made = 0;
};

} // namespace

int runLocaleGenerate(const GenerateRequest &request, const QString &localeDatabase)
{
    return LocaleRun(request).run(localeDatabase);
}

} // namespace quillfen
