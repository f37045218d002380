/*
 * Fills the results with n rows, each a last-name index and then a first-name index drawn from the
 * random source, and reports progress by whole percent. The draws are made even for an empty pool
 * or a None part, so every row uses up the random stream in the same way.
 */
#include "generator/generator.h"

#include "namestore/namerows.h"
#include "platform/randomsource.h"

#include <cmath>
#include <vector>

namespace quillfen {

qint32 RandomIndex(RandomSource &random, qint32 n)
{
    // A 1-based index from floor(draw × n) + 1; with n of 0 it is 1, and the caller ignores it.
    return qint32(std::floor(random.next() * double(n))) + 1;
}

void generateNames(RandomSource &random, qint32 n, NameResults &out, const DrawPool &firsts, const DrawPool &lasts,
                   const std::function<void(int percent)> &progress)
{
    if (n <= 0)
        return;
    const qint32 firstCount = firsts.size();
    const qint32 lastCount = lasts.size();
    std::int32_t first = NameResults::kNone;
    std::int32_t last = NameResults::kNone;
    // Without a part the draws are made but give no rows.
    const bool keepsRows = out.part() != NamePart::None;
    if (keepsRows)
        out.reserve(out.size() + n);
    int shown = -1;
    // The row at which the whole percentage next changes: no division a row.
    qint32 nextChange = 1;
    for (qint32 i = 1; i <= n; ++i) {
        // The last name is drawn before the first; swapping the two draws changes which name every
        // seeded row gets.
        const qint32 k = RandomIndex(random, lastCount);
        if (lastCount > 0)
            last = k - 1;
        const qint32 j = RandomIndex(random, firstCount);
        if (firstCount > 0)
            first = j - 1;
        if (keepsRows)
            out.appendDrawn(first, last);
        if (i >= nextChange) {
            shown = int(qint64(i) * 100 / n);
            progress(shown);
            // For n = 250: row 1 shows 0% and sets this to (250 + 99) / 100 = 3; at row 3, 300 /
            // 250 gives 1%.
            nextChange = qint32((qint64(shown + 1) * n + 99) / 100);
        }
    }
}

} // namespace quillfen
