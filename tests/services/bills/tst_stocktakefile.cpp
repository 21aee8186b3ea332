/*
 * Tests StocktakeFile::parse and read, which turn stock-count text into barcode and quantity rows.
 * parse takes the text, the chosen separator and a row capacity. It returns the rows read so far
 * and, at the first bad line, that line's number and an error naming it. read loads a file and
 * throws an Io Error when the file is missing.
 */
#include "core/Error.h"
#include "services/bills/StocktakeFile.h"

#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using Sep = StocktakeFile::Separator;

// Registers the separator enum so it can be a column in parse_data and be fetched with QFETCH.
Q_DECLARE_METATYPE(qv::StocktakeFile::Separator)

namespace {

// "code=qty;code=qty" of the rows read.
QString summary(const StocktakeFile::Result& r)
{
    // Quantities print with four decimals, so 12 appears as 12.0000 in the expected strings.
    QStringList out;
    for (const StocktakeFile::Row& row : r.rows)
        out << row.barcode + QLatin1Char('=') + row.qty.toString();
    return out.join(QLatin1Char(';'));
}

} // namespace

class TestStocktakeFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Sep>("separator");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("errorLine"); // 0: read to the end

        QTest::newRow("comma") << "6901,12\n6902,3.5\n"
                               << Sep::Comma << 1000 << "6901=12.0000;6902=3.5000" << 0;
        QTest::newRow("tab") << "6901\t12\r\n6902\t-1\r\n"
                             << Sep::Tab << 1000 << "6901=12.0000;6902=-1.0000" << 0;
        // A run of blanks also separates barcode from quantity whichever separator is chosen. A
        // tab is accepted when comma is chosen, but a comma is not accepted when tab is chosen.
        QTest::newRow("blanks with comma chosen")
            << "6901 12\n6902   7" << Sep::Comma << 1000 << "6901=12.0000;6902=7.0000" << 0;
        QTest::newRow("blanks with tab chosen") << "6901 12" << Sep::Tab << 1000 << "6901=12.0000" << 0;
        QTest::newRow("blanks around the comma")
            << " 6901 , 12 " << Sep::Comma << 1000 << "6901=12.0000" << 0;
        QTest::newRow("third field ignored") << "6901,12,extra" << Sep::Comma << 1000 << "6901=12.0000" << 0;
        QTest::newRow("empty lines skipped") << "\n6901,1\n\n6902,2\n"
                                             << Sep::Comma << 1000 << "6901=1.0000;6902=2.0000" << 0;
        QTest::newRow("tab file read with comma chosen")
            << "6901\t12" << Sep::Comma << 1000 << "6901=12.0000" << 0;
        QTest::newRow("comma file read with tab chosen stops") << "6901,12" << Sep::Tab << 1000 << "" << 1;
        // Reading stops at the first bad line: earlier rows are kept, later ones are not read, and
        // errorLine is that line's 1-based number.
        QTest::newRow("no quantity stops, earlier rows kept")
            << "6901,1\n6902\n6903,3" << Sep::Comma << 1000 << "6901=1.0000" << 2;
        QTest::newRow("not a number stops")
            << "6901,1\n6902,2\n6903,abc\n6904,4" << Sep::Comma << 1000 << "6901=1.0000;6902=2.0000" << 3;
        QTest::newRow("empty quantity between separators") << "6901,,5" << Sep::Comma << 1000 << "" << 1;
        QTest::newRow("trailing separator only") << "6901," << Sep::Comma << 1000 << "" << 1;
        // With capacity 2, reading stops after b, so the bad line d,x is never reached and there
        // is no error. Capacity 0 reads nothing.
        QTest::newRow("capacity drops the rest")
            << "a,1\nb,2\nc,3\nd,x" << Sep::Comma << 2 << "a=1.0000;b=2.0000" << 0;
        QTest::newRow("no capacity") << "a,1" << Sep::Comma << 0 << "" << 0;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(Sep, separator);
        QFETCH(int, capacity);
        QFETCH(QString, rows);
        QFETCH(int, errorLine);
        const StocktakeFile::Result r = StocktakeFile::parse(text, separator, capacity);
        QCOMPARE(summary(r), rows);
        QCOMPARE(r.errorLine, errorLine);
        // ok() must hold exactly for the rows where errorLine is 0.
        QCOMPARE(r.ok(), errorLine == 0);
        // The error text must name the line as 第N行.
        if (errorLine > 0)
            QVERIFY(r.error.contains(QStringLiteral("第%1行").arg(errorLine)));
    }

    void thousandRowsAtMost()
    {
        QString text;
        for (int i = 1; i <= 1200; ++i)
            text += QStringLiteral("BC%1,%2\n").arg(i).arg(i % 7);
        // No capacity is passed, so the default limits the result to kMaxRows, the first 1000
        // rows, with no error for the 200 dropped. The last kept quantity is 1000 % 7 = 6.
        const StocktakeFile::Result r = StocktakeFile::parse(text, Sep::Comma);
        QVERIFY(r.ok());
        QCOMPARE(r.rows.size(), StocktakeFile::kMaxRows);
        QCOMPARE(r.rows.first().barcode, QStringLiteral("BC1"));
        QCOMPARE(r.rows.last().barcode, QStringLiteral("BC1000"));
        QCOMPARE(r.rows.last().qty, Decimal::fromInt(1000 % 7));
    }

    void readsFiles()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString name = dir.filePath(QStringLiteral("pd.txt"));
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file starts with a UTF-8 byte order mark and holds a non-ASCII barcode, so read must
        // drop the mark from the first barcode and decode the text as UTF-8.
        f.write("\xEF\xBB\xBF"
                "6901\t2\n\xE6\x9D\xA1\xE7\xA0\x81\t3\n"); // BOM, then "条码"
        f.close();
        const StocktakeFile::Result r = StocktakeFile::read(name, Sep::Tab);
        QVERIFY(r.ok());
        QCOMPARE(summary(r), QStringLiteral("6901=2.0000;条码=3.0000"));
        // A missing file is reported as an exception of kind Io, not as a Result with an error
        // line.
        try {
            StocktakeFile::read(dir.filePath(QStringLiteral("missing.txt")), Sep::Tab);
            QFAIL("a missing file was read");
        } catch (const Error& e) {
            QCOMPARE(e.kind(), Error::Kind::Io);
        }
    }
};

QTEST_GUILESS_MAIN(TestStocktakeFile)
#include "tst_stocktakefile.moc"
