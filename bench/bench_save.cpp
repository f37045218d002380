// Saving a million generated names: to results.txt, and into a two-cell
// workbook, through "Save Results" on the results window.

#include "benchutil.h"
#include "fixture.h"
#include "form1.h"
#include "form2.h"
#include "namelistmodel.h"
#include "randomsource.h"
#include "spreadsheet.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>

#include <sys/resource.h>

using namespace quillfen;

namespace {

// User and system time of this process so far.
double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::MainWindowBench b;
    Fixture &f = b.fixture;
    Form1 *form = b.form.get();
    XlsxSpreadsheet sheet(f.shell);
    f.services.spreadsheet = &sheet;
    form->findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(QStringLiteral("1000000"));
    form->findChild<QPushButton *>(QStringLiteral("PushButton1"))->click();
    Form2 &results = form->form2();
    results.findChild<QLineEdit *>(QStringLiteral("Text2"))->setText(f.folder());
    auto *save = results.findChild<QPushButton *>(QStringLiteral("PushButton2"));

    bench::timeRuns("1,000,000 names to results.txt", 7, [&] { save->click(); });
    std::printf("results.txt: %.1f MB\n", double(QFileInfo(f.path(QStringLiteral("results.txt"))).size()) / 1e6);

    results.findChild<QRadioButton *>(QStringLiteral("Option5"))->click();
    const double before = bench::residentMiB();
    // Processor time too: on a busy machine it moves less than the clock.
    constexpr int kWorkbookRuns = 3;
    const double cpuBefore = processorSeconds();
    bench::timeRuns("1,000,000 names to a two-cell workbook", kWorkbookRuns, [&] { save->click(); });
    const double cpu = (processorSeconds() - cpuBefore) / kWorkbookRuns;
    const double after = bench::residentMiB();
    std::printf("workbook: %.1f MB, %.0f ms of processor time a save; resident memory %.1f -> %.1f MiB\n",
                double(QFileInfo(sheet.lastFile()).size()) / 1e6, cpu * 1e3, before, after);
    if (f.dialogs.shown.size() != 7)
        std::printf("unexpected boxes: %lld\n", qlonglong(f.dialogs.shown.size()));
    return 0;
}
