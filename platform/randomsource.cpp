/*
 * Seeds the random engine from the local time of day, in seconds with fraction.
 */
#include "platform/randomsource.h"

#include <QDateTime>

#include <bit>

namespace quillfen {

void TimeSeededRandom::seed(float secondsSinceMidnight)
{
    // The float's bits, not its value cut to an integer, so 12.25 and 12.5 give different
    // sequences.
    m_engine.seed(std::bit_cast<std::uint32_t>(secondsSinceMidnight));
}

float secondsSinceMidnight()
{
    return float(QTime::currentTime().msecsSinceStartOfDay()) / 1000.0f;
}

} // namespace quillfen
