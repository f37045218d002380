// The name-file reader over any bytes, handed over in blocks of any size.
// The first bytes choose the block sizes and where the sink stops early;
// the rest is the file.

#include "platform/failure.h"
#include "namestore/namefile.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

using namespace quillfen;

namespace {

// A seekable in-memory file whose reads return at most the next block size,
// as a pipe or a slow disk may.
class BlockDevice final : public QIODevice
{
public:
    BlockDevice(QByteArray bytes, std::vector<qint64> blocks) : m_bytes(std::move(bytes)), m_blocks(std::move(blocks))
    {
        open(QIODevice::ReadOnly);
    }
    qint64 size() const override { return m_bytes.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 at = pos();
        // QIODevice may ask for nothing, with no buffer to copy into.
        if (at >= m_bytes.size() || maxSize <= 0)
            return 0;
        qint64 n = std::min(maxSize, m_bytes.size() - at);
        if (!m_blocks.empty())
            n = std::min(n, m_blocks[size_t(m_next++ % m_blocks.size())]);
        std::memcpy(data, m_bytes.constData() + at, size_t(n));
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    std::vector<qint64> m_blocks;
    size_t m_next = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    std::vector<qint64> blocks(input.ConsumeIntegralInRange<size_t>(0, 4));
    for (qint64 &block : blocks)
        block = input.ConsumeIntegralInRange<qint64>(1, 70000);
    const int stopAfter = input.ConsumeIntegralInRange<int>(-1, 64); // -1: read to the end
    const std::vector<char> rest = input.ConsumeRemainingBytes<char>();

    BlockDevice device(QByteArray(rest.data(), qsizetype(rest.size())), std::move(blocks));
    NameFileReader reader(device);
    int names = 0;
    try {
        reader.read([&](QStringView name, PieceEnd) {
            // Names are never empty and never hold a line end.
            if (name.isEmpty() || name.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('\n')))
                __builtin_trap();
            return ++names != stopAfter;
        });
    } catch (const Failure &) {
    }
    return 0;
}
