/*
 * Helpers shared by the generate runs: prefixed error lines, the workbook row limit, opening the
 * output together with the writer for its format, running a draw with its failures turned into
 * messages, and the closing counts. GenerateOutput pairs the writer with its Output, and finish
 * must be called after the last name is written.
 */
#include "cli/generaterun.h"

#include "cli/commandline.h"
#include "cli/runstats.h"
#include "export/workbook.h"
#include "platform/failure.h"
#include "platform/filesystem.h"

#include <cstdio>
#include <new>

namespace quillfen {

void printError(const QString &message)
{
    std::fprintf(stderr, "quillfen: %s\n", message.toLocal8Bit().constData());
}

int refuseTooManyRows(const GenerateRequest &request, std::uint64_t count)
{
    // Only workbooks have a row limit; going over it gives status 2.
    if (request.format != OutputFormat::Workbook || count <= kWorkbookRows)
        return 0;
    printError(QStringLiteral("A workbook holds at most %1 rows; %2 were asked for.").arg(kWorkbookRows).arg(count));
    return 2;
}

void GenerateOutput::finish()
{
    // The workbook commits its own output when it closes.
    writer->finish();
    // After a workbook is opened, output is empty because the writer took ownership of it, so only
    // the other formats commit here.
    if (output)
        output->commit();
}

GenerateOutput openGenerateOutput(const GenerateRequest &request, NamePart part, bool withMiddle, bool nameColumn,
                                  std::string_view gender)
{
    GenerateOutput opened;
    // An empty output path means standard output.
    opened.output = request.output.isEmpty() ? Output::standardOutput()
                                             : Output::open(request.output, shownPath(request.output));
    // The reference is taken before the workbook case moves the pointer away. The other writers
    // keep it, while opened.output goes on owning the stream.
    Output &output = *opened.output;
    switch (request.format) {
    case OutputFormat::Workbook:
        opened.writer = makeWorkbookWriter(std::move(opened.output), part, request.cells);
        break;
    case OutputFormat::Csv:
        opened.writer = nameColumn ? makeCsvWriterWithName(output, part, withMiddle)
                                   : makeCsvWriter(output, part, withMiddle);
        break;
    case OutputFormat::Jsonl:
        opened.writer = makeJsonlWriter(output, part, gender);
        break;
    case OutputFormat::Text:
        opened.writer = makeTextWriter(output, part, request.crlf);
        break;
    }
    return opened;
}

bool drawReportingFailures(const std::function<void()> &draw)
{
    // Failure and out-of-memory become a message and false, and any other exception passes
    // through.
    try {
        draw();
        return true;
    } catch (const Failure &failure) {
        printError(failure.description());
    } catch (const std::bad_alloc &) {
        printError(QStringLiteral("Out of memory"));
    }
    return false;
}

void reportShortfall(std::uint64_t made, std::uint64_t count, std::uint64_t repeatsInARow)
{
    if (made < count)
        printError(QStringLiteral("Only %1 different names were made of the %2 asked for: %3 draws in a row gave "
                                  "names made before.")
                       .arg(made)
                       .arg(count)
                       .arg(repeatsInARow));
}

void printCounts(std::uint64_t made, const std::optional<DistinctCounter> &counter)
{
    // Without a counter every name made counts as distinct, so no duplicates are shown. An
    // overflowed counter turns the figures into bounds.
    const std::uint64_t distinct = counter ? counter->distinct() : made;
    const bool atLeast = counter && counter->overflowed();
    const auto number = [](std::uint64_t n) { return static_cast<unsigned long long>(n); };
    std::fprintf(stderr, "%-16s %llu\n", "names written:", number(made));
    std::fprintf(stderr, "%-16s %s%llu\n", "distinct names:", atLeast ? "at least " : "", number(distinct));
    std::fprintf(stderr, "%-16s %s%llu\n", "duplicates:", atLeast ? "at most " : "", number(made - distinct));
}

} // namespace quillfen
