/*
 * A three-tab settings dialog whose widgets are built from tables and kept in hashes keyed by
 * object name, so loading and saving find them by name. kSwitches and kCompany pair each widget
 * name with a pointer to a member of Settings or CompanyInfo, which lets values be copied in loops
 * both ways. loadPage runs on each tab change and reads only that tab's data through a fresh
 * SystemSettingsStore. save writes only the current tab and then closes. Index 0 is the company
 * page, 1 the decimals page, and any other index the system page, so the addTab order must match.
 */
#include "ui/admin/SystemSettingsDialog.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/admin/SystemSettingsStore.h"
#include "services/session/Session.h"
#include "ui/dialogs/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// One checkbox on the system page: its object name, its UTF-8 caption, and the int member of
// Settings it mirrors. A nonzero value shows as ticked, and saving writes 1 or 0.
struct Switch
{
    const char* name;
    const char* caption;
    int Settings::*field;
};

// The order sets the grid placement at two per row, so these 16 entries fill rows 0 to 7.
const Switch kSwitches[] = {
    {"btnUpUser", "记住上次登陆的用户名", &Settings::ifLogin},
    {"btnSpAutoCode", "商品资料自动编码", &Settings::autoSpCode},
    {"btnCusAutoCode", "往来单位自动编码", &Settings::autoCusCode},
    {"btnEmpAutoCode", "职员档案自动编码", &Settings::autoEmpCode},
    {"btnSavedPopPrint", "单据保存成功后弹出打印窗口", &Settings::savedPopPrint},
    {"btnSaveAndSh", "单据保存成功后自动执行审核过程", &Settings::saveAndSh},
    {"btnOpMan", "经手人默认为当前操作员", &Settings::manType},
    {"btnOutPriceInCos", "出库时使用平均成本价", &Settings::iOutPriceInCos},
    {"btnInPriceInCos", "入库时使用平均成本价", &Settings::iInPriceInCos},
    {"btnStockTip", "出库数量大于库存数量给出提示", &Settings::iStockTip},
    {"btnShowZero", "不显示库存数量为0的记录", &Settings::iShowZero},
    {"btnShowWarning", "显示库存上下限报警窗口", &Settings::iShowWarning},
    {"btnPage", "启用分批分页机制显示数据", &Settings::iPage},
    {"btnState", "库存窗口不显示已停用商品", &Settings::spState},
    {"btnSameName", "录入商品时不允许商品名称相同", &Settings::sameSpName},
    {"btnSameKg", "录入商品时不允许规格型号相同", &Settings::sameSpKg},
};

// One line edit on the company page together with the CompanyInfo member it shows and fills.
struct CompanyField
{
    const char* name;
    const char* caption;
    QString CompanyInfo::*field;
};

const CompanyField kCompany[] = {
    {"edtName", "公司名称", &CompanyInfo::name},   {"edtAddr", "联系地址", &CompanyInfo::addr},
    {"edtMan", "联系人", &CompanyInfo::man},       {"edtPhone", "联系电话", &CompanyInfo::phone},
    {"edtFax", "传真号码", &CompanyInfo::fax},     {"edtEmail", "电子邮箱", &CompanyInfo::email},
    {"edtYB", "邮政编码", &CompanyInfo::postcode}, {"edtURL", "公司网址", &CompanyInfo::url},
    {"edtNote", "公司描述", &CompanyInfo::note},
};

// Builds a non-editable combo. On such a combo, setCurrentText only selects a matching item and
// otherwise leaves the current choice as it is.
QComboBox* fixedList(QWidget* parent, const char* name, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    box->setEditable(false);
    return box;
}

} // namespace

// The tabs are added before the connect and index 0 is already current, so no currentChanged
// arrives for it. The explicit loadPage(0) fills the first page.
SystemSettingsDialog::SystemSettingsDialog(Session& session, Messenger& messenger, QWidget* parent)
    : QDialog(parent), m_session(session), m_messenger(messenger), m_pages(new QTabWidget(this))
{
    setObjectName(QStringLiteral("TfrmSysSet"));
    setWindowTitle(QStringLiteral("系统设置"));
    m_pages->setObjectName(QStringLiteral("pcSet"));
    m_pages->addTab(companyPage(), QStringLiteral("公司信息"));
    m_pages->addTab(decimalsPage(), QStringLiteral("小数点设置"));
    m_pages->addTab(systemPage(), QStringLiteral("系统参数"));
    connect(m_pages, &QTabWidget::currentChanged, this, &SystemSettingsDialog::loadPage);

    auto* saveButton = new QPushButton(QStringLiteral("保存(&S)"), this);
    saveButton->setObjectName(QStringLiteral("btnSave"));
    auto* closeButton = new QPushButton(QStringLiteral("关闭(&C)"), this);
    closeButton->setObjectName(QStringLiteral("btnClose"));
    connect(saveButton, &QPushButton::clicked, this, &SystemSettingsDialog::save);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);
    m_pages->setCurrentIndex(0);
    loadPage(0);
}

// Each edit is registered in m_edits under its kCompany name, which loadPage and save use for
// lookup.
QWidget* SystemSettingsDialog::companyPage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    for (const CompanyField& f : kCompany) {
        auto* e = new QLineEdit(page);
        e->setObjectName(QString::fromLatin1(f.name));
        m_edits.insert(e->objectName(), e);
        form->addRow(QString::fromUtf8(f.caption), e);
    }
    return page;
}

QWidget* SystemSettingsDialog::decimalsPage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    // The items are "0" to "4", so a combo's index equals the number of decimals; index 2 means
    // two places. That is why load sets indexes and saveDecimals receives indexes.
    const QStringList digits = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                QStringLiteral("3"), QStringLiteral("4")};
    for (const auto& [name, caption] :
         {std::pair{"cbbPrice", "单价小数位数 "}, std::pair{"cbbCnt", "数量小数位数 "},
          std::pair{"cbbMoney", "金额小数位数 "}}) {
        QComboBox* box = fixedList(page, name, digits);
        m_combos.insert(box->objectName(), box);
        form->addRow(QString::fromUtf8(caption), box);
    }
    auto* note = new QLabel(QStringLiteral("提示：建议在系统正式开帐前设置好小数位数，使用过程中设置小数点") +
                                '\n' + QStringLiteral("位数会影响已录入单据的小数点位数。"),
                            page);
    note->setStyleSheet(QStringLiteral("color: #c0392b;"));
    form->addRow(note);
    return page;
}

QWidget* SystemSettingsDialog::systemPage()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    int row = 0, col = 0;
    for (const Switch& s : kSwitches) {
        auto* c = new QCheckBox(QString::fromUtf8(s.caption), page);
        c->setObjectName(QString::fromLatin1(s.name));
        m_checks.insert(c->objectName(), c);
        grid->addWidget(c, row, col);
        if (++col == 2) {
            col = 0;
            ++row;
        }
    }
    // The loop leaves row at 8 after the 16 switches. This step moves it to 9, so the combos start
    // at row 9, the second combo row is 10 and the directory row is 11.
    ++row;
    QStringList sizes, pages;
    // Font sizes run from 8 to 22, which is 15 items. Page counts run from 100 to 500 in steps of
    // 50, which is 9 items.
    for (int i = 8; i <= 22; ++i)
        sizes << QString::number(i);
    for (int i = 100; i <= 500; i += 50)
        pages << QString::number(i);
    QComboBox* font = fixedList(page, "cbbFontSize", sizes);
    QComboBox* pageCount = fixedList(page, "cbbPage", pages);
    QComboBox* ui = fixedList(page, "cbbDefaultUI",
                              {QStringLiteral("快速入门"), QStringLiteral("基础资料"),
                               QStringLiteral("库存管理"), QStringLiteral("系统管理")});
    auto* ime = new QComboBox(page);
    ime->setObjectName(QStringLiteral("cbbIme"));
    ime->setEditable(true); // the platform offers no list of input methods: the name is typed
    for (QComboBox* b : {font, pageCount, ui, ime})
        m_combos.insert(b->objectName(), b);
    const auto labelled = [&](const QString& before, QWidget* w, const QString& after) {
        auto* box = new QHBoxLayout;
        box->addWidget(new QLabel(before, page));
        box->addWidget(w);
        if (!after.isEmpty())
            box->addWidget(new QLabel(after, page));
        box->addStretch();
        return box;
    };
    grid->addLayout(labelled(QStringLiteral("设置表格中的字体为"), font, QStringLiteral("号")), row, 0);
    // The post-increment sits in the right-hand cell, so each pair of combos shares one row before
    // row advances.
    grid->addLayout(labelled(QStringLiteral("每次每页显示"), pageCount, QStringLiteral("条数据")), row++, 1);
    grid->addLayout(labelled(QStringLiteral("导航界面默认页"), ui, QString()), row, 0);
    grid->addLayout(labelled(QStringLiteral("设置默认输入法 "), ime, QString()), row++, 1);
    auto* dir = new QLineEdit(page);
    dir->setObjectName(QStringLiteral("edtAutoDir"));
    m_edits.insert(dir->objectName(), dir);
    auto* browse = new QToolButton(page);
    browse->setObjectName(QStringLiteral("btnDir"));
    browse->setText(QStringLiteral("..."));
    // The browser opens at the current text. A cancelled choice comes back empty and leaves the
    // text unchanged.
    connect(browse, &QToolButton::clicked, this, [this, dir] {
        const QString chosen =
            QFileDialog::getExistingDirectory(this, QStringLiteral("自动备份目录选择"), dir->text())
                .trimmed();
        if (!chosen.isEmpty())
            dir->setText(chosen);
    });
    auto* dirRow = new QHBoxLayout;
    dirRow->addWidget(new QLabel(QStringLiteral("自动备份目录："), page));
    dirRow->addWidget(dir, 1);
    dirRow->addWidget(browse);
    grid->addLayout(dirRow, row, 0, 1, 2);
    return page;
}

// The company page loads inside guarded, so a failure becomes an error box. The other two pages
// share one loadSettings call.
void SystemSettingsDialog::loadPage(int index)
{
    SystemSettingsStore store(m_session);
    if (index == 0) {
        guarded(m_messenger, sameBox(Notice::Box::Error), [&] {
            const CompanyInfo c = store.loadCompany();
            for (const CompanyField& f : kCompany)
                m_edits.value(QString::fromLatin1(f.name))->setText(c.*f.field);
        });
        return;
    }
    const Settings s = store.loadSettings();
    if (index == 1) {
        m_combos.value(QStringLiteral("cbbPrice"))
            ->setCurrentIndex(SystemSettingsStore::decimalsOf(s.priceSet));
        m_combos.value(QStringLiteral("cbbCnt"))
            ->setCurrentIndex(SystemSettingsStore::decimalsOf(s.countSet));
        m_combos.value(QStringLiteral("cbbMoney"))
            ->setCurrentIndex(SystemSettingsStore::decimalsOf(s.moneySet));
        return;
    }
    for (const Switch& sw : kSwitches)
        m_checks.value(QString::fromLatin1(sw.name))->setChecked(s.*sw.field != 0);
    // The font size is clamped to the list's range; a stored 30 shows as 22 and a stored 5 as 8. A
    // page count not in the list, such as 120, leaves the combo's previous choice.
    m_combos.value(QStringLiteral("cbbFontSize"))->setCurrentText(QString::number(qBound(8, s.fontSize, 22)));
    m_combos.value(QStringLiteral("cbbPage"))->setCurrentText(QString::number(s.pageCount));
    // The default page is clamped to 0 to 3, the four listed items.
    m_combos.value(QStringLiteral("cbbDefaultUI"))->setCurrentIndex(qBound(0, s.iDefaultUI, 3));
    m_combos.value(QStringLiteral("cbbIme"))->setEditText(s.ime);
    m_edits.value(QStringLiteral("edtAutoDir"))->setText(s.autoDir);
}

// save acts on whichever tab is showing, not on every tab.
void SystemSettingsDialog::save()
{
    SystemSettingsStore store(m_session);
    const int page = m_pages->currentIndex();
    if (page == 0) {
        CompanyInfo c;
        for (const CompanyField& f : kCompany)
            c.*f.field = m_edits.value(QString::fromLatin1(f.name))->text();
        // An empty or blank company name warns, moves the focus and keeps the dialog open without
        // calling the store.
        if (c.name.trimmed().isEmpty()) {
            m_messenger.warning(SystemSettingsStore::kNameRequired);
            m_edits.value(QStringLiteral("edtName"))->setFocus();
            return;
        }
        guarded(m_messenger, sameBox(Notice::Box::Error, QStringLiteral("保存失败，错误信息：")), [&] {
            store.saveCompany(c);
            m_messenger.information(QStringLiteral("公司信息保存成功！"));
        });
        // accept runs even when guarded caught a failure from saveCompany.
        accept();
        return;
    }
    // A settings file that cannot be written is reported; the dialog closes as after any save.
    guarded(m_messenger, QStringLiteral("保存失败，错误信息："), [&] { savePage(store, page); });
    accept();
}

// Page 1 sends the three combo indexes as decimal counts.
void SystemSettingsDialog::savePage(SystemSettingsStore& store, int page)
{
    if (page == 1) {
        store.saveDecimals(m_combos.value(QStringLiteral("cbbPrice"))->currentIndex(),
                           m_combos.value(QStringLiteral("cbbCnt"))->currentIndex(),
                           m_combos.value(QStringLiteral("cbbMoney"))->currentIndex());
        m_messenger.information(QStringLiteral("小数点设置成功！"));
    } else {
        // The stored settings are loaded first, so fields that this page does not show keep their
        // stored values when written back.
        Settings s = store.loadSettings();
        for (const Switch& sw : kSwitches)
            s.*sw.field = m_checks.value(QString::fromLatin1(sw.name))->isChecked() ? 1 : 0;
        bool ok = false;
        const int font = m_combos.value(QStringLiteral("cbbFontSize"))->currentText().toInt(&ok);
        // If the font text does not parse, 8 is stored.
        s.fontSize = ok ? font : 8;
        // The page count is parsed without a success check; text that does not parse gives 0.
        s.pageCount = m_combos.value(QStringLiteral("cbbPage"))->currentText().toInt();
        s.iDefaultUI = m_combos.value(QStringLiteral("cbbDefaultUI"))->currentIndex();
        s.ime = m_combos.value(QStringLiteral("cbbIme"))->currentText();
        s.autoDir = m_edits.value(QStringLiteral("edtAutoDir"))->text();
        store.saveSystemPage(s);
        m_messenger.information(QStringLiteral("参数已更改成功！"));
    }
}

} // namespace qv
