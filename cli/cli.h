#pragma once

#include <QByteArray>
#include <QList>

namespace quillfen {

struct Locations;

// The program with arguments, as the system passed them: runs the command headless (a QCoreApplication
// must exist, no display is needed) and returns the exit status: 0 done,
// 1 failed, 2 wrong use.
int runCommandLine(const QList<QByteArray> &arguments, const Locations &locations);

} // namespace quillfen
