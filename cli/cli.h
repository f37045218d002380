#pragma once

#include <QStringList>

namespace quillfen {

struct Locations;

// The program with arguments: runs the command headless (a QCoreApplication
// must exist, no display is needed) and returns the exit status: 0 done,
// 1 failed, 2 wrong use.
int runCommandLine(const QStringList &arguments, const Locations &locations);

} // namespace quillfen
