// The list panels' and the results window's models under Qt's model tester,
// through the changes the windows make: a column added, rows appended,
// removed, replaced and cleared.

#include "namestore/namelistmodel.h"
#include "generator/nameresults.h"
#include "results/resultsmodel.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include <memory>

using namespace quillfen;

namespace {

// Drives NameListModel and ResultsModel under QAbstractItemModelTester, which checks every signal
// they emit. Alongside it, SignalMirror counts rows and columns from those signals alone, so a
// change made without a signal shows up as a mismatch in matches(). namesOf turns UTF-16 literals
// into NameRows, which feed both the models' assign and preparedPool. Each test takes its model
// through the same changes the windows make, in order: a column added, rows appended or drawn, one
// row removed, the whole list replaced, and then cleared.
NameRows namesOf(std::initializer_list<const char16_t *> names)
{
    NameRows rows;
    for (const char16_t *name : names)
        rows.append(QStringView(name));
    return rows;
}

// The row and column counts a view learns from the model's signals alone:
// the tester checks the signals that come, this catches the ones that do not.
struct SignalMirror {
    // Starts from the model's counts at construction and then follows only inserts, removals,
    // added columns and resets. For example, rowsInserted for rows 3 to 5 adds 3.
    explicit SignalMirror(QAbstractItemModel &observed)
        : model(observed), rows(observed.rowCount()), columns(observed.columnCount())
    {
        QObject::connect(&observed, &QAbstractItemModel::rowsInserted,
                         [this](auto, int first, int last) { rows += last - first + 1; });
        QObject::connect(&observed, &QAbstractItemModel::rowsRemoved,
                         [this](auto, int first, int last) { rows -= last - first + 1; });
        QObject::connect(&observed, &QAbstractItemModel::columnsInserted,
                         [this](auto, int first, int last) { columns += last - first + 1; });
        // On a reset the mirror rereads both counts, so assign and clear may announce a reset
        // instead of row signals.
        QObject::connect(&observed, &QAbstractItemModel::modelReset, [this] {
            rows = model.rowCount();
            columns = model.columnCount();
        });
    }
    bool matches() const { return rows == model.rowCount() && columns == model.columnCount(); }

    QAbstractItemModel &model;
    int rows;
    int columns;
};

} // namespace

class tst_Models : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listModel_data()
    {
        QTest::addColumn<bool>("columnFirst");
        // The load steps add the column before the rows; the rows stay
        // addressable when they come first.
        QTest::newRow("column first") << true;
        QTest::newRow("rows first") << false;
    }

    void listModel()
    {
        QFETCH(bool, columnFirst);
        NameListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        SignalMirror view(model);
        // Only the position of addColumn moves between the two data rows; the appended names are
        // the same.
        if (columnFirst)
            model.addColumn(QStringLiteral("Names"));
        for (const char16_t *name : {u"Anna", u"Bob", u"Çelik"})
            model.append(QStringView(name));
        if (!columnFirst)
            model.addColumn(QStringLiteral("Names"));
        QVERIFY(view.matches());
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Names"));
        // removeAt and text take 1-based positions, while index() is 0-based. So removeAt(2) drops
        // Bob, the second row, and the persistent index on Çelik moves from row 2 to row 1.
        const QPersistentModelIndex last = model.index(2, 0);
        model.removeAt(2);
        QVERIFY(view.matches());
        QCOMPARE(last.row(), 1);
        QCOMPARE(model.texts(), QStringList({QStringLiteral("Anna"), QStringLiteral("Çelik")}));
        QCOMPARE(model.data(model.index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("Çelik"));
        model.assign(namesOf({u"Zoe", u"Ärne", u"Łukasz", u"zoe"}));
        QVERIFY(view.matches());
        QCOMPARE(model.rowCount(), 4);
        // text(4) is the fourth of four rows, "zoe". index(4, 0) lies past the last row, and
        // index(0, 1) fails because the model has only one column.
        QCOMPARE(model.text(4), QStringLiteral("zoe"));
        QVERIFY(!model.index(4, 0).isValid());
        QVERIFY(!model.index(0, 1).isValid());
        model.clear();
        QVERIFY(view.matches());
        QCOMPARE(model.rowCount(), 0);
    }

    // Rows drawn from prepared pools, as the main window hands them over.
    void resultsModel()
    {
        const auto firsts = preparedPool(namesOf({u"anna", u"mary ann"}));
        const auto lasts = preparedPool(namesOf({u"o'brien"}));
        ResultsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        SignalMirror view(model);
        model.addColumn(QStringLiteral("Generated Names"));
        for (const NamePart part : {NamePart::FirstAndLast, NamePart::FirstOnly, NamePart::LastOnly}) {
            NameResults rows;
            rows.start(firsts, lasts, part);
            // Each prepared first name is drawn once, paired with last-name index 0 (the only last
            // name), or with kNone when only first names are made.
            for (std::int32_t first = 0; first < firsts->size(); ++first)
                rows.appendDrawn(first, part == NamePart::FirstOnly ? NameResults::kNone : 0);
            // The expected texts are read before rows is moved into the model.
            const QStringList expected = [&] {
                QStringList texts;
                for (qsizetype i = 0; i < rows.size(); ++i)
                    texts << rows.text(i);
                return texts;
            }();
            // Each pass of the loop replaces the previous part's rows on the same model.
            model.assign(std::move(rows));
            QVERIFY(view.matches());
            QCOMPARE(model.rowCount(), int(firsts->size()));
            QCOMPARE(model.texts(), expected);
            QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), expected.first());
            // The model answers only the display role, so the edit role gives an invalid QVariant.
            QVERIFY(!model.data(model.index(0, 0), Qt::EditRole).isValid());
        }
        model.clear();
        QVERIFY(view.matches());
        QCOMPARE(model.rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_Models)
#include "tst_models.moc"
