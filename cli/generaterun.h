#pragma once

#include "cli/commandline.h"
#include "export/namewriter.h"
#include "export/output.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace quillfen {

class DistinctCounter;

// What a run of generate does alike on the built-in lists and on a locale's
// collection: its messages, its output and writer, its failures, its counts.

// "quillfen: <message>" on standard error.
void printError(const QString &message);

// What a run of either kind holds from the start: the request, the part and
// middle drawn (a middle part only with full names), the count, the clock.
class GenerateRunBase
{
protected:
    explicit GenerateRunBase(const GenerateRequest &request)
        : m_request(request), m_part(request.part),
          m_middle(request.part == NamePart::FirstAndLast ? request.middle : MiddleName::None),
          m_count(std::uint64_t(request.count))
    {
        m_timer.start();
    }

    const GenerateRequest &m_request;
    const NamePart m_part;
    const MiddleName m_middle;
    const std::uint64_t m_count;
    QElapsedTimer m_timer;
};

// 2 with a message when a workbook is asked for more rows than it holds,
// else 0.
int refuseTooManyRows(const GenerateRequest &request, std::uint64_t count);

// The output (standard output unless a file is named) and the writer of the
// request's format. The writer writes into the output, so it is declared
// after it and goes first.
struct GenerateOutput {
    // Null once a workbook writer holds it.
    std::unique_ptr<Output> output;
    std::unique_ptr<NameWriter> writer;

    // Ends the writing and puts the output in place.
    void finish();
};
// A locale's CSV also has the name as written; gender goes into JSON Lines.
GenerateOutput openGenerateOutput(const GenerateRequest &request, NamePart part, bool withMiddle,
                                  bool nameColumn, std::string_view gender);

// Runs draw, turning a failure into its message: false when it failed.
bool drawReportingFailures(const std::function<void()> &draw);

// The message of a unique run that stopped short.
void reportShortfall(std::uint64_t made, std::uint64_t count, std::uint64_t repeatsInARow);

// The first lines of --stats: names written, distinct names, duplicates.
void printCounts(std::uint64_t made, const std::optional<DistinctCounter> &counter);

} // namespace quillfen
