#pragma once

#include "fixture.h"
#include "app/form1.h"
#include "platform/randomsource.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace quillfen::bench {

// Milliseconds of each run of work; prints the median and the best.
template <typename Work> std::vector<double> timeRuns(const char *label, int runs, Work &&work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%-58s median %8.1f ms   best %8.1f ms   (%d runs)\n", label, sorted[sorted.size() / 2], sorted.front(),
                runs);
    std::fflush(stdout);
    return times;
}

// Resident memory of this process in MiB, from /proc.
inline double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// The main window over a copy of the shipped database, loaded, with the real
// random source. Make the QApplication first.
struct MainWindowBench {
    MainWindowBench()
    {
        QStandardPaths::setTestModeEnabled(true);
        fixture.copyShippedDatabase();
        fixture.services.random = &random;
        form = fixture.loadMainWindow();
    }

    Fixture fixture;
    TimeSeededRandom random;
    std::unique_ptr<Form1> form;
};

} // namespace quillfen::bench
