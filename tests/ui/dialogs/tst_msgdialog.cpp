/*
 * Tests MessageDialog, the DialogMessenger that opens it, the input box, and how they work with
 * the wait window and with Qt's translations. Modal calls block, so each such test first builds a
 * ModalDriver with a callback that receives the opened QDialog. The callback reads its named
 * children into captured locals and ends the dialog by a key or a click. The assertions run after
 * the blocking call returns, with acted and timedOut confirming the callback ran. Layout and
 * colour checks grab widgets into images and sample pixels; when QV_SHOTS is set, screenshots are
 * also saved under /tmp/qv-shots.
 */
#include "ui/dialogs/DialogMessenger.h"
#include "ui/dialogs/DialogTitleStrip.h"
#include "ui/dialogs/InputBox.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/dialogs/QtTranslations.h"
#include "ui/dialogs/WaitWindow.h"
#include "ui/widgets/FlatPanelButton.h"
#include "ui/widgets/UiFont.h"

#include "ModalDriver.h"
#include <QGuiApplication>
#include <QScreen>
#include "ScreenShot.h"
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QEnterEvent>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <QTest>
#include <functional>

using qv::FlatPanelButton;
using qv::MessageDialog;
using Kind = qv::MessageDialog::Kind;

// Lets MessageDialog::Kind be a data column type for QFETCH.
Q_DECLARE_METATYPE(qv::MessageDialog::Kind)

namespace {

using qvtest::ModalDriver;

// Looks up a descendant by object name and returns null when no child of that name and type
// exists, so callers that dereference the result rely on the dialog having that part.
template <typename T> T* part(QWidget* parent, const char* name)
{
    return parent->findChild<T*>(QString::fromLatin1(name));
}

// Distance from the child's right edge to the dialog's right edge. It is meaningful only for
// direct children, since x() is relative to the parent. For example, dialog width 399 with a child
// at x 300 and width 79 gives 20.
int rightGap(const QWidget* dialog, const QWidget* child)
{
    return dialog->width() - (child->x() + child->width());
}

// Same as rightGap, for the bottom edge. For example, dialog height 187 with a child at y 140 and
// height 32 gives 15.
int bottomGap(const QWidget* dialog, const QWidget* child)
{
    return dialog->height() - (child->y() + child->height());
}

// A single long line, used to push the dialog's width past its minimum.
QString longLine()
{
    return QStringLiteral(
        "商品“蓝色圆珠笔 0.5mm”的库存数量已低于下限，请尽快安排采购入库，以免影响门店的正常销售。");
}

// Twelve lines joined by '\n', tall enough to push the dialog's height past its minimum.
QString manyLines()
{
    QStringList lines;
    for (int i = 1; i <= 12; ++i)
        lines << QStringLiteral("第%1行：单据已保存").arg(i);
    return lines.join('\n');
}

// Does nothing unless QV_SHOTS is set and non-empty. A failing QVERIFY here returns only from this
// helper, but QTest still records the failure for the calling test.
void saveShot(QWidget* widget, const QString& name)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS"))
        return;
    QDir().mkpath(QStringLiteral("/tmp/qv-shots"));
    QVERIFY(widget->grab().save(QStringLiteral("/tmp/qv-shots/msgdialog-%1.png").arg(name)));
}

// Sends a synthetic mouse event straight to the target, so drags work without a real pointer. A
// move event carries no button of its own; the held-buttons mask is what tells a drag from a plain
// move.
void sendMouse(QWidget* target, QEvent::Type type, const QPoint& local, Qt::MouseButtons buttons)
{
    const QPointF global = target->mapToGlobal(QPointF(local));
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(local), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

class TstMsgDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void componentsAndDefaults();
    void simplifiedChineseFace();
    void sizing_data();
    void sizing();
    void variantLook_data();
    void variantLook();
    void messengerShowsVariant_data();
    void messengerShowsVariant();
    void questionAnswers_data();
    void questionAnswers();
    void hoverDarkens_data();
    void hoverDarkens();
    void dragMovesDialog_data();
    void dragMovesDialog();
    void inputBox_data();
    void inputBox();
    void messageHidesTheWaitWindow();
    void messageSitsInTheMiddle();
    void qtTextsInChinese();
};

// A dialog built with the default constructor, before any setMessage, must already have all six
// named parts and the default Yes/No texts.
void TstMsgDialog::componentsAndDefaults()
{
    MessageDialog dialog;
    for (const char* name : {"Panel1", "lbTitle", "SpeedButton1", "lbMsg", "btnOK", "btnCancel"})
        QVERIFY2(dialog.findChild<QWidget*>(QString::fromLatin1(name)), name);
    QCOMPARE(part<QWidget>(&dialog, "Panel1")->height(), 29);
    QCOMPARE(part<QLabel>(&dialog, "SpeedButton1")->text(), QStringLiteral("X"));
    QCOMPARE(part<QLabel>(&dialog, "btnOK")->text(), QStringLiteral("是"));
    QCOMPARE(part<QLabel>(&dialog, "btnCancel")->text(), QStringLiteral("否"));
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(dialog.isModal());
    QCOMPARE(dialog.flag(), false);
    QVERIFY(dialog.width() >= MessageDialog::MinWidth && dialog.height() >= MessageDialog::MinHeight);
}

void TstMsgDialog::simplifiedChineseFace()
{
    // QFontInfo reports the family actually matched, not the one requested, so these checks fail
    // when the CJK face is not installed.
    QCOMPARE(qv::programFont().pointSize(), 9);
    QCOMPARE(QFontInfo(qv::programFont()).family(), QStringLiteral("Noto Sans CJK SC"));
    MessageDialog dialog;
    QCOMPARE(QFontInfo(part<QLabel>(&dialog, "lbMsg")->font()).family(), QStringLiteral("Noto Sans CJK SC"));
    QCOMPARE(QFontInfo(part<QLabel>(&dialog, "btnOK")->font()).family(), QStringLiteral("Noto Sans CJK SC"));
    QVERIFY(part<QLabel>(&dialog, "btnOK")->font().bold());
}

void TstMsgDialog::sizing_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("wider");  // natural width + 120 exceeds the minimum
    QTest::addColumn<bool>("taller"); // natural height + 100 exceeds the minimum
    QTest::newRow("short") << QStringLiteral("保存成功") << false << false;
    // An empty message still gives the minimum size, the same as a short one.
    QTest::newRow("empty") << QString() << false << false;
    QTest::newRow("long line") << longLine() << true << false;
    QTest::newRow("many lines") << manyLines() << false << true;
    QTest::newRow("long and many") << manyLines() + '\n' + longLine() << true << true;
}

void TstMsgDialog::sizing()
{
    QFETCH(QString, message);
    QFETCH(bool, wider);
    QFETCH(bool, taller);
    MessageDialog dialog;
    dialog.setMessage(QStringLiteral("友情提示"), message);
    auto* label = part<QLabel>(&dialog, "lbMsg");
    QCOMPARE(label->text(), message);
    QCOMPARE(part<QLabel>(&dialog, "lbTitle")->text(), QStringLiteral("友情提示"));
    const QSize natural = label->sizeHint();
    // The rule is re-derived from the live sizeHint, so the test holds under any font metrics. A
    // label 350 wide gives 470 > 399, so the dialog is 470 wide; a label 200 wide gives 320, so
    // the 399 minimum applies.
    QCOMPARE(natural.width() + 120 > 399, wider);
    QCOMPARE(natural.height() + 100 > 187, taller);
    QCOMPARE(dialog.width(), wider ? natural.width() + 120 : 399);
    QCOMPARE(dialog.height(), taller ? natural.height() + 100 : 187);
    // The label gets at least its natural size, so nothing is cut.
    QVERIFY(label->width() >= natural.width());
    QVERIFY(label->height() >= natural.height());
    // The message must end above the buttons, so a grown label never overlaps them.
    QVERIFY(label->geometry().bottom() < part<QWidget>(&dialog, "btnOK")->y());
}

void TstMsgDialog::variantLook_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("okText");
    QTest::addColumn<bool>("withCancel");
    QTest::addColumn<bool>("redStrip");
    QTest::addColumn<QString>("title");
    // Information, Warning and Error close with a single 关闭 button; Question and Plain ask with 是
    // and 否. Only Error has the red strip.
    QTest::newRow("information") << Kind::Information << QStringLiteral("关闭") << false << false
                                 << QStringLiteral("友情提示");
    QTest::newRow("warning") << Kind::Warning << QStringLiteral("关闭") << false << false
                             << QStringLiteral("系统警告");
    QTest::newRow("error") << Kind::Error << QStringLiteral("关闭") << false << true
                           << QStringLiteral("错误提示");
    QTest::newRow("question") << Kind::Question << QStringLiteral("是") << true << false
                              << QStringLiteral("系统询问");
    QTest::newRow("plain") << Kind::Plain << QStringLiteral("是") << true << false
                           << QStringLiteral("友情提示");
}

void TstMsgDialog::variantLook()
{
    QFETCH(Kind, kind);
    QFETCH(QString, okText);
    QFETCH(bool, withCancel);
    QFETCH(bool, redStrip);
    QFETCH(QString, title);
    MessageDialog dialog(kind);
    auto* ok = part<QLabel>(&dialog, "btnOK");
    auto* cancel = part<QLabel>(&dialog, "btnCancel");
    QCOMPARE(ok->text(), okText);
    // Cancel stays in the dialog while hidden and keeps its 否 text.
    QCOMPARE(cancel->isHidden(), !withCancel);
    QCOMPARE(cancel->text(), QStringLiteral("否"));

    // The buttons keep their distances to the right and bottom edges for a small and a grown dialog.
    for (const QString& message : {QStringLiteral("确认删除该单据吗？"), manyLines() + '\n' + longLine()}) {
        // setMessage resizes the dialog. Checking the same gaps after a short and then a grown
        // message shows the buttons follow the bottom-right corner rather than keeping fixed
        // positions.
        dialog.setMessage(QStringLiteral("标题"), message);
        // With Cancel visible it is the rightmost button; otherwise OK sits at the 20-pixel right
        // gap.
        QWidget* rightmost = withCancel ? cancel : ok;
        QCOMPARE(rightGap(&dialog, rightmost), 20);
        QCOMPARE(bottomGap(&dialog, ok), 15);
        if (withCancel) {
            QCOMPARE(bottomGap(&dialog, cancel), 15);
            QVERIFY(ok->geometry().right() < cancel->x());
        }
    }

    dialog.setMessage(title, QStringLiteral("库存数量不足，是否继续保存该出库单？"));
    const QImage shot = dialog.grab().toImage();
    // Pixel (4,14) lies inside the 29-pixel title strip, just in from its left edge.
    const QColor strip = shot.pixelColor(4, 14);
    const QColor titleText = part<QLabel>(&dialog, "lbTitle")->palette().color(QPalette::WindowText);
    const QColor crossText = part<QLabel>(&dialog, "SpeedButton1")->palette().color(QPalette::WindowText);
    // On the red strip the title and close texts are near-white. The plain strip is a light grey,
    // with red and blue within 16 of each other, and carries dark texts.
    if (redStrip) {
        QVERIFY2(strip.red() > 180 && strip.green() < 100 && strip.blue() < 100, qPrintable(strip.name()));
        QVERIFY(titleText.lightness() > 235 && crossText.lightness() > 235);
    } else {
        QVERIFY2(strip.lightness() > 200 && qAbs(strip.red() - strip.blue()) < 16, qPrintable(strip.name()));
        QVERIFY(titleText.lightness() < 100 && crossText.lightness() < 100);
    }
    // Near-white face with a grey frame around it.
    QVERIFY(shot.pixelColor(dialog.width() / 2, dialog.height() - 5).lightness() > 245);
    // Column 0 at mid-height is the frame, not the face, hence a lightness between 100 and 200.
    const QColor frame = shot.pixelColor(0, dialog.height() / 2);
    QVERIFY2(frame.lightness() < 200 && frame.lightness() > 100, qPrintable(frame.name()));
    // The "OK" panel really is painted blue with white text.
    const QImage okShot = ok->grab().toImage();
    // Pixel (3,3) is near the OK panel's corner, on its painted face.
    const QColor okFace = okShot.pixelColor(3, 3);
    QVERIFY2(okFace.blue() > 150 && okFace.red() < 80, qPrintable(okFace.name()));
    // The data tag names the screenshot, giving one file per kind.
    saveShot(&dialog, QString::fromLatin1(QTest::currentDataTag()));
}

void TstMsgDialog::messengerShowsVariant_data()
{
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("okText");
    QTest::addColumn<bool>("withCancel");
    QTest::addColumn<bool>("redStrip");
    // The same looks as variantLook_data, reached through the Messenger interface by variant name
    // instead of by constructing the dialog.
    QTest::newRow("information") << "information"
                                 << "友情提示"
                                 << "关闭" << false << false;
    QTest::newRow("warning") << "warning"
                             << "系统警告"
                             << "关闭" << false << false;
    QTest::newRow("error") << "error"
                           << "错误提示"
                           << "关闭" << false << true;
    QTest::newRow("question") << "question"
                              << "系统询问"
                              << "是" << true << false;
    QTest::newRow("plain") << "plain"
                           << "友情提示"
                           << "是" << true << false;
}

void TstMsgDialog::messengerShowsVariant()
{
    QFETCH(QString, variant);
    QFETCH(QString, title);
    QFETCH(QString, okText);
    QFETCH(bool, withCancel);
    QFETCH(bool, redStrip);
    const QString message = QStringLiteral("保存失败：连接已断开");
    QString seenTitle, seenMessage, seenOk;
    // The seen flags start opposite to the expected values, so the checks fail if the callback
    // never runs.
    bool seenCancel = !withCancel;
    bool seenRed = !redStrip;
    // The callback runs while the box is open: it records what the box shows, then presses Return
    // to close it.
    ModalDriver driver([&](QDialog* dialog) {
        seenTitle = part<QLabel>(dialog, "lbTitle")->text();
        seenMessage = part<QLabel>(dialog, "lbMsg")->text();
        seenOk = part<QLabel>(dialog, "btnOK")->text();
        seenCancel = part<QWidget>(dialog, "btnCancel")->isVisible();
        // isAlert reads the strip's state, while variantLook checks the painted pixels.
        seenRed = part<qv::DialogTitleStrip>(dialog, "Panel1")->isAlert();
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    qv::DialogMessenger messenger;
    // Calls go through the base Messenger reference, as callers of the interface make them.
    qv::Messenger& m = messenger;
    bool answer = false;
    if (variant == "information")
        m.information(message);
    else if (variant == "warning")
        m.warning(message);
    else if (variant == "error")
        m.error(message);
    else if (variant == "question")
        answer = m.question(message);
    else
        m.plain(message);
    QVERIFY(driver.acted());
    QVERIFY(!driver.timedOut());
    QCOMPARE(seenTitle, title);
    QCOMPARE(seenMessage, message);
    QCOMPARE(seenOk, okText);
    QCOMPARE(seenCancel, withCancel);
    QCOMPARE(seenRed, redStrip);
    // Only the question branch assigns answer, so the other variants expect false; for question,
    // Return counts as yes.
    QCOMPARE(answer, variant == "question");
    // No modal widget may remain afterwards, so the box was really closed.
    QVERIFY(!QApplication::activeModalWidget());
}

void TstMsgDialog::questionAnswers_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("expected");
    // Return, keypad Enter and clicking 是 answer yes; Escape, the X, clicking 否 and closing the
    // window all answer no.
    QTest::newRow("enter") << "enter" << true;
    QTest::newRow("keypad enter") << "keypad enter" << true;
    QTest::newRow("click yes") << "click yes" << true;
    QTest::newRow("escape") << "escape" << false;
    QTest::newRow("click X") << "click X" << false;
    QTest::newRow("click no") << "click no" << false;
    QTest::newRow("close window") << "close window" << false;
}

void TstMsgDialog::questionAnswers()
{
    QFETCH(QString, how);
    QFETCH(bool, expected);
    ModalDriver driver([&](QDialog* dialog) {
        if (how == "enter")
            QTest::keyClick(dialog, Qt::Key_Return);
        else if (how == "keypad enter")
            QTest::keyClick(dialog, Qt::Key_Enter, Qt::KeypadModifier);
        else if (how == "escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else if (how == "click yes")
            QTest::mouseClick(part<QWidget>(dialog, "btnOK"), Qt::LeftButton);
        else if (how == "click X")
            QTest::mouseClick(part<QWidget>(dialog, "SpeedButton1"), Qt::LeftButton);
        else if (how == "click no")
            QTest::mouseClick(part<QWidget>(dialog, "btnCancel"), Qt::LeftButton);
        else
            dialog->close();
    });
    // The static question helper blocks until the driver's action closes the dialog, then returns
    // the answer.
    const bool answer = MessageDialog::question(QStringLiteral("确定要删除选中的商品吗？"));
    QVERIFY(driver.acted());
    QVERIFY(!driver.timedOut());
    QCOMPARE(answer, expected);
}

void TstMsgDialog::hoverDarkens_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("blue");
    // OK is painted blue and Cancel grey; both carry white text.
    QTest::newRow("btnOK") << "btnOK" << true;
    QTest::newRow("btnCancel") << "btnCancel" << false;
}

void TstMsgDialog::hoverDarkens()
{
    QFETCH(QString, name);
    QFETCH(bool, blue);
    MessageDialog dialog(Kind::Question);
    dialog.setMessage(QStringLiteral("系统询问"), QStringLiteral("是否退出？"));
    auto* button = dialog.findChild<FlatPanelButton*>(name);
    QVERIFY(button);
    // Pixel (2,2) is on the button face near its corner.
    const QColor normal = button->grab().toImage().pixelColor(2, 2);
    if (blue)
        QVERIFY2(normal.blue() > normal.red() + 80, qPrintable(normal.name()));
    else
        QVERIFY2(qAbs(normal.red() - normal.blue()) < 20 && normal.lightness() < 200,
                 qPrintable(normal.name()));
    QCOMPARE(button->palette().color(QPalette::WindowText), QColor(Qt::white));

    // A synthetic enter event sets the hot state without a real pointer. The hot face must then be
    // darker than the normal face.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(button, &enter);
    QVERIFY(button->isHot());
    const QColor hot = button->grab().toImage().pixelColor(2, 2);
    QVERIFY2(hot.lightness() < normal.lightness(), qPrintable(hot.name() + " vs " + normal.name()));
    // QColor::hue() is -1 for achromatic colours, so comparing hue >= 0 tells coloured from grey.
    QCOMPARE(hot.hue() >= 0, normal.hue() >= 0); // same family: blue stays blue, grey stays grey

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    QVERIFY(!button->isHot());
    // Leaving restores exactly the original colour, not merely a lighter one.
    QCOMPARE(button->grab().toImage().pixelColor(2, 2), normal);
}

void TstMsgDialog::dragMovesDialog_data()
{
    QTest::addColumn<QString>("grip");
    QTest::addColumn<QPoint>("delta");
    // The strip and the title label on it both act as grips. The negative x in the second row
    // checks a drag to the left.
    QTest::newRow("strip") << "Panel1" << QPoint(37, 21);
    QTest::newRow("title label") << "lbTitle" << QPoint(-15, 40);
}

void TstMsgDialog::dragMovesDialog()
{
    QFETCH(QString, grip);
    QFETCH(QPoint, delta);
    MessageDialog dialog(Kind::Information);
    dialog.setMessage(QStringLiteral("友情提示"), QStringLiteral("拖动标题栏"));
    dialog.move(200, 150);
    // The dialog is shown and exposed first, so pos() and mapToGlobal reflect a real window
    // position.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QPoint start = dialog.pos();
    auto* target = dialog.findChild<QWidget*>(grip);
    QVERIFY(target);
    const QPoint press(8, 8);
    sendMouse(target, QEvent::MouseButtonPress, press, Qt::LeftButton);
    // The first move covers half the delta. If the dialog follows it by, say, (19,11) for a delta
    // of (37,21), the next local point (8+37-19, 8+21-11) = (26,18) still lies the full delta from
    // the press on screen.
    sendMouse(target, QEvent::MouseMove, press + delta / 2, Qt::LeftButton);
    // Coordinates of later events are relative to the widget's new place, as real ones would be.
    sendMouse(target, QEvent::MouseMove, press + delta - (dialog.pos() - start), Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, press + delta - (dialog.pos() - start), Qt::NoButton);
    // The dialog ends exactly delta from where it started, so the offset of the press is kept
    // throughout the drag.
    QCOMPARE(dialog.pos(), start + delta);
    // A move without a pressed button leaves it alone.
    const QPoint after = dialog.pos();
    // An empty held-buttons mask makes this a plain hover move.
    sendMouse(target, QEvent::MouseMove, QPoint(60, 10), Qt::NoButton);
    QCOMPARE(dialog.pos(), after);
    QVERIFY(dialog.isVisible());
    dialog.close();
}

void TstMsgDialog::inputBox_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("typed"); // replaces the selected default text
    QTest::addColumn<QString>("finish");
    QTest::addColumn<bool>("password");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("result");
    // Only Return and OK accept. Escape, Cancel and X refuse, and a refusal leaves value equal to
    // initial.
    QTest::newRow("enter keeps default") << "办公用品"
                                         << ""
                                         << "enter" << false << true << "办公用品";
    QTest::newRow("typed then enter") << ""
                                      << "Stationery 01"
                                      << "enter" << false << true << "Stationery 01";
    QTest::newRow("typed then ok") << "旧名称"
                                   << "new name"
                                   << "ok" << false << true << "new name";
    QTest::newRow("escape") << "旧名称"
                            << "abc"
                            << "escape" << false << false << "旧名称";
    QTest::newRow("cancel") << ""
                            << "abc"
                            << "cancel" << false << false << "";
    QTest::newRow("X") << "x"
                       << "abc"
                       << "X" << false << false << "x";
    QTest::newRow("password") << ""
                              << "s3cret"
                              << "enter" << true << true << "s3cret";
}

void TstMsgDialog::inputBox()
{
    QFETCH(QString, initial);
    QFETCH(QString, typed);
    QFETCH(QString, finish);
    QFETCH(bool, password);
    QFETCH(bool, expected);
    QFETCH(QString, result);
    const QString title = QStringLiteral("增加分类");
    const QString prompt = QStringLiteral("请输入该分类下的不同名称分类：");
    QString seenTitle, seenPrompt, seenStart, seenOk, seenCancel;
    // NoEcho is neither expected mode, so a callback that never runs cannot pass the echo check.
    QLineEdit::EchoMode seenEcho = QLineEdit::NoEcho;
    ModalDriver driver([&](QDialog* dialog) {
        auto* edit = part<QLineEdit>(dialog, "edValue");
        seenTitle = part<QLabel>(dialog, "lbTitle")->text();
        seenPrompt = part<QLabel>(dialog, "lbPrompt")->text();
        seenOk = part<QLabel>(dialog, "btnOK")->text();
        seenCancel = part<QLabel>(dialog, "btnCancel")->text();
        seenStart = edit->text();
        seenEcho = edit->echoMode();
        if (!typed.isEmpty())
            QTest::keyClicks(edit, typed);
        // The password screenshot is taken after typing, so it shows the masked text.
        if (password && !qEnvironmentVariableIsEmpty("QV_SHOTS"))
            saveShot(dialog, QStringLiteral("input"));
        if (finish == "enter")
            QTest::keyClick(edit, Qt::Key_Return);
        else if (finish == "escape")
            QTest::keyClick(edit, Qt::Key_Escape);
        else if (finish == "ok")
            QTest::mouseClick(part<QWidget>(dialog, "btnOK"), Qt::LeftButton);
        else if (finish == "cancel")
            QTest::mouseClick(part<QWidget>(dialog, "btnCancel"), Qt::LeftButton);
        else
            QTest::mouseClick(part<QWidget>(dialog, "SpeedButton1"), Qt::LeftButton);
    });
    qv::DialogMessenger messenger;
    QString value = initial;
    // input updates value through the reference: it takes the edit's text on accept and stays as
    // initial on refusal.
    const bool answer = static_cast<qv::Messenger&>(messenger).input(title, prompt, value, password);
    QVERIFY(driver.acted());
    QVERIFY(!driver.timedOut());
    QCOMPARE(seenTitle, title);
    QCOMPARE(seenPrompt, prompt);
    // The input box uses 确定 and 取消, not the message dialog's 是 and 否.
    QCOMPARE(seenOk, QStringLiteral("确定"));
    QCOMPARE(seenCancel, QStringLiteral("取消"));
    QCOMPARE(seenStart, initial);
    QCOMPARE(seenEcho, password ? QLineEdit::Password : QLineEdit::Normal);
    QCOMPARE(answer, expected);
    QCOMPARE(value, result);
}

// Generates main, which creates the application object and runs every private slot of
// TstMsgDialog.
QTEST_MAIN(TstMsgDialog)
// A message that comes during a wait (an operation failing under its wait window) shows alone: the wait
// window goes before the box opens.
void TstMsgDialog::messageHidesTheWaitWindow()
{
    // Runs once with error and once with question, each under a fresh WaitGuard.
    qv::DialogMessenger messenger;
    for (int i = 0; i < 2; ++i) {
        qv::WaitGuard wait(QStringLiteral("正在审核数据，请稍后..."));
        QVERIFY(qv::WaitWindow::current() && qv::WaitWindow::current()->isVisible());
        bool waitShown = true;
        ModalDriver driver([&](QDialog* dialog) {
            // Read while the box is open: by then the wait window must be gone or hidden.
            waitShown = qv::WaitWindow::current() && qv::WaitWindow::current()->isVisible();
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        if (i == 0)
            messenger.error(QStringLiteral("单据审核失败。"));
        else
            messenger.question(QStringLiteral("是否继续？"));
        QVERIFY(driver.acted());
        QVERIFY(!waitShown);
    }
    // After both guards leave scope, current() is null again.
    QVERIFY(!qv::WaitWindow::current());
}

// A message with no active window (the backup on exit) sits in the middle of the open modal dialog, or of
// the screen; never at the corner.
void TstMsgDialog::messageSitsInTheMiddle()
{
    qv::DialogMessenger messenger;
    QPoint centre;
    // Stores the opened box's centre in the shared local, then closes the box with Return.
    auto record = [&](QDialog* dialog) {
        centre = dialog->geometry().center();
        QTest::keyClick(dialog, Qt::Key_Return);
    };
    {
        // With no window open, the box centres on the primary screen's available area, within two
        // pixels to allow for rounding.
        ModalDriver driver(record);
        messenger.information(QStringLiteral("数据已成功备份至：/tmp/x.fbz"));
        QVERIFY(driver.acted());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2((centre - screen.center()).manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
    }
    QDialog owner;
    owner.setGeometry(300, 200, 400, 300);
    // The message is sent from a zero-delay timer so it runs inside owner.exec(), while owner is
    // the open modal dialog; accept then ends exec.
    QTimer::singleShot(0, &owner, [&] {
        ModalDriver driver(record);
        messenger.information(QStringLiteral("数据已成功备份至：/tmp/x.fbz"));
        owner.accept();
    });
    owner.exec();
    // Compared against the owner's frame geometry, so the box centres on the whole window
    // including its frame.
    QVERIFY2((centre - owner.frameGeometry().center()).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
}

// Qt's own dialogs speak Chinese: the colour chooser of the template designer, the file choosers.
void TstMsgDialog::qtTextsInChinese()
{
    // installQtTranslations must load Qt's own catalogue; the two lookups check strings from
    // QColorDialog and from the platform theme.
    QVERIFY(qv::installQtTranslations(*QCoreApplication::instance()));
    QCOMPARE(QCoreApplication::translate("QColorDialog", "&Basic colors"), QStringLiteral("基本颜色(&B)"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    QColorDialog colours;
    // DontUseNativeDialog forces Qt's widget-based dialog, which these translations reach and the
    // screenshot can capture.
    colours.setOption(QColorDialog::DontUseNativeDialog);
    colours.show();
    qvtest::saveShot(&colours, QStringLiteral("colour-dialog"));
}

#include "tst_msgdialog.moc"
