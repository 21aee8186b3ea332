/*
 * Tests that reportError, guarded and showNotice turn each failure into one box on a
 * ScriptedMessenger, whose kind, text and title follow the error's Kind and the caller's prefix or
 * ErrorBoxes. It also tests that GuardedApplication shows errors escaping a slot instead of ending
 * the program. The shared m_messenger records every box shown. init clears it before each run, so
 * size checks count only that run's boxes. main builds a GuardedApplication itself, because
 * escapedErrorsAreShown casts the application instance to that type and installs the messenger on
 * it.
 */
#include "ScriptedMessenger.h"

#include "core/Error.h"
#include "core/Notice.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/dialogs/GuardedApplication.h"

#include <QPushButton>
#include <QTest>
#include <stdexcept>

using namespace qv;
using Kind = Error::Kind;

// Lets Error::Kind serve as a column type in the data-driven tests below; addColumn and QFETCH
// need the metatype.
Q_DECLARE_METATYPE(qv::Error::Kind)

// The one way from an error to a message box, and the application's last line behind the handlers.
class TestErrorReport : public QObject
{
    Q_OBJECT

    qvtest::ScriptedMessenger m_messenger;

private Q_SLOTS:
    // QTest calls init before every test function and before each data row, so shown, last() and
    // lastKind() start from an empty record each time.
    void init() { m_messenger.clear(); }

    // Only Invalid maps to a warning box in these rows; Database, NotFound and Io all map to an
    // error box.
    void kindDecidesTheBox_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("box");
        QTest::newRow("refusal") << Kind::Invalid << "warning";
        QTest::newRow("database") << Kind::Database << "error";
        QTest::newRow("not found") << Kind::NotFound << "error";
        QTest::newRow("file") << Kind::Io << "error";
    }
    void kindDecidesTheBox()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, box);
        // The prefix is placed directly in front of the error's message with no separator added,
        // as the expected text below shows.
        reportError(m_messenger, QStringLiteral("保存失败："), Error(QStringLiteral("原因"), kind));
        QCOMPARE(m_messenger.shown.size(), 1);
        QCOMPARE(m_messenger.lastKind(), box);
        QCOMPARE(m_messenger.last(), QStringLiteral("保存失败：原因"));
    }

    // guarded returns true and shows nothing when the callable returns. When the callable throws
    // an Error or a std::exception, guarded returns false and shows exactly one box.
    void guardedRunsOrReports()
    {
        int ran = 0;
        QVERIFY(guarded(m_messenger, QStringLiteral("前缀"), [&] { ++ran; }));
        QCOMPARE(ran, 1);
        QVERIFY(m_messenger.shown.isEmpty());
        // An Invalid Error is reported as a warning with the prefix in front, the same mapping
        // reportError uses for a refusal.
        QVERIFY(!guarded(m_messenger, QStringLiteral("删除失败："),
                         [] { throw Error(QStringLiteral("已使用"), Kind::Invalid); }));
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("warning"));
        QCOMPARE(m_messenger.last(), QStringLiteral("删除失败：已使用"));
        // A std::runtime_error with an empty prefix shows as an error box whose text is what()
        // alone.
        QVERIFY(!guarded(m_messenger, {}, [] { throw std::runtime_error("bad alloc"); }));
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("error"));
        QCOMPARE(m_messenger.last(), QStringLiteral("bad alloc"));
    }

    // An action names the box of a refusal and the box of any other failure; a box may have its own
    // title or show a fixed text instead of the message.
    void actionBoxesDecideTheBox_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        // Invalid uses the first box (Information, no prefix, the title expected when none is
        // given). Database and Io both fall to the second box (Warning, prefix prepended, its own
        // title).
        QTest::newRow("refusal") << Kind::Invalid << "information"
                                 << "已使用"
                                 << "友情提示";
        QTest::newRow("database") << Kind::Database << "warning"
                                  << "错误：已使用"
                                  << "库存警告";
        QTest::newRow("file") << Kind::Io << "warning"
                              << "错误：已使用"
                              << "库存警告";
    }
    void actionBoxesDecideTheBox()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, title);
        // ErrorBoxes takes the refusal box first and the box for every other failure second. Each
        // ErrorBox is a box kind followed by an optional prefix and an optional title.
        const ErrorBoxes boxes{{Notice::Box::Information},
                               {Notice::Box::Warning, QStringLiteral("错误："), QStringLiteral("库存警告")}};
        QVERIFY(!guarded(m_messenger, boxes, [&] { throw Error(QStringLiteral("已使用"), kind); }));
        QCOMPARE(m_messenger.shown.size(), 1);
        QCOMPARE(m_messenger.lastKind(), box);
        QCOMPARE(m_messenger.last(), text);
        // The title is read from the recorded entry itself, since lastKind and last give only the
        // kind and the text.
        QCOMPARE(m_messenger.shown.last().title, title);
    }

    void sameBoxAndFixedText()
    {
        // sameBox uses one box and one prefix for refusals and other failures alike, so even an
        // Invalid error shows as an error here.
        QVERIFY(!guarded(m_messenger, sameBox(Notice::Box::Error, QStringLiteral("删除失败：")),
                         [] { throw Error(QStringLiteral("已使用"), Kind::Invalid); }));
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("error"));
        QCOMPARE(m_messenger.last(), QStringLiteral("删除失败：已使用"));
        // ErrorBox::only shows its fixed text in place of the thrown message, so the
        // runtime_error's what() never appears.
        const ErrorBox fixed = ErrorBox::only(Notice::Box::Error, QStringLiteral("删除失败，请重试。"));
        QVERIFY(!guarded(m_messenger, {fixed, fixed}, [] { throw std::runtime_error("bad alloc"); }));
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("error"));
        QCOMPARE(m_messenger.last(), QStringLiteral("删除失败，请重试。"));
        // Two boxes in total, one per failed guarded call, because init runs only before each test
        // function.
        QCOMPARE(m_messenger.shown.size(), 2);
    }

    void noticesShowInTheirBoxes()
    {
        // showNotice hands each Notice to the messenger in its own box; the recorded kind is the
        // box's lowercase name.
        showNotice(m_messenger, Notice{Notice::Box::Information, "甲"});
        showNotice(m_messenger, Notice{Notice::Box::Warning, "乙"});
        showNotice(m_messenger, Notice{Notice::Box::Error, "丙"});
        QStringList seen;
        for (const auto& s : m_messenger.shown)
            seen << s.kind + ":" + s.message;
        QCOMPARE(seen, (QStringList{"information:甲", "warning:乙", "error:丙"}));
    }

    // A handler that lets an error escape does not end the program: the application shows it and the
    // next event is handled as usual.
    void escapedErrorsAreShown()
    {
        // The static_cast is valid only because main constructs a GuardedApplication. The last
        // line resets the messenger to nullptr, so the application does not keep a pointer to this
        // test's member.
        auto* app = static_cast<GuardedApplication*>(QCoreApplication::instance());
        app->setMessenger(&m_messenger);
        QPushButton button(QStringLiteral("下一页>>"));
        int clicks = 0;
        // The slot throws an Error on the first click and a std::runtime_error on the second, and
        // returns normally on the third. This covers both escape paths and then a normal event.
        connect(&button, &QPushButton::clicked, this, [&] {
            ++clicks;
            if (clicks == 1)
                throw Error(QStringLiteral("连接已断开"), Kind::Database);
            if (clicks == 2)
                throw std::runtime_error("out of range");
        });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        // A Database error escaping a slot is shown as an error box with the bare message and no
        // prefix.
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("error"));
        QCOMPARE(m_messenger.last(), QStringLiteral("连接已断开"));
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(m_messenger.last(), QStringLiteral("out of range"));
        // The third click reaching the slot shows events are still handled after two escapes. The
        // box count staying at 2 confirms that a normal return shows nothing.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 3);
        QCOMPARE(m_messenger.shown.size(), 2);
        app->setMessenger(nullptr);
    }
};

int main(int argc, char** argv)
{
    // QTEST_MAIN is not used because the application object must be a GuardedApplication; qExec
    // then runs every private slot of the test object.
    GuardedApplication app(argc, argv);
    TestErrorReport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errorreport.moc"
