/*
 * Provides the partner edit dialog on RecordDialog, with the fields laid out in a two-pair grid
 * whose captions can come from the list's columns. Adding resets the form, sets the class from the
 * list's tree and, depending on the autoCusCode setting, asks for a proposed code. Editing loads a
 * Partner by code, fills every box, and makes the code fixed except through the rename button.
 * Validate runs PartnerStore::check on the collected record. SaveNew and SaveEdit store the record
 * and, when a list page was given, ask it to show the stored row. The class box holds text that
 * collect parses back into a class id with classIdOf.
 */
#include "ui/basedata/PartnerDialog.h"

#include "core/Error.h"
#include "core/ImCode.h"
#include "core/Messenger.h"
#include "core/TextUtil.h"
#include "services/session/CodeService.h"
#include "services/session/DataServices.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"
#include "ui/basedata/ClassDialog.h"
#include "ui/basedata/PartnerListPage.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <iterator>

namespace qv {

namespace {

// The class box text is parsed into an id: the text before ")" is trimmed and read as an integer.
// Text that does not parse, including an empty box, gives nullopt, and the partner is stored
// without a class.
std::optional<qint64> classIdOf(const QString& reference)
{
    bool ok = false;
    const qint64 id = TextUtil::textBefore(reference, QStringLiteral(")")).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace

PartnerDialog::PartnerDialog(Session& session, Messenger& messenger, PartnerListPage* list, QWidget* parent)
    : RecordDialog(session, messenger, parent), m_list(list), m_edtName(new QLineEdit(this)),
      m_edtMan(new QLineEdit(this)), m_edtPhone(new QLineEdit(this)), m_edtAddr(new QLineEdit(this)),
      m_edtFax(new QLineEdit(this)), m_edtEmail(new QLineEdit(this)), m_edtUrl(new QLineEdit(this)),
      m_edtBank(new QLineEdit(this)), m_edtAcc(new QLineEdit(this)), m_edtTax(new QLineEdit(this)),
      m_edtRemark(new QLineEdit(this)), m_edtClass(new QLineEdit(this)), m_cbbState(new QComboBox(this)),
      m_edtIMCode(new QLineEdit(this)), m_btnAutoCode(new QCheckBox(QStringLiteral("自动编码"), this)),
      m_btnEditCode(new QPushButton(QStringLiteral("修改编码"), this))
{
    setObjectName(QStringLiteral("frmEditCustom"));
    m_cbbState->setObjectName(QStringLiteral("cbbState"));
    // The state combo has two items, and index 0 is the default for a new record.
    m_cbbState->addItems({QStringLiteral("启用"), QStringLiteral("停用")});
    m_cbbState->setCurrentIndex(0);
    makeChoiceOnly(m_cbbState);
    m_edtClass->setObjectName(QStringLiteral("edtClass"));
    // The class box is filled only through the class button, and the IM code only from the name,
    // so both are read-only.
    m_edtClass->setReadOnly(true);
    m_edtIMCode->setObjectName(QStringLiteral("edtIMCode"));
    m_edtIMCode->setReadOnly(true);
    m_btnAutoCode->setObjectName(QStringLiteral("btnAutoCode"));
    m_btnEditCode->setObjectName(QStringLiteral("btnEditCode"));
    m_btnEditCode->setAutoDefault(false);
    m_btnEditCode->setCursor(Qt::PointingHandCursor);
    // The rename button stays hidden until prepareEditRecord shows it.
    m_btnEditCode->hide();
    auto* classButton = new QToolButton(this);
    classButton->setObjectName(QStringLiteral("btnSelClass"));
    classButton->setText(QStringLiteral("…"));
    classButton->setCursor(Qt::PointingHandCursor);
    // The class button takes no focus, so Tab moves past it.
    classButton->setFocusPolicy(Qt::NoFocus);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    // Each field takes one label-and-edit column pair: label at col*2, widget at col*2+1, so col 1
    // uses columns 2 and 3. place lets a composite row stand in the grid while the label's buddy
    // stays the edit itself. A non-null field lets the list's caption for that column replace the
    // label.
    auto add = [&](int row, int col, const char* labelName, const QString& caption, const char* field,
                   QWidget* edit, QWidget* place = nullptr, int span = 1) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(edit);
        // Room for the longer captions a list may hand over when the dialog shows.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QString(6, QChar(0x4E2D))));
        grid->addWidget(label, row, col * 2);
        grid->addWidget(place ? place : edit, row, col * 2 + 1, 1, span);
        // The minimum width is set on the edit, not on the place widget that wraps it.
        edit->setMinimumWidth(200);
        if (field)
            takeCaptionFrom(label, QString::fromLatin1(field));
    };
    const struct
    {
        QLineEdit* edit;
        const char* name;
    } names[] = {{m_edtName, "edtName"}, {m_edtMan, "edtMan"},      {m_edtPhone, "edtPhone"},
                 {m_edtAddr, "edtAddr"}, {m_edtFax, "edtFax"},      {m_edtEmail, "edtEmail"},
                 {m_edtUrl, "edtUrl"},   {m_edtBank, "edtBank"},    {m_edtAcc, "edtAcc"},
                 {m_edtTax, "edtTax"},   {m_edtRemark, "edtRemark"}};
    for (const auto& n : names)
        n.edit->setObjectName(QString::fromLatin1(n.name));

    auto* codeRow = new QWidget(this);
    auto* codeBox = new QHBoxLayout(codeRow);
    codeBox->setContentsMargins(0, 0, 0, 0);
    codeBox->addWidget(codeEdit(), 1);
    codeBox->addWidget(m_btnAutoCode);
    auto* classRow = new QWidget(this);
    auto* classBox = new QHBoxLayout(classRow);
    classBox->setContentsMargins(0, 0, 0, 0);
    classBox->setSpacing(2);
    classBox->addWidget(m_edtClass, 1);
    classBox->addWidget(classButton);

    add(0, 0, "lbCode", QStringLiteral("编码"), "CUSCODE", codeEdit(), codeRow);
    add(0, 1, "lbName", QStringLiteral("名称"), "CUSNAME", m_edtName);
    add(1, 0, "lbMan", QStringLiteral("联系人"), "CUSMAN", m_edtMan);
    add(1, 1, "lbPhone", QStringLiteral("电话"), "CUSPHONE", m_edtPhone);
    add(2, 0, "lbAddr", QStringLiteral("联系地址"), "CUSADDR", m_edtAddr);
    add(2, 1, "lbFax", QStringLiteral("传真"), "CUSFAX", m_edtFax);
    add(3, 0, "lbEmail", QStringLiteral("电子邮箱"), "CUSEMAIL", m_edtEmail);
    add(3, 1, "lbUrl", QStringLiteral("企业网址"), "CUSURL", m_edtUrl);
    add(4, 0, "lbBank", QStringLiteral("开户行"), "CUSBANK", m_edtBank);
    add(4, 1, "lbAcc", QStringLiteral("帐号"), "CUSACCNO", m_edtAcc);
    add(5, 0, "lbTax", QStringLiteral("税号"), "CUSTAXNO", m_edtTax);
    // The class label has no field, so its caption always stays fixed.
    add(5, 1, "lbClass", QStringLiteral("所属类别"), nullptr, m_edtClass, classRow);
    add(6, 0, "lbState", QStringLiteral("使用状态 "), "CUSSTATE", m_cbbState);
    add(6, 1, "lbIMCode", QStringLiteral("拼音"), "IMCODE", m_edtIMCode);
    // The remark box starts at column 1 and spans 3 columns, so it covers both field pairs.
    add(7, 0, "lbRemark", QStringLiteral("备注说明"), "CUSNOTE", m_edtRemark, nullptr, 3);
    auto* extra = new QHBoxLayout;
    extra->addStretch(1);
    extra->addWidget(m_btnEditCode);
    body()->addLayout(grid);
    body()->addLayout(extra);

    // The IM code box and the class button are not in this chain.
    QWidget* order[] = {codeEdit(), m_edtName, m_edtMan, m_edtPhone, m_edtAddr,  m_edtFax,   m_edtEmail,
                        m_edtUrl,   m_edtBank, m_edtAcc, m_edtTax,   m_edtClass, m_cbbState, m_edtRemark};
    // Starting at 1 links each widget to the one before it.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(m_edtName, &QLineEdit::textChanged, this,
            [this](const QString& name) { m_edtIMCode->setText(imCode(name)); });
    connect(classButton, &QToolButton::clicked, this, &PartnerDialog::classClicked);
    connect(m_btnAutoCode, &QCheckBox::clicked, this, &PartnerDialog::autoCodeClicked);
    connect(m_btnEditCode, &QPushButton::clicked, this, &PartnerDialog::renameClicked);
}

void PartnerDialog::prepareAddRecord()
{
    prepareAdd();
    m_edtClass->setText(startingClass(m_list ? m_list->classTree() : nullptr, ClassTreeService::Tree::Partner));
    // These resets undo what edit mode changes: the hidden rename button, the disabled check box,
    // and the disabled code box.
    m_btnEditCode->hide();
    m_btnAutoCode->setEnabled(true);
    m_btnAutoCode->setChecked(false);
    codeEdit()->setEnabled(true);
    codeEdit()->setFocus();
    // When the setting is 1, the code comes from proposeCode and the name box takes focus. If no
    // code is proposed, the dialog falls back to manual entry with the box unchecked.
    if (session().settings().autoCusCode == 1) {
        m_btnAutoCode->setChecked(true);
        codeEdit()->setEnabled(false);
        m_edtName->setFocus();
        proposeCode(AutoCodeKind::Partner);
        if (codeEdit()->text().isEmpty()) {
            codeEdit()->setEnabled(true);
            m_btnAutoCode->setChecked(false);
        }
    }
}

void PartnerDialog::AddRecord()
{
    prepareAddRecord();
    exec();
}

void PartnerDialog::autoCodeClicked(bool checked)
{
    // The check state is passed along with the setting's key, the current setting value and the
    // partner code kind.
    storeAutoCodeChoice(QStringLiteral("AutoCusCode"), session().settings().autoCusCode,
                        AutoCodeKind::Partner, checked);
}

void PartnerDialog::prepareEditRecord(const QString& code)
{
    prepareEdit();
    // In edit mode the code can be changed only through the rename button.
    m_btnAutoCode->setEnabled(false);
    codeEdit()->setEnabled(false);
    m_btnEditCode->show();
    const std::optional<Partner> p = PartnerStore(session().connection()).find(code);
    // A missing partner throws NotFound. EditRecord's guard reports it, and the dialog is not
    // shown.
    if (!p)
        throw Error(PartnerStore::kNotFound, Error::Kind::NotFound);
    codeEdit()->setText(p->code.trimmed());
    m_edtName->setText(p->name.trimmed());
    m_edtMan->setText(p->contact.trimmed());
    m_edtPhone->setText(p->phone.trimmed());
    m_edtAddr->setText(p->addr.trimmed());
    m_edtFax->setText(p->fax.trimmed());
    m_edtEmail->setText(p->email.trimmed());
    m_edtUrl->setText(p->url.trimmed());
    m_edtBank->setText(p->bank.trimmed());
    m_edtAcc->setText(p->accNo.trimmed());
    m_edtTax->setText(p->taxNo.trimmed());
    m_edtRemark->setText(p->note.trimmed());
    // The class text comes from the class table by id, and it is cleared when the partner has no
    // class.
    m_edtClass->setText(p->classId
                            ? DataServices(session().connection()).classCodeAndName(kClassTable, *p->classId)
                            : QString());
    m_edtIMCode->setText(p->imCode.trimmed());
    // An active partner selects index 0, and an inactive one selects index 1.
    m_cbbState->setCurrentIndex(p->inUse ? 0 : 1);
    m_edtName->setFocus();
}

void PartnerDialog::EditRecord(const QString& code)
{
    if (!guarded(messenger(), sameBox(Notice::Box::Error), [&] { prepareEditRecord(code); }))
        return;
    exec();
}

void PartnerDialog::classClicked()
{
    ClassDialog dialog(session(), messenger(), this);
    // Whatever ShowMe returns replaces the class text.
    m_edtClass->setText(dialog.ShowMe(kClassTable));
}

bool PartnerDialog::Validate()
{
    // The rules are the store's; the dialog shows a refusal and moves to its field.
    if (!storeAccepts([&] {
            // Auto-coding counts only when adding. An edit always passes false for both flags.
            PartnerStore(session().connection())
                .check(collect(), m_mode == Mode::New, m_mode == Mode::New && m_btnAutoCode->isChecked());
        }))
        return false;
    // Stopping a partner is confirmed first.
    if (m_cbbState->currentText() == QStringLiteral("停用") && !messenger().question(kStopQuestion))
        return false;
    return true;
}

// A code that is disabled in edit mode gets no focus, but its text is still selected. Unknown
// field names do nothing.
void PartnerDialog::focusField(const QString& field)
{
    if (field == QLatin1String("code")) {
        if (codeEdit()->isEnabled())
            codeEdit()->setFocus();
        codeEdit()->selectAll();
    } else if (field == QLatin1String("name")) {
        m_edtName->setFocus();
    } else if (field == QLatin1String("class")) {
        m_edtClass->setFocus();
    }
}

// Every text is trimmed. The state is read from the combo text, so only the exact first item
// counts as in use.
Partner PartnerDialog::collect() const
{
    Partner p;
    p.code = codeEdit()->text().trimmed();
    p.name = m_edtName->text().trimmed();
    p.contact = m_edtMan->text().trimmed();
    p.phone = m_edtPhone->text().trimmed();
    p.addr = m_edtAddr->text().trimmed();
    p.fax = m_edtFax->text().trimmed();
    p.email = m_edtEmail->text().trimmed();
    p.url = m_edtUrl->text().trimmed();
    p.bank = m_edtBank->text().trimmed();
    p.accNo = m_edtAcc->text().trimmed();
    p.taxNo = m_edtTax->text().trimmed();
    p.note = m_edtRemark->text().trimmed();
    p.classId = classIdOf(m_edtClass->text());
    p.inUse = m_cbbState->currentText() == QStringLiteral("启用");
    p.imCode = m_edtIMCode->text().trimmed();
    return p;
}

bool PartnerDialog::SaveNew()
{
    Partner stored;
    if (!storeGuarded([&] {
            // The store gets the user name and the auto-code flag and returns the stored partner.
            // The code passed to the list and to noteStored is the stored one, not the text in the
            // box.
            stored = PartnerStore(session().connection())
                         .add(collect(), session().curUserName, m_btnAutoCode->isChecked());
        }))
        return false;
    // The list is updated only when the dialog was opened from one.
    if (m_list)
        followUp([&] { m_list->showStored(stored.code, true); });
    noteStored(stored.code);
    return true;
}

bool PartnerDialog::SaveEdit()
{
    Partner stored;
    if (!storeGuarded(
            [&] { stored = PartnerStore(session().connection()).update(collect(), session().curUserName); }))
        return false;
    if (m_list)
        followUp([&] { m_list->showStored(stored.code, false); });
    return true;
}

void PartnerDialog::renameClicked()
{
    // Renaming applies only to an existing record.
    if (m_mode != Mode::Edit)
        return;
    QString answer;
    if (!messenger().input(QStringLiteral("编码修改"), QStringLiteral("请输入一个新的编码"), answer))
        return;
    // A blank answer is dropped without a message.
    if (answer.trimmed().isEmpty())
        return;
    // Failures are reported through the two boxes given, and the dialog stays open.
    if (!guarded(messenger(),
                 {{Notice::Box::Warning, {}, QStringLiteral("系统警告")},
                  {Notice::Box::Information, QStringLiteral("错误：")}},
                 [&] {
                     // The old code is the one shown in the box, which prepareEditRecord set
                     // already trimmed.
                     PartnerStore(session().connection())
                         .renameCode(codeEdit()->text(), answer, session().curUserName);
                 }))
        return;
    // After a rename the dialog closes without running Validate or SaveEdit.
    codeEdit()->setText(answer.trimmed());
    messenger().information(kRenamed);
    accept();
}

void PartnerDialog::showEvent(QShowEvent* event)
{
    // Captions are taken each time the dialog is shown, with no grid when there is no list.
    takeGridCaptions(m_list ? m_list->grid() : nullptr);
    RecordDialog::showEvent(event);
}

} // namespace qv
