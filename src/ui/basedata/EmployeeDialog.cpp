/*
 * Edits one employee record inside a RecordDialog. The constructor builds a labelled grid of
 * boxes. prepareAddRecord and prepareEditRecord fill the grid for a new or an existing employee,
 * and collect() turns the boxes back into an Employee. EmployeeStore checks, adds and updates
 * records. The dialog passes it m_oldCode and the auto-number tick and shows its refusals and
 * failures. After a save, the dialog writes the default-employee setting and, when an
 * EmployeeListPage opened it, asks that list to show the stored row. The department box holds a
 * reference from ClassDialog, and classIdOf reads its leading ID back.
 */
#include "ui/basedata/EmployeeDialog.h"

#include "core/Error.h"
#include "core/ImCode.h"
#include "core/Messenger.h"
#include "core/TextUtil.h"
#include "services/session/CodeService.h"
#include "services/session/DataServices.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"
#include "ui/basedata/ClassDialog.h"
#include "ui/basedata/EmployeeListPage.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <iterator>

namespace qv {

namespace {

// Takes the part before ")" of a class reference and parses it; for example, "12)Sales" gives 12.
// When that part does not parse as a number the result is nullopt, which collect() stores as no
// department.
std::optional<qint64> classIdOf(const QString& reference)
{
    bool ok = false;
    const qint64 id = TextUtil::textBefore(reference, QStringLiteral(")")).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace

// Every box is created with the dialog as its parent.
EmployeeDialog::EmployeeDialog(Session& session, Messenger& messenger, EmployeeListPage* list,
                                   QWidget* parent)
    : RecordDialog(session, messenger, parent), m_list(list), m_edtName(new QLineEdit(this)),
      m_cbbSex(new QComboBox(this)), m_cbbState(new QComboBox(this)), m_edtClass(new QLineEdit(this)),
      m_dDate(new QDateEdit(this)), m_edtPhone(new QLineEdit(this)), m_edtAddr(new QLineEdit(this)),
      m_mmNote(new QPlainTextEdit(this)),
      m_btnDefault(new QCheckBox(QStringLiteral("设为单据的默认经手人"), this)),
      m_edtIMCode(new QLineEdit(this)), m_btnAutoCode(new QCheckBox(QStringLiteral("工号自动编码"), this))
{
    setObjectName(QStringLiteral("frmEditEmployee"));
    m_edtName->setObjectName(QStringLiteral("edtName"));
    m_cbbSex->setObjectName(QStringLiteral("cbbSex"));
    m_cbbSex->addItems({QStringLiteral("男性"), QStringLiteral("女性")});
    m_cbbSex->setCurrentIndex(0);
    makeChoiceOnly(m_cbbSex);
    m_cbbState->setObjectName(QStringLiteral("cbbState"));
    m_cbbState->addItems({QStringLiteral("在职"), QStringLiteral("离职")});
    m_cbbState->setCurrentIndex(0);
    makeChoiceOnly(m_cbbState);
    m_edtClass->setObjectName(QStringLiteral("edtClass"));
    // Read-only: the department changes only through the class dialog or a loaded record, so the
    // text keeps the "ID)name" form that classIdOf expects.
    m_edtClass->setReadOnly(true);
    m_dDate->setObjectName(QStringLiteral("dDate"));
    m_dDate->setCalendarPopup(true);
    m_dDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_dDate->setDate(QDate::currentDate());
    m_edtPhone->setObjectName(QStringLiteral("edtPhone"));
    m_edtAddr->setObjectName(QStringLiteral("edtAddr"));
    m_mmNote->setObjectName(QStringLiteral("mmNote"));
    m_mmNote->setTabChangesFocus(true);
    m_mmNote->setFixedHeight(60);
    m_btnDefault->setObjectName(QStringLiteral("btnDefault"));
    m_edtIMCode->setObjectName(QStringLiteral("edtIMCode"));
    // Read-only: the quick code is filled from the name by the textChanged connection below.
    m_edtIMCode->setReadOnly(true);
    m_btnAutoCode->setObjectName(QStringLiteral("btnAutoCode"));
    auto* classButton = new QToolButton(this);
    classButton->setObjectName(QStringLiteral("btnSelClass"));
    classButton->setText(QStringLiteral("…"));
    classButton->setCursor(Qt::PointingHandCursor);
    // NoFocus keeps the button out of the Tab chain.
    classButton->setFocusPolicy(Qt::NoFocus);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    // Puts the caption in layout column col*2 and the editor, or the wrapper `place`, in col*2+1.
    // A span of 3 therefore reaches across both form columns, as the address and remark rows do.
    // Only rows with a field name are passed to takeCaptionFrom; the department row has none, so
    // its caption stays as written.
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
        // Applies to the editor, not to `place`; for the department row this is m_edtClass inside
        // classRow.
        edit->setMinimumWidth(180);
        if (field)
            takeCaptionFrom(label, QString::fromLatin1(field));
        return label;
    };
    auto* classRow = new QWidget(this);
    auto* classBox = new QHBoxLayout(classRow);
    classBox->setContentsMargins(0, 0, 0, 0);
    classBox->setSpacing(2);
    classBox->addWidget(m_edtClass, 1);
    classBox->addWidget(classButton);

    QLabel* codeLabel = add(0, 0, "lbCode", QStringLiteral("职员工号"), "EMPCODE", codeEdit());
    codeLabel->setStyleSheet(QStringLiteral("color: red;"));
    add(0, 1, "lbName", QStringLiteral("职员姓名"), "EMPNAME", m_edtName);
    add(1, 0, "lbSex", QStringLiteral("职员性别 "), "EMPSEX", m_cbbSex);
    add(1, 1, "lbState", QStringLiteral("在职状态"), "EMPSTATE", m_cbbState);
    add(2, 0, "lbClass", QStringLiteral("所属部门"), nullptr, m_edtClass, classRow);
    add(2, 1, "lbDate", QStringLiteral("入职日期"), "EMPINDATE", m_dDate);
    add(3, 0, "lbPhone", QStringLiteral("联系电话"), "EMPPHONE", m_edtPhone);
    add(3, 1, "lbIMCode", QStringLiteral("拼音简码"), "IMCODE", m_edtIMCode);
    add(4, 0, "lbAddr", QStringLiteral("联系地址"), "EMPADDR", m_edtAddr, nullptr, 3);
    add(5, 0, "lbNote", QStringLiteral("备注说明 "), "EMPNOTE", m_mmNote, nullptr, 3);
    auto* ticks = new QHBoxLayout;
    ticks->addWidget(m_btnDefault);
    ticks->addStretch(1);
    ticks->addWidget(m_btnAutoCode);
    // The tick row starts under the first editor column and spans to the right edge.
    grid->addLayout(ticks, 6, 1, 1, 3);
    body()->addLayout(grid);

    // The explicit Tab chain runs from number to remark. The two ticks and the read-only
    // quick-code box are not part of it.
    QWidget* order[] = {codeEdit(), m_edtName,  m_cbbSex,  m_cbbState, m_edtClass,
                        m_dDate,    m_edtPhone, m_edtAddr, m_mmNote};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Every name change, including a setText from code, recomputes the quick code.
    connect(m_edtName, &QLineEdit::textChanged, this,
            [this](const QString& name) { m_edtIMCode->setText(imCode(name)); });
    connect(classButton, &QToolButton::clicked, this, &EmployeeDialog::classClicked);
    connect(m_btnAutoCode, &QCheckBox::clicked, this, &EmployeeDialog::autoCodeClicked);
}

void EmployeeDialog::prepareAddRecord()
{
    prepareAdd();
    // Without a list there is no tree to take a starting class from, so null is passed.
    m_edtClass->setText(startingClass(m_list ? m_list->classTree() : nullptr, ClassTreeService::Tree::Employee));
    m_oldCode.clear();
    m_btnAutoCode->setEnabled(true);
    m_btnAutoCode->setChecked(false);
    codeEdit()->setEnabled(true);
    codeEdit()->setFocus();
    // With the auto-number setting at 1, the number box is locked and a proposed number is filled
    // in. If proposeCode leaves the box empty, the box is unlocked and the tick cleared so that a
    // number can be typed.
    if (session().settings().autoEmpCode == 1) {
        m_btnAutoCode->setChecked(true);
        codeEdit()->setEnabled(false);
        m_edtName->setFocus();
        proposeCode(AutoCodeKind::Employee);
        if (codeEdit()->text().isEmpty()) {
            codeEdit()->setEnabled(true);
            m_btnAutoCode->setChecked(false);
        }
    }
}

void EmployeeDialog::AddRecord()
{
    prepareAddRecord();
    exec();
}

void EmployeeDialog::autoCodeClicked(bool checked)
{
    storeAutoCodeChoice(QStringLiteral("AutoEmpCode"), session().settings().autoEmpCode,
                        AutoCodeKind::Employee, checked);
}

void EmployeeDialog::prepareEditRecord(const QString& code)
{
    prepareEdit();
    codeEdit()->setEnabled(true);
    // While editing, the auto-number tick is off and disabled. The number is typed by hand and may
    // change in place.
    m_btnAutoCode->setEnabled(false);
    m_btnAutoCode->setChecked(false);
    const std::optional<Employee> e = EmployeeStore(session().connection()).find(code);
    // EditRecord's guarded call catches this, so the dialog does not open for a missing employee.
    if (!e)
        throw Error(EmployeeStore::kNotFound, Error::Kind::NotFound);
    // Kept trimmed as the key for update() and for check() while editing.
    m_oldCode = e->code.trimmed();
    // Ticked only for a non-empty name equal to the stored default, so an empty name never matches
    // an empty setting.
    m_btnDefault->setChecked(!e->name.trimmed().isEmpty() &&
                             session().settings().defaultEmp.trimmed() == e->name.trimmed());
    m_edtClass->setText(e->classId
                            ? DataServices(session().connection()).classCodeAndName(kClassTable, *e->classId)
                            : QString());
    codeEdit()->setText(e->code.trimmed());
    m_edtName->setText(e->name.trimmed());
    const int sex = m_cbbSex->findText(e->sex.trimmed());
    // A stored sex that is not among the choices falls back to the first entry.
    m_cbbSex->setCurrentIndex(sex >= 0 ? sex : 0);
    m_edtPhone->setText(e->phone.trimmed());
    m_edtAddr->setText(e->addr.trimmed());
    // An invalid stored date shows as today.
    m_dDate->setDate(e->inDate.isValid() ? e->inDate : QDate::currentDate());
    m_mmNote->setPlainText(e->note.trimmed());
    // Must come after the name: setting the name has just recomputed the quick code, and this puts
    // back the stored one.
    m_edtIMCode->setText(e->imCode.trimmed());
    m_cbbState->setCurrentIndex(e->inService ? 0 : 1);
}

void EmployeeDialog::EditRecord(const QString& code)
{
    // guarded returns false when preparing threw; exec() is then skipped.
    if (!guarded(messenger(), sameBox(Notice::Box::Error), [&] { prepareEditRecord(code); }))
        return;
    exec();
}

void EmployeeDialog::classClicked()
{
    ClassDialog dialog(session(), messenger(), this);
    // ShowMe returns empty when the class dialog is closed without a choice, and that empty text
    // is written into the box.
    m_edtClass->setText(dialog.ShowMe(kClassTable));
}

bool EmployeeDialog::Validate()
{
    // The rules are the store's; the dialog shows a refusal and moves to its field.
    return storeAccepts([&] {
        // A new record passes no old number. The auto-number flag is true only for a new record
        // with the tick set.
        EmployeeStore(session().connection())
            .check(collect(), m_mode == Mode::New ? std::nullopt : std::optional<QString>(m_oldCode),
                   m_mode == Mode::New && m_btnAutoCode->isChecked());
    });
}

void EmployeeDialog::focusField(const QString& field)
{
    if (field == QLatin1String("code")) {
        if (codeEdit()->isEnabled())
            codeEdit()->setFocus();
        // The text is selected even when the box is disabled by auto-numbering, which is the case
        // where focus cannot move to it.
        codeEdit()->selectAll();
    } else if (field == QLatin1String("name")) {
        m_edtName->setFocus();
    } else if (field == QLatin1String("sex")) {
        m_cbbSex->showPopup();
    } else if (field == QLatin1String("class")) {
        m_edtClass->setFocus();
    }
}

Employee EmployeeDialog::collect() const
{
    Employee e;
    e.classId = classIdOf(m_edtClass->text());
    e.code = codeEdit()->text().trimmed();
    e.name = m_edtName->text().trimmed();
    e.sex = m_cbbSex->currentText().trimmed();
    e.phone = m_edtPhone->text().trimmed();
    e.addr = m_edtAddr->text().trimmed();
    e.inDate = m_dDate->date();
    // Only the first state entry counts as in service.
    e.inService = m_cbbState->currentText() == QStringLiteral("在职");
    e.note = m_mmNote->toPlainText().trimmed();
    e.imCode = m_edtIMCode->text().trimmed();
    return e;
}

void EmployeeDialog::defaultStep(const QString& name)
{
    storeDefault(m_btnDefault, QStringLiteral("DefaultEmp"), session().settings().defaultEmp, name);
}

bool EmployeeDialog::SaveNew()
{
    Employee stored;
    try {
        // add() returns the stored employee. Its code, which may have been generated, is what the
        // list and noteStored receive.
        stored = EmployeeStore(session().connection())
                     .add(collect(), session().curUserName, m_btnAutoCode->isChecked());
    } catch (const Error& e) {
        // Stays a catch: the default tick is cleared, so that no default names a record that failed.
        m_btnDefault->setChecked(false);
        warnNotStored(e);
        return false;
    }
    // The default is written once the employee exists, so the file never names one that failed.
    defaultStep(stored.name);
    if (m_list)
        followUp([&] { m_list->showStored(stored.code, true); });
    noteStored(stored.code);
    return true;
}

bool EmployeeDialog::SaveEdit()
{
    Employee stored;
    try {
        stored = EmployeeStore(session().connection()).update(m_oldCode, collect(), session().curUserName);
    } catch (const Error& e) {
        // Stays a catch: a taken code or name is told in the dialog's own words, not the database's.
        const bool duplicate =
            e.kind() == Error::Kind::UniqueViolation || e.message() == EmployeeStore::kCodeTakenOnEdit ||
            e.message().toLower().contains(QStringLiteral("violation of primary or unique key"));
        messenger().warning(duplicate ? EmployeeStore::kCodeTakenOnEdit
                                      : QStringLiteral("错误信息：") + e.message(),
                            QStringLiteral("系统警告"));
        return false;
    }
    defaultStep(stored.name);
    // The new number becomes the key, so a further save in the same dialog updates the record
    // under its changed number.
    m_oldCode = stored.code;
    if (m_list)
        followUp([&] { m_list->showStored(stored.code, false); });
    return true;
}

void EmployeeDialog::showEvent(QShowEvent* event)
{
    // The list's grid captions are taken before the base showEvent runs, so the labels are in
    // place when the dialog appears.
    takeGridCaptions(m_list ? m_list->grid() : nullptr);
    RecordDialog::showEvent(event);
}

} // namespace qv
