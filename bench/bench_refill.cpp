// Refilling the list panels: the shipped database with "Both" selected
// (5,163 distinct first names and 88,799 last names), then a user list of
// 1,000,000 first names, some of them accented.

#include "benchutil.h"
#include "platform/database.h"
#include "fixture.h"
#include "app/form1.h"
#include "namestore/namelistmodel.h"

#include <QApplication>
#include <QRadioButton>
#include <QStandardPaths>

#include <ctime>
#include <random>

using namespace quillfen;

namespace {

void fillUserFirstNames(const QString &databaseFile, int count)
{
    static const char16_t *const stems[] = {u"Smith", u"garcía", u"NGUYEN", u"Ødegaard", u"kowalski",
                                            u"Jones", u"Müller", u"ÉLODIE", u"straße",   u"Zoë",
                                            u"anna",  u"Łukasz", u"Çelik",  u"zoe",      u"Ärne"};
    std::mt19937 engine(7);
    DbConnection db;
    db.open(databaseFile);
    db.begin();
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf16(stems[engine() % 15]) + QString::number(engine() % 100000);
        db.execute("insert into user_firstname (firstname) values (?)", name);
    }
    db.commit();
}

// Processor time of the process in milliseconds (the refill works on two
// threads): steadier than the clock on a busy machine.
double cpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

template <typename Work> void timeRefills(const char *label, int runs, Work &&work)
{
    const double start = cpuMilliseconds();
    bench::timeRuns(label, runs, work);
    std::printf("%-58s mean %10.1f ms processor time\n", "", (cpuMilliseconds() - start) / runs);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::MainWindowBench b;
    Form1 *form = b.form.get();
    form->show();
    std::printf("rows: %lld first names, %lld last names\n", qlonglong(form->firstNames().count()),
                qlonglong(form->lastNames().count()));
    timeRefills("RefreshNameLists, built-in list, Both", 21, [&] { form->RefreshNameLists(); });

    fillUserFirstNames(b.fixture.databaseFile(), 1000000);
    form->findChild<QRadioButton *>(QStringLiteral("Option8"))->click();
    std::printf("rows: %lld user first names\n", qlonglong(form->firstNames().count()));
    timeRefills("refill of a 1,000,000-name user list (target <= 500 ms)", 7, [&] { form->RefreshNameLists(); });
    return 0;
}
