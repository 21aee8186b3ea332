/*
 * Edits one warehouse record in a dialog built on RecordDialog. AddRecord or EditRecord prepares
 * the boxes and runs the dialog modally, and the Validate, SaveNew and SaveEdit overrides check
 * and write the record through WarehouseStore on the session connection. The default-warehouse
 * tick is written by defaultStep only after a store call has succeeded. A rename has its own
 * button: it renames in the store, takes the default name that the store returns, reloads the list
 * and closes the dialog. m_list is a QPointer, so a list page closed while the dialog is open
 * reads as null.
 */
#include "ui/basedata/WarehouseDialog.h"

#include "ui/dialogs/ErrorReport.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"
#include "services/basedata/WarehouseStore.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"
#include "ui/basedata/EmployeePickerDialog.h"
#include "ui/basedata/WarehouseListPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

WarehouseDialog::WarehouseDialog(Session& session, Messenger& messenger, WarehouseListPage* list, QWidget* parent)
    : RecordDialog(session, messenger, parent), m_list(list), m_edtAddr(new QLineEdit(this)),
      m_edtMan(new QLineEdit(this)), m_edtPhone(new QLineEdit(this)), m_edtNote(new QLineEdit(this)),
      m_cbbState(new QComboBox(this)), m_btnDefault(new QCheckBox(QStringLiteral("设为默认仓库"), this)),
      m_btnEditCode(new QPushButton(QStringLiteral("修改名称"), this))
{
    setObjectName(QStringLiteral("frmEditCkInfo"));
    m_edtAddr->setObjectName(QStringLiteral("edtAddr"));
    m_edtMan->setObjectName(QStringLiteral("edtMan"));
    m_edtPhone->setObjectName(QStringLiteral("edtPhone"));
    m_edtNote->setObjectName(QStringLiteral("edtNote"));
    m_cbbState->setObjectName(QStringLiteral("cbbState"));
    m_cbbState->addItems({QStringLiteral("启用"), QStringLiteral("停用")});
    m_cbbState->setCurrentIndex(0);
    makeChoiceOnly(m_cbbState);
    m_btnDefault->setObjectName(QStringLiteral("btnDefault"));
    m_btnEditCode->setObjectName(QStringLiteral("btnEditCode"));
    m_btnEditCode->setAutoDefault(false);
    m_btnEditCode->setCursor(Qt::PointingHandCursor);
    // The rename button is hidden at first; prepareEditRecord shows it and prepareAddRecord hides
    // it again.
    m_btnEditCode->hide();
    connect(m_btnEditCode, &QPushButton::clicked, this, &WarehouseDialog::renameClicked);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    // Each call builds one grid row: a right-aligned label in column 0 whose buddy is the edit in
    // column 1, with the database column name handed to takeCaptionFrom.
    auto add = [&](int row, const char* labelName, const QString& caption, const char* field, QWidget* edit) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        edit->setMinimumWidth(240);
        takeCaptionFrom(label, QString::fromLatin1(field));
    };
    add(0, "lbCode", QStringLiteral("仓库名称"), "CKNAME", codeEdit());
    grid->addWidget(m_btnEditCode, 0, 2);
    add(1, "lbAddr", QStringLiteral("所在位置"), "ADDR", m_edtAddr);
    add(2, "lbMan", QStringLiteral("仓管员"), "CKMAN", m_edtMan);
    auto* keeperButton = new QToolButton(this);
    keeperButton->setObjectName(QStringLiteral("btnSelMan"));
    keeperButton->setText(QStringLiteral("…"));
    keeperButton->setCursor(Qt::PointingHandCursor);
    // The picker button takes no focus, so Tab never stops on it between the keeper and phone
    // boxes.
    keeperButton->setFocusPolicy(Qt::NoFocus);
    connect(keeperButton, &QToolButton::clicked, this, &WarehouseDialog::keeperClicked);
    grid->addWidget(keeperButton, 2, 2, Qt::AlignLeft);
    add(3, "lbPhone", QStringLiteral("联系电话"), "CKPHONE", m_edtPhone);
    add(4, "lbNote", QStringLiteral("备注说明"), "CKNOTE", m_edtNote);
    add(5, "lbState", QStringLiteral("使用状态"), "CKSTATE", m_cbbState);
    grid->addWidget(m_btnDefault, 6, 1);
    body()->addLayout(grid);
    // The explicit tab chain runs down the rows from the name box and ends at the state box.
    setTabOrder(codeEdit(), m_edtAddr);
    setTabOrder(m_edtAddr, m_edtMan);
    setTabOrder(m_edtMan, m_edtPhone);
    setTabOrder(m_edtPhone, m_edtNote);
    setTabOrder(m_edtNote, m_cbbState);
}

void WarehouseDialog::prepareAddRecord()
{
    prepareAdd();
    // The name is the key, so it can be typed only when adding; prepareEditRecord disables it.
    codeEdit()->setEnabled(true);
    m_btnEditCode->hide();
    codeEdit()->setFocus();
}

void WarehouseDialog::AddRecord()
{
    prepareAddRecord();
    exec();
}

void WarehouseDialog::prepareEditRecord(const QString& name)
{
    prepareEdit();
    // The box is locked and the rename button shown before the lookup, so a missing record throws
    // after these changes; EditRecord catches that and skips exec.
    codeEdit()->setEnabled(false);
    m_btnEditCode->show();
    const std::optional<Warehouse> w = WarehouseStore(session().connection()).find(name);
    if (!w)
        throw Error(WarehouseStore::kNotFound, Error::Kind::NotFound);
    // The tick is set when the stored default and this warehouse's name match after both are
    // trimmed.
    m_btnDefault->setChecked(session().settings().defaultCK.trimmed() == w->name.trimmed());
    codeEdit()->setText(w->name.trimmed());
    m_edtAddr->setText(w->addr.trimmed());
    m_edtMan->setText(w->keeper.trimmed());
    m_edtPhone->setText(w->phone.trimmed());
    m_edtNote->setText(w->note.trimmed());
    // Index 0 is "启用" and index 1 is "停用", in the order the constructor added them.
    m_cbbState->setCurrentIndex(w->inUse ? 0 : 1);
}

void WarehouseDialog::EditRecord(const QString& name)
{
    // If preparing throws, guarded reports it in an error box and returns false, so the dialog is
    // not shown.
    if (!guarded(messenger(), sameBox(Notice::Box::Error), [&] { prepareEditRecord(name); }))
        return;
    exec();
}

bool WarehouseDialog::Validate()
{
    const QString name = codeEdit()->text().trimmed();
    // The checks run in order (name, keeper, state, then a taken name); the first one that fails
    // warns, puts focus on its box and returns false.
    if (name.isEmpty()) {
        messenger().warning(WarehouseStore::kNameBlank, QStringLiteral("系统警告"));
        codeEdit()->setFocus();
        return false;
    }
    if (m_edtMan->text().trimmed().isEmpty()) {
        messenger().warning(WarehouseStore::kKeeperBlank, QStringLiteral("系统警告"));
        m_edtMan->setFocus();
        return false;
    }
    if (m_cbbState->currentText().trimmed().isEmpty()) {
        messenger().warning(QStringLiteral("请选择使用状态。"), QStringLiteral("系统警告"));
        m_cbbState->showPopup();
        return false;
    }
    // The taken-name lookup runs only when adding, since an edit cannot change the name box.
    if (m_mode == Mode::New && WarehouseStore(session().connection()).find(name)) {
        messenger().warning(WarehouseStore::kNameTaken, QStringLiteral("系统警告"));
        codeEdit()->selectAll();
        codeEdit()->setFocus();
        return false;
    }
    return true;
}

void WarehouseDialog::defaultStep(const QString& name)
{
    storeDefault(m_btnDefault, QStringLiteral("DefaultCK"), session().settings().defaultCK, name);
}

bool WarehouseDialog::SaveNew()
{
    Warehouse w;
    w.name = codeEdit()->text().trimmed();
    w.addr = m_edtAddr->text().trimmed();
    w.keeper = m_edtMan->text().trimmed();
    w.phone = m_edtPhone->text().trimmed();
    w.note = m_edtNote->text().trimmed();
    // inUse compares the text with "启用", so any other text, including "停用", stores false.
    w.inUse = m_cbbState->currentText() == QStringLiteral("启用");
    try {
        WarehouseStore(session().connection()).add(w, session().curUserName);
    } catch (const Error& e) {
        // Stays a catch: the default tick is cleared, so that no default names a record that failed.
        m_btnDefault->setChecked(false);
        warnNotStored(e);
        return false;
    }
    // The default is written once the warehouse exists, so the file never names a warehouse that failed.
    defaultStep(w.name);
    // A list page closed in the meantime reads as null through the QPointer, and nothing is shown
    // in it.
    if (m_list)
        followUp([&] { m_list->showStored(w.name, true); });
    noteStored(w.name);
    return true;
}

bool WarehouseDialog::SaveEdit()
{
    Warehouse w;
    w.name = codeEdit()->text().trimmed();
    w.addr = m_edtAddr->text().trimmed();
    w.keeper = m_edtMan->text().trimmed();
    w.phone = m_edtPhone->text().trimmed();
    w.note = m_edtNote->text().trimmed();
    w.inUse = m_cbbState->currentText() == QStringLiteral("启用");
    try {
        WarehouseStore(session().connection()).update(w, session().curUserName);
    } catch (const Error& e) {
        // Stays a catch: a taken code or name is told in the dialog's own words, not the database's.
        const bool duplicate =
            e.kind() == Error::Kind::UniqueViolation ||
            e.message().toLower().contains(QStringLiteral("violation of primary or unique key"));
        // A duplicate is recognised by the error kind or, failing that, by the lower-cased
        // message, so a message that contains "Violation of PRIMARY or UNIQUE KEY" also counts as
        // a duplicate.
        messenger().warning(duplicate ? QStringLiteral("系统已存在相同仓库，请重新输入。")
                                      : QStringLiteral("错误信息：") + e.message(),
                            QStringLiteral("系统警告"));
        return false;
    }
    // As in SaveNew, the default tick is written only after the update has succeeded.
    defaultStep(w.name);
    if (m_list)
        followUp([&] { m_list->showStored(w.name, false); });
    return true;
}

void WarehouseDialog::renameClicked()
{
    // Renaming applies only to an existing record; in add mode the click is ignored.
    if (m_mode != Mode::Edit)
        return;
    QString answer;
    // A cancelled prompt, or an answer made only of spaces, leaves everything unchanged.
    if (!messenger().input(QStringLiteral("名称修改"), QStringLiteral("请输入一个新的名称"), answer))
        return;
    const QString to = answer.trimmed();
    if (to.isEmpty())
        return;
    // from is the untrimmed box text, which prepareEditRecord filled with the trimmed stored name.
    const QString from = codeEdit()->text();
    Settings& settings = session().settings();
    // before keeps the default as it was; the store gets it, and the default it returns is
    // compared with it afterwards.
    const QString before = settings.defaultCK;
    // Warnings and information notices get separate boxes; if rename throws, the assignment never
    // happens and settings.defaultCK keeps its old value.
    if (!guarded(
            messenger(),
            {{Notice::Box::Warning, {}, QStringLiteral("系统警告")},
             {Notice::Box::Information, QStringLiteral("错误：")}},
            [&] { settings.defaultCK = WarehouseStore(session().connection()).rename(from, to, before); }))
        return;
    // The rename is committed from here on: what fails now is reported on its own and the rename
    // still counts as done.
    // (the default tick, when set, writes the new name below)
    if (settings.defaultCK != before && !m_btnDefault->isChecked())
        writeSetting(QStringLiteral("DefaultCK"), settings.defaultCK);
    // reopenQuery reloads the list so that the row appears under its new name; its failure gets a
    // message of its own.
    if (m_list)
        guarded(messenger(), QStringLiteral("刷新列表失败："), [&] { m_list->reopenQuery(); });
    // The box gets the trimmed new name before defaultStep, so a ticked default is stored under
    // the new name.
    codeEdit()->setText(to);
    defaultStep(to);
    messenger().information(QStringLiteral("名称修改成功"));
    accept();
}

void WarehouseDialog::keeperClicked()
{
    // The picker lives on the stack for this call only; the keeper box changes only when a choice
    // is confirmed and a row comes back.
    EmployeePickerDialog picker(session(), messenger(), this);
    if (picker.choose()) {
        if (const std::optional<db::Row> row = picker.chosen())
            m_edtMan->setText(row->text(QStringLiteral("EMPNAME")).trimmed());
    }
}

void WarehouseDialog::showEvent(QShowEvent* event)
{
    // Grid captions are taken on each show, from the list's grid while the list exists and with
    // null otherwise.
    takeGridCaptions(m_list ? m_list->grid() : nullptr);
    RecordDialog::showEvent(event);
}

} // namespace qv
