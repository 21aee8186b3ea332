/*
 * Provides the base of the modal base-data record dialogs: a body layout that a derived dialog
 * fills with its fields, and a row of Add, Save and Close buttons. The mode set by prepareAdd,
 * prepareEdit or prepareView decides whether saveClicked calls SaveNew or SaveEdit after Validate,
 * and whether the dialog closes or clears for the next record. Helpers propose automatic codes,
 * store ticked defaults and settings, and turn store errors into warnings that focus the failing
 * field. Enter moves focus instead of pressing a button, and choice-only combo boxes swallow
 * typing.
 */
#include "ui/basedata/RecordDialog.h"

#include "ui/widgets/ClassTreeView.h"

#include "ui/dialogs/ErrorReport.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/session/CodeService.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"
#include "ui/widgets/FormUtil.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/UiFont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

// The fixed-size hint and title, system-menu and close hints give a dialog frame without resizing.
RecordDialog::RecordDialog(Session& session, Messenger& messenger, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_session(session), m_messenger(messenger), m_edtCode(new QLineEdit(this)),
      m_btnAdd(new QPushButton(QStringLiteral("新增(&A)"), this)),
      m_btnSave(new QPushButton(QStringLiteral("保存(&S)"), this)),
      m_btnClose(new QPushButton(QStringLiteral("关闭(&C)"), this)), m_body(new QVBoxLayout)
{
    setFont(programFont(9));
    m_edtCode->setObjectName(QStringLiteral("edtCode"));
    m_btnAdd->setObjectName(QStringLiteral("btnAdd"));
    m_btnSave->setObjectName(QStringLiteral("btnSave"));
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    FormUtil::setUpDialogButtons({m_btnAdd, m_btnSave, m_btnClose});
    for (QPushButton* b : {m_btnAdd, m_btnSave, m_btnClose})
        b->setCursor(Qt::PointingHandCursor);
    // Add starts disabled; addClicked and prepareEdit disable it again.
    m_btnAdd->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnAdd);
    buttons->addWidget(m_btnSave);
    buttons->addWidget(m_btnClose);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(18, 16, 18, 12);
    box->setSpacing(14);
    box->addLayout(m_body);
    box->addLayout(buttons);

    connect(m_btnAdd, &QPushButton::clicked, this, &RecordDialog::addClicked);
    connect(m_btnSave, &QPushButton::clicked, this, &RecordDialog::saveClicked);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Changes only the mode, title and inputs; the buttons keep their state.
void RecordDialog::prepareAdd()
{
    m_mode = Mode::New;
    setWindowTitle(QStringLiteral("新增记录"));
    FormUtil::clearInputs(this);
}

// The tree's chosen class wins. Otherwise the database is asked for the only class of `kind`, and
// any exception gives an empty proposal.
QString RecordDialog::startingClass(const ClassTreeView* tree, ClassTreeService::Tree kind)
{
    if (tree) {
        const QString chosen = tree->selectedReference();
        if (!chosen.isEmpty())
            return chosen;
    }
    try {
        return ClassTreeService(m_session.connection()).soleClassReference(kind);
    } catch (const std::exception&) {
        // Only a proposal: without it the class is picked by hand, and the database trouble is told by
        // the next step that needs the database.
        return {};
    }
}

void RecordDialog::prepareEdit()
{
    m_mode = Mode::Edit;
    m_btnAdd->setEnabled(false);
    setWindowTitle(QStringLiteral("修改记录"));
}

// Inputs are set read-only through FormUtil; the View mode makes saveClicked refuse.
void RecordDialog::prepareView()
{
    FormUtil::setViewMode(this);
    m_mode = Mode::View;
    setWindowTitle(QStringLiteral("查看记录"));
}

// Clears the form for a new record, enables Save and disables Add. It then proposes a code when
// this dialog's auto-code setting is 1.
void RecordDialog::addClicked()
{
    m_mode = Mode::New;
    setWindowTitle(QStringLiteral("新增记录"));
    FormUtil::clearInputs(this);
    if (m_edtCode->isVisibleTo(this) && m_edtCode->isEnabled())
        m_edtCode->setFocus();
    m_btnSave->setEnabled(true);
    m_btnAdd->setEnabled(false);

    // The product, partner and employee dialogs propose the next automatic code.
    const QString form = objectName().toLower();
    const Settings& s = m_session.settings();
    std::optional<AutoCodeKind> kind;
    // The object name is compared in lower case. Example: "frmEditSp" with autoSpCode 1 gives a
    // product code; the same form with autoSpCode 0 proposes nothing.
    if (form == QLatin1String("frmeditsp") && s.autoSpCode == 1)
        kind = AutoCodeKind::Product;
    else if (form == QLatin1String("frmeditcustom") && s.autoCusCode == 1)
        kind = AutoCodeKind::Partner;
    else if (form == QLatin1String("frmeditemployee") && s.autoEmpCode == 1)
        kind = AutoCodeKind::Employee;
    if (kind)
        proposeCode(*kind);
}

void RecordDialog::saveClicked()
{
    // The checks may read the database: a failure there stops the save before anything is written.
    bool valid = false;
    // Validate runs inside guarded: a thrown error is reported as 保存失败 and nothing is saved. A
    // plain false refusal has already shown its own message.
    if (!guarded(m_messenger, QStringLiteral("保存失败："), [&] { valid = Validate(); }) || !valid)
        return;
    switch (m_mode) {
    case Mode::New:
        guarded(m_messenger, sameBox(Notice::Box::Error, QStringLiteral("保存失败，错误信息：")), [&] {
            if (SaveNew()) {
                // A one-record caller gets the dialog closed right away; otherwise a message
                // confirms the save and addClicked clears the form for the next entry.
                if (m_addsOne) {
                    accept();
                } else {
                    m_messenger.information(QStringLiteral("保存成功，可继续录入下笔记录。"));
                    addClicked();
                }
            }
        });
        break;
    case Mode::Edit:
        guarded(m_messenger, sameBox(Notice::Box::Error, QStringLiteral("修改失败，错误信息：")), [&] {
            if (SaveEdit()) {
                m_messenger.information(QStringLiteral("保存成功，即将关闭该窗口。"));
                accept();
            }
        });
        break;
    // View mode reaches here: no save is possible.
    default:
        m_messenger.error(QStringLiteral("保存失败，不是新增或修改状态。"));
    }
}

// Enter and Return move focus to the next field. QDialog would otherwise press the default button
// with them.
void RecordDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextPrevChild(true);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Applies only to combo boxes registered through makeChoiceOnly, and only to key presses.
bool RecordDialog::eventFilter(QObject* watched, QEvent* event)
{
    const auto box = m_choiceBoxes.constFind(watched);
    if (box != m_choiceBoxes.constEnd() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextPrevChild(true);
            return true;
        }
        const bool arrow = key == Qt::Key_Up || key == Qt::Key_Down;
        // Every other key is swallowed, so typing cannot change the item. Up and Down pass only
        // when the box was registered with arrowsPass true.
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Escape && !(arrow && *box))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void RecordDialog::takeCaptionFrom(QLabel* label, const QString& field)
{
    m_captionLabels.append({label, field});
}

// Fields the grid lacks (columnOfField below 0) leave their label's text unchanged.
void RecordDialog::takeGridCaptions(const GridView* grid)
{
    if (!grid)
        return;
    const GridModel* model = grid->model();
    for (const auto& [label, field] : m_captionLabels) {
        const int column = model->columnOfField(field);
        if (column >= 0)
            label->setText(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    }
}

void RecordDialog::makeChoiceOnly(QComboBox* box, bool arrowsPass)
{
    m_choiceBoxes.insert(box, arrowsPass);
    box->installEventFilter(this);
}

// On a failed read, guarded has already shown the error and `next` stays default-built. Its empty
// code takes the manual path below, without the broken-sequence note.
bool RecordDialog::proposeCode(AutoCodeKind kind)
{
    CodeService::AutoCode next;
    const bool read = guarded(m_messenger, QStringLiteral("获取自动编码失败："),
                              [&] { next = CodeService::proposeAutoCode(m_session.connection(), kind); });
    m_edtCode->setText(next.code);
    if (!next.code.isEmpty())
        return true;
    // No code to propose: the code is typed by hand, so the box is open and the tick off (the stored
    // choice stays as it is) by the time the message shows.
    m_edtCode->setEnabled(true);
    if (auto* tick = findChild<QCheckBox*>(QStringLiteral("btnAutoCode"))) {
        // Blocking the tick's signals keeps its own handlers from running, so unticking here does
        // not store a new choice.
        QSignalBlocker quiet(tick);
        tick->setChecked(false);
    }
    if (read && next.broken)
        m_messenger.information(CodeService::kBrokenSequence, QStringLiteral("友情提示"));
    return false;
}

// The in-memory setting changes even if writing SysSet fails; the code box opens for typing only
// when auto-code is off.
void RecordDialog::storeAutoCodeChoice(const QString& key, int& setting, AutoCodeKind kind, bool on)
{
    writeSetting(key, on ? QStringLiteral("1") : QStringLiteral("0"));
    setting = on ? 1 : 0;
    m_edtCode->setEnabled(!on);
    if (on)
        proposeCode(kind);
    else
        m_edtCode->clear();
}

// Errors from `step` show with an "already saved" prefix, so the user knows the record itself was
// stored.
void RecordDialog::followUp(const std::function<void()>& step)
{
    guarded(m_messenger, QStringLiteral("已保存，但列表未能刷新："), step);
}

// Returns false, after showing the message, when the settings file could not be written.
bool RecordDialog::writeSetting(const QString& key, const QString& value)
{
    return guarded(m_messenger, QStringLiteral("设置未能写入 SysSet.ini："), [&] {
        Settings::writeValue(m_session.programFolder(), QStringLiteral("SysSet"), key, value);
    });
}

void RecordDialog::storeDefault(QCheckBox* tick, const QString& key, QString& setting, const QString& name)
{
    // Runs after the record was stored: a settings file that cannot be written is reported as such and
    // never turns the save into a failure.
    if (tick->isChecked()) {
        setting = name.trimmed();
        writeSetting(key, setting);
    }
    tick->setChecked(false);
}

namespace {

// One warning box with its caption, shared by warnNotStored and storeGuarded so both show store
// refusals alike.
ErrorBoxes notStoredBoxes()
{
    return sameBox(Notice::Box::Warning, QStringLiteral("提示："), QStringLiteral("系统警告"));
}

} // namespace

void RecordDialog::warnNotStored(const Error& e)
{
    reportError(m_messenger, notStoredBoxes(), e);
}

bool RecordDialog::storeGuarded(const std::function<void()>& work)
{
    return guarded(m_messenger, notStoredBoxes(), work);
}

bool RecordDialog::storeAccepts(const std::function<void()>& check)
{
    try {
        // An Error naming a field becomes a warning plus focus on that field, and the method
        // returns false. An Error without a field is rethrown, and other exception types pass
        // straight through.
        check();
    } catch (const Error& e) {
        // Stays a catch: a refusal moves the focus to its field, anything else goes on to the caller.
        if (e.field().isEmpty())
            throw;
        m_messenger.warning(e.message(), QStringLiteral("系统警告"));
        focusField(e.field());
        return false;
    }
    return true;
}

} // namespace qv
