// Refilling the list panels from the shipped database, "Both" selected:
// 5,163 distinct first names and 88,799 last names.

#include "benchutil.h"
#include "fixture.h"
#include "form1.h"
#include "namelistmodel.h"

#include <QApplication>
#include <QStandardPaths>

using namespace quillfen;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::MainWindowBench b;
    Form1 *form = b.form.get();
    form->show();
    std::printf("rows: %lld first names, %lld last names\n", qlonglong(form->firstNames().count()),
                qlonglong(form->lastNames().count()));
    bench::timeRuns("RefreshNameLists, built-in list, Both", 21, [&] { form->RefreshNameLists(); });
    return 0;
}
