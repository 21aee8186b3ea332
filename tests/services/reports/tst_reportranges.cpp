/*
 * These tests check the date ranges that ReportFilter derives from the month and year choices
 * offered to the user, and the per-category sums that ReportChartData::build computes for a chart.
 * monthChoices is data-driven: each row gives a choice, a current day and the end of the range
 * currently shown, and the expected first and last day. The row helper builds result rows that
 * share one column list, and the chart test groups four such rows by day and by product.
 */
#include "data/Row.h"
#include "services/reports/ReportChartData.h"
#include "services/reports/ReportFilter.h"

#include <QTest>

using namespace qv;

namespace {

// The values are passed in the same order as the column names, and amounts come from Latin-1 text
// through Decimal::parse.
db::Row row(const QDate& day, const QString& code, const char* money, const char* profit)
{
    // The list is static and shared, so every row built here refers to the same column-name list.
    static const auto names = std::make_shared<QStringList>(QStringList{"DDATE", "SPCODE", "SPMONEY", "MYMONEY"});
    return db::Row(names, {day, code, Decimal::parse(QString::fromLatin1(money)), Decimal::parse(QString::fromLatin1(profit))});
}

} // namespace

class TstReportRanges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // shownTo is the last day of the range on screen; some choices step from it while others start
    // from today.
    void monthChoices_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("shownTo");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const QDate mar(2024, 3, 31);
        // "This month" follows today, not the shown range: a February day in the leap year 2024
        // gives the 1st to the 29th even though March is shown.
        QTest::newRow("this month") << "本月" << QDate(2024, 2, 10) << mar << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        // Previous and next month step from the month of shownTo, so the value of today does not
        // matter for these rows.
        QTest::newRow("previous from shown March") << "上月" << QDate(2024, 8, 1) << mar << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("previous across a year") << "上月" << QDate(2024, 8, 1) << QDate(2024, 1, 31) << QDate(2023, 12, 1) << QDate(2023, 12, 31);
        QTest::newRow("next across a year") << "下月" << QDate(2024, 8, 1) << QDate(2023, 12, 31) << QDate(2024, 1, 1) << QDate(2024, 1, 31);
        // The count includes today's month, so two months in January reach back into the previous
        // December.
        QTest::newRow("two months in January") << "近2月" << QDate(2024, 1, 15) << mar << QDate(2023, 12, 1) << QDate(2024, 1, 31);
        QTest::newRow("six months in May") << "近6月" << QDate(2024, 5, 15) << mar << QDate(2023, 12, 1) << QDate(2024, 5, 31);
        // Six months ending in August start in March: August, July, June, May, April and March.
        QTest::newRow("six months in August") << "近6月" << QDate(2024, 8, 15) << mar << QDate(2024, 3, 1) << QDate(2024, 8, 31);
        QTest::newRow("this year") << "今年" << QDate(2024, 8, 15) << mar << QDate(2024, 1, 1) << QDate(2024, 12, 31);
        // Both halves are taken from today's year.
        QTest::newRow("first half") << "上半年" << QDate(2024, 8, 15) << mar << QDate(2024, 1, 1) << QDate(2024, 6, 30);
        QTest::newRow("second half") << "下半年" << QDate(2024, 8, 15) << mar << QDate(2024, 7, 1) << QDate(2024, 12, 31);
    }
    void monthChoices()
    {
        QFETCH(QString, item);
        QFETCH(QDate, today);
        QFETCH(QDate, shownTo);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        // The choice must also be among the labels offered, not only understood by monthChoice.
        QVERIFY(ReportFilter::monthChoices().contains(item));
        const auto range = ReportFilter::monthChoice(item, today, shownTo);
        // monthChoice returns an optional pair, which is empty for a label it does not know.
        QVERIFY(range);
        QCOMPARE(range->first, from);
        QCOMPARE(range->second, to);
    }

    void yearChoices()
    {
        const QDate today(2024, 6, 1);
        // Eleven year choices are offered.
        QCOMPARE(ReportFilter::yearChoices().size(), 11);
        QCOMPARE(ReportFilter::yearChoice("今年", today)->first, QDate(2024, 1, 1));
        QCOMPARE(ReportFilter::yearChoice("去年", today)->second, QDate(2023, 12, 31));
        // The current year counts, so six years up to 2024 start in 2019.
        QCOMPARE(ReportFilter::yearChoice("近6年", today)->first, QDate(2019, 1, 1));
        QCOMPARE(ReportFilter::yearChoice("近6年", today)->second, QDate(2024, 12, 31));
        QCOMPARE(ReportFilter::yearChoice("近10年", today)->first, QDate(2015, 1, 1));
        // A count beyond the offered choices gives an empty optional instead of a range.
        QVERIFY(!ReportFilter::yearChoice("近11年", today));
        // The month defaults roll over December.
        QCOMPARE(ReportFilter::monthOf(QDate(2024, 12, 5)).second, QDate(2024, 12, 31));
    }

    void chartSumsPerCategory()
    {
        ReportChart chart;
        // The third value of a category limits how many categories are kept. With 0, all three
        // days remain; with 2, only two products remain.
        chart.categories = {{"按日期", {"DDATE"}, 0}, {"按商品", {"SPCODE"}, 2}};
        chart.series = {{"SPMONEY", "金额"}, {"MYMONEY", "利润"}};
        // Two rows fall on the same day, and product A appears twice, so both groupings have to
        // add values together.
        const db::Rows rows{row(QDate(2024, 1, 2), "A", "10.5", "1"), row(QDate(2024, 1, 2), "B", "20", "2"),
                            row(QDate(2024, 1, 3), "A", "0.0001", "-3"), row(QDate(2024, 1, 4), "C", "5", "0")};
        const ChartData byDay = ReportChartData::build(chart, 0, rows);
        QCOMPARE(byDay.categories, (QStringList{"2024-01-02", "2024-01-03", "2024-01-04"}));
        // values is indexed by series first and then by category. The first day's amount is 10.5 +
        // 20, shown with four decimals.
        QCOMPARE(byDay.values[0][0].toString(), QStringLiteral("30.5000"));
        QCOMPARE(byDay.values[1][1].toString(), QStringLiteral("-3.0000"));
        // By product: the two largest by amount, largest first.
        const ChartData byProduct = ReportChartData::build(chart, 1, rows);
        // The amounts per product are A 10.5 + 0.0001 = 10.5001, B 20 and C 5, so B comes before A
        // and C is dropped by the limit of 2.
        QCOMPARE(byProduct.categories, (QStringList{"B", "A"}));
        QCOMPARE(byProduct.values[0][1].toString(), QStringLiteral("10.5001"));
        QCOMPARE(byProduct.seriesCaptions, (QStringList{"金额", "利润"}));
        // An index past the two categories gives an empty result rather than an error.
        QVERIFY(ReportChartData::build(chart, 2, rows).categories.isEmpty());
    }
};

// QTEST_MAIN creates the application object and runs every private slot of the class.
QTEST_MAIN(TstReportRanges)
#include "tst_reportranges.moc"
