/*
 * Checks the TextUtil helpers. They cover strict date validation, the last day of a month, the
 * upper-cased head of an SQL statement before its WHERE, splitting text at a separator,
 * fixed-format date and time text, and the current time as text. Each _data slot feeds table rows
 * to its matching test slot, which compares the helper's result with the expected column.
 */
#include "core/TextUtil.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTest>

using qv::TextUtil;

class TestTextUtil : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows fix the accepted form as exactly yyyy-MM-dd with two-digit month and day and
    // surrounding whitespace allowed. They also require a real calendar day under the Gregorian
    // leap rule (1900 is not a leap year, 2000 is) and reject year 0.
    void isValidDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "2024-01-31" << true;
        QTest::newRow("blanks around") << "  2024-01-31\t" << true;
        QTest::newRow("leap day") << "2024-02-29" << true;
        QTest::newRow("leap century") << "2000-02-29" << true;
        QTest::newRow("no leap day") << "2023-02-29" << false;
        QTest::newRow("no leap century") << "1900-02-29" << false;
        QTest::newRow("day 31 of April") << "2024-04-31" << false;
        QTest::newRow("month 13") << "2024-13-01" << false;
        QTest::newRow("month 0") << "2024-00-10" << false;
        QTest::newRow("day 0") << "2024-01-00" << false;
        QTest::newRow("year 0") << "0000-01-01" << false;
        QTest::newRow("short month") << "2024-1-31" << false;
        QTest::newRow("slashes") << "2024/01/31" << false;
        QTest::newRow("no separators") << "20240131" << false;
        QTest::newRow("with time") << "2024-01-31 10:00:00" << false;
        QTest::newRow("trailing text") << "2024-01-31x" << false;
        QTest::newRow("letters") << "abcd-ef-gh" << false;
        // Full-width digits are rejected even though they count as numbers to QChar.
        QTest::newRow("full-width digits") << "２０２４-01-31" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isValidDate()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(TextUtil::isValidDate(text), valid);
    }

    // The result keeps the year and month and moves to the month's last day; an invalid date stays
    // invalid.
    void lastDayOfMonth_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("last");
        QTest::newRow("leap February") << QDate(2024, 2, 10) << QDate(2024, 2, 29);
        QTest::newRow("February") << QDate(2023, 2, 1) << QDate(2023, 2, 28);
        QTest::newRow("century February") << QDate(1900, 2, 1) << QDate(1900, 2, 28);
        QTest::newRow("leap century February") << QDate(2000, 2, 1) << QDate(2000, 2, 29);
        QTest::newRow("December") << QDate(2024, 12, 5) << QDate(2024, 12, 31);
        QTest::newRow("already last") << QDate(2024, 1, 31) << QDate(2024, 1, 31);
        QTest::newRow("April") << QDate(2024, 4, 15) << QDate(2024, 4, 30);
        QTest::newRow("invalid") << QDate() << QDate();
    }
    void lastDayOfMonth()
    {
        QFETCH(QDate, date);
        QFETCH(QDate, last);
        QCOMPARE(TextUtil::lastDayOfMonth(date), last);
    }

    // When "where" occurs in any case, the result is the text up to that first match, trailing
    // space included, upper-cased. Without a match the text comes back unchanged and keeps its
    // case.
    void sqlHead_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("head");
        QTest::newRow("lower where") << "select * from goods where id = 1"
                                     << "SELECT * FROM GOODS ";
        QTest::newRow("mixed case") << "Select a From t Where b"
                                    << "SELECT A FROM T ";
        // The cut is at the first WHERE, so the subquery's WHERE does not matter.
        QTest::newRow("first where") << "select a from t where b in (select c from u where d)"
                                     << "SELECT A FROM T ";
        // "nowhere" contains "where", so the cut falls inside the word and leaves "SELECT NO".
        QTest::newRow("inside a word") << "select nowhere from t"
                                       << "SELECT NO";
        QTest::newRow("no where") << "select * from goods"
                                  << "select * from goods";
        QTest::newRow("empty") << ""
                               << "";
    }
    void sqlHead()
    {
        QFETCH(QString, sql);
        QFETCH(QString, head);
        QCOMPARE(TextUtil::sqlHead(sql), head);
    }

    // Splits at the first occurrence of the separator. When the separator is missing or empty,
    // both parts are empty.
    void textBeforeAfter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("pair") << "key=value"
                              << "="
                              << "key"
                              << "value";
        QTest::newRow("first separator") << "a=b=c"
                                         << "="
                                         << "a"
                                         << "b=c";
        QTest::newRow("none") << "novalue"
                              << "="
                              << ""
                              << "";
        QTest::newRow("at start") << "=x"
                                  << "="
                                  << ""
                                  << "x";
        QTest::newRow("at end") << "x="
                                << "="
                                << "x"
                                << "";
        QTest::newRow("Chinese") << "张三|李四"
                                 << "|"
                                 << "张三"
                                 << "李四";
        // The after part skips the separator's full length: "a--b--c" splits at index 1 and
        // resumes at index 3, giving "b--c".
        QTest::newRow("long separator") << "a--b--c"
                                        << "--"
                                        << "a"
                                        << "b--c";
        QTest::newRow("empty separator") << "abc"
                                         << ""
                                         << ""
                                         << "";
        QTest::newRow("empty text") << ""
                                    << "="
                                    << ""
                                    << "";
    }
    void textBeforeAfter()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QCOMPARE(TextUtil::textBefore(text, separator), before);
        QCOMPARE(TextUtil::textAfter(text, separator), after);
    }

    void dateTimeText_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("dateText");
        QTest::addColumn<QString>("timeText");
        QTest::newRow("padded") << QDate(2024, 3, 5) << QTime(7, 8, 9) << "2024-03-05"
                                << "07:08:09";
        // Milliseconds are dropped, not rounded: 23:59:59.999 stays 23:59:59.
        QTest::newRow("last second") << QDate(1999, 12, 31) << QTime(23, 59, 59, 999) << "1999-12-31"
                                     << "23:59:59";
        QTest::newRow("midnight") << QDate(2000, 1, 1) << QTime(0, 0) << "2000-01-01"
                                  << "00:00:00";
    }
    void dateTimeText()
    {
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(QString, dateText);
        QFETCH(QString, timeText);
        QCOMPARE(TextUtil::dateText(date), dateText);
        QCOMPARE(TextUtil::timeText(time), timeText);
        // The date text must round-trip through isValidDate.
        QVERIFY(TextUtil::isValidDate(TextUtil::dateText(date)));
    }

    void nowText()
    {
        QDateTime before = QDateTime::currentDateTime();
        // The text has whole seconds. Without this truncation, a before of 10:00:00.400 would
        // compare later than a text of 10:00:00 taken within the same second.
        before.setTime(QTime(before.time().hour(), before.time().minute(), before.time().second()));
        const QString text = TextUtil::nowText();
        const QDateTime after = QDateTime::currentDateTime();
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}$"))
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
        const QDateTime parsed = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        QVERIFY(parsed.isValid());
        // The parsed time must fall between the readings taken on either side of the call.
        QVERIFY2(before <= parsed && parsed <= after, qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestTextUtil)
#include "tst_textutil.moc"
