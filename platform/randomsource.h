#pragma once

#include <cstdint>
#include <random>

namespace quillfen {

// The process's one uniform sequence of reals in [0, 1).
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    virtual void seed(float secondsSinceMidnight) = 0;
    virtual double next() = 0;
};

class TimeSeededRandom final : public RandomSource
{
public:
    void seed(float secondsSinceMidnight) override;
    double next() override
    {
        // 53 random bits: every double in [0, 1) this can give is exact.
        return double(m_engine() >> 11) * 0x1.0p-53;
    }

private:
    std::mt19937_64 m_engine;
};

// Seconds since local midnight, with fraction, as the seed wants it.
float secondsSinceMidnight();

} // namespace quillfen
