/*
 * Drives the account-set login dialog, the new-account-set dialog, the LAN server dialog and the
 * cloud key dialog offscreen. Each test builds its own program folder, either a TempHome with an
 * ini file or, through makeHome, a copy of a template data folder plus registry rows. A
 * ScriptedMessenger records every message and hands back queued yes/no answers and input strings.
 * Most checks compare the messages as "kind|title|text" lines, then the files and registry the
 * dialog left. ModalDriver answers the nested modal dialog that a click or a failed load opens.
 */
#include "ScriptedMessenger.h"
#include "TestSupport.h"

#include "core/Error.h"
#include "services/accountsets/LocalAccountSets.h"
#include "services/session/IniFile.h"
#include "services/session/Settings.h"
#include "ui/dialogs/WaitWindow.h"
#include "ui/login/AccountSetDialog.h"
#include "ui/login/AccountSetModel.h"
#include "ui/login/CloudKeyDialog.h"
#include "ui/login/LanServerDialog.h"
#include "ui/login/NewAccountSetDialog.h"

#include "ModalDriver.h"
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

#include <QTest>
#include <functional>
#include <memory>

using namespace qv;
using qvtest::ScriptedMessenger;
using qvtest::TempHome;

namespace {

// makeHome turns this marker into a registry row named by one space, and selectName looks that row
// up by an empty name.
const QString kBlank = QStringLiteral("<blank>");   // a registry row whose name is blank
const QString kCancel = QStringLiteral("<cancel>"); // an input box that is cancelled

using qvtest::ModalDriver;

// Aborts the whole run with qFatal instead of failing one test, because every caller dereferences
// the result straight away.
template <typename T> T* part(QWidget* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("control %s is missing", name);
    return found;
}

// Screenshots are written only when QV_SHOTS is set, as /tmp/qv-shots/<name>.png, so ordinary runs
// leave no files behind.
void saveShot(QWidget* widget, const QString& name)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS"))
        return;
    QDir().mkpath(QStringLiteral("/tmp/qv-shots"));
    widget->grab().save(QStringLiteral("/tmp/qv-shots/%1.png").arg(name));
}

// Every message shown, in order, as "kind|title|text".
QStringList shownLog(const ScriptedMessenger& msg)
{
    // The message lines keep the order in which they were shown, so a data row can also fix the
    // order of the questions and warnings.
    QStringList out;
    for (const auto& s : msg.shown)
        out << s.kind + '|' + s.title + '|' + s.message;
    return out;
}

// A program folder with the template and a registry listing `names` (created through the service, so
// each has its file and the default password "888"). kBlank adds a registry row with a blank name.
std::unique_ptr<TempHome> makeHome(const QStringList& names)
{
    // The template and the empty registry are made once and copied into each new folder.
    static const TempHome prepared;
    // The lambda runs once per process: it makes the template account set in the shared folder and
    // installs its registry, so later calls only copy files.
    static const bool installed = [] {
        qvtest::createAccountSet(prepared, QStringLiteral("veVaro"));
        return LocalAccountSets(prepared.path(), QStringLiteral("888")).ensureInstalled();
    }();
    Q_UNUSED(installed);
    // Each call gets a fresh folder, so tests share no registry rows or account-set files.
    auto home = std::make_unique<TempHome>();
    QDir().mkpath(home->file("data"));
    const QDir source(prepared.file("data"));
    // Only plain files of the data folder are copied, and any failed copy aborts the run.
    for (const QString& f : source.entryList(QDir::Files)) {
        if (!QFile::copy(source.filePath(f), home->file("data/" + f)))
            qFatal("cannot copy the prepared %s", qPrintable(f));
    }
    LocalAccountSets sets(home->path(), QStringLiteral("888"));
    // A true result means ensureInstalled still found something to install, so the copy is treated
    // as incomplete.
    if (sets.ensureInstalled())
        qFatal("the prepared data folder was incomplete");
    for (const QString& name : names) {
        // The blank row goes straight into MUTILDBTABLE with an empty password and note and no
        // account-set file, skipping the service's create.
        if (name == kBlank)
            sets.registry().exec(
                "INSERT INTO MUTILDBTABLE (DBNAME, DBDATE, DBPWD, DBNOTE) VALUES (?, ?, ?, ?)",
                {QStringLiteral(" "), QDate::currentDate(), QString(), QString()});
        else
            sets.create(name, QStringLiteral("说明 ") + name);
    }
    return home;
}

void selectName(AccountSetDialog& dlg, const QString& name)
{
    // The blank row is found by an empty name, so the model matches the one-space registry name to
    // an empty string.
    const int row = name == kBlank ? dlg.model()->rowOf(QString()) : dlg.model()->rowOf(name);
    QVERIFY2(row >= 0, qPrintable(name));
    // The dialog acts on the grid's current row, so setting the current index is all that
    // selecting a row takes.
    dlg.grid()->setCurrentIndex(dlg.model()->index(row, 0));
}

// Inputs are queued in the order the dialog will ask for them, and kCancel becomes std::nullopt,
// the messenger's cancelled input box.
void queueInputs(ScriptedMessenger& msg, const QStringList& inputs)
{
    for (const QString& i : inputs) {
        if (i == kCancel)
            msg.inputs.enqueue(std::nullopt);
        else
            msg.inputs.enqueue(i);
    }
}

bool passwordIs(const TempHome& home, const QString& name, const QString& password)
{
    // A password change to the same value succeeds exactly when the old password is right.
    LocalAccountSets sets(home.path(), QStringLiteral("888"));
    try {
        // The old, new and repeated new password are all the same, so the stored password stays
        // unchanged and only the old-password check can throw.
        sets.changePassword(name, password, password, password);
    } catch (const Error&) {
        return false;
    }
    return true;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // A file that is missing or unreadable gives an empty array, so before/after comparisons still
    // work when no ini file exists.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeIni(const TempHome& home, const QString& text)
{
    // Truncate replaces any earlier contents, so the ini holds exactly the text given.
    QFile f(Settings::fileName(home.path()));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

} // namespace

class TstSelectDB : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listAndLayout();
    void login_data();
    void login();
    void addDialog_data();
    void addDialog();
    void addButtonReloads();
    void deleteAccountSet_data();
    void deleteAccountSet();
    void changePassword_data();
    void changePassword();
    void registryFailure_data();
    void registryFailure();
    void netConfigLoads_data();
    void netConfigLoads();
    void netConfigSave_data();
    void netConfigSave();
    void yunConfig_data();
    void yunConfig();
};

void TstSelectDB::listAndLayout()
{
    // The day is taken before the set is created, so isDaySince still passes when the run crosses
    // midnight.
    const QDate day = QDate::currentDate();
    auto home = makeHome({QStringLiteral("abc"), QStringLiteral("仓库二")});
    ScriptedMessenger msg;
    // 326 is the mode that registryFailure's rows call local. With a registry present, loading
    // must neither fail nor show a message.
    AccountSetDialog dlg(msg, home->path(), 326, Settings{});
    QAbstractItemModelTester tester(dlg.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(!dlg.failed());
    QVERIFY(msg.shown.isEmpty());
    QVERIFY(!WaitWindow::current()); // the wait window went with the loading
    QCOMPARE(dlg.windowTitle(), QStringLiteral("账套文件管理"));

    QTableView* grid = part<QTableView>(&dlg, "dbgAccountSets");
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    const QStringList captions{"账套名称", "建立时间", "账套说明"};
    // Fixed widths in pixels, checked column by column against the three captions.
    const QList<int> widths{100, 110, 230};
    QCOMPARE(grid->model()->columnCount(), 3);
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(grid->model()->headerData(c, Qt::Horizontal).toString(), captions[c]);
        QCOMPARE(grid->columnWidth(c), widths[c]);
    }
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("仓库二"));
    const QString shownDay = grid->model()->index(1, 1).data().toString();
    // The creation date is shown as yyyy-MM-dd, and it must parse in that format to pass.
    QVERIFY2(qvtest::isDaySince(QDate::fromString(shownDay, "yyyy-MM-dd"), day), qPrintable(shownDay));
    QCOMPARE(grid->model()->index(1, 2).data().toString(), QStringLiteral("说明 仓库二"));
    QCOMPARE(grid->currentIndex().row(), 0); // the first row is current after loading

    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const QStringList buttons{"btnLogin", "btnAddDB", "btnDeleteDB", "btnDBPassword"};
    const QStringList texts{"登陆账套", "建立账套", "删除账套", "账套密码"};
    for (int i = 0; i < buttons.size(); ++i) {
        auto* b = part<QPushButton>(&dlg, qPrintable(buttons[i]));
        QVERIFY(b->isVisible());
        QCOMPARE(b->text(), texts[i]);
    }
    QVERIFY(part<QPushButton>(&dlg, "btnLogin")->isDefault());
    selectName(dlg, QStringLiteral("仓库二"));
    // Exactly one selected row proves that selecting a cell selects the whole row.
    QCOMPARE(grid->selectionModel()->selectedRows().size(), 1); // whole-row selection
    saveShot(&dlg, QStringLiteral("selectdb"));
}

void TstSelectDB::login_data()
{
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("how"); // "button", "double-click" or "enter"
    QTest::addColumn<QString>("expectedLog");
    QTest::addColumn<QString>("enteredName");

    // With no registry rows nothing is selected, so the login refuses with an error and no name is
    // entered.
    QTest::newRow("empty registry") << QStringList{} << QString() << "button"
                                    << "error|错误提示|当前没有账套信息，不能进入系统。" << QString();
    // The blank row is rejected as if nothing were chosen.
    QTest::newRow("blank name") << QStringList{"abc", kBlank} << kBlank << "button"
                                << "warning|系统警告|请选择一个账套。" << QString();
    // The last three rows each enter the chosen set, and they differ only in how the login is
    // triggered.
    QTest::newRow("button") << QStringList{"abc", "xyz"} << "xyz"
                            << "button" << QString() << "xyz";
    QTest::newRow("double click") << QStringList{"abc", "xyz"} << "xyz"
                                  << "double-click" << QString() << "xyz";
    QTest::newRow("enter") << QStringList{"abc", "xyz"} << "abc"
                           << "enter" << QString() << "abc";
}

void TstSelectDB::login()
{
    QFETCH(QStringList, sets);
    QFETCH(QString, select);
    QFETCH(QString, how);
    QFETCH(QString, expectedLog);
    QFETCH(QString, enteredName);

    auto home = makeHome(sets);
    ScriptedMessenger msg;
    AccountSetDialog dlg(msg, home->path(), 326, Settings{});
    QVERIFY(!dlg.failed());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    if (!select.isEmpty())
        selectName(dlg, select);

    // "how" picks the trigger: the login button, a double click on the current row, or Return on
    // the grid.
    if (how == "button") {
        QTest::mouseClick(part<QPushButton>(&dlg, "btnLogin"), Qt::LeftButton);
    } else if (how == "double-click") {
        QTableView* grid = dlg.grid();
        const QPoint at = grid->visualRect(grid->currentIndex()).center();
        // The single click before the double click lands on the same centre of the current row, so
        // the double click hits the row already current.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    } else {
        dlg.grid()->setFocus();
        QTest::keyClick(dlg.grid(), Qt::Key_Return);
    }

    QCOMPARE(shownLog(msg).join('\n'), expectedLog);
    // Only a successful row sets canLogin and curDBName. A local login leaves serverDir empty and
    // remote false.
    QCOMPARE(dlg.canLogin(), !enteredName.isEmpty());
    QCOMPARE(dlg.curDBName(), enteredName);
    QVERIFY(dlg.serverDir().isEmpty());
    QVERIFY(!dlg.remote());
    if (enteredName.isEmpty()) {
        QVERIFY(dlg.isVisible()); // the dialog stays
    } else {
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.model()->rowCount(), 0); // closing dropped the list
    }
}

void TstSelectDB::addDialog_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expectedLog");
    QTest::addColumn<QString>("created"); // empty: refused, the dialog stays

    const QString warn = QStringLiteral("warning|系统警告|");
    // A name of one space trims to empty and is refused as missing.
    QTest::newRow("empty name") << " " << warn + "请输入账套名称，请使用数字或字母。" << QString();
    // A file VEVARO.FDB.FDB exists as well: the built-in name is refused before the file is looked at.
    QTest::newRow("built-in name") << " vevaro.FDB "
                                   << warn + "该名称为系统内置账套，不能使用这个名称，请重新输入。"
                                   << QString();
    // "ABC" is refused while only abc.FDB exists, so the existing-file check ignores letter case.
    QTest::newRow("existing file") << "ABC" << warn + "该账套文件已存在，请重新输入。" << QString();
    // VEVARO is refused through the template's own file, which makeHome copied in with the rest of
    // the data folder.
    QTest::newRow("template name") << "VEVARO" << warn + "该账套文件已存在，请重新输入。" << QString();
    QTest::newRow("path characters") << "../x" << warn + "账套名称不能含有路径或控制字符，请使用数字或字母。"
                                     << QString();
    // Surrounding spaces are trimmed, so the set is created as "新账套".
    QTest::newRow("success") << " 新账套 "
                             << "information|友情提示|建立账套成功。"
                             << "新账套";
}

void TstSelectDB::addDialog()
{
    QFETCH(QString, name);
    QFETCH(QString, expectedLog);
    QFETCH(QString, created);

    const QDate day = QDate::currentDate();
    auto home = makeHome({QStringLiteral("abc")});
    // Creates the VEVARO.FDB.FDB file that the built-in-name row relies on.
    QVERIFY(QFile::copy(home->file("data/abc.FDB"), home->file("data/VEVARO.FDB.FDB")));
    LocalAccountSets sets(home->path(), QStringLiteral("888"));
    ScriptedMessenger msg;
    NewAccountSetDialog dlg(msg, sets);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("新建账套"));
    QCOMPARE(part<QPushButton>(&dlg, "btnOK")->text(), QStringLiteral("确定(&Y)"));
    QCOMPARE(part<QPushButton>(&dlg, "btnCancel")->text(), QStringLiteral("取消(&C)"));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QLineEdit* edName = part<QLineEdit>(&dlg, "edtDBName");
    QPlainTextEdit* memo = part<QPlainTextEdit>(&dlg, "memNote");

    // Enter moves from the name to the description and on to "确定(&Y)" without saving.
    edName->setFocus();
    // Return in the name field moves focus on. Ctrl+Return inside the note inserts a line break,
    // and plain Return leaves the note for the OK button.
    edName->setText(name);
    QTest::keyClick(edName, Qt::Key_Return);
    QCOMPARE(dlg.focusWidget(), memo);
    memo->insertPlainText(QStringLiteral(" 备注"));
    QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier); // a new line in the description
    QTest::keyClicks(memo, QStringLiteral("x "));
    QCOMPARE(dlg.focusWidget(), memo);
    QTest::keyClick(memo, Qt::Key_Return);
    QCOMPARE(dlg.focusWidget(), part<QPushButton>(&dlg, "btnOK"));
    QVERIFY(msg.shown.isEmpty());
    // The note field keeps what was typed, spaces included. The stored note is trimmed to "备注\nx".
    QCOMPARE(memo->toPlainText(), QStringLiteral(" 备注\nx "));
    saveShot(&dlg, QStringLiteral("adddb"));

    QTest::mouseClick(part<QPushButton>(&dlg, "btnOK"), Qt::LeftButton);
    QCOMPARE(shownLog(msg).join('\n'), expectedLog);
    QCOMPARE(dlg.createdName(), created);
    if (created.isEmpty()) {
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.focusWidget(), edName);
        // A refused name is selected so typing replaces it; the blank row skips this check.
        if (!name.trimmed().isEmpty())
            QCOMPARE(edName->selectedText(), name); // the name is selected for typing over
        // A refusal adds nothing to the registry, so only "abc" stays listed.
        QCOMPARE(sets.list().size(), 1);
    } else {
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(QFile::exists(home->file("data/" + created + ".FDB")));
        const auto list = sets.list();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[1].name, created);
        QCOMPARE(list[1].note, QStringLiteral("备注\nx"));
        QVERIFY2(qvtest::isDaySince(list[1].created, day), qPrintable(list[1].created.toString()));
        // A new account set starts with the default password "888".
        QVERIFY(passwordIs(*home, created, QStringLiteral("888")));
    }
}

void TstSelectDB::addButtonReloads()
{
    auto home = makeHome({QStringLiteral("abc")});
    ScriptedMessenger msg;
    AccountSetDialog dlg(msg, home->path(), 326, Settings{});
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The callback receives the modal dialog that the add button opens, and it fills in "xyz" and
    // confirms.
    ModalDriver driver([](QDialog* add) {
        add->findChild<QLineEdit*>(QStringLiteral("edtDBName"))->setText(QStringLiteral("xyz"));
        QTest::mouseClick(add->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    QTest::mouseClick(part<QPushButton>(&dlg, "btnAddDB"), Qt::LeftButton);
    // seen() reports the object name of the modal dialog that was driven, so this proves the add
    // button opened TfrmAddDB.
    QCOMPARE(driver.seen(), QStringLiteral("TfrmAddDB"));
    QVERIFY(!driver.timedOut());
    // After the add dialog closes, the list is reloaded and the new set is made current.
    QCOMPARE(shownLog(msg), QStringList{"information|友情提示|建立账套成功。"});
    QCOMPARE(dlg.model()->rowCount(), 2);
    QVERIFY(dlg.currentSet());
    QCOMPARE(dlg.currentSet()->name, QStringLiteral("xyz")); // the new account set is current

    // Cancelling the dialog leaves the list as it was.
    ModalDriver cancel([](QDialog* add) {
        QTest::mouseClick(add->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    QTest::mouseClick(part<QPushButton>(&dlg, "btnAddDB"), Qt::LeftButton);
    QCOMPARE(cancel.seen(), QStringLiteral("TfrmAddDB"));
    QCOMPARE(msg.shown.size(), 1);
    QCOMPARE(dlg.model()->rowCount(), 2);
}

void TstSelectDB::deleteAccountSet_data()
{
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<QString>("select");
    QTest::addColumn<bool>("removeFile");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QStringList>("expectedLog");
    QTest::addColumn<bool>("deleted");

    // The question names the selected set in square brackets with a space on each side.
    const QString ask = QStringLiteral("question|系统询问|是否真的要删除当前选中的账套文件：[ abc ]");
    const QString prompt = QStringLiteral("input|账套密码|输入账套密码:(默认为 888)");
    const QString refused = QStringLiteral("warning|系统警告|您提供的账套密码不正确，不能删除。");
    const QStringList one{"abc"};

    // Without a set or with the blank row, the warning comes before any question, so the queued
    // answer goes unused.
    QTest::newRow("no account set") << QStringList{} << QString() << false << false << QStringList{}
                                    << QStringList{"warning|系统警告|当前没有账套信息。"} << false;
    QTest::newRow("blank name") << QStringList{"abc", kBlank} << kBlank << false << false << QStringList{}
                                << QStringList{"warning|系统警告|请在列表中选择一个账套后点删除账套。"}
                                << false;
    // A registered set whose file was removed fails with an error before the confirmation
    // question.
    QTest::newRow("missing file") << one << "abc" << true << false << QStringList{}
                                  << QStringList{"error|错误提示|当前选中的账套文件不存在，删除失败。"}
                                  << false;
    QTest::newRow("answered no") << one << "abc" << false << false << QStringList{} << QStringList{ask}
                                 << false;
    // A cancelled, empty or wrong password each gets the same refusal after the password prompt.
    QTest::newRow("cancelled password") << one << "abc" << false << true << QStringList{kCancel}
                                        << QStringList{ask, prompt, refused} << false;
    QTest::newRow("empty password") << one << "abc" << false << true << QStringList{""}
                                    << QStringList{ask, prompt, refused} << false;
    QTest::newRow("wrong password") << one << "abc" << false << true << QStringList{"889"}
                                    << QStringList{ask, prompt, refused} << false;
    // " 888 " is accepted, so the entered password is trimmed before it is compared.
    QTest::newRow("default password")
        << one << "abc" << false << true << QStringList{" 888 "} << QStringList{ask, prompt} << true;
}

void TstSelectDB::deleteAccountSet()
{
    QFETCH(QStringList, sets);
    QFETCH(QString, select);
    QFETCH(bool, removeFile);
    QFETCH(bool, answer);
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, expectedLog);
    QFETCH(bool, deleted);

    auto home = makeHome(sets);
    if (removeFile)
        QVERIFY(QFile::remove(home->file("data/abc.FDB")));
    ScriptedMessenger msg;
    AccountSetDialog dlg(msg, home->path(), 326, Settings{});
    QVERIFY(!dlg.failed());
    if (!select.isEmpty())
        selectName(dlg, select);
    // An answer is queued for every row, but only the inputs are checked to be used up.
    msg.answers.enqueue(answer);
    queueInputs(msg, inputs);
    const int rowsBefore = dlg.model()->rowCount();

    QTest::mouseClick(part<QPushButton>(&dlg, "btnDeleteDB"), Qt::LeftButton);
    QCOMPARE(shownLog(msg), expectedLog);
    QVERIFY(msg.inputs.isEmpty());
    QCOMPARE(dlg.model()->rowCount(), rowsBefore - (deleted ? 1 : 0));
    // "abc" stays listed unless it was deleted. With no sets at all, there is no row to find.
    QCOMPARE(dlg.model()->rowOf(QStringLiteral("abc")) >= 0, !deleted && !sets.isEmpty());
    // The file check is skipped when the file was removed beforehand or no set exists.
    if (!removeFile && !sets.isEmpty())
        QCOMPARE(QFile::exists(home->file("data/abc.FDB")), !deleted);
}

void TstSelectDB::changePassword_data()
{
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<QString>("select");
    QTest::addColumn<bool>("removeFile");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("passwordAfter");

    const QStringList one{"abc"};
    const QString wrongOld = QStringLiteral("warning|系统警告|输入的账套旧密码不正确，请重试。");
    // A null passwordAfter skips the password check afterwards.
    QTest::newRow("no account set") << QStringList{} << QString() << false << QStringList{}
                                    << "warning|系统警告|当前没有账套信息。" << QString();
    QTest::newRow("blank name") << QStringList{"abc", kBlank} << kBlank << false << QStringList{}
                                << "warning|系统警告|请选择一个账套。"
                                << "888";
    QTest::newRow("missing file") << one << "abc" << true << QStringList{}
                                  << "error|错误提示|当前选中的账套文件不存在。" << QString();
    // The new entries are compared first, even when the old one is wrong too.
    QTest::newRow("new entries differ") << one << "abc" << false << QStringList{"wrong", "1", "2"}
                                        << "warning|系统警告|两次输入的新密码不一样，请重新输入。"
                                        << "888";
    // "1" and " 1 " match after trimming, so the new entries pass and the wrong old password is
    // what gets reported.
    QTest::newRow("wrong old password")
        << one << "abc" << false << QStringList{"wrong", "1", " 1 "} << wrongOld << "888";
    // Three cancelled boxes give matching new entries and an old password that is not "888", so
    // the old-password warning appears.
    QTest::newRow("all cancelled") << one << "abc" << false << QStringList{kCancel, kCancel, kCancel}
                                   << wrongOld << "888";
    // " 888 " and the two new entries are trimmed, so the stored password becomes "x1".
    QTest::newRow("changed") << one << "abc" << false << QStringList{" 888 ", " x1 ", "x1"}
                             << "information|友情提示|该账套的新密码修改成功，请记住新密码。"
                             << "x1";
    // A cancelled box and an empty entry count as equal new entries, so the password changes to
    // empty.
    QTest::newRow("changed to empty") << one << "abc" << false << QStringList{"888", kCancel, ""}
                                      << "information|友情提示|该账套的新密码修改成功，请记住新密码。"
                                      << "";
}

void TstSelectDB::changePassword()
{
    QFETCH(QStringList, sets);
    QFETCH(QString, select);
    QFETCH(bool, removeFile);
    QFETCH(QStringList, inputs);
    QFETCH(QString, result);
    QFETCH(QString, passwordAfter);

    auto home = makeHome(sets);
    if (removeFile)
        QVERIFY(QFile::remove(home->file("data/abc.FDB")));
    ScriptedMessenger msg;
    AccountSetDialog dlg(msg, home->path(), 326, Settings{});
    if (!select.isEmpty())
        selectName(dlg, select);
    queueInputs(msg, inputs);

    QTest::mouseClick(part<QPushButton>(&dlg, "btnDBPassword"), Qt::LeftButton);
    // The three prompts appear only in rows that queue inputs. In the other rows the dialog stops
    // at the first warning or error.
    QStringList expected;
    if (!inputs.isEmpty())
        expected << "input|账套密码|请输入旧密码：(默认为 888)"
                 << "input|账套密码|请输入新密码："
                 << "input|账套密码|请再次输入新密码：";
    expected << result;
    QCOMPARE(shownLog(msg), expected);
    QVERIFY(msg.inputs.isEmpty());
    // isNull and not isEmpty, so the "changed to empty" row still checks that the empty password
    // works.
    if (!passwordAfter.isNull() && !removeFile)
        QVERIFY(passwordIs(*home, QStringLiteral("abc"), passwordAfter));
}

void TstSelectDB::registryFailure_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("warningStart");
    QTest::addColumn<QString>("serverDialog");
    QTest::addColumn<QString>("serverTitle");

    // Rows with a dialog name expect the failed connection to open that server dialog; the local
    // and unknown modes open none.
    QTest::newRow("local, no registry") << 326 << "连接到账套管理文件失败。" << QString() << QString();
    QTest::newRow("LAN") << 929 << "连接到远程服务器失败。"
                         << "TfrmNetConfig"
                         << "服务器配置程序";
    QTest::newRow("cloud") << 912 << "连接到远程服务器失败。"
                           << "TfrmYunConfig"
                           << "云端服务器配置";
    QTest::newRow("unknown mode") << 5 << "没有该软件连接类型" << QString() << QString();
}

void TstSelectDB::registryFailure()
{
    QFETCH(int, mode);
    QFETCH(QString, warningStart);
    QFETCH(QString, serverDialog);
    QFETCH(QString, serverTitle);

    TempHome home; // no registry here; the network settings point at a closed port
    Settings settings;
    settings.serverIP = QStringLiteral("127.0.0.1");
    settings.serverPort = QStringLiteral("1");
    ScriptedMessenger msg;
    QString title;
    // Whatever modal dialog appears is rejected at once and its title recorded. If none appears,
    // seen() stays empty and matches the null serverDialog.
    ModalDriver driver([&](QDialog* d) {
        title = d->windowTitle();
        d->reject();
    });
    AccountSetDialog dlg(msg, home.path(), mode, settings, nullptr, 1);

    QVERIFY(dlg.failed());
    QVERIFY(!dlg.canLogin());
    QVERIFY(!dlg.remote());
    QVERIFY(!WaitWindow::current());
    QCOMPARE(msg.shown.size(), 1);
    QCOMPARE(msg.shown[0].kind, QStringLiteral("warning"));
    QCOMPARE(msg.shown[0].title, QStringLiteral("系统警告"));
    QVERIFY2(msg.shown[0].message.startsWith(warningStart), qPrintable(msg.shown[0].message));
    QVERIFY(!driver.timedOut());
    QCOMPARE(driver.seen(), serverDialog);
    QCOMPARE(title, serverTitle);
    // Rejecting the server dialog leaves no settings file in the folder.
    QVERIFY(!QFile::exists(Settings::fileName(home.path()))); // nothing was written

    // In LAN and cloud mode only "登陆账套" is offered.
    const bool remote = mode == 929 || mode == 912;
    QVERIFY(!part<QPushButton>(&dlg, "btnLogin")->isHidden());
    for (const char* name : {"btnAddDB", "btnDeleteDB", "btnDBPassword"})
        QCOMPARE(part<QPushButton>(&dlg, name)->isHidden(), remote);
    if (remote)
        saveShot(&dlg, QStringLiteral("selectdb-%1").arg(mode));
}

void TstSelectDB::netConfigLoads_data()
{
    QTest::addColumn<QString>("ini");        // empty: no file
    QTest::addColumn<QStringList>("fields"); // IP, port, user, password

    QTest::newRow("no file") << QString() << QStringList{"127.0.0.1", "9296", "sa", "888"};
    // The first-run file has no port, so the port falls back to 9296 while the user and password
    // come from the file.
    QTest::newRow("first-run file") << "[SysSet]\nDefaultDBPassword=777\n[Servercfg]\nServerIP=127.0.0.1\n"
                                       "LoginNetName=SYSDBA\nPWD=777\n"
                                    << QStringList{"127.0.0.1", "9296", "SYSDBA", "777"};
    // A file without LoginNetName falls back to user "sa".
    QTest::newRow("saved values") << "[Servercfg]\nServerIP=10.0.0.7\nServerPort=3051\nPWD=c2VjcmV0\n"
                                  << QStringList{"10.0.0.7", "3051", "sa", "secret"};
}

void TstSelectDB::netConfigLoads()
{
    QFETCH(QString, ini);
    QFETCH(QStringList, fields);

    TempHome home;
    if (!ini.isEmpty())
        writeIni(home, ini);
    ScriptedMessenger msg;
    LanServerDialog dlg(msg, home.path());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("服务器配置程序"));
    QCOMPARE(part<QLineEdit>(&dlg, "edtServerIP")->text(), fields[0]);
    QCOMPARE(part<QLineEdit>(&dlg, "edtPort")->text(), fields[1]);
    QCOMPARE(part<QLineEdit>(&dlg, "edtUser")->text(), fields[2]);
    QCOMPARE(part<QLineEdit>(&dlg, "edtPassword")->text(), fields[3]);
    QCOMPARE(part<QLineEdit>(&dlg, "edtPassword")->echoMode(), QLineEdit::Password);
    QVERIFY(part<QRadioButton>(&dlg, "rbLan")->isChecked());
    // Opening the dialog creates no ini file when there was none.
    QCOMPARE(QFile::exists(Settings::fileName(home.path())), !ini.isEmpty()); // loading creates nothing

    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The compact height hides the port field below the bottom edge. btnMore switches to the
    // expanded height and back.
    QCOMPARE(dlg.height(), LanServerDialog::CompactHeight);
    QLineEdit* port = part<QLineEdit>(&dlg, "edtPort");
    QVERIFY(port->y() >= LanServerDialog::CompactHeight); // out of sight until "更多(&M)..."
    saveShot(&dlg, QStringLiteral("netconfig"));
    QTest::mouseClick(part<QPushButton>(&dlg, "btnMore"), Qt::LeftButton);
    QCOMPARE(dlg.height(), LanServerDialog::ExpandedHeight);
    QVERIFY(port->geometry().bottom() < LanServerDialog::ExpandedHeight);
    saveShot(&dlg, QStringLiteral("netconfig-more"));
    QTest::mouseClick(part<QPushButton>(&dlg, "btnMore"), Qt::LeftButton);
    QCOMPARE(dlg.height(), LanServerDialog::CompactHeight);

    // Only digits reach the port field.
    port->clear();
    // Letters and the minus sign are dropped, so "9a2-9" leaves "929".
    QTest::keyClicks(port, QStringLiteral("9a2-9"));
    QCOMPARE(port->text(), QStringLiteral("929"));

    // Cancel must leave the file byte for byte unchanged. In the no-file row both reads are empty.
    const QByteArray before = fileBytes(Settings::fileName(home.path()));
    QTest::mouseClick(part<QPushButton>(&dlg, "btnCancel"), Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(fileBytes(Settings::fileName(home.path())), before);
    QVERIFY(msg.shown.isEmpty());
}

void TstSelectDB::netConfigSave_data()
{
    QTest::addColumn<QStringList>("fields"); // IP, port, user, password
    QTest::addColumn<QString>("expectedLog");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QStringList>("written"); // ServerIP, ServerPort, LoginNetName, PWD; empty: none

    // Each refusal names the first field found empty after trimming, in the order address, port,
    // user. Focus moves to that field and nothing is written.
    QTest::newRow("empty address") << QStringList{"  ", "", "", ""}
                                   << "warning|系统警告|服务器名或IP地址不能为空。"
                                   << "edtServerIP" << QStringList{};
    QTest::newRow("empty port") << QStringList{"10.0.0.2", "", "", ""}
                                << "warning|系统警告|请输入服务器端口号。"
                                << "edtPort" << QStringList{};
    QTest::newRow("empty user") << QStringList{"10.0.0.2", "3050", " ", ""}
                                << "warning|系统警告|数据库用户名不能为空。默认为：SYSDBA"
                                << "edtUser" << QStringList{};
    // The IP and user are stored trimmed. The password is trimmed, encoded as UTF-8 and then
    // stored as Base64.
    QTest::newRow("saved") << QStringList{" 10.0.0.2 ", "3050", " SYSDBA ", " 密码x "}
                           << "information|友情提示|服务器配置信息保存成功，请重新启动本软件。" << QString()
                           << QStringList{"10.0.0.2", "3050", "SYSDBA",
                                          QString::fromLatin1(QStringLiteral("密码x").toUtf8().toBase64())};
    // A password of spaces trims to empty and is stored as an empty PWD.
    QTest::newRow("empty password") << QStringList{"server1", "9291", "sa", "  "}
                                    << "information|友情提示|服务器配置信息保存成功，请重新启动本软件。"
                                    << QString() << QStringList{"server1", "9291", "sa", ""};
}

void TstSelectDB::netConfigSave()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, expectedLog);
    QFETCH(QString, focused);
    QFETCH(QStringList, written);

    TempHome home;
    // DBType and UKEY are there to show that saving keeps the other keys of the file.
    writeIni(home, "[SysSet]\nDBType=929\n[Servercfg]\nUKEY=abc\n");
    const QByteArray before = fileBytes(Settings::fileName(home.path()));
    ScriptedMessenger msg;
    LanServerDialog dlg(msg, home.path());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const char* names[] = {"edtServerIP", "edtPort", "edtUser", "edtPassword"};
    for (int i = 0; i < 4; ++i)
        part<QLineEdit>(&dlg, names[i])->setText(fields[i]);

    QTest::mouseClick(part<QPushButton>(&dlg, "btnSave"), Qt::LeftButton);
    QCOMPARE(shownLog(msg).join('\n'), expectedLog);
    if (written.isEmpty()) {
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.focusWidget()->objectName(), focused);
        // The focused field must lie inside the dialog's current height, so the compact layout
        // cannot hide it.
        QVERIFY(dlg.focusWidget()->geometry().bottom() < dlg.height()); // the field is in sight
        QCOMPARE(fileBytes(Settings::fileName(home.path())), before);
        return;
    }
    QVERIFY(!dlg.isVisible());
    IniFile ini;
    QVERIFY(ini.load(Settings::fileName(home.path())));
    const QStringList keys{"ServerIP", "ServerPort", "LoginNetName", "PWD"};
    for (int i = 0; i < 4; ++i) {
        QVERIFY2(ini.contains("Servercfg", keys[i]), qPrintable(keys[i]));
        QCOMPARE(ini.value("Servercfg", keys[i]), written[i]);
    }
    QCOMPARE(ini.value("Servercfg", "UKEY"), QStringLiteral("abc")); // the rest of the file stays
    QCOMPARE(ini.value("SysSet", "DBType"), QStringLiteral("929"));
    // The file holds a password: it stays readable by its owner only.
    const QFileDevice::Permissions perms = QFile::permissions(Settings::fileName(home.path()));
    QVERIFY(perms.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                      QFileDevice::WriteOther),
             QFileDevice::Permissions());
    // What the LAN connections read back is the trimmed password.
    QCOMPARE(Settings::load(home.path()).pwd, fields[3].trimmed());
}

void TstSelectDB::yunConfig_data()
{
    QTest::addColumn<QString>("typed"); // what the memo holds when "保存配置" is clicked
    QTest::addColumn<QString>("expectedLog");
    QTest::addColumn<QString>("stored"); // null: nothing written

    const QString saved = QStringLiteral("information|友情提示|服务器配置信息保存成功，请重新启动本软件。");
    // A key of only spaces and line breaks is refused with an information message, and the file
    // stays as it was.
    QTest::newRow("empty") << " \n  "
                           << "information|友情提示|请输入密匙。" << QString();
    // Spaces, LF and CR LF line breaks are removed and the lines joined, so "QUJD\r\nREVG\r\n" is
    // stored as "QUJDREVG".
    QTest::newRow("one line") << "  QUJDREVG " << saved << "QUJDREVG";
    QTest::newRow("several lines") << "QUJD\nREVG\nSElK\n" << saved << "QUJDREVGSElK";
    QTest::newRow("pasted with CR LF") << "QUJD\r\nREVG\r\n" << saved << "QUJDREVG";
}

void TstSelectDB::yunConfig()
{
    QFETCH(QString, typed);
    QFETCH(QString, expectedLog);
    QFETCH(QString, stored);

    TempHome home;
    writeIni(home, "[Servercfg]\nUKEY=b2xka2V5\n");
    const QByteArray before = fileBytes(Settings::fileName(home.path()));
    ScriptedMessenger msg;
    CloudKeyDialog dlg(msg, home.path());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("云端服务器配置"));
    QPlainTextEdit* memo = part<QPlainTextEdit>(&dlg, "memKey");
    QCOMPARE(memo->toPlainText(), QStringLiteral("b2xka2V5")); // the stored key to start with
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    memo->clear();
    // insertPlainText puts the text in as one block, as a paste would, carriage returns included.
    memo->insertPlainText(typed); // as a paste
    saveShot(&dlg, QStringLiteral("yunconfig"));

    QTest::mouseClick(part<QPushButton>(&dlg, "btnSave"), Qt::LeftButton);
    QCOMPARE(shownLog(msg).join('\n'), expectedLog);
    if (stored.isNull()) {
        QVERIFY(dlg.isVisible());
        QCOMPARE(fileBytes(Settings::fileName(home.path())), before);
        return;
    }
    QVERIFY(!dlg.isVisible());
    // The saved key is read back from the ini through Settings::load.
    QCOMPARE(Settings::load(home.path()).ukey, stored);
}

QTEST_MAIN(TstSelectDB)
#include "tst_accountsetdialog.moc"
