// Importing a file of 1,000,000 names into the user's last names, and
// reading a 200 MB name file to show that memory stays flat.

#include "benchutil.h"
#include "fixture.h"
#include "app/form1.h"
#include "app/importer.h"
#include "namestore/namefile.h"
#include "namestore/namelistmodel.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>

#include <ctime>
#include <random>

using namespace quillfen;

namespace {

// Writes count lines, each a stem plus a number under 100000, ended by CRLF. The fixed seed 7
// makes every run write the same names. Two stems are not ASCII and one holds an apostrophe.
QString writeNames(const QString &path, qint64 count)
{
    static const char *const stems[] = {"Smith",    "Garcia", "Nguyen", "O'Brien",
                                        "Kowalski", "Jones",  "Müller", "Ødegaard"};
    std::mt19937 engine(7);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray block;
    for (qint64 i = 0; i < count; ++i) {
        block.append(stems[engine() % 8]);
        block.append(QByteArray::number(qulonglong(engine() % 100000)));
        block.append("\r\n");
        // The block is written out once it passes 1 << 20 = 1,048,576 bytes, so the writer's
        // memory stays flat even for 16,000,000 lines.
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
    return path;
}

// Processor time of this thread in milliseconds.
double cpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::MainWindowBench b;
    Fixture &f = b.fixture;
    Form1 *form = b.form.get();
    // Option8 is the choice the delete handlers treat as the user's lists, the list this import
    // fills.
    form->findChild<QRadioButton *>(QStringLiteral("Option8"))->click();
    const QString names = writeNames(f.path(QStringLiteral("million.txt")), 1000000);

    // Processor time is taken around all 5 runs together and divided by 5 below.
    const double cpuStart = cpuMilliseconds();
    bench::timeRuns("import of a 1,000,000-line file (target <= 800 ms)", 5, [&] {
        // Clearing before each run leaves only the last run's boxes for the check after the loop.
        f.dialogs.clear();
        FileToListview(f.services, form, names, ImportKind::LastNames, NameSource::User);
    });
    // The commits' syncs wait on the disk: the processor time is the steadier figure.
    std::printf("%-58s mean %10.1f ms processor time\n", "", (cpuMilliseconds() - cpuStart) / 5);
    if (!f.dialogs.shown.isEmpty())
        std::printf("unexpected box: %s\n", qPrintable(f.dialogs.shown.first().text));

    // Emptying user_lastname and refilling the panels gives the timed click below the same start
    // as a first import.
    execSql(f.databaseFile(), QStringLiteral("delete from user_lastname"));
    form->RefreshNameLists();
    // The fixture's dialogs answer the open-files dialog with this one path, so loadNames takes
    // its single-file branch.
    f.dialogs.answers << names;
    bench::timeRuns("\"Load Last Names From File\" click, import and refill", 1,
                    [&] { form->findChild<QPushButton *>(QStringLiteral("PushButton7"))->click(); });
    std::printf("last-name panel after the import: %lld rows\n", qlonglong(form->lastNames().count()));

    // The reader alone over a large file: memory must not follow the size.
    const QString large = writeNames(f.path(QStringLiteral("large.txt")), 16000000);
    std::printf("large file: %.0f MB\n", double(QFileInfo(large).size()) / 1e6);
    const double before = bench::residentMiB();
    qint64 count = 0;
    double peak = before;
    bench::timeRuns("read the large file (no database)", 1, [&] {
        QFile file(large);
        file.open(QIODevice::ReadOnly);
        // The resident size is sampled once every 1,048,576 names (mask 0xfffff), about 15 times
        // over 16,000,000 names, so sampling barely slows the read.
        NameFileReader(file).read([&](QStringView, PieceEnd) {
            if ((++count & 0xfffff) == 0)
                peak = std::max(peak, bench::residentMiB());
            return true;
        });
    });
    std::printf("names read: %lld; resident memory %.1f MiB before, %.1f MiB at most while reading\n", qlonglong(count),
                before, peak);
    return 0;
}
