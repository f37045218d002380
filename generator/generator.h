#pragma once

#include "generator/nameresults.h"

#include <QString>
#include <QStringView>

#include <functional>

namespace quillfen {

class RandomSource;

// floor(u * n) + 1 for one new draw u.
qint32 RandomIndex(RandomSource &random, qint32 n);

// Appends n names to out, two draws a name, the last name first, drawn from
// the pools out was started with. A pool with no entries keeps the current
// name of its part. progress(percent) is called whenever the whole
// percentage changes and once at 100.
void generateNames(RandomSource &random, qint32 n, NameResults &out, const DrawPool &firsts, const DrawPool &lasts,
                   const std::function<void(int percent)> &progress);

} // namespace quillfen
