/*
 * Edits one product record on top of RecordDialog. The constructor builds the boxes, their lookup
 * buttons and a two-column grid, and prepareAddRecord or prepareEditRecord fills them. Validate,
 * SaveNew and SaveEdit are the overrides for checking and storing. The rules on code, name and
 * model come from ProductStore's check, with options taken from the session settings by
 * storeOptions. The class and unit of the last new product are kept in m_lastClass and m_lastUnit
 * and put back into empty boxes by afterAdd. When a ProductListPage is given, stored rows are
 * shown in it, and its class tree and grid captions are used.
 */
#include "ui/basedata/ProductDialog.h"

#include "core/Error.h"
#include "core/ImCode.h"
#include "core/Messenger.h"
#include "services/basedata/ProductStore.h"
#include "services/session/CodeService.h"
#include "services/session/DataServices.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"
#include "ui/basedata/ClassDialog.h"
#include "ui/basedata/LookupListDialog.h"
#include "ui/basedata/ProductListPage.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/widgets/ClassTreeView.h"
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
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>

namespace qv {

namespace {

const QString kEnabled = QStringLiteral("启用");
const QString kDisabled = QStringLiteral("停用");
const QString kBadNumber = QStringLiteral("请输入一个合法的数值。");

} // namespace

ProductDialog::ProductDialog(Session& session, Messenger& messenger, ProductListPage* list, QWidget* parent)
    : RecordDialog(session, messenger, parent), m_list(list)
{
    setObjectName(QStringLiteral("frmEditSp"));
    m_edtName = addLine("edtName");
    m_edtSn = addLine("edtSn");
    m_cbbCls = addLine("cbbCls");
    // The user cannot type in the class box; it gets its text only from the class dialog or from
    // the prepare methods.
    m_cbbCls->setReadOnly(true);
    m_cbbState = new QComboBox(this);
    m_cbbState->setObjectName(QStringLiteral("cbbState"));
    // The list holds the disabled text first. The enabled text is made current, and readTexts
    // treats only that exact text as in use.
    m_cbbState->addItems({kDisabled, kEnabled});
    m_cbbState->setCurrentText(kEnabled);
    makeChoiceOnly(m_cbbState, true);
    m_edtKG = addLine("edtKG");
    m_edtPinPai = addLine("edtPinPai");
    m_edtColor = addLine("edtColor");
    m_edtDW = addLine("edtDW");
    m_edtInPrice = addLine("edtInPrice");
    m_edtOutPrice = addLine("edtOutPrice");
    m_edtHi = addLine("edtHi");
    m_edtLow = addLine("edtLow");
    m_edtRemark = addLine("edtRemark");
    m_edtIMCode = addLine("edtIMCode");
    m_edtIMCode->setReadOnly(true);
    m_btnAutoCode = new QCheckBox(QStringLiteral("自动编码"), this);
    m_btnAutoCode->setObjectName(QStringLiteral("btnAutoCode"));
    m_btnEditCode = new QPushButton(QStringLiteral("修改编码"), this);
    m_btnEditCode->setObjectName(QStringLiteral("btnEditCode"));
    m_btnEditCode->setAutoDefault(false);
    m_btnEditCode->setCursor(Qt::PointingHandCursor);
    // Hidden while adding; prepareEditRecord shows it.
    m_btnEditCode->hide();

    // Number boxes take digits and the point only, so no sign can be typed.
    const QRegularExpression digits(QStringLiteral("[0-9.]*"));
    // The validator lets several points through; readInput's parse is what refuses a text that is
    // not a number.
    for (QLineEdit* e : {m_edtInPrice, m_edtOutPrice, m_edtHi, m_edtLow})
        e->setValidator(new QRegularExpressionValidator(digits, e));

    // Wraps an edit and a "…" button in one row widget. The button takes no focus, so the tab
    // order skips it.
    auto withButton = [this](QLineEdit* edit, const char* buttonName) {
        auto* box = new QWidget(this);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        row->addWidget(edit, 1);
        auto* b = new QToolButton(box);
        b->setObjectName(QString::fromLatin1(buttonName));
        b->setText(QStringLiteral("…"));
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b);
        return std::pair<QWidget*, QToolButton*>(box, b);
    };
    const auto [clsBox, clsButton] = withButton(m_cbbCls, "btnCls");
    const auto [kgBox, kgButton] = withButton(m_edtKG, "btnKG");
    const auto [pinPaiBox, pinPaiButton] = withButton(m_edtPinPai, "btnPinPai");
    const auto [colorBox, colorButton] = withButton(m_edtColor, "btnColor");
    const auto [dwBox, dwButton] = withButton(m_edtDW, "btnDW");
    connect(clsButton, &QToolButton::clicked, this, &ProductDialog::classClicked);
    // The kind numbers passed here are the ones that lookupClicked maps back to a target box.
    connect(colorButton, &QToolButton::clicked, this, [this] { lookupClicked(1); });
    connect(pinPaiButton, &QToolButton::clicked, this, [this] { lookupClicked(2); });
    connect(kgButton, &QToolButton::clicked, this, [this] { lookupClicked(3); });
    connect(dwButton, &QToolButton::clicked, this, [this] { lookupClicked(6); });

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(9);
    // Puts the label at grid column col*2 and the edit at col*2+1, so col 1 lands in columns 2 and
    // 3; the remark's span of 3 covers columns 1 to 3. A null field leaves the label with its own
    // caption.
    auto add = [&](int row, int col, const char* labelName, const QString& caption, const char* field,
                   QWidget* edit, int span = 1) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, col * 2);
        grid->addWidget(edit, row, col * 2 + 1, 1, span);
        edit->setMinimumWidth(200);
        if (field)
            takeCaptionFrom(label, QString::fromLatin1(field));
    };
    auto* codeRow = new QWidget(this);
    auto* codeBox = new QHBoxLayout(codeRow);
    codeBox->setContentsMargins(0, 0, 0, 0);
    codeBox->addWidget(m_btnAutoCode);
    codeBox->addWidget(m_btnEditCode);
    codeBox->addStretch(1);
    add(0, 0, "lbCode", QStringLiteral("商品编码"), "SPCODE", codeEdit());
    // The auto-code and rename buttons sit beside the code box, in columns 2 and 3 of row 0.
    grid->addWidget(codeRow, 0, 2, 1, 2);
    add(1, 0, "lbName", QStringLiteral("商品名称"), "SPNAME", m_edtName);
    add(1, 1, "lbSn", QStringLiteral("条形码"), "SPSN", m_edtSn);
    add(2, 0, "lbCls", QStringLiteral("所属类别"), nullptr, clsBox);
    add(2, 1, "lbState", QStringLiteral("使用状态 "), nullptr, m_cbbState);
    add(3, 0, "lbKG", QStringLiteral("商品规格"), "SPKG", kgBox);
    add(3, 1, "lbPinPai", QStringLiteral("品牌名称"), "SPPINPAI", pinPaiBox);
    add(4, 0, "lbColor", QStringLiteral("商品颜色"), "SPCOLOR", colorBox);
    add(4, 1, "lbDW", QStringLiteral("计量单位"), "SPDW", dwBox);
    add(5, 0, "lbInPrice", QStringLiteral("预设入库价"), "SPINPRICE", m_edtInPrice);
    add(5, 1, "lbOutPrice", QStringLiteral("预设出库价"), "SPOUTPRICE", m_edtOutPrice);
    add(6, 0, "lbHi", QStringLiteral("库存上限"), "SPHI", m_edtHi);
    add(6, 1, "lbLow", QStringLiteral("库存下限"), "SPLOW", m_edtLow);
    add(7, 0, "lbRemark", QStringLiteral("备注"), "SPNOTE", m_edtRemark, 3);
    add(8, 0, "lbIMCode", QStringLiteral("拼音简码"), "IMCODE", m_edtIMCode);
    body()->addLayout(grid);

    QWidget* order[] = {codeEdit(),  m_edtName,   m_edtSn,     m_cbbCls,     m_cbbState,    m_edtKG,
                        m_edtPinPai, m_edtColor,  m_edtDW,     m_edtInPrice, m_edtOutPrice, m_edtHi,
                        m_edtLow,    m_edtRemark, m_edtIMCode, m_btnAutoCode};
    // Chains each widget to the next one, from the code box through to the auto-code box.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The quick code is rebuilt from the name on every change, which is why its box is read-only.
    // This also runs when prepareEditRecord sets the name, and the stored quick code set after
    // that wins.
    connect(m_edtName, &QLineEdit::textChanged, this,
            [this](const QString& name) { m_edtIMCode->setText(imCode(name).trimmed()); });
    connect(m_btnAutoCode, &QCheckBox::clicked, this, &ProductDialog::autoCodeClicked);
    connect(m_btnEditCode, &QPushButton::clicked, this, &ProductDialog::renameClicked);
    // Runs after the base's own handler of the Add button.
    connect(findChild<QPushButton*>(QStringLiteral("btnAdd")), &QPushButton::clicked, this,
            &ProductDialog::afterAdd);
}

QLineEdit* ProductDialog::addLine(const char* name)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

void ProductDialog::proposeAutoCode()
{
    // When no code was proposed, the dialog falls back to manual entry: the code box is enabled
    // and auto-code is unchecked.
    proposeCode(AutoCodeKind::Product);
    if (codeEdit()->text().isEmpty()) {
        codeEdit()->setEnabled(true);
        m_btnAutoCode->setChecked(false);
    }
}

void ProductDialog::prepareAddRecord()
{
    prepareAdd();
    m_btnEditCode->hide();
    m_btnAutoCode->setEnabled(true);
    m_cbbState->setCurrentText(kEnabled);
    // The starting class comes from the list's class tree when a list was given; otherwise null is
    // passed.
    m_cbbCls->setText(startingClass(m_list ? m_list->classTree() : nullptr, ClassTreeService::Tree::Product));
    codeEdit()->setEnabled(true);
    codeEdit()->setFocus();
    // The setting value 1 turns auto-code on: the code box is disabled and the focus moves to the
    // name, replacing the focus given to the code box above.
    if (session().settings().autoSpCode == 1) {
        m_btnAutoCode->setChecked(true);
        codeEdit()->setEnabled(false);
        m_edtName->setFocus();
        proposeAutoCode();
    } else {
        m_btnAutoCode->setChecked(false);
    }
}

void ProductDialog::AddRecord()
{
    prepareAddRecord();
    exec();
}

void ProductDialog::afterAdd()
{
    // Only boxes left empty are refilled, with the class and unit of the last stored product.
    if (m_cbbCls->text().isEmpty())
        m_cbbCls->setText(m_lastClass);
    if (m_edtDW->text().isEmpty())
        m_edtDW->setText(m_lastUnit);
    // The code box is editable only while auto-code is off.
    codeEdit()->setEnabled(!m_btnAutoCode->isChecked());
    if (session().settings().autoSpCode == 1)
        m_edtName->setFocus();
}

void ProductDialog::prepareEditRecord(const QString& code)
{
    prepareEdit();
    // While changing a product, the code can change only through the rename button.
    m_btnAutoCode->setEnabled(false);
    codeEdit()->setEnabled(false);
    m_btnEditCode->show();
    const std::optional<Product> p = ProductStore(session().connection()).find(code);
    // Thrown after the buttons were set up but before any box was filled.
    if (!p)
        throw Error(ProductStore::kNotFound, Error::Kind::NotFound);
    const Settings& s = session().settings();
    codeEdit()->setText(p->code.trimmed());
    m_edtSn->setText(p->barcode.trimmed());
    m_edtName->setText(p->name.trimmed());
    m_edtKG->setText(p->model.trimmed());
    m_edtPinPai->setText(p->brand.trimmed());
    m_edtColor->setText(p->color.trimmed());
    // The class box shows the code-and-name text from DataServices for the stored class id, or
    // stays empty when there is none; readTexts reads the id back from that text.
    m_cbbCls->setText(
        p->classId
            ? DataServices(session().connection()).classCodeAndName(QStringLiteral("ZLSPCLASS"), *p->classId)
            : QString());
    m_edtDW->setText(p->unit.trimmed());
    // Prices use the price format from the settings, and the limits use the count format.
    m_edtInPrice->setText(p->inPrice.format(s.priceSet));
    m_edtOutPrice->setText(p->outPrice.format(s.priceSet));
    m_edtHi->setText(p->high.format(s.countSet));
    m_edtLow->setText(p->low.format(s.countSet));
    m_edtRemark->setText(p->note.trimmed());
    m_edtIMCode->setText(p->imCode.trimmed());
    m_cbbState->setCurrentText(p->inUse ? kEnabled : kDisabled);
    m_edtName->setFocus();
}

void ProductDialog::EditRecord(const QString& code)
{
    // A failing prepare shows its error in a box, and the dialog is not shown.
    if (!guarded(messenger(), sameBox(Notice::Box::Error), [&] { prepareEditRecord(code); }))
        return;
    exec();
}

void ProductDialog::autoCodeClicked()
{
    const bool on = m_btnAutoCode->isChecked();
    storeAutoCodeChoice(QStringLiteral("AutoSpCode"), session().settings().autoSpCode, AutoCodeKind::Product,
                        on);
    // If auto-code is turned on but there is still no code, the dialog goes back to manual entry,
    // as in proposeAutoCode.
    if (on && codeEdit()->text().isEmpty()) {
        codeEdit()->setEnabled(true);
        m_btnAutoCode->setChecked(false);
    }
}

QString ProductDialog::pickClass()
{
    ClassDialog dialog(session(), messenger(), this);
    return dialog.ShowMe(QStringLiteral("ZlSpClass"));
}

QString ProductDialog::pickLookup(int kind)
{
    LookupListDialog dialog(session(), messenger(), this);
    return dialog.choose(kind);
}

void ProductDialog::classClicked()
{
    // Unlike the lookups, an empty result here clears the class box.
    m_cbbCls->setText(pickClass());
}

void ProductDialog::lookupClicked(int kind)
{
    // Kind 1 fills m_edtColor, 2 fills m_edtPinPai and 3 fills m_edtKG. Any other kind, such as 6
    // from the unit button, fills m_edtDW.
    QLineEdit* target = kind == 1 ? m_edtColor : kind == 2 ? m_edtPinPai : kind == 3 ? m_edtKG : m_edtDW;
    const QString chosen = pickLookup(kind);
    // An empty choice keeps the box's current text.
    if (!chosen.isEmpty())
        target->setText(chosen);
}

namespace {

ProductStore::Options storeOptions(const Settings& s, bool autoCode)
{
    ProductStore::Options o;
    // Each option is on only when its setting is exactly 1; any other value leaves it off.
    o.sameNameRefused = s.sameSpName == 1;
    o.sameModelRefused = s.sameSpKg == 1;
    o.priceFormat = s.priceSet;
    o.countFormat = s.countSet;
    o.autoCode = autoCode;
    return o;
}

} // namespace

bool ProductDialog::Validate()
{
    // The rules are the store's; the dialog shows a refusal and moves to its field.
    Product p;
    readTexts(p);
    const Settings& s = session().settings();
    if (!storeAccepts([&] {
            // The auto-code option is passed only for a new record with the box checked, so a
            // change to an existing product never asks for it.
            ProductStore(session().connection())
                .check(p, m_mode == Mode::New,
                       storeOptions(s, m_mode == Mode::New && m_btnAutoCode->isChecked()));
        }))
        return false;
    // The state box may be left blank; a product is either in use or not.
    if (m_cbbState->currentText().trimmed().isEmpty()) {
        messenger().warning(kStateBlank, QStringLiteral("系统警告"));
        m_cbbState->setFocus();
        m_cbbState->showPopup();
        return false;
    }
    // Blank number boxes are filled with a default Decimal in the set format, so readInput never
    // receives them blank.
    for (QLineEdit* e : {m_edtInPrice, m_edtOutPrice})
        if (e->text().trimmed().isEmpty())
            e->setText(Decimal().format(s.priceSet));
    for (QLineEdit* e : {m_edtHi, m_edtLow})
        if (e->text().trimmed().isEmpty())
            e->setText(Decimal().format(s.countSet));
    // Saving a disabled product needs a yes to the stop question; a no makes Validate fail.
    if (m_cbbState->currentText() == kDisabled &&
        !messenger().question(kStopQuestion, QStringLiteral("系统询问")))
        return false;
    return true;
}

void ProductDialog::focusField(const QString& field)
{
    // The field names are those the store names in a refusal; any other name leaves the focus
    // where it is.
    if (field == QLatin1String("code")) {
        codeEdit()->setFocus();
        codeEdit()->selectAll();
    } else if (field == QLatin1String("name")) {
        m_edtName->setFocus();
    } else if (field == QLatin1String("class")) {
        m_cbbCls->setFocus();
    } else if (field == QLatin1String("model")) {
        m_edtKG->setFocus();
    }
}

void ProductDialog::readTexts(Product& p) const
{
    // The code and quick code are trimmed; the other texts are kept as typed.
    p.code = codeEdit()->text().trimmed();
    p.name = m_edtName->text();
    p.barcode = m_edtSn->text();
    p.model = m_edtKG->text();
    p.brand = m_edtPinPai->text();
    p.color = m_edtColor->text();
    p.unit = m_edtDW->text();
    p.note = m_edtRemark->text();
    p.imCode = m_edtIMCode->text().trimmed();
    p.inUse = m_cbbState->currentText() == kEnabled;
    bool ok = false;
    const QString cls = m_cbbCls->text();
    // The class id is the number before the first ')', so a text such as "12)Drinks" gives 12.
    // Without a ')', left(-1) takes the whole text, which fails to parse unless it is all digits,
    // and classId then stays unset.
    const qint64 id = cls.left(cls.indexOf(QLatin1Char(')'))).trimmed().toLongLong(&ok);
    if (ok)
        p.classId = id;
}

bool ProductDialog::readInput(Product& p)
{
    readTexts(p);
    const std::pair<QLineEdit*, Decimal*> numbers[] = {
        {m_edtInPrice, &p.inPrice}, {m_edtOutPrice, &p.outPrice}, {m_edtHi, &p.high}, {m_edtLow, &p.low}};
    // Numbers are read in the order in-price, out-price, upper limit, lower limit. The first bad
    // one stops the read with a warning on its box, and values read before it stay only in the
    // caller's p, which SaveNew and SaveEdit then drop.
    for (const auto& [edit, value] : numbers) {
        const std::optional<Decimal> v = Decimal::tryParse(edit->text());
        if (!v) {
            messenger().warning(kBadNumber, QStringLiteral("系统警告"));
            edit->setFocus();
            edit->selectAll();
            return false;
        }
        *value = *v;
    }
    return true;
}


bool ProductDialog::SaveNew()
{
    Product p;
    if (!readInput(p))
        return false;
    Product stored;
    if (!storeGuarded([&] {
            // The store returns the stored product, and that product's code, not the typed one, is
            // what the list shows and noteStored receives.
            stored = ProductStore(session().connection())
                         .add(p, session().curUserName,
                              storeOptions(session().settings(), m_btnAutoCode->isChecked()));
        }))
        return false;
    // Kept so that afterAdd can put them into the next record's empty boxes.
    m_lastClass = m_cbbCls->text();
    m_lastUnit = m_edtDW->text().trimmed();
    if (m_list)
        followUp([&] { m_list->showStored(stored.code, true); });
    // The base empties the boxes for the next record once this returns; the focus follows after that.
    QTimer::singleShot(0, this, &ProductDialog::afterAdd);
    noteStored(stored.code);
    return true;
}

bool ProductDialog::SaveEdit()
{
    Product p;
    if (!readInput(p))
        return false;
    ProductStore store(session().connection());
    try {
        store.update(p, session().curUserName, storeOptions(session().settings(), false));
    } catch (const Error& e) {
        // Stays a catch: a failed refresh of the stock rows leaves the product changed; the list shows
        // what is stored.
        if (m_list)
            followUp([&] { m_list->showStored(p.code, false); });
        warnNotStored(e);
        return false;
    }
    // On success the changed row is shown in the list, the same call the catch makes after a
    // failure.
    if (m_list)
        followUp([&] { m_list->showStored(p.code, false); });
    return true;
}

void ProductDialog::renameClicked()
{
    // Renaming belongs to changing only; while adding, the button is hidden and this returns.
    if (m_mode != Mode::Edit)
        return;
    QString answer;
    if (!messenger().input(QStringLiteral("编码修改"), QStringLiteral("请输入一个新的编码"), answer))
        return;
    // A cancelled or blank answer changes nothing.
    if (answer.trimmed().isEmpty())
        return;
    // Store errors go to one of the two boxes given to guarded. The old code is passed untrimmed,
    // as it stands in the code box.
    if (!guarded(messenger(),
                 {{Notice::Box::Warning, {}, QStringLiteral("系统警告")},
                  {Notice::Box::Information, QStringLiteral("错误：")}},
                 [&] {
                     ProductStore(session().connection())
                         .renameCode(codeEdit()->text(), answer, session().curUserName);
                 }))
        return;
    codeEdit()->setText(answer.trimmed());
    messenger().information(kRenamed);
    // The dialog closes right after the rename; the list is not updated here.
    accept();
}

void ProductDialog::showEvent(QShowEvent* event)
{
    // Captions come from the list's grid before the base shows the dialog; without a list, null is
    // passed.
    takeGridCaptions(m_list ? m_list->grid() : nullptr);
    RecordDialog::showEvent(event);
}

} // namespace qv
