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

using namespace quillfen;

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
    bench::timeRuns("1,000,000 names to a two-cell workbook", 1, [&] { save->click(); });
    const double after = bench::residentMiB();
    std::printf("workbook: %.1f MB; resident memory %.1f -> %.1f MiB\n",
                double(QFileInfo(sheet.lastFile()).size()) / 1e6, before, after);
    if (f.dialogs.shown.size() != 7)
        std::printf("unexpected boxes: %lld\n", qlonglong(f.dialogs.shown.size()));
    return 0;
}
