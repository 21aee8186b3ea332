/*
 * Checks smallToBig, which writes a Decimal as an amount in Chinese capital numerals. The rows fix
 * the format. Every place from the highest non-zero digit down to fen is written, with zeros
 * spelled 零 and their units kept. Negatives get a leading 负. Amounts round to the fen, half away
 * from zero. Above twelve integer digits, an Error of kind Overflow is thrown.
 */
#include "core/Decimal.h"
#include "core/Error.h"
#include "core/SmallToBig.h"

#include <QTest>
#include <limits>

using qv::Decimal;

class TestSmallToBig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void convert_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("capitals");
        QTest::newRow("2468.35") << "2468.35"
                                 << "贰仟肆佰陆拾捌元叁角伍分";
        QTest::newRow("100") << "100"
                             << "壹佰零拾零元零角零分";
        QTest::newRow("0.5") << "0.5"
                             << "零元伍角零分";
        QTest::newRow("-12.3") << "-12.3"
                               << "负壹拾贰元叁角零分";
        QTest::newRow("0") << "0"
                           << "零元零角零分";
        QTest::newRow("1000000000") << "1000000000"
                                    << "壹拾零亿零仟零佰零拾零万零仟零佰零拾零元零角零分";
        QTest::newRow("every digit") << "9876543210.12"
                                     << "玖拾捌亿柒仟陆佰伍拾肆万叁仟贰佰壹拾零元壹角贰分";
        QTest::newRow("fen rounds up") << "0.005"
                                       << "零元零角壹分";
        // 1.995 rounds to 2.00, carrying through jiao into yuan.
        QTest::newRow("carry into yuan") << "1.995"
                                         << "贰元零角零分";
        QTest::newRow("fen rounds down") << "0.0049"
                                         << "零元零角零分";
        // -0.005 rounds to -0.01, away from zero. The next row shows that a negative amount
        // rounding to zero still keeps its 负.
        QTest::newRow("negative rounds away") << "-0.005"
                                              << "负零元零角壹分";
        QTest::newRow("negative below a fen") << "-0.004"
                                              << "负零元零角零分";
        QTest::newRow("twelve digits") << "999999999999.99"
                                       << "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分";
        QTest::newRow("twelve digits negative")
            << "-100000000000"
            << "负壹仟零佰零拾零亿零仟零佰零拾零万零仟零佰零拾零元零角零分";
    }
    void convert()
    {
        QFETCH(QString, amount);
        QFETCH(QString, capitals);
        QCOMPARE(qv::smallToBig(Decimal::parse(amount)), capitals);
    }

    void tooLarge_data()
    {
        QTest::addColumn<qint64>("raw");
        // Raw values carry four decimal places, so this is 10^12, the first amount with thirteen
        // integer digits.
        QTest::newRow("thirteen digits") << qint64(10000000000000000);
        QTest::newRow("thirteen digits negative") << qint64(-10000000000000000);
        // 999999999999.9950 rounds at the fen to 1000000000000.00, so rounding alone pushes it
        // past twelve digits.
        QTest::newRow("rounds to thirteen digits") << qint64(9999999999999950);
        QTest::newRow("max") << std::numeric_limits<qint64>::max();
        QTest::newRow("min") << std::numeric_limits<qint64>::min();
    }
    void tooLarge()
    {
        QFETCH(qint64, raw);
        // Only a qv::Error is caught, and it must be Overflow; any other exception escapes and
        // fails the test.
        try {
            qv::smallToBig(Decimal::fromRaw(raw));
            QFAIL("no error for an amount beyond twelve integer digits");
        } catch (const qv::Error& e) {
            QCOMPARE(e.kind(), qv::Error::Kind::Overflow);
        }
    }
};

QTEST_GUILESS_MAIN(TestSmallToBig)
#include "tst_smalltobig.moc"
