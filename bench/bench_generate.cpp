// A million names from the built-in lists: from the click on "Start
// Generating" to the results window shown, through the real windows on the
// offscreen platform; and the bare generation loop for comparison.

#include "benchutil.h"
#include "fixture.h"
#include "app/form1.h"
#include "results/form2.h"
#include "generator/generator.h"
#include "namestore/namelistmodel.h"
#include "results/resultsmodel.h"
#include "platform/randomsource.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

using namespace quillfen;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::MainWindowBench b;
    Form1 *form = b.form.get();
    TimeSeededRandom &random = b.random;
    form->show();
    QCoreApplication::processEvents();
    // Each click of PushButton1 below works from this count, as typed by a user.
    form->findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(QStringLiteral("1000000"));
    auto *start = form->findChild<QPushButton *>(QStringLiteral("PushButton1"));

    // Resident memory is read before the first run and after the last; the difference is what
    // stays held with the last run's million names in the results window.
    const double before = bench::residentMiB();
    // 7 runs. Each one after the first starts by calling PushButton8_Click on the results window
    // left by the run before.
    const auto windows = bench::timeRuns("1,000,000 names, click to results window shown", 7, [&] {
        if (form->hasForm2())
            form->form2().PushButton8_Click();
        start->click();
        QCoreApplication::processEvents(); // the results window paints
    });
    const double after = bench::residentMiB();
    std::printf("rows in the results window: %lld\n", qlonglong(form->form2().results().count()));
    std::printf("process growth with a million names held: %.1f MiB (%.1f -> %.1f MiB)\n", after - before, before,
                after);

    // The pools are built once, outside the timing, so the bare loop measures generation alone.
    const auto firsts = preparedPool(form->firstNames().rows());
    const auto lasts = preparedPool(form->lastNames().rows());
    const auto bare = bench::timeRuns("1,000,000 names, bare generation loop", 7, [&] {
        NameResults rows;
        rows.start(firsts, lasts, NamePart::FirstAndLast);
        generateNames(random, 1000000, rows, *firsts, *lasts, [](int) {});
    });
    // The per-run times are copied and sorted, so the median of 7 is at index 3. The ratio divides
    // the windows' median by the bare loop's.
    std::vector<double> throughWindows = windows;
    std::vector<double> loopOnly = bare;
    std::sort(throughWindows.begin(), throughWindows.end());
    std::sort(loopOnly.begin(), loopOnly.end());
    std::printf("windows overhead: %.2fx the bare loop (median)\n",
                throughWindows[throughWindows.size() / 2] / loopOnly[loopOnly.size() / 2]);
    return 0;
}
