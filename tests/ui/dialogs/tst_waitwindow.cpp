/*
 * Tests the single wait window. beginWait creates and shows it with the given or default text,
 * current() exposes it, endWait frees it, and WaitGuard pairs those calls over a scope. Nested
 * guards reuse the one window, swapping their text in and back out. A guard ends the wait when an
 * exception unwinds its scope. cleanup calls endWait until current() is null after every slot, so
 * a failed check never leaves a window for the next test.
 */
#include "core/Error.h"
#include "ui/dialogs/WaitWindow.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>

using qv::WaitWindow;
using qv::WaitGuard;

namespace {

QString exportText()
{
    return QStringLiteral("正在导出数据，请稍后......");
}

// Number of pixels clearly darker than the near-white face: the painted caption.
int inkPixels(const QImage& image)
{
    int count = 0;
    // Scans every pixel; a lightness of 160 separates the caption's dark strokes from the
    // near-white face.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < 160)
                ++count;
    return count;
}

} // namespace

class TstWaitWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void beginAndEnd_data();
    void beginAndEnd();
    void centring_data();
    void centring();
    void guardNestsAndRestores();
    void guardClosesOnException();
    void unmatchedEndIsHarmless();
};

void TstWaitWindow::cleanup()
{
    // Loops rather than calling endWait once, so a test that stopped with several unmatched begins
    // still leaves no window.
    while (WaitWindow::current())
        WaitWindow::endWait();
}

void TstWaitWindow::beginAndEnd_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Empty and whitespace-only texts both fall back to the default text.
    QTest::newRow("no text") << QString() << QStringLiteral("正在处理，请稍后......");
    QTest::newRow("blank text") << QStringLiteral("   ") << QStringLiteral("正在处理，请稍后......");
    QTest::newRow("own text") << exportText() << exportText();
}

void TstWaitWindow::beginAndEnd()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QVERIFY(!WaitWindow::current());
    // A QPointer becomes null when the window is deleted, which is how the test tells freed from
    // merely hidden.
    QPointer<WaitWindow> window = WaitWindow::beginWait(text);
    QVERIFY(window);
    QCOMPARE(WaitWindow::current(), window.data());
    QVERIFY(window->isVisible());
    QCOMPARE(window->size(), QSize(513, 68));
    QCOMPARE(window->windowTitle(), QStringLiteral("下载数据"));
    QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(!window->isModal());
    QLabel* label = window->findChild<QLabel*>(QStringLiteral("lbWait"));
    QVERIFY(label);
    QCOMPARE(label->text(), shown);
    QCOMPARE(label->alignment(), Qt::AlignCenter);
    // The label itself is centred on the window rect, not only its text aligned.
    QCOMPARE(label->geometry().center(), window->rect().center());
    const QImage shot = window->grab().toImage();
    // More than 50 dark pixels shows the caption was actually painted, not just set as label text.
    QVERIFY(inkPixels(shot) > 50);
    if (!qEnvironmentVariableIsEmpty("QV_SHOTS") && text.isEmpty()) {
        QDir().mkpath(QStringLiteral("/tmp/qv-shots"));
        QVERIFY(shot.save(QStringLiteral("/tmp/qv-shots/waitwindow.png")));
    }
    WaitWindow::endWait();
    QVERIFY(!window); // freed, not only hidden
    QVERIFY(!WaitWindow::current());
}

void TstWaitWindow::centring_data()
{
    QTest::addColumn<bool>("withWindow");
    QTest::newRow("over the active window") << true;
    QTest::newRow("on the screen") << false;
}

void TstWaitWindow::centring()
{
    QFETCH(bool, withWindow);
    QWidget main;
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (withWindow) {
        main.setGeometry(60, 90, 900, 500);
        main.show();
        QApplication::setActiveWindow(&main);
        QVERIFY(QTest::qWaitForWindowActive(&main));
        // With an active window, the target is that window's frame geometry; otherwise it stays
        // the screen's available area.
        area = main.frameGeometry();
    }
    QVERIFY(QApplication::activeWindow() == (withWindow ? &main : nullptr));
    WaitWindow* window = WaitWindow::beginWait();
    QVERIFY(window);
    // Within two pixels of the centre, allowing for rounding with odd sizes such as 513.
    QVERIFY((window->frameGeometry().center() - area.center()).manhattanLength() <= 2);
    WaitWindow::endWait();
}

void TstWaitWindow::guardNestsAndRestores()
{
    {
        // An inner guard shares the outer window and only changes its text. Leaving the inner
        // scope restores the outer text and keeps the window shown.
        WaitGuard outer(exportText());
        WaitWindow* window = WaitWindow::current();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->waitText(), exportText());
        {
            WaitGuard inner(QStringLiteral("正在计算库存......"));
            QCOMPARE(WaitWindow::current(), window);
            QCOMPARE(window->waitText(), QStringLiteral("正在计算库存......"));
        }
        QCOMPARE(WaitWindow::current(), window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->waitText(), exportText());
    }
    QVERIFY(!WaitWindow::current());
}

void TstWaitWindow::guardClosesOnException()
{
    QPointer<WaitWindow> seen;
    try {
        // A guard built with no text shows defaultText. The throw leaves the try block and
        // destroys the guard, so the window is freed before the catch runs.
        WaitGuard guard;
        seen = WaitWindow::current();
        QVERIFY(seen);
        QCOMPARE(seen->waitText(), WaitWindow::defaultText());
        throw qv::Error(QStringLiteral("连接已断开"), qv::Error::Kind::ConnectionLost);
    } catch (const qv::Error& error) {
        QCOMPARE(error.message(), QStringLiteral("连接已断开"));
    }
    QVERIFY(!seen);
    QVERIFY(!WaitWindow::current());
}

void TstWaitWindow::unmatchedEndIsHarmless()
{
    // endWait with no open wait does nothing and does not swallow a later beginWait.
    WaitWindow::endWait();
    WaitWindow::endWait();
    QVERIFY(!WaitWindow::current());
    // The next pair still works as one pair.
    QVERIFY(WaitWindow::beginWait(exportText()));
    WaitWindow::endWait();
    QVERIFY(!WaitWindow::current());
}

// Generates main, which creates the application and runs every private slot, calling cleanup after
// each one.
QTEST_MAIN(TstWaitWindow)
#include "tst_waitwindow.moc"
