#include "cli/runstats.h"

#include <sys/stat.h>
#include <unistd.h>

namespace quillfen {

DistinctCounter::DistinctCounter(std::uint64_t space)
{
    if (space <= kBitmapLimit) {
        // calloc: pages the run never touches cost no memory.
        const size_t words = size_t((space + 63) / 64);
        m_bits.reset(static_cast<std::uint64_t *>(std::calloc(words ? words : 1, sizeof(std::uint64_t))));
    }
}

namespace {

// Standard output on the terminal of standard error: the names would be
// written into the line, and their scrolling shows the progress anyway.
bool outputOnSameTerminal()
{
    struct stat out {
    };
    struct stat err {
    };
    return isatty(STDOUT_FILENO) == 1 && ::fstat(STDOUT_FILENO, &out) == 0 && ::fstat(STDERR_FILENO, &err) == 0
           && out.st_rdev == err.st_rdev;
}

} // namespace

ProgressLine::ProgressLine(std::uint64_t total)
    : m_total(total), m_enabled(isatty(STDERR_FILENO) == 1 && !outputOnSameTerminal())
{
    m_timer.start();
}

ProgressLine::~ProgressLine()
{
    clear();
}

void ProgressLine::show(std::uint64_t done)
{
    const qint64 elapsed = m_timer.elapsed();
    if (elapsed < 1000 || elapsed - m_lastDrawn < 100)
        return;
    m_lastDrawn = elapsed;
    m_shown = true;
    const double percent = m_total ? 100.0 * double(done) / double(m_total) : 100.0;
    std::fprintf(stderr, "\rquillfen: %5.1f %% (%llu of %llu names)", percent, static_cast<unsigned long long>(done),
                 static_cast<unsigned long long>(m_total));
    std::fflush(stderr);
}

void ProgressLine::clear()
{
    if (m_shown) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        m_shown = false;
    }
}

} // namespace quillfen
