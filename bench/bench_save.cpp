// Saving a million generated names: to results.txt, and into a two-cell
// workbook, through "Save Results" on the results window.

#include "benchutil.h"
#include "fixture.h"
#include "app/form1.h"
#include "results/form2.h"
#include "namestore/namelistmodel.h"
#include "platform/randomsource.h"
#include "results/resultsmodel.h"
#include "results/saving.h"
#include "platform/spreadsheet.h"
#include "export/xlsxspreadsheet.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>

#include <xlsxwriter.h>

#include <string>
#include <vector>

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
    // "text": only this figure, for paired runs against another build.
    if (argc > 1 && qstrcmp(argv[1], "text") == 0)
        return 0;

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

    // The floor in this same process: libxlsxwriter alone writing the same
    // names from texts made beforehand, nothing of the window in between.
    const NameResults &rows = results.results().rows();
    std::vector<std::string> pieces;
    pieces.reserve(size_t(rows.size()) * 2);
    std::string text;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        text.clear();
        rows.appendUtf8(i, text);
        const auto [first, second] = twoCellPieces(text);
        pieces.emplace_back(first);
        pieces.emplace_back(second);
    }
    const QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    const QByteArray file = QFile::encodeName(f.path(QStringLiteral("library alone.xlsx")));
    bench::timeRuns("the same names, libxlsxwriter alone in this process", kWorkbookRuns, [&] {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = const_cast<char *>(tmpdir.constData());
        lxw_workbook *book = workbook_new_opt(file.constData(), &options);
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (!pieces[i].empty())
                worksheet_write_string(sheet, lxw_row_t(i / 2), lxw_col_t(i % 2), pieces[i].c_str(), nullptr);
        }
        workbook_close(book);
    });
    if (f.dialogs.shown.size() != 7)
        std::printf("unexpected boxes: %lld\n", qlonglong(f.dialogs.shown.size()));
    return 0;
}
