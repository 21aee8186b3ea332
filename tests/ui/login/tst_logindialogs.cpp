/*
 * Drives the login, password recovery, hint change, password change and screen lock dialogs
 * through their named child widgets against a freshly created account set. It then checks what
 * each dialog showed through the scripted messenger, what it left in the session and settings, and
 * what a LoginService on the same connection accepts afterwards. Every test builds its own
 * Fixture, so the folder, database and message log start empty each time. Scripted inputs and
 * yes/no answers are queued on the messenger before the click that asks for them. Screenshots are
 * saved only when QV_SHOTS is set.
 */
#include "ScriptedMessenger.h"
#include "TestSupport.h"
#include "services/session/LoginService.h"
#include "services/session/PasswordHash.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"
#include "ui/login/ChangePasswordDialog.h"
#include "ui/login/LoginDialog.h"
#include "ui/login/PasswordHintDialog.h"
#include "ui/login/PasswordRecoveryDialog.h"
#include "ui/shell/ScreenLockDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

using qvtest::ScriptedMessenger;

namespace {

// Marker in the recovery rows' input lists for a cancelled input box; recovery() queues it as an
// empty optional, so it never reaches a dialog as text.
const QString kCancel = QStringLiteral("<cancel>");
// The hint question stored for 张三 by Fixture, used as the right question in the recovery and
// hint-change rows.
const QString kQuestion = QStringLiteral("我的生日是多少");

// A program folder with a fresh account set, opened as the program opens it, and two more operators:
// 张三 (password "abc", hint answer "0101") and 李四, who is not in use.
struct Fixture
{
    // Owns the temporary program folder; the account set, the settings file and the session all
    // live under its path.
    qvtest::TempHome home;
    ScriptedMessenger messenger;
    // Held by pointer so the session is built only after createAccountSet has made the account set
    // it opens.
    std::unique_ptr<qv::Session> session;

    Fixture()
    {
        // Same order as the program: create the set, open it, then initVar; the inserts below need
        // the open connection.
        qvtest::createAccountSet(home, QStringLiteral("test"));
        session = std::make_unique<qv::Session>(home.path());
        session->openLocal(QStringLiteral("test"));
        session->initVar();
        auto& con = session->connection();
        // USESTATE 1 puts 张三 in the name list; 李四 with 0 stays out of it, as nameListTakesNoTyping
        // and the login rows check.
        con.exec("INSERT INTO ZLUSERINFO (USERCODE, USERNAME, USERPASSWORD, USESTATE, USERWENTI, USERDAAN) "
                 "VALUES (?, ?, ?, ?, ?, ?)",
                 {"E00001", "张三", "abc", 1, kQuestion, "0101"});
        con.exec("INSERT INTO ZLUSERINFO (USERCODE, USERNAME, USERPASSWORD, USESTATE) VALUES (?, ?, ?, ?)",
                 {"E00002", "李四", "pw", 0});
    }

    // Built fresh on each call so checks after a dialog read the rows that dialog just wrote.
    qv::LoginService service() { return qv::LoginService(session->connection()); }

    // What the messenger showed, as "kind:message".
    QStringList log() const
    {
        // Joins kind and message so a whole sequence, with its order and count, compares in one
        // QCOMPARE.
        QStringList out;
        for (const auto& s : messenger.shown)
            out << s.kind + ':' + s.message;
        return out;
    }
};

// Finds a child by object name; qFatal aborts the whole run rather than failing one test, so
// callers never get null and a renamed widget stops every test.
template <typename T> T* part(QWidget* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// Does nothing unless QV_SHOTS is set; otherwise it creates the folder if needed and saves the
// window's rendering under the given name.
void shoot(QWidget* window, const QString& name)
{
    if (!qEnvironmentVariableIsSet("QV_SHOTS"))
        return;
    QDir().mkpath(QStringLiteral("/tmp/qv-shots"));
    window->grab().save(QStringLiteral("/tmp/qv-shots/%1.png").arg(name));
}

// Focus, Escape and key clicks on the dialog itself need an active window. QVERIFY inside this
// void helper returns only from the helper, so the caller goes on after a recorded failure.
void showActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Reads every entry in order; the name list is empty until its popup opens, so callers open it
// first.
QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// False on empty text, since nothing can be selected; unlock() therefore checks selection only
// when something was typed.
bool wholeTextSelected(const QLineEdit* edit)
{
    return edit->hasSelectedText() && edit->selectedText() == edit->text();
}

} // namespace

// Each private slot is one test; a slot named X_data supplies the rows that slot X fetches by
// column name.
class TestLoginDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the typed name and password, whether the login succeeds, and the information
    // text expected on refusal.
    void login_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");

        // admin comes from the fresh account set, not from Fixture, and logs in with an empty
        // password.
        QTest::newRow("admin, empty password") << "admin"
                                               << "" << true << "";
        // Spaces around both name and password are trimmed before the check, so this row logs in
        // as 张三 with "abc".
        QTest::newRow("trimmed name and password") << " 张三 "
                                                   << " abc " << true << "";
        QTest::newRow("case matters") << "张三"
                                      << "ABC" << false << "操作员或密码不正确。";
        // 李四's password is right, but an operator not in use gets the same refusal as a wrong
        // password.
        QTest::newRow("operator not in use") << "李四"
                                             << "pw" << false << "操作员或密码不正确。";
        QTest::newRow("unknown operator") << "王五"
                                          << "x" << false << "操作员或密码不正确。";
        // A blank name gets its own message and opens the name list instead of checking a
        // password.
        QTest::newRow("empty name") << "  "
                                    << "abc" << false << "操作员名称不能为空。";
    }

    // Enter in the password field presses "登 陆(&L)".
    void login()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, ok);
        QFETCH(QString, message);

        Fixture f;
        qv::LoginDialog dialog(f.messenger, *f.session);
        dialog.show();
        auto* names = part<QComboBox>(&dialog, "cbbName");
        auto* edit = part<QLineEdit>(&dialog, "edtPassWord");
        QCOMPARE(dialog.windowTitle(), QStringLiteral("系统登陆"));
        QCOMPARE(names->currentText(), QStringLiteral("admin")); // LastLoginUser of a first run
        // The password field, not the name list, takes the focus when the dialog opens.
        QCOMPARE(dialog.focusWidget(), edit);
        // canLogin stays false until a login succeeds.
        QVERIFY(!dialog.canLogin());
        shoot(&dialog, "login");

        // setEditText bypasses the typing filter tested in nameListTakesNoTyping, so unknown and
        // blank names reach the check.
        names->setEditText(name);
        QTest::keyClicks(edit, password);
        // Return in the password field runs the login, as the comment above says; no button is
        // clicked.
        QTest::keyClick(edit, Qt::Key_Return);

        QCOMPARE(dialog.canLogin(), ok);
        if (ok) {
            QVERIFY(f.messenger.shown.isEmpty());
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            // Looks up the code by the trimmed name so the session's code can be compared with the
            // stored one, which is compared trimmed.
            const auto row = f.session->connection().queryOne(
                "SELECT USERCODE FROM ZLUSERINFO WHERE USERNAME=?", {name.trimmed()});
            QVERIFY(row.has_value());
            QCOMPARE(f.session->curUserName, name.trimmed());
            QCOMPARE(f.session->curUserCode, row->text("USERCODE").trimmed());
            // A successful login saves the operator's name to the settings file;
            // lastLoginUserProposedNextStart relies on this.
            QCOMPARE(qv::Settings::load(f.home.path()).lastLoginUser, name.trimmed());
            return;
        }
        // Exactly one message on refusal, and the session keeps no operator.
        QCOMPARE(f.log(), QStringList{"information:" + message});
        QVERIFY(dialog.isVisible());
        QVERIFY(f.session->curUserName.isEmpty());
        QVERIFY(f.session->curUserCode.isEmpty());
        if (name.trimmed().isEmpty()) {
            // The name list opens, freshly filled with the operators in use.
            QVERIFY(names->view()->isVisible());
            QCOMPARE(items(names), (QStringList{"admin", "张三"}));
            names->hidePopup();
        } else {
            // The focus goes back to the password with its whole text selected, so retyping
            // replaces it.
            QCOMPARE(dialog.focusWidget(), edit);
            QVERIFY(wholeTextSelected(edit));
            shoot(&dialog, "login-refused");
        }
    }

    // The list shows names and logs in by the code of the picked entry: two operators of an older account
    // set who share a name each log in with their own password only; the bare name (proposed from the
    // last run) is refused with a note to rename one of them.
    void pickedEntryLogsInByCode_data()
    {
        // The list starts with admin and 张三, so entry 2 + pick is the picked 赵七.
        QTest::addColumn<int>("pick"); // which of the two 赵七 is picked; -1: none, the name only
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code"); // empty: refused
        QTest::addColumn<QString>("message");
        const QString wrong = QStringLiteral("information:操作员或密码不正确。");
        QTest::newRow("first, own password") << 0 << "one"
                                             << "E00010"
                                             << "";
        QTest::newRow("second, own password") << 1 << "two"
                                              << "E00011"
                                              << "";
        QTest::newRow("second, the first's password") << 1 << "one"
                                                      << "" << wrong;
        QTest::newRow("name only")
            << -1 << "one"
            << ""
            << "warning:有多个操作员都叫“赵七”，无法确定是哪一位。请系统管理员先为其中的操作员改名。";
    }
    void pickedEntryLogsInByCode()
    {
        QFETCH(int, pick);
        QFETCH(QString, password);
        QFETCH(QString, code);
        QFETCH(QString, message);
        Fixture f;
        // Two operators share the name 赵七; E00010 stores the hash of "one", E00011 that of "two".
        for (const QString& c : {QStringLiteral("E00010"), QStringLiteral("E00011")})
            f.session->connection().exec(
                "INSERT INTO ZLUSERINFO (USERCODE, USERNAME, USERPASSWORD, USESTATE) VALUES (?, '赵七', ?, "
                "1)",
                {c, qv::PasswordHash::hash(c == QLatin1String("E00010") ? "one" : "two")});
        qv::LoginDialog dialog(f.messenger, *f.session);
        dialog.show();
        auto* names = part<QComboBox>(&dialog, "cbbName");
        // The popup is opened first because the list is filled only when it opens; setting an
        // index on the empty list would pick nothing.
        if (pick >= 0) {
            names->showPopup();
            QCOMPARE(items(names), (QStringList{"admin", "张三", "赵七", "赵七"}));
            // For pick 1 this is index 3, the second 赵七, which must log in as E00011 with "two"
            // and be refused with "one".
            names->setCurrentIndex(2 + pick);
            names->hidePopup();
        } else {
            // With no picked entry the dialog has only the name, which matches two operators, so
            // it warns instead of guessing.
            names->setEditText(QStringLiteral("赵七"));
        }
        part<QLineEdit>(&dialog, "edtPassWord")->setText(password);
        QTest::mouseClick(part<QPushButton>(&dialog, "btnLogin"), Qt::LeftButton);
        // Success exactly when a code is expected; on refusal the session's code stays empty.
        QCOMPARE(dialog.canLogin(), !code.isEmpty());
        QCOMPARE(f.session->curUserCode, code);
        QCOMPARE(f.log(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // After three wrong passwords the login dialog and the screen lock show how long the operator waits
    // and do not let the right password in before; the wait is the account set's, not the window's.
    void waitAfterWrongPasswordsIsShown()
    {
        Fixture f;
        QDateTime now(QDate(2024, 5, 1), QTime(9, 0));
        // The session reads time from this lambda, so moving now forward ends the wait without
        // sleeping; now must outlive every call.
        f.session->clock = [&now] { return now; };
        const QString wrong = QStringLiteral("information:操作员或密码不正确。");
        const QString wait = QStringLiteral("warning:密码错误次数过多，请等待 2 秒后再试。");
        // Each attempt builds a new dialog, so the count of wrong passwords cannot live in the
        // window.
        auto login = [&](const QString& password) {
            qv::LoginDialog dialog(f.messenger, *f.session);
            dialog.show();
            part<QComboBox>(&dialog, "cbbName")->setEditText(QStringLiteral("张三"));
            part<QLineEdit>(&dialog, "edtPassWord")->setText(password);
            QTest::mouseClick(part<QPushButton>(&dialog, "btnLogin"), Qt::LeftButton);
            return dialog.canLogin();
        };
        // Three wrong passwords give three plain refusals; the fourth attempt, with the right
        // password at the same instant, gets the 2-second wait warning.
        for (int i = 0; i < 3; ++i)
            QVERIFY(!login(QStringLiteral("bad")));
        QVERIFY(!login(QStringLiteral("abc")));
        QCOMPARE(f.log(), (QStringList{wrong, wrong, wrong, wait}));
        // Two seconds later the same right password is accepted and the session takes 张三's code.
        now = now.addSecs(2);
        QVERIFY(login(QStringLiteral("abc")));
        QCOMPARE(f.session->curUserCode, QStringLiteral("E00001"));

        auto unlock = [&](const QString& typed) {
            qv::ScreenLockDialog lock(f.messenger, *f.session);
            lock.show();
            part<QLineEdit>(&lock, "edtPassWord")->setText(typed);
            QTest::mouseClick(part<QPushButton>(&lock, "btnUnLock"), Qt::LeftButton);
            return lock.ifLocal();
        };
        // Cleared so last() below refers to the lock's messages only.
        f.messenger.shown.clear();
        for (int i = 0; i < 3; ++i)
            QVERIFY(!unlock(QStringLiteral("bad")));
        QVERIFY(!unlock(QStringLiteral("abc")));
        // mid(8) drops the 8 characters of "warning:", since last() returns only the message text.
        QCOMPARE(f.messenger.last(), wait.mid(8));
        now = now.addSecs(2);
        // The lock keeps its own count of wrong passwords and applies the same 2-second wait once
        // it has passed.
        QVERIFY(unlock(QStringLiteral("abc")));
    }

    void lastLoginUserProposedNextStart()
    {
        // The first dialog sits in its own scope, so it is gone before a second session opens the
        // same folder.
        Fixture f;
        {
            qv::LoginDialog dialog(f.messenger, *f.session);
            dialog.show();
            part<QComboBox>(&dialog, "cbbName")->setEditText(QStringLiteral("张三"));
            part<QLineEdit>(&dialog, "edtPassWord")->setText(QStringLiteral("abc"));
            QTest::mouseClick(part<QPushButton>(&dialog, "btnLogin"), Qt::LeftButton);
            QVERIFY(dialog.canLogin());
        }
        // A new session on the same folder stands for the next start; it must read the saved name
        // back from the settings.
        qv::Session next(f.home.path());
        next.openLocal(QStringLiteral("test"));
        next.initVar();
        qv::LoginDialog dialog(f.messenger, next);
        dialog.show();
        QCOMPARE(part<QComboBox>(&dialog, "cbbName")->currentText(), QStringLiteral("张三"));
        // The proposed name does not log in by itself; canLogin stays false.
        QVERIFY(!dialog.canLogin());
    }

    void nameListTakesNoTyping()
    {
        Fixture f;
        qv::LoginDialog dialog(f.messenger, *f.session);
        showActive(&dialog);
        auto* names = part<QComboBox>(&dialog, "cbbName");
        // Nothing is read until the list opens.
        QCOMPARE(names->count(), 0); // filled when it opens

        // Typing changes nothing and opens the list instead.
        QTest::keyClicks(names, QStringLiteral("xyz"));
        QCOMPARE(names->currentText(), QStringLiteral("admin"));
        QVERIFY(names->view()->isVisible());
        QCOMPARE(items(names), (QStringList{"admin", "张三"})); // 李四 is not in use
        names->hidePopup();
        // Backspace also leaves the text alone and opens the list.
        QTest::keyClick(names, Qt::Key_Backspace);
        QCOMPARE(names->currentText(), QStringLiteral("admin"));
        QVERIFY(names->view()->isVisible());
        names->hidePopup();
        // A committed input-method string is ignored as well, so no name can be composed into the
        // box.
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral("王"));
        QApplication::sendEvent(names, &composed);
        QCOMPARE(names->currentText(), QStringLiteral("admin"));

        // Each opening reads the list again.
        f.session->connection().exec(
            "INSERT INTO ZLUSERINFO (USERCODE, USERNAME, USERPASSWORD, USESTATE) VALUES (?, ?, ?, ?)",
            {"E00003", "王五", "", 1});
        // Reopening reads the list again, so 王五, inserted after the dialog opened, appears; his
        // empty password does not hide him.
        names->showPopup();
        QCOMPARE(items(names), (QStringList{"admin", "张三", "王五"}));
        // Index 1 is 张三, since admin always comes first in these lists.
        names->setCurrentIndex(1);
        names->hidePopup();
        QCOMPARE(names->currentText(), QStringLiteral("张三"));
        QVERIFY(f.messenger.shown.isEmpty());
    }

    // A password longer than 20 characters set through the password change cannot be typed at login.
    void longPasswordCannotBeTypedAtLogin()
    {
        Fixture f;
        // 25 characters, past the login field's length limit.
        const QString longPassword = QStringLiteral("abcdefghijklmnopqrstuvwxy");
        // The change dialog works on the session's current operator, so it is set directly instead
        // of logging in.
        f.session->curUserName = QStringLiteral("张三");
        f.session->curUserCode = QStringLiteral("E00001");
        qv::ChangePasswordDialog change(f.messenger, *f.session);
        change.show();
        part<QLineEdit>(&change, "edtOldPWD")->setText(QStringLiteral("abc"));
        part<QLineEdit>(&change, "edtNewPWD")->setText(longPassword);
        part<QLineEdit>(&change, "edtNewPWD2")->setText(longPassword);
        QTest::mouseClick(part<QPushButton>(&change, "btnSave"), Qt::LeftButton);
        // The service accepts the full 25-character password; only the login field cuts it short.
        QVERIFY(f.service().login(QStringLiteral("E00001"), longPassword).ok);

        qv::LoginDialog dialog(f.messenger, *f.session);
        dialog.show();
        auto* edit = part<QLineEdit>(&dialog, "edtPassWord");
        part<QComboBox>(&dialog, "cbbName")->setEditText(QStringLiteral("张三"));
        QTest::keyClicks(edit, longPassword);
        // keyClicks stops taking characters at PasswordMaxLength, so the typed password can never
        // match.
        QCOMPARE(edit->text(), longPassword.left(qv::LoginDialog::PasswordMaxLength));
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(!dialog.canLogin());
        // The cut password is refused with the ordinary wrong-password message.
        QCOMPARE(f.messenger.last(), QStringLiteral("操作员或密码不正确。"));
    }

    void exitAndEscapeLeaveCanLoginFalse()
    {
        Fixture f;
        qv::LoginDialog dialog(f.messenger, *f.session);
        dialog.show();
        // Exit closes the dialog as Rejected without touching the session.
        QTest::mouseClick(part<QPushButton>(&dialog, "btnExit"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.canLogin());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));

        // Shown again and activated, since Escape reaches only an active window.
        showActive(&dialog);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.canLogin());
        QVERIFY(f.session->curUserName.isEmpty());
    }

    void linkOpensRecovery()
    {
        Fixture f;
        qv::LoginDialog dialog(f.messenger, *f.session);
        dialog.show();
        QString seen;
        // Runs once the recovery dialog's modal loop handles events: records its object name and
        // title, then rejects it so mouseClick returns.
        QTimer::singleShot(0, [&] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                seen = modal->objectName() + '|' + modal->windowTitle();
                modal->reject();
            }
        });
        // A watchdog so that a dialog that failed to open or close fails instead of hanging.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                modal->reject();
        });
        watchdog.start(20000);
        QTest::mouseClick(part<QPushButton>(&dialog, "btnGetPassWord"), Qt::LeftButton);
        QCOMPARE(seen, QStringLiteral("TfrmGetPassWord|找回密码"));
        // Closing the recovery dialog leaves the login dialog open.
        QVERIFY(dialog.isVisible());
    }

    void recovery_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("answer");
        // Scripted answers to the new-password input boxes, in order; kCancel stands for a
        // cancelled box.
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("expected");
        // Object name of the widget that must have the focus afterwards; empty means not checked.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("password"); // the password that works afterwards

        const QString ask1 = QStringLiteral("input:请输入新密码：");
        const QString ask2 = QStringLiteral("input:请再次输入新密码：");
        // The fields are checked in order name, question, answer; the first blank one (after
        // trimming) is reported and focused.
        QTest::newRow("no name") << " "
                                 << ""
                                 << "" << QStringList() << QStringList{"warning:请输入操作员。"} << "edtName"
                                 << "abc";
        QTest::newRow("no question") << "张三"
                                     << " "
                                     << "" << QStringList() << QStringList{"warning:请输入密码提示问题。"}
                                     << "cbbWenTi"
                                     << "abc";
        QTest::newRow("no answer") << "张三" << kQuestion << " " << QStringList()
                                   << QStringList{"warning:请输入密码提示答案。"} << "edtDaAn"
                                   << "abc";
        // Inputs are queued but never read: a wrong answer or question ends with the warning
        // before any input box opens.
        QTest::newRow("wrong answer") << "张三" << kQuestion << "0102" << QStringList{"n", "n"}
                                      << QStringList{"warning:密码找回失败，请正确填入您的信息。"} << ""
                                      << "abc";
        QTest::newRow("wrong question") << "张三"
                                        << "我的家乡在那里"
                                        << "0101" << QStringList{"n", "n"}
                                        << QStringList{"warning:密码找回失败，请正确填入您的信息。"} << ""
                                        << "abc";
        // Cancelling the first box stops quietly after one prompt; the password stays "abc".
        QTest::newRow("first input cancelled")
            << "张三" << kQuestion << "0101" << QStringList{kCancel} << QStringList{ask1} << ""
            << "abc";
        QTest::newRow("second input cancelled")
            << "张三" << kQuestion << "0101" << QStringList{"n", kCancel} << QStringList{ask1, ask2} << ""
            << "abc";
        QTest::newRow("entries differ")
            << "张三" << kQuestion << "0101" << QStringList{"new1", "new2"}
            << QStringList{ask1, ask2, "warning:两次输入的新密码不一致，请重新输入。"} << ""
            << "abc";
        // Name, answer and both entries are trimmed, so " new1 " matches "new1" and becomes the
        // new password.
        QTest::newRow("new password set")
            << " 张三 " << kQuestion << " 0101 " << QStringList{"new1", " new1 "}
            << QStringList{ask1, ask2, "information:身份验证成功，新密码已设置，请记住新密码。"} << ""
            << "new1";
    }

    void recovery()
    {
        QFETCH(QString, name);
        QFETCH(QString, question);
        QFETCH(QString, answer);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, expected);
        QFETCH(QString, focus);
        QFETCH(QString, password);

        Fixture f;
        for (const QString& i : inputs)
            f.messenger.inputs.enqueue(i == kCancel ? std::nullopt : std::optional<QString>(i));
        qv::PasswordRecoveryDialog dialog(f.messenger, *f.session);
        dialog.show();
        part<QLineEdit>(&dialog, "edtName")->setText(name);
        part<QComboBox>(&dialog, "cbbWenTi")->setEditText(question);
        part<QLineEdit>(&dialog, "edtDaAn")->setText(answer);
        QTest::mouseClick(part<QPushButton>(&dialog, "btnOK"), Qt::LeftButton);

        QCOMPARE(f.log(), expected);
        for (const auto& s : f.messenger.shown)
            if (s.kind == QLatin1String("input"))
                QCOMPARE(s.title, QStringLiteral("找回密码"));
        if (!focus.isEmpty())
            QCOMPARE(dialog.focusWidget()->objectName(), focus);
        // The dialog stays open in every row, success included.
        QVERIFY(dialog.isVisible());
        QVERIFY(f.service().login(QStringLiteral("E00001"), password).ok);
        // Once changed, the old password must no longer log in.
        if (password != QLatin1String("abc"))
            QVERIFY(!f.service().login(QStringLiteral("E00001"), QStringLiteral("abc")).ok);
    }

    // Enter in the name moves to the answer and the operator's question is looked up; Enter in the answer
    // submits.
    void recoveryKeyboard()
    {
        Fixture f;
        qv::PasswordRecoveryDialog dialog(f.messenger, *f.session);
        showActive(&dialog);
        auto* name = part<QLineEdit>(&dialog, "edtName");
        auto* answer = part<QLineEdit>(&dialog, "edtDaAn");
        auto* question = part<QComboBox>(&dialog, "cbbWenTi");
        // The question list holds the service's fixed questions and starts with empty text.
        QCOMPARE(items(question), qv::LoginService::hintQuestions());
        QVERIFY(question->currentText().isEmpty());
        name->setFocus();
        name->setText(QStringLiteral("张三"));
        // Return in the name looks up 张三's stored question, fills it in and moves the focus to the
        // answer.
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(dialog.focusWidget(), answer);
        QCOMPARE(question->currentText(), kQuestion);
        shoot(&dialog, "getpassword");

        QTest::keyClicks(answer, QStringLiteral("0101"));
        QTest::keyClick(answer, Qt::Key_Return);
        // With nothing queued the messenger answers the first input box as cancelled, so only the
        // prompt is logged.
        QCOMPARE(f.log(), QStringList{"input:请输入新密码："}); // unscripted: cancelled
        QVERIFY(dialog.isVisible());
    }

    void hintChange_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("oldQuestion");
        QTest::addColumn<QString>("oldAnswer");
        QTest::addColumn<QString>("newAnswer");
        QTest::addColumn<QString>("message");

        // Wrong answer, wrong password and wrong old question all get this one message.
        const QString refused = QStringLiteral("warning:密码或密码提示问题错误，请重新输入。");
        // An empty operator is refused before any field is checked.
        QTest::newRow("no operator")
            << ""
            << "abc" << kQuestion << "0101"
            << "北京"
            << "warning:当前的操作员为空，不能操作，请关闭该窗口或退出软件重新登陆再重试。";
        QTest::newRow("wrong answer") << "张三"
                                      << "abc" << kQuestion << "0102"
                                      << "北京" << refused;
        QTest::newRow("wrong password") << "张三"
                                        << "ABC" << kQuestion << "0101"
                                        << "北京" << refused;
        QTest::newRow("wrong old question") << "张三"
                                            << "abc"
                                            << "我的家乡在那里"
                                            << "0101"
                                            << "北京" << refused;
        // Password, old answer and new answer are trimmed; a success is logged with the plain
        // kind.
        QTest::newRow("changed") << "张三"
                                 << " abc " << kQuestion << " 0101 "
                                 << " 北京 "
                                 << "plain:新的密码提示问题修改成功，请您记住新的内容。";
        // An empty new answer is accepted and stored.
        QTest::newRow("changed to an empty answer") << "张三"
                                                    << "abc" << kQuestion << "0101"
                                                    << ""
                                                    << "plain:新的密码提示问题修改成功，请您记住新的内容。";
    }

    void hintChange()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, oldQuestion);
        QFETCH(QString, oldAnswer);
        QFETCH(QString, newAnswer);
        QFETCH(QString, message);
        const QString newQuestion = QStringLiteral("我的家乡在那里");

        Fixture f;
        f.session->curUserName = user;
        // A code is set only when an operator is named, so the empty row has neither.
        f.session->curUserCode = user.isEmpty() ? QString() : QStringLiteral("E00001");
        qv::PasswordHintDialog dialog(f.messenger, *f.session);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("修改当前操作员的密码提示问题"));
        QCOMPARE(part<QLineEdit>(&dialog, "edtUser")->text(), user);
        // The operator field shows the session's operator and cannot be edited.
        QVERIFY(part<QLineEdit>(&dialog, "edtUser")->isReadOnly());
        auto* oldList = part<QComboBox>(&dialog, "cbbOldWenTi");
        auto* newList = part<QComboBox>(&dialog, "cbbNewWenTi");
        // The old question is prefilled with the stored question when there is an operator, and
        // left empty otherwise.
        QCOMPARE(oldList->currentText(), user.isEmpty() ? QString() : kQuestion);
        QCOMPARE(items(newList), qv::LoginService::hintQuestions());
        shoot(&dialog, "modwenti");

        part<QLineEdit>(&dialog, "edtPassWord")->setText(password);
        oldList->setEditText(oldQuestion);
        part<QLineEdit>(&dialog, "edtOldDaAn")->setText(oldAnswer);
        newList->setEditText(newQuestion);
        part<QLineEdit>(&dialog, "edtNewDaAn")->setText(newAnswer);
        QTest::mouseClick(part<QPushButton>(&dialog, "btnOK"), Qt::LeftButton);

        QCOMPARE(f.log(), QStringList{message});
        // Only a success uses the plain kind; the dialog closes on success and stays open
        // otherwise.
        const bool changed = message.startsWith(QLatin1String("plain:"));
        QCOMPARE(dialog.isVisible(), !changed);
        auto service = f.service();
        if (changed) {
            QCOMPARE(service.hintQuestion(QStringLiteral("E00001")), newQuestion);
            QVERIFY(service.verifyHint(QStringLiteral("张三"), newQuestion, newAnswer));
            // After a change the old answer no longer verifies against the new question.
            QVERIFY(!service.verifyHint(QStringLiteral("张三"), newQuestion, QStringLiteral("0101")));
        } else {
            QCOMPARE(service.hintQuestion(QStringLiteral("E00001")), kQuestion);
            // On refusal the stored question and answer stay as Fixture wrote them.
            QVERIFY(service.verifyHint(QStringLiteral("张三"), kQuestion, QStringLiteral("0101")));
        }
    }

    void passwordChange_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<QString>("message");
        // Object name of the field focused after a refusal; empty means not checked.
        QTest::addColumn<QString>("focus");

        const QString done = QStringLiteral("information:已成功修改当前用户密码，请您记住新密码。");
        // Checks run in order operator, old password, matching entries; this row has a wrong old
        // password too but gets the operator message.
        QTest::newRow("no operator before the old password") << ""
                                                             << "wrong"
                                                             << "n1"
                                                             << "n2"
                                                             << "warning:当前操作员不能为空。"
                                                             << "";
        QTest::newRow("old password before the new ones") << "张三"
                                                          << "ABC"
                                                          << "n1"
                                                          << "n2"
                                                          << "warning:旧密码不正确。"
                                                          << "edtOldPWD";
        // The old password " abc " is trimmed and accepted, so the mismatch of the new entries is
        // what gets reported.
        QTest::newRow("new entries differ") << "张三"
                                            << " abc "
                                            << "n1"
                                            << "n2"
                                            << "warning:两次输入的新密码不一致，请重新输入。"
                                            << "edtNewPWD2";
        // The operator name is shown trimmed, and " n1 " equals "n1" once trimmed.
        QTest::newRow("changed") << " 张三 "
                                 << "abc"
                                 << " n1 "
                                 << "n1" << done << "";
        // "" and " " match after trimming, so the password becomes empty.
        QTest::newRow("changed to empty") << "张三"
                                          << "abc"
                                          << ""
                                          << " " << done << "";
    }

    void passwordChange()
    {
        QFETCH(QString, user);
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, repeated);
        QFETCH(QString, message);
        QFETCH(QString, focus);

        Fixture f;
        f.session->curUserName = user;
        f.session->curUserCode = user.isEmpty() ? QString() : QStringLiteral("E00001");
        qv::ChangePasswordDialog dialog(f.messenger, *f.session);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("修改当前用户密码"));
        QCOMPARE(part<QLineEdit>(&dialog, "edtUser")->text(), user.trimmed());
        shoot(&dialog, "modpwd");
        part<QLineEdit>(&dialog, "edtOldPWD")->setText(oldPassword);
        part<QLineEdit>(&dialog, "edtNewPWD")->setText(newPassword);
        part<QLineEdit>(&dialog, "edtNewPWD2")->setText(repeated);
        QTest::mouseClick(part<QPushButton>(&dialog, "btnSave"), Qt::LeftButton);

        QCOMPARE(f.log(), QStringList{message});
        // Success is the only information message here; the dialog closes only then.
        const bool changed = message.startsWith(QLatin1String("information:"));
        QCOMPARE(dialog.isVisible(), !changed);
        if (!focus.isEmpty())
            QCOMPARE(dialog.focusWidget()->objectName(), focus);
        // On mismatching entries the repeat field is focused with its whole text selected.
        if (focus == QLatin1String("edtNewPWD2"))
            QVERIFY(wholeTextSelected(part<QLineEdit>(&dialog, "edtNewPWD2")));
        // For " n1 " the working password is "n1"; for the empty change it is "", and "abc" must
        // then fail.
        const QString works = changed ? newPassword.trimmed() : QStringLiteral("abc");
        QVERIFY(f.service().login(QStringLiteral("E00001"), works).ok);
        if (changed)
            QVERIFY(!f.service().login(QStringLiteral("E00001"), QStringLiteral("abc")).ok);
    }

    // After a change, a second change in the same run wants the new password, and so does the lock.
    void secondChangeAndLockUseNewPassword()
    {
        Fixture f;
        f.session->curUserName = QStringLiteral("张三");
        f.session->curUserCode = QStringLiteral("E00001");
        auto change = [&](const QString& oldPassword, const QString& newPassword) {
            qv::ChangePasswordDialog dialog(f.messenger, *f.session);
            dialog.show();
            part<QLineEdit>(&dialog, "edtOldPWD")->setText(oldPassword);
            part<QLineEdit>(&dialog, "edtNewPWD")->setText(newPassword);
            part<QLineEdit>(&dialog, "edtNewPWD2")->setText(newPassword);
            QTest::mouseClick(part<QPushButton>(&dialog, "btnSave"), Qt::LeftButton);
            return f.messenger.last();
        };
        QCOMPARE(change("abc", "xyz1"), QStringLiteral("已成功修改当前用户密码，请您记住新密码。"));
        // The dialog checks the stored password, not the one known when the run began, so "abc" is
        // refused after the first change.
        QCOMPARE(change("abc", "q2"), QStringLiteral("旧密码不正确。"));
        QCOMPARE(change("xyz1", "q2"), QStringLiteral("已成功修改当前用户密码，请您记住新密码。"));

        auto unlock = [&](const QString& typed) {
            qv::ScreenLockDialog lock(f.messenger, *f.session);
            lock.show();
            QTest::keyClicks(part<QLineEdit>(&lock, "edtPassWord"), typed);
            QTest::mouseClick(part<QPushButton>(&lock, "btnUnLock"), Qt::LeftButton);
            return lock.ifLocal();
        };
        // The lock also checks the newest stored password: "xyz1", set by the first change, no
        // longer opens it.
        QVERIFY(!unlock("xyz1"));
        QVERIFY(!unlock("Q2")); // case matters, as at login
        QVERIFY(unlock("q2"));
    }

    // The lock checks the stored password of the logged-in operator as the login does: trimmed, case
    // matters.
    void unlock_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("opens");

        // Each row stores password as the operator's password and types typed into the lock.
        QTest::newRow("same") << "abc"
                              << "abc" << true;
        QTest::newRow("other case") << "ABC"
                                    << "abc" << false;
        QTest::newRow("trimmed") << " abc"
                                 << "abc" << true;
        QTest::newRow("wrong") << "abd"
                               << "abc" << false;
        // An empty stored password is matched by an empty entry.
        QTest::newRow("empty password") << ""
                                        << "" << true;
        QTest::newRow("empty typed") << ""
                                     << "abc" << false;
    }

    // Enter in the field presses "解锁".
    void unlock()
    {
        QFETCH(QString, typed);
        QFETCH(QString, password);
        QFETCH(bool, opens);

        Fixture f;
        f.session->curUserCode = QStringLiteral("E00001");
        // Replaces Fixture's password with the hash of the row's password, an empty one included.
        f.session->connection().exec("UPDATE ZLUSERINFO SET USERPASSWORD=? WHERE USERCODE='E00001'",
                                     {qv::PasswordHash::hash(password)});
        qv::ScreenLockDialog lock(f.messenger, *f.session);
        // ifLocal is false until the lock is opened or quit.
        QVERIFY(!lock.ifLocal());
        lock.show();
        QCOMPARE(lock.windowTitle(), QStringLiteral("系统锁定"));
        shoot(&lock, "locksys");
        auto* edit = part<QLineEdit>(&lock, "edtPassWord");
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);

        QCOMPARE(lock.ifLocal(), opens);
        QCOMPARE(lock.isVisible(), !opens);
        // A correct or wrong password never counts as a request to quit.
        QVERIFY(!lock.quitRequested());
        if (opens) {
            QVERIFY(f.messenger.shown.isEmpty());
            QCOMPARE(lock.result(), int(QDialog::Accepted));
        } else {
            QCOMPARE(f.log(), QStringList{"warning:当前用户密码错误，不能解锁，请输入正确的密码！"});
            QCOMPARE(lock.focusWidget(), edit);
            // Empty text has no selection, so only typed text is checked for being selected.
            if (!typed.isEmpty())
                QVERIFY(wholeTextSelected(edit));
        }
    }

    void lockRefusesClosing()
    {
        Fixture f;
        f.session->curUserCode = QStringLiteral("E00001");
        qv::ScreenLockDialog lock(f.messenger, *f.session);
        showActive(&lock);
        // close() is refused while locked, and so are Escape and a direct close event; each
        // refusal shows one warning.
        QVERIFY(!lock.close());
        QVERIFY(lock.isVisible());
        QTest::keyClick(&lock, Qt::Key_Escape);
        QVERIFY(lock.isVisible());
        QCloseEvent event;
        QApplication::sendEvent(&lock, &event);
        // The close event is ignored, which keeps the window open.
        QVERIFY(!event.isAccepted());
        QVERIFY(lock.isVisible());
        const QString refused = QStringLiteral("warning:请输入正确的密码解锁。");
        QCOMPARE(f.log(), (QStringList{refused, refused, refused}));
        QVERIFY(!lock.ifLocal());

        // Once unlocked it closes normally.
        part<QLineEdit>(&lock, "edtPassWord")->setText(QStringLiteral("abc"));
        QTest::mouseClick(part<QPushButton>(&lock, "btnUnLock"), Qt::LeftButton);
        QVERIFY(!lock.isVisible());
        // Unlocking closes the lock without adding a message to the three refusals.
        QCOMPARE(f.log().size(), 3);
    }

    void lockQuit_data()
    {
        // The answer queued for the lock's quit question.
        QTest::addColumn<bool>("answer");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }

    void lockQuit()
    {
        QFETCH(bool, answer);
        Fixture f;
        f.session->curUserCode = QStringLiteral("E00001");
        QVERIFY(f.session->connection().isOpen());
        // Queued before the click, since Exit asks the question as it is handled.
        f.messenger.answers.enqueue(answer);
        qv::ScreenLockDialog lock(f.messenger, *f.session);
        lock.show();
        QTest::mouseClick(part<QPushButton>(&lock, "btnExit"), Qt::LeftButton);

        QCOMPARE(f.messenger.shown.size(), 1);
        QCOMPARE(f.messenger.shown[0].kind, QStringLiteral("question"));
        QCOMPARE(f.messenger.shown[0].message, QStringLiteral("退出系统吗？"));
        QCOMPARE(f.messenger.shown[0].title, QStringLiteral("系统询问"));
        QCOMPARE(lock.quitRequested(), answer);
        // A yes ends the lock too: ifLocal turns true, the lock hides and the session's connection
        // is closed; a no changes nothing.
        QCOMPARE(lock.ifLocal(), answer);
        QCOMPARE(lock.isVisible(), !answer);
        QCOMPARE(f.session->connection().isOpen(), !answer);
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot; the moc
// include supplies the Q_OBJECT code for the class declared in this file.
QTEST_MAIN(TestLoginDialogs)
#include "tst_logindialogs.moc"
