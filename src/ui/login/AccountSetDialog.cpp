/*
 * Implements the account-set chooser. The constructor builds the grid and buttons, then connects
 * to the registry that matches the connection mode: LocalAccountSets for local mode,
 * RemoteAccountSets for LAN or cloud. In LAN or cloud mode the add, delete and password buttons
 * are hidden. A failure while connecting calls fail(), which marks the dialog failed and drops
 * both registries, so reload and the buttons find nothing to work on. login() records the chosen
 * name and server folder and accepts. done() clears the list and drops the local registry, and
 * keeps the remote one only after a login.
 */
#include "ui/login/AccountSetDialog.h"

#include "ui/login/AccountSetModel.h"
#include "ui/login/SetupBanner.h"
#include "ui/login/NewAccountSetDialog.h"
#include "ui/login/LanServerDialog.h"
#include "ui/dialogs/WaitWindow.h"
#include "ui/login/CloudKeyDialog.h"
#include "ui/widgets/UiFont.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/session/Session.h"
#include "ui/dialogs/ErrorReport.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

namespace {

const QString kPasswordTitle = QStringLiteral("账套密码");
const QColor kLoginCaption(0xc0, 0x10, 0x10);

} // namespace

AccountSetDialog::AccountSetDialog(Messenger& messenger, const QString& programFolder, int connectionMode,
                           const Settings& settings, QWidget* parent, quint16 servicePort)
    : QDialog(parent), m_msg(messenger), m_folder(programFolder), m_mode(connectionMode),
      m_settings(settings), m_servicePort(servicePort)
{
    buildUi();
    connectRegistry();
    // reload only runs when a registry was opened; after fail() the grid stays empty.
    if (!m_failed)
        reload();
}

AccountSetDialog::~AccountSetDialog() = default;

void AccountSetDialog::buildUi()
{
    setObjectName(QStringLiteral("TfrmSelectDB"));
    setWindowTitle(QStringLiteral("账套文件管理"));
    setFont(programFont(9));
    setModal(true);

    m_model = new AccountSetModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("dbgAccountSets"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(24);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Each column's width comes from the model, and the last column also stretches to fill the
    // grid.
    for (int c = 0; c < AccountSetModel::ColumnCount; ++c)
        m_grid->setColumnWidth(c, AccountSetModel::columnWidth(AccountSetModel::Column(c)));
    // A double-click anywhere in the grid logs in with the current row.
    connect(m_grid, &QTableView::doubleClicked, this, [this] { login(); });

    m_login = new QPushButton(QStringLiteral("登陆账套"), this);
    m_login->setObjectName(QStringLiteral("btnLogin"));
    // Login is the default button, so Enter in the dialog presses it; the other buttons have
    // autoDefault off, so gaining focus does not make them the default.
    m_login->setDefault(true);
    QPalette red = m_login->palette();
    red.setColor(QPalette::ButtonText, kLoginCaption);
    m_login->setPalette(red);
    QFont bold = m_login->font();
    bold.setBold(true);
    m_login->setFont(bold);
    m_add = new QPushButton(QStringLiteral("建立账套"), this);
    m_add->setObjectName(QStringLiteral("btnAddDB"));
    m_delete = new QPushButton(QStringLiteral("删除账套"), this);
    m_delete->setObjectName(QStringLiteral("btnDeleteDB"));
    m_password = new QPushButton(QStringLiteral("账套密码"), this);
    m_password->setObjectName(QStringLiteral("btnDBPassword"));

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(10);
    for (QPushButton* b : {m_login, m_add, m_delete, m_password}) {
        b->setFixedSize(100, 32);
        if (b != m_login)
            b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    connect(m_login, &QPushButton::clicked, this, &AccountSetDialog::login);
    connect(m_add, &QPushButton::clicked, this, &AccountSetDialog::addAccountSet);
    connect(m_delete, &QPushButton::clicked, this, &AccountSetDialog::deleteAccountSet);
    connect(m_password, &QPushButton::clicked, this, &AccountSetDialog::changePassword);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(12);
    body->addWidget(m_grid, 1);
    body->addLayout(buttons);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new SetupBanner(QStringLiteral("账套文件管理 — 请选择要进入的账套"), this));
    page->addLayout(body, 1);

    setFixedSize(600, 380);
    // The dialog is centred on the primary screen's available area, not on its parent.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    m_grid->setFocus();
}

void AccountSetDialog::connectRegistry()
{
    switch (m_mode) {
    case Session::Local:
        m_local = std::make_unique<LocalAccountSets>(m_folder, m_settings.defaultDBPassword);
        try {
            WaitGuard wait;
            m_local->registry();
        } catch (const Error& e) {
            // Stays a catch: the dialog gives up after the box.
            m_msg.warning(e.message());
            fail();
        }
        return;
    case Session::Lan:
    case Session::Cloud: {
        // Remote sets can only be listed and logged into. Adding returns early without m_local,
        // and deleting and changing passwords both go through selectedExistingSet, which does the
        // same.
        for (QPushButton* b : {m_add, m_delete, m_password})
            b->hide();
        const auto mode =
            m_mode == Session::Lan ? RemoteAccountSets::Mode::Lan : RemoteAccountSets::Mode::Cloud;
        if (mode == RemoteAccountSets::Mode::Cloud)
            m_cloudKey = m_settings.ukey;
        m_remote = std::make_unique<RemoteAccountSets>(mode, m_settings, m_servicePort);
        try {
            WaitGuard wait;
            m_remote->connect();
        } catch (const Error& e) {
            // Stays a catch: the server settings open after the box, then the dialog gives up.
            m_msg.warning(e.message());
            showServerDialog();
            fail();
        }
        return;
    }
    // Any other mode value ends in fail() without a registry.
    default:
        m_msg.warning(QStringLiteral("没有该软件连接类型"));
        fail();
    }
}

void AccountSetDialog::fail()
{
    // This clears every flag and object that reload, login and currentSet depend on. With
    // m_listOpen false, currentSet returns null, so later clicks only get the "no set" messages.
    m_failed = true;
    m_canLogin = false;
    m_listOpen = false;
    m_model->clear();
    m_local.reset();
    m_remote.reset();
}

void AccountSetDialog::showServerDialog()
{
    if (m_mode == Session::Lan) {
        LanServerDialog dialog(m_msg, m_folder, this);
        dialog.exec();
    } else {
        CloudKeyDialog dialog(m_msg, m_folder, this);
        dialog.exec();
    }
}

const AccountSetInfo* AccountSetDialog::currentSet() const
{
    const QModelIndex current = m_grid->currentIndex();
    // A set is returned only while the list is open and the row is in range. The pointer refers
    // into the model and holds until the model is cleared or refilled.
    if (!m_listOpen || !current.isValid() || current.row() >= m_model->rowCount())
        return nullptr;
    return &m_model->at(current.row());
}

void AccountSetDialog::reload(const QString& select)
{
    // The list is closed and cleared first, so a failed reload leaves an empty grid and currentSet
    // returns null.
    m_listOpen = false;
    m_model->clear();
    if (!m_local && !m_remote)
        return;
    QList<AccountSetInfo> sets;
    if (!guarded(m_msg, sameBox(Notice::Box::Error, QStringLiteral("读取账套管理文件失败。")), [&] {
            WaitGuard wait(QStringLiteral("正在载入账套，请稍后......"));
            // Whichever registry exists supplies the list; local mode takes precedence when both
            // are set.
            sets = m_local ? m_local->list() : m_remote->list();
        }))
        return;
    m_model->setSets(sets);
    m_listOpen = true;
    if (sets.isEmpty())
        return;
    // Any negative result from rowOf becomes row 0, so the first set is selected in that case.
    const int row = qMax(0, m_model->rowOf(select));
    m_grid->setCurrentIndex(m_model->index(row, AccountSetModel::NameColumn));
    m_grid->selectRow(row);
}

void AccountSetDialog::login()
{
    const AccountSetInfo* set = currentSet();
    if (!set) {
        m_msg.error(QStringLiteral("当前没有账套信息，不能进入系统。"));
        return;
    }
    const QString name = set->name.trimmed();
    if (name.isEmpty()) {
        m_msg.warning(QStringLiteral("请选择一个账套。"));
        return;
    }
    // Only remote sets have a server folder; a local login leaves it empty.
    m_serverDir = m_remote ? m_remote->serverDir().trimmed() : QString();
    m_curDBName = name;
    // m_canLogin tells done() to keep the remote registry.
    m_canLogin = true;
    accept();
}

void AccountSetDialog::addAccountSet()
{
    if (!m_local)
        return;
    NewAccountSetDialog dialog(m_msg, *m_local, this);
    dialog.exec();
    // The list reloads however the dialog closed, and createdName() is passed as the row to
    // select.
    reload(dialog.createdName());
}

bool AccountSetDialog::accountSetFileExists(const QString& name) const
{
    // A name that nameProblem objects to counts as missing before any path is built from it.
    return LocalAccountSets::nameProblem(name).isEmpty() && QFileInfo::exists(m_local->accountSetPath(name));
}

void AccountSetDialog::showRefusal(const Error& e, const QString& prefix)
{
    // Invalid input is shown as a warning; not-found and I/O errors show their message unchanged.
    // Any other kind gets the prefix, unless the message already starts with it, so the prefix
    // never appears twice.
    switch (e.kind()) {
    case Error::Kind::Invalid:
        m_msg.warning(e.message());
        return;
    case Error::Kind::NotFound:
    case Error::Kind::Io:
        m_msg.error(e.message());
        return;
    default:
        m_msg.error(e.message().startsWith(prefix) ? e.message() : prefix + e.message());
    }
}

QString AccountSetDialog::selectedExistingSet(const QString& noNameMessage, const QString& missingFileMessage)
{
    if (!m_local)
        return {};
    const AccountSetInfo* set = currentSet();
    if (!set) {
        m_msg.warning(QStringLiteral("当前没有账套信息。"));
        return {};
    }
    const QString name = set->name.trimmed();
    if (name.isEmpty()) {
        m_msg.warning(noNameMessage);
        return {};
    }
    if (!accountSetFileExists(name)) {
        m_msg.error(missingFileMessage);
        return {};
    }
    return name;
}

QString AccountSetDialog::askPassword(const QString& prompt)
{
    // A cancelled box counts as an empty entry.
    QString value;
    if (!m_msg.input(kPasswordTitle, prompt, value, true))
        value.clear();
    return value;
}

void AccountSetDialog::deleteAccountSet()
{
    const QString name = selectedExistingSet(QStringLiteral("请在列表中选择一个账套后点删除账套。"),
                                             QStringLiteral("当前选中的账套文件不存在，删除失败。"));
    if (name.isEmpty())
        return;
    // Nothing is removed unless the user confirms; the password is only asked for after that.
    if (!m_msg.question(QStringLiteral("是否真的要删除当前选中的账套文件：[ ") + name + QStringLiteral(" ]")))
        return;
    const QString password = askPassword(QStringLiteral("输入账套密码:(默认为 ") +
                                         m_local->defaultPassword() + QStringLiteral(")"));
    try {
        m_local->remove(name, password);
    } catch (const Error& e) {
        // Stays a catch: a missing or unreadable file is told without the prefix (showRefusal).
        showRefusal(e, QStringLiteral("删除账套发生错误:"));
        return;
    }
    // After removal the list reloads without a name to select.
    reload();
}

void AccountSetDialog::changePassword()
{
    const QString name =
        selectedExistingSet(QStringLiteral("请选择一个账套。"), QStringLiteral("当前选中的账套文件不存在。"));
    if (name.isEmpty())
        return;
    const QString oldPassword = askPassword(QStringLiteral("请输入旧密码：(默认为 ") +
                                            m_local->defaultPassword() + QStringLiteral(")"));
    // All three entries are passed to changePassword, which judges them; a cancelled prompt
    // contributes an empty string.
    const QString newPassword = askPassword(QStringLiteral("请输入新密码："));
    const QString again = askPassword(QStringLiteral("请再次输入新密码："));
    try {
        m_local->changePassword(name, oldPassword, newPassword, again);
    } catch (const Error& e) {
        // Stays a catch: a missing or unreadable file is told without the prefix (showRefusal).
        showRefusal(e, QStringLiteral("修改失败："));
        return;
    }
    // This is reached only when changePassword throws nothing.
    m_msg.information(QStringLiteral("该账套的新密码修改成功，请记住新密码。"));
}

void AccountSetDialog::done(int result)
{
    // Closing drops the list; without an account set nothing of the registry is kept.
    m_listOpen = false;
    m_model->clear();
    m_local.reset();
    // After a login the remote registry survives done(), while the local one is always dropped.
    if (!m_canLogin)
        m_remote.reset();
    QDialog::done(result);
}

} // namespace qv
