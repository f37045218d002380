// The list panels' and the results window's models under Qt's model tester,
// through the changes the windows make: a column added, rows appended,
// removed, replaced and cleared.

#include "namelistmodel.h"
#include "nameresults.h"
#include "resultsmodel.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include <memory>

using namespace quillfen;

namespace {

NameRows namesOf(std::initializer_list<const char16_t *> names)
{
    NameRows rows;
    for (const char16_t *name : names)
        rows.append(QStringView(name));
    return rows;
}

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
        if (columnFirst)
            model.addColumn(QStringLiteral("Names"));
        for (const char16_t *name : {u"Anna", u"Bob", u"Çelik"})
            model.append(QStringView(name));
        if (!columnFirst)
            model.addColumn(QStringLiteral("Names"));
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Names"));
        model.removeAt(2);
        QCOMPARE(model.texts(), QStringList({QStringLiteral("Anna"), QStringLiteral("Çelik")}));
        QCOMPARE(model.data(model.index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("Çelik"));
        model.assign(namesOf({u"Zoe", u"Ärne", u"Łukasz", u"zoe"}));
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.text(4), QStringLiteral("zoe"));
        QVERIFY(!model.index(4, 0).isValid());
        QVERIFY(!model.index(0, 1).isValid());
        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }

    // Rows drawn from prepared pools, as the main window hands them over.
    void resultsModel()
    {
        const auto firsts = preparedPool(namesOf({u"anna", u"mary ann"}));
        const auto lasts = preparedPool(namesOf({u"o'brien"}));
        ResultsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.addColumn(QStringLiteral("Generated Names"));
        for (const NamePart part : {NamePart::FirstAndLast, NamePart::FirstOnly, NamePart::LastOnly}) {
            NameResults rows;
            rows.start(firsts, lasts, part);
            for (std::int32_t first = 0; first < firsts->size(); ++first)
                rows.appendDrawn(first, part == NamePart::FirstOnly ? NameResults::kNone : 0);
            const QStringList expected = [&] {
                QStringList texts;
                for (qsizetype i = 0; i < rows.size(); ++i)
                    texts << rows.text(i);
                return texts;
            }();
            model.assign(std::move(rows));
            QCOMPARE(model.rowCount(), int(firsts->size()));
            QCOMPARE(model.texts(), expected);
            QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), expected.first());
            QVERIFY(!model.data(model.index(0, 0), Qt::EditRole).isValid());
        }
        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_Models)
#include "tst_models.moc"
