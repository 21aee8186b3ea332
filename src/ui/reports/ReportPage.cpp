/*
 * The report window with a left panel of filters. The panel holds the dates, an optional quick
 * month or year choice, an optional grouping, one check box and combo box pair per filter of the
 * report definition, optional audit-state radio buttons, a note and the 生成报表 button. currentFilter
 * reads these controls into the ReportFilter the base refreshes with. The constructor lays out the
 * bands, then initialise sets the default dates, runs the first refresh, restores the grid layout
 * and applies the field captions. When the definition has a chart, a checkable tool button shows a
 * ReportChartPanel to the right of the grid. While visible, the panel holds all rows of the shown
 * filter. Filter combos are filled by pickers, by the warehouse list loaded on each popup, or by a
 * fixed audit-state list. m_checks and m_combos are keyed by int(field).
 */
#include "ui/reports/ReportPage.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/basedata/WarehouseStore.h"
#include "services/session/Session.h"
#include "ui/basedata/ClassDialog.h"
#include "ui/basedata/EmployeePickerDialog.h"
#include "ui/basedata/LookupListDialog.h"
#include "ui/basedata/PartnerPickerDialog.h"
#include "ui/basedata/ProductPickerDialog.h"
#include "ui/bills/BillForms.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/reports/ReportChartPanel.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/PopupComboBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// The fixed width, in pixels, of the left tab panel.
constexpr int kLeftWidth = 247;

// The fields a product picker fills. productColumn gives the picker row's column for each of them.
bool isProductField(ReportField f)
{
    switch (f) {
    case ReportField::Code:
    case ReportField::Name:
    case ReportField::Spec:
    case ReportField::Brand:
    case ReportField::Color:
    case ReportField::Barcode:
        return true;
    default:
        return false;
    }
}

bool isWarehouseField(ReportField f)
{
    return f == ReportField::Warehouse || f == ReportField::InWarehouse || f == ReportField::OutWarehouse;
}

// Barcode, and any other field not listed, reads SPSN.
QString productColumn(ReportField f)
{
    switch (f) {
    case ReportField::Code:
        return QStringLiteral("SPCODE");
    case ReportField::Name:
        return QStringLiteral("SPNAME");
    case ReportField::Spec:
        return QStringLiteral("SPKG");
    case ReportField::Brand:
        return QStringLiteral("SPPINPAI");
    case ReportField::Color:
        return QStringLiteral("SPCOLOR");
    default:
        return QStringLiteral("SPSN");
    }
}

} // namespace

ReportPage::ReportPage(Session& session, Messenger& messenger, const ReportDefinition& report, QWidget* parent)
    : QueryPage(session, messenger, report, parent)
{
    // The panel and its button exist only when the definition has a chart. setChartVisible and
    // reportRefreshed test m_chart before using it.
    if (!report.chart.isEmpty()) {
        m_chart = new ReportChartPanel(report.chart, messenger, this);
        m_chart->hide();
        // The chart button is placed in the tool bar just before btnSet.
        QToolButton* chart = addToolButton(QStringLiteral("btnChart"), QStringLiteral("图表"), button(QStringLiteral("btnSet")));
        chart->setCheckable(true);
        connect(chart, &QToolButton::toggled, this, [this](bool on) { guarded(this->messenger(), {}, [&] { setChartVisible(on); }); });
    }
    // buildPanel must run before initialise, because initialise sets m_from and m_to, which the
    // panel creates.
    arrangeBands(buildPanel(), nullptr, m_chart);
    initialise();
}

void ReportPage::setChartVisible(bool visible)
{
    if (!m_chart)
        return;
    // The toggled signal is blocked while the state is set from code, so setChartVisible does not
    // run a second time.
    if (QToolButton* b = button(QStringLiteral("btnChart")); b && b->isChecked() != visible) {
        const QSignalBlocker block(b);
        b->setChecked(visible);
    }
    m_chart->setVisible(visible);
    // all() gives the whole result of the shown filter, not only the page. Nothing is loaded until
    // a refresh has opened the report.
    if (visible && isOpen()) {
        // The chart shows the whole result of the filter shown.
        const ReportRunner runner(session().connection(), report(), shownFilter());
        m_chart->setRows(runner.all());
    }
}

void ReportPage::reportRefreshed(const ReportRunner& runner)
{
    // A hidden chart is not updated on refresh. Showing it later loads the rows through
    // setChartVisible.
    if (m_chart && m_chart->isVisible())
        m_chart->setRows(runner.all());
}

void ReportPage::chooseQuickRange(const QString& item)
{
    // A month choice needs today and the end date now shown, while a year choice needs only today.
    // An item without a range returns nothing, and the dates stay as they are.
    const std::optional<std::pair<QDate, QDate>> range =
        report().quickRange == ReportDefinition::QuickRange::Month
            ? ReportFilter::monthChoice(item, QDate::currentDate(), m_to->date())
            : ReportFilter::yearChoice(item, QDate::currentDate());
    if (!range)
        return;
    m_from->setDate(range->first);
    m_to->setDate(range->second);
}

QWidget* ReportPage::buildPanel()
{
    m_left = new QTabWidget(this);
    m_left->setObjectName(QStringLiteral("pgLeft"));
    m_left->setFixedWidth(kLeftWidth);
    auto* tab = new QWidget(m_left);
    tab->setObjectName(QStringLiteral("tsLeft"));
    m_left->addTab(tab, QStringLiteral("查询信息"));
    // On a small screen the filters scroll instead of stretching the window.
    auto* scroll = new QScrollArea(tab);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Only vertical scrolling is allowed, since the panel has a fixed width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* tabBox = new QVBoxLayout(tab);
    tabBox->setContentsMargins(0, 0, 0, 0);
    tabBox->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* box = new QVBoxLayout(content);
    box->setContentsMargins(6, 8, 6, 6);
    box->setSpacing(6);

    auto* dates = new QGridLayout;
    auto* label1 = new QLabel(QStringLiteral("开始日期 "), tab);
    label1->setObjectName(QStringLiteral("Label1"));
    m_from = new QDateEdit(tab);
    m_from->setObjectName(QStringLiteral("dDate1"));
    auto* label2 = new QLabel(QStringLiteral("结束日期 "), tab);
    label2->setObjectName(QStringLiteral("Label2"));
    m_to = new QDateEdit(tab);
    m_to->setObjectName(QStringLiteral("dDate2"));
    for (QDateEdit* e : {m_from, m_to}) {
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
    }
    dates->addWidget(label1, 0, 0);
    dates->addWidget(m_from, 0, 1);
    dates->addWidget(label2, 1, 0);
    dates->addWidget(m_to, 1, 1);
    box->addLayout(dates);

    auto* filters = new QGridLayout;
    filters->setColumnStretch(1, 1);
    int row = 0;
    // The quick-range row is added only when the definition asks for one, and it takes the first
    // grid row.
    if (report().quickRange != ReportDefinition::QuickRange::None) {
        const bool month = report().quickRange == ReportDefinition::QuickRange::Month;
        auto* label = new QLabel(month ? QStringLiteral("月份选择") : QStringLiteral("年份选择"), tab);
        m_quick = new PopupComboBox(tab);
        m_quick->setObjectName(month ? QStringLiteral("cbbMonth") : QStringLiteral("cbbYear"));
        m_quick->addItems(month ? ReportFilter::monthChoices() : ReportFilter::yearChoices());
        m_quick->setTypingRefused(true);
        // Selecting index 0 here does not change the dates, because activated is emitted only by a
        // user's choice.
        m_quick->setCurrentIndex(0);
        // Choosing a range only sets the dates; 生成报表 builds the report.
        connect(m_quick, &QComboBox::activated, this, [this] { chooseQuickRange(m_quick->currentText()); });
        filters->addWidget(label, row, 0);
        filters->addWidget(m_quick, row++, 1);
    }
    if (!report().groupings.isEmpty()) {
        auto* label = new QLabel(QStringLiteral("统计类型"), tab);
        m_grouping = new PopupComboBox(tab);
        m_grouping->setObjectName(QStringLiteral("cbbType"));
        for (const ReportGrouping& g : report().groupings)
            m_grouping->addItem(g.caption, g.key);
        m_grouping->setTypingRefused(true);
        m_grouping->setCurrentIndex(0);
        filters->addWidget(label, row, 0);
        filters->addWidget(m_grouping, row++, 1);
    }
    // Each filter gets its own grid row below the quick-range and grouping rows.
    for (const ReportFilterSpec& spec : report().filters)
        addFilterPair(tab, filters, row++, spec);
    box->addLayout(filters);

    if (report().hasState) {
        auto* group = new QGroupBox(QStringLiteral("状态选项"), tab);
        auto* groupBox = new QVBoxLayout(group);
        m_states = new QButtonGroup(this);
        // The radio buttons' ids are the AuditState values, so currentFilter converts checkedId
        // straight back to a state.
        const std::pair<AuditState, const char*> states[] = {{AuditState::Audited, "统计已审核单据"},
                                                              {AuditState::Unaudited, "统计未审核单据"},
                                                              {AuditState::All, "统计全部单据"}};
        int n = 1;
        for (const auto& [state, caption] : states) {
            auto* b = new QRadioButton(QString::fromUtf8(caption), group);
            b->setObjectName(QStringLiteral("RadioButton%1").arg(n++));
            m_states->addButton(b, int(state));
            groupBox->addWidget(b);
        }
        // Audited is checked by default, the same state currentFilter falls back to when there is
        // no group.
        stateButton(AuditState::Audited)->setChecked(true);
        // Clicking a state refreshes at once, unlike the dates and filters, which wait for 生成报表.
        connect(m_states, &QButtonGroup::idClicked, this, [this] { guarded(messenger(), {}, [this] { RefreshRecord(); }); });
        box->addWidget(group);
    }
    if (!report().note.isEmpty()) {
        auto* note = new QLabel(report().note, tab);
        note->setObjectName(QStringLiteral("lbNote"));
        note->setStyleSheet(QStringLiteral("color: red;"));
        box->addWidget(note);
    }
    m_count = new QPushButton(QStringLiteral("生成报表"), tab);
    m_count->setObjectName(QStringLiteral("btnCount"));
    m_count->setMinimumHeight(30);
    connect(m_count, &QPushButton::clicked, this, [this] { guarded(messenger(), {}, [this] { RefreshRecord(); }); });
    box->addWidget(m_count);
    box->addStretch(1);
    return m_left;
}

void ReportPage::addFilterPair(QWidget* panel, QGridLayout* grid, int row, const ReportFilterSpec& spec)
{
    auto* check = new QCheckBox(spec.caption, panel);
    check->setObjectName(spec.checkName);
    auto* combo = new PopupComboBox(panel);
    combo->setObjectName(spec.comboName);
    combo->setEditable(true);
    // Only the picker or the list fills the class, warehouse and audit-state boxes.
    combo->setTypingRefused(spec.field == ReportField::Class || spec.field == ReportField::Audit ||
                            isWarehouseField(spec.field));
    // The combo stays disabled until its check box is ticked. initialise applies the check boxes'
    // states once more.
    combo->setEnabled(false);
    connect(check, &QCheckBox::toggled, combo, &QWidget::setEnabled);
    // The picker lambda keeps its own copy of the spec rather than the reference it was given.
    const ReportFilterSpec copy = spec;
    if (spec.field == ReportField::Audit) {
        combo->addItems({QStringLiteral("未审核"), QStringLiteral("已审核")});
        // No item is selected, so the audit filter stays blank, and therefore unset, until one is
        // chosen.
        combo->setCurrentIndex(-1);
    } else if (isWarehouseField(spec.field)) {
        // The warehouse names are reloaded from the store on each popup, and the text shown before
        // the reload is put back.
        connect(combo, &PopupComboBox::aboutToShowPopup, this, [this, combo] {
            guarded(messenger(), {}, [this, combo] {
                const QString text = combo->currentText();
                QStringList names;
                for (const Warehouse& w : WarehouseStore(session().connection()).list())
                    names << w.name;
                combo->clear();
                combo->addItems(names);
                combo->setCurrentText(text);
            });
        });
    } else {
        combo->setPicker([this, copy, combo] { guarded(messenger(), {}, [&] { pick(copy, combo); }); });
    }
    grid->addWidget(check, row, 0);
    grid->addWidget(combo, row, 1);
    m_checks.insert(int(spec.field), check);
    m_combos.insert(int(spec.field), combo);
}

void ReportPage::pick(const ReportFilterSpec& spec, PopupComboBox* box)
{
    // Product fields take the chosen product's column for that field, trimmed. For example, Brand
    // reads SPPINPAI.
    if (isProductField(spec.field)) {
        ProductPickerDialog picker(session(), messenger(), QString(), this);
        if (picker.choose())
            if (const auto row = picker.chosen())
                box->setEditText(row->text(productColumn(spec.field)).trimmed());
    } else if (spec.field == ReportField::Partner) {
        PartnerPickerDialog picker(session(), messenger(), this);
        if (picker.choose())
            if (const auto row = picker.chosen())
                box->setEditText(row->text(QStringLiteral("CUSNAME")));
    } else if (spec.field == ReportField::Employee) {
        EmployeePickerDialog picker(session(), messenger(), this);
        if (picker.choose())
            if (const auto row = picker.chosen())
                box->setEditText(row->text(QStringLiteral("EMPNAME")));
    } else if (spec.field == ReportField::MoneyType || spec.field == ReportField::BillType) {
        LookupListDialog dialog(session(), messenger(), this);
        const QString name = dialog.choose(spec.lookupType);
        // An empty name means nothing was chosen, and the box keeps its text.
        if (!name.isEmpty())
            box->setEditText(name);
    } else if (spec.field == ReportField::Class) {
        ClassDialog dialog(session(), messenger(), this);
        // The class reference is written as the dialog returns it. currentFilter later keeps only
        // the part before ')'.
        box->setEditText(dialog.ShowMe(QStringLiteral("ZlSpClass")));
    }
}

QCheckBox* ReportPage::filterCheck(ReportField field) const
{
    // Returns null when the report has no filter for the field.
    return m_checks.value(int(field));
}

PopupComboBox* ReportPage::filterCombo(ReportField field) const
{
    return m_combos.value(int(field));
}

QRadioButton* ReportPage::stateButton(AuditState state) const
{
    // Returns null when the report has no state group.
    return m_states ? qobject_cast<QRadioButton*>(m_states->button(int(state))) : nullptr;
}

std::pair<QDate, QDate> ReportPage::defaultRange(const QDate& today) const
{
    // yearRange selects the whole year containing today; otherwise the range is the month
    // containing today.
    return report().yearRange ? ReportFilter::yearOf(today) : ReportFilter::monthOf(today);
}

ReportFilter ReportPage::currentFilter() const
{
    ReportFilter f;
    f.from = m_from->date();
    f.to = m_to->date();
    // Without a state group, the filter always counts audited bills.
    f.state = m_states ? AuditState(m_states->checkedId()) : AuditState::Audited;
    if (m_grouping)
        f.grouping = m_grouping->currentData().toString();
    for (const ReportFilterSpec& spec : report().filters) {
        const QCheckBox* check = filterCheck(spec.field);
        const PopupComboBox* combo = filterCombo(spec.field);
        // Unticked filters and blank text leave the field unset in the filter.
        if (!check || !combo || !check->isChecked() || combo->currentText().trimmed().isEmpty())
            continue;
        QString value = combo->currentText();
        if (spec.field == ReportField::Class)
            value = value.section(QLatin1Char(')'), 0, 0); // the id of the class reference "ID)name"
        f.set(spec.field, value);
    }
    return f;
}

void ReportPage::ViewRecord()
{
    // Only reports tied to a bill kind open a bill; the others ignore 查看.
    if (!report().billKind)
        return;
    const std::optional<db::Row> row = currentRow();
    // An empty result, or no current row, gives the report's own warning text.
    if (!row || rowCount() == 0) {
        messenger().warning(report().emptyViewText);
        return;
    }
    // A row without a bill code opens nothing.
    const QString code = row->text(QStringLiteral("BILLCODE")).trimmed();
    if (code.isEmpty())
        return;
    // A failure while opening the bill form is shown as an error box with this text.
    guarded(messenger(), sameBox(Notice::Box::Error, QStringLiteral("打开窗体失败。")),
            [&] { BillForms::view(*report().billKind, code, session(), messenger(), this); });
}

void ReportPage::applyCaptions()
{
    FieldCaptions& captions = session().fieldCaptions();
    // Grid captions come first from the report's caption table, then from the bill caption table
    // with its optional flag.
    if (!report().captionTable.isEmpty())
        grid()->model()->applyCaptions(captions, {report().captionTable, std::nullopt, std::nullopt});
    if (!report().billCaptionTable.isEmpty()) {
        std::optional<QString> flag;
        if (!report().billCaptionFlag.isEmpty())
            flag = report().billCaptionFlag;
        // Without a field list the whole bill table is applied. Otherwise each listed field is
        // applied separately.
        if (report().billCaptionFields.isEmpty()) {
            grid()->model()->applyCaptions(captions, {report().billCaptionTable, flag, std::nullopt});
        } else {
            for (const QString& field : report().billCaptionFields)
                grid()->model()->applyCaptions(captions, {report().billCaptionTable, flag, field});
        }
    }
    // Each filter with a caption table gets its check box text from the field captions, looked up
    // with the filter's table, flag and field.
    for (const ReportFilterSpec& spec : report().filters) {
        QCheckBox* check = filterCheck(spec.field);
        if (!check || spec.captionTable.isEmpty())
            continue;
        std::optional<QString> flag;
        if (!spec.captionFlag.isEmpty())
            flag = spec.captionFlag;
        check->setText(captions.onlyOne(spec.caption, {spec.captionTable, flag, spec.captionField}).trimmed());
    }
}

void ReportPage::initialise()
{
    guarded(messenger(), sameBox(Notice::Box::Error, kInitFailed), [&] {
        // The combo boxes' enabled states are set to match their check boxes.
        for (auto it = m_checks.cbegin(); it != m_checks.cend(); ++it)
            m_combos.value(it.key())->setEnabled(it.value()->isChecked());
        // The default dates are set before the first refresh, which reads them through
        // currentFilter.
        const auto [from, to] = defaultRange(QDate::currentDate());
        m_from->setDate(from);
        m_to->setDate(to);
        RefreshRecord();
        restoreGridLayout();
        applyCaptions();
    });
}

void ReportPage::pageShown()
{
    if (report().groupings.isEmpty())
        return;
    // The statistics' columns follow their content after every refresh and page change.
    QTableView* table = grid()->table();
    // The statistics columns are sized to their content, then each visible column is widened by 20
    // pixels, so 80 becomes 100.
    table->resizeColumnsToContents();
    for (int c = 0; c < grid()->model()->columnCount(); ++c)
        if (!table->isColumnHidden(c))
            table->setColumnWidth(c, table->columnWidth(c) + 20);
}

} // namespace qv
