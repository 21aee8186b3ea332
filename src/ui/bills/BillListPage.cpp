/*
 * Builds and runs a bill list page of one kind. A search panel on the left sends its year, month,
 * field, date and state choices to SearchRecord. A header grid sits above, and a line grid below
 * follows the current header row. SearchRecord stores the criteria in m_search and opens the
 * header query, then loadLines fills the line grid for the row under the cursor and keeps that
 * row's code in m_linesCode. Later checks compare against m_linesCode to skip reloads and to keep
 * lines after a failed search. The first search runs on the first show, and record actions then
 * refresh one row, the whole query or the lines.
 */
#include "ui/bills/BillListPage.h"

#include "services/printing/PrintKind.h"
#include "ui/printing/TemplateManagerDialog.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/bills/BillEditor.h"
#include "services/bills/BillStore.h"
#include "services/session/Session.h"
#include "ui/bills/BillForms.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/dialogs/WaitWindow.h"
#include "ui/widgets/FormUtil.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/PopupComboBox.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

namespace {

// The year shortcuts in list order. yearRange compares against these exact texts, so any other
// text keeps the year of the current begin date.
const QStringList kYearItems = {QStringLiteral("上一年"), QStringLiteral("下一年"), QStringLiteral("前年"),
                                QStringLiteral("去年"), QStringLiteral("今年")};

// Fifteen items: indices 0 to 11 are months 1 to 12, so an item's index plus one is its month. The
// constructor and monthRange both rely on this. The last three are the whole-year and half-year
// shortcuts.
QStringList monthItems()
{
    QStringList items;
    for (int m = 1; m <= 12; ++m)
        items << QStringLiteral("%1月份").arg(m);
    items << QStringLiteral("全年") << QStringLiteral("上半年") << QStringLiteral("下半年");
    return items;
}

// Busy cursor for the lifetime of the object.
class BusyCursor
{
public:
    // Copying is deleted so each set of the override cursor is matched by exactly one restore.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The caption filter for the kind's header table. The flag is set only when the kind has a
// non-empty caption flag, and a given field narrows the filter to that column.
FieldCaptions::Filter captionFilter(BillKind kind, const std::optional<QString>& field = std::nullopt)
{
    const BillKindInfo& info = BillKindInfo::of(kind);
    FieldCaptions::Filter f{info.headerTable, std::nullopt, field};
    if (!info.captionFlag.isEmpty())
        f.flag = info.captionFlag;
    return f;
}

} // namespace

// The first criteria cover the current month. No search runs here; showEvent runs the first one.
BillListPage::BillListPage(Session& session, Messenger& messenger, BillKind kind, QWidget* parent)
    : BillListBase(session, messenger, parent), m_kind(kind),
      m_search(BillSearch::monthOf(QDate::currentDate()))
{
    m_detail = new GridView(this);
    m_detail->setObjectName(QStringLiteral("DBGridDetail"));
    m_detail->applySettings(session.settings());

    // Header grid over line grid in a 3:2 height split. The search panel keeps its width (stretch
    // 0, not collapsible) and the right side takes the extra space.
    auto* right = new QSplitter(Qt::Vertical);
    right->setObjectName(QStringLiteral("splitDetail"));
    right->addWidget(grid());
    right->addWidget(m_detail);
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 2);
    auto* body = new QSplitter(Qt::Horizontal);
    body->setObjectName(QStringLiteral("splitMain"));
    body->addWidget(buildSearchPanel());
    body->addWidget(right);
    body->setStretchFactor(0, 0);
    body->setStretchFactor(1, 1);
    body->setCollapsible(0, false);
    body->setSizes({220, 1000});
    arrangeBands(nullptr, body);

    // Only business kinds get the copy entry, matching the check in CopyRecord.
    if (BillKindInfo::isBusiness(kind))
        addCopyEntry();

    // Runs after buildSearchPanel so the date boxes exist. It only fills them from m_search and
    // does not search.
    setRange(m_search.beginDate, m_search.endDate);
    const QList<QListWidgetItem*> thisYear = m_lsbYear->findItems(QStringLiteral("今年"), Qt::MatchExactly);
    if (!thisYear.isEmpty())
        m_lsbYear->setCurrentItem(thisYear.first());
    // A month item's index is the month minus one, so this highlights the current month, matching
    // the first criteria.
    m_lsbMonth->setCurrentRow(QDate::currentDate().month() - 1);

    // A page without rows (paging past the end, the last bill deleted) shows no lines.
    connect(grid()->model(), &QAbstractItemModel::modelReset, this, [this] {
        if (rowCount() == 0) {
            m_detail->model()->setRows({});
            m_linesCode.clear();
        }
    });
    connect(grid()->table()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Rows at or past rowCount are ignored. A lines query runs only when the bill
                // changes or the line grid is empty, so moving within the same bill runs no query.
                if (!current.isValid() || current.row() >= rowCount())
                    return;
                const QString code =
                    grid()->model()->row(current.row()).text(QStringLiteral("BILLCODE")).trimmed();
                if (code != m_linesCode || m_detail->model()->rowCount() == 0)
                    loadLines();
            });
}

// Every list click and the search button lead to SearchRecord. The field combo is filled each time
// its popup is about to open.
QWidget* BillListPage::buildSearchPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("pnlLeft"));
    panel->setMinimumWidth(200);
    panel->setMaximumWidth(240);
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(4, 4, 4, 4);
    box->setSpacing(4);

    m_lsbYear = new QListWidget(panel);
    m_lsbYear->setObjectName(QStringLiteral("lsbYear"));
    m_lsbYear->addItems(kYearItems);
    // Room for the five year items at 20 pixels each plus the frame.
    m_lsbYear->setFixedHeight(5 * 20 + 6);
    connect(m_lsbYear, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { chooseYear(item->text()); });
    m_lsbMonth = new QListWidget(panel);
    m_lsbMonth->setObjectName(QStringLiteral("lsbMonth"));
    m_lsbMonth->addItems(monthItems());
    connect(m_lsbMonth, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { chooseMonth(item->text()); });
    auto* lists = new QHBoxLayout;
    lists->addWidget(m_lsbYear, 0, Qt::AlignTop);
    lists->addWidget(m_lsbMonth);
    box->addLayout(lists, 1);

    auto* form = new QGridLayout;
    form->setHorizontalSpacing(4);
    form->setVerticalSpacing(4);
    auto label = [panel](const QString& text) {
        auto* l = new QLabel(text, panel);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    m_cbbField = new PopupComboBox(panel);
    m_cbbField->setObjectName(QStringLiteral("cbbField"));
    m_cbbField->setTypingRefused(true);
    connect(m_cbbField, &PopupComboBox::aboutToShowPopup, this, &BillListPage::FillComboBoxField);
    m_edtKey = new QLineEdit(panel);
    m_edtKey->setObjectName(QStringLiteral("edtKey"));
    connect(m_edtKey, &QLineEdit::returnPressed, this, &BillListPage::search);
    // Checked means an exact match; search passes its negation as the like flag.
    m_cbxLike = new QCheckBox(QStringLiteral("确精查询"), panel);
    m_cbxLike->setObjectName(QStringLiteral("cbxLike"));
    m_dt1 = new QDateEdit(panel);
    m_dt1->setObjectName(QStringLiteral("dt1"));
    m_dt2 = new QDateEdit(panel);
    m_dt2->setObjectName(QStringLiteral("dt2"));
    for (QDateEdit* d : {m_dt1, m_dt2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    m_btnSearch = new QPushButton(QStringLiteral("查询(&S)"), panel);
    m_btnSearch->setObjectName(QStringLiteral("btnSearch"));
    m_btnSearch->setCursor(Qt::PointingHandCursor);
    connect(m_btnSearch, &QPushButton::clicked, this, &BillListPage::search);
    form->addWidget(label(QStringLiteral("查询字段 ")), 0, 0);
    form->addWidget(m_cbbField, 0, 1);
    form->addWidget(label(QStringLiteral("查询内容")), 1, 0);
    form->addWidget(m_edtKey, 1, 1);
    form->addWidget(m_cbxLike, 2, 1);
    form->addWidget(label(QStringLiteral("开始日期 ")), 3, 0);
    form->addWidget(m_dt1, 3, 1);
    form->addWidget(label(QStringLiteral("结束日期")), 4, 0);
    form->addWidget(m_dt2, 4, 1);
    form->addWidget(m_btnSearch, 5, 1);
    box->addLayout(form);

    auto* stateBox = new QGroupBox(panel);
    stateBox->setObjectName(QStringLiteral("gbState"));
    m_stateBox = stateBox;
    auto* states = new QVBoxLayout(stateBox);
    states->setContentsMargins(8, 4, 8, 4);
    m_states = new QButtonGroup(this);
    // These radios share m_states with any settled radios added later, so one state choice is
    // checked at a time. Each click searches at once with its state.
    auto radio = [&](const char* name, const QString& caption, BillState state) {
        auto* r = new QRadioButton(caption, stateBox);
        r->setObjectName(QString::fromLatin1(name));
        m_states->addButton(r);
        states->addWidget(r);
        connect(r, &QRadioButton::clicked, this, [this, state] { chooseState(state); });
        return r;
    };
    radio("btnShed", QStringLiteral("已审核单据"), BillState::Comfir);
    radio("btnNotSh", QStringLiteral("未审核单据"), BillState::Cancel);
    radio("btnAll", QStringLiteral("全部单据"), BillState::All)->setChecked(true);
    box->addWidget(stateBox);
    return panel;
}

// A second call adds nothing because of the m_btnOvered check. Both settled radios search with the
// Comfir state. settledFilter reads which one is checked during SearchRecord.
void BillListPage::addSettledFilter()
{
    if (m_btnOvered)
        return;
    auto* layout = m_stateBox->layout();
    auto add = [&](const char* name, const QString& caption) {
        auto* r = new QRadioButton(caption, m_stateBox);
        r->setObjectName(QString::fromLatin1(name));
        m_states->addButton(r);
        layout->addWidget(r);
        connect(r, &QRadioButton::clicked, this, [this] { chooseState(BillState::Comfir); });
        return r;
    };
    m_btnOvered = add("btnOvered", QStringLiteral("已结算单据"));
    m_btnNoOver = add("btnNoOver", QStringLiteral("未结算单据"));
}

// None when the settled radios were never added or neither is checked, as after choosing an
// audit-state radio.
SettledFilter BillListPage::settledFilter() const
{
    if (m_btnOvered && m_btnOvered->isChecked())
        return SettledFilter::Settled;
    if (m_btnNoOver && m_btnNoOver->isChecked())
        return SettledFilter::Unsettled;
    return SettledFilter::None;
}

void BillListPage::setColumns(const QList<GridColumn>& headerColumns, const QList<GridColumn>& lineColumns)
{
    grid()->model()->setColumns(headerColumns);
    m_detail->model()->setColumns(lineColumns);
}

QString BillListPage::moduleMenuName() const
{
    return BillKindInfo::of(m_kind).moduleName;
}

QString BillListPage::captionTableName() const
{
    return BillKindInfo::of(m_kind).headerTable;
}

void BillListPage::showEvent(QShowEvent* event)
{
    // Only the first show runs the first search with the constructor's criteria, restores the
    // saved grid layout, applies stored captions to both grids (lines by the ZLSPINFO table) and
    // loads lines. Later shows only pass the event on.
    if (!m_shown) {
        m_shown = true;
        SearchRecord(m_search.beginDate, m_search.endDate, m_search.state, m_search.like, m_search.fieldValue,
                     m_search.fieldName);
        restoreGridLayout();
        grid()->model()->applyCaptions(session().fieldCaptions(), captionFilter(m_kind));
        m_detail->model()->applyCaptions(
            session().fieldCaptions(),
            FieldCaptions::Filter{QStringLiteral("ZLSPINFO"), std::nullopt, std::nullopt});
        loadLines();
    }
    BillListBase::showEvent(event);
}

// ---- search ----

void BillListPage::FillComboBoxField()
{
    // The chosen index is kept across the rebuild, so reopening the popup keeps the choice while
    // captions are read fresh each time.
    const int chosen = m_cbbField->currentIndex();
    m_fields.clear();
    for (const BillSearchField& f : BillListQuery::searchFields(m_kind)) {
        // The stored caption for the column is used, falling back to the built-in caption when the
        // stored one is blank.
        const QString caption =
            session().fieldCaptions().onlyOne(f.caption, captionFilter(m_kind, f.column)).trimmed();
        m_fields.append({f.column, caption.isEmpty() ? f.caption : caption});
    }
    m_cbbField->clear();
    for (const SearchField& f : m_fields)
        m_cbbField->addItem(f.caption);
    // A previous index past the end of the new list becomes -1, meaning no field is chosen.
    m_cbbField->setCurrentIndex(chosen < m_fields.size() ? chosen : -1);
}

void BillListPage::SearchRecord(const QDate& beginDate, const QDate& endDate, BillState state, bool like,
                                const QString& fieldValue, const QString& fieldName)
{
    // The criteria are written into m_search before the query runs. A failed search still leaves
    // them as the criteria that later state, year or month choices build on.
    m_search.beginDate = beginDate;
    m_search.endDate = endDate;
    m_search.state = state;
    m_search.like = like;
    m_search.fieldValue = fieldValue;
    m_search.fieldName = fieldName;
    // The settled filter comes from the radio buttons, not from the arguments.
    m_search.settled = settledFilter();
    try {
        // The statement is built before the wait window and busy cursor appear. Both are scoped to
        // the try block and released when it ends, normally or by exception.
        const BillListQuery::Statement st = BillListQuery(session().connection(), m_kind).headers(m_search);
        WaitGuard wait(kWaitText);
        BusyCursor busy;
        openQuery(st);
    } catch (const Error& e) {
        // Stays a catch: after the box the lines below are emptied unless they belong to the row still shown.
        messenger().error(e.message());
        // The list keeps what it showed; asking for the lines now would only fail a second time.
        const std::optional<db::Row> row = currentRow();
        if (!row || row->text(QStringLiteral("BILLCODE")).trimmed() != m_linesCode) {
            m_detail->model()->setRows({});
            m_linesCode.clear();
        }
        return;
    }
    // Lines are reloaded only after a successful query.
    loadLines();
}

void BillListPage::search()
{
    // With no valid field chosen (index -1 before the popup was ever opened), the previous field
    // name stays.
    if (m_cbbField->currentIndex() >= 0 && m_cbbField->currentIndex() < m_fields.size())
        m_search.fieldName = m_fields.at(m_cbbField->currentIndex()).column;
    // The dates come from the date boxes and the state from the last radio choice. The key is
    // trimmed before searching.
    SearchRecord(m_dt1->date(), m_dt2->date(), m_search.state, !m_cbxLike->isChecked(),
                 m_edtKey->text().trimmed(), m_search.fieldName);
}

void BillListPage::chooseState(BillState state)
{
    SearchRecord(m_search.beginDate, m_search.endDate, state, m_search.like, m_search.fieldValue,
                 m_search.fieldName);
}

void BillListPage::setRange(const QDate& begin, const QDate& end)
{
    m_search.beginDate = begin;
    m_search.endDate = end;
    m_dt1->setDate(begin);
    m_dt2->setDate(end);
}

// Example: with begin in year Y, "上一年" gives 1 January to 31 December of Y−1, so repeated clicks
// step back one year each. "去年" gives the year before today whatever begin is.
std::pair<QDate, QDate> BillListPage::yearRange(const QString& item, const QDate& begin, const QDate& today)
{
    int year = begin.year();
    if (item == QStringLiteral("今年"))
        year = today.year();
    else if (item == QStringLiteral("去年"))
        year = today.year() - 1;
    else if (item == QStringLiteral("前年"))
        year = today.year() - 2;
    else if (item == QStringLiteral("上一年"))
        year = begin.year() - 1;
    else if (item == QStringLiteral("下一年"))
        year = begin.year() + 1;
    return {QDate(year, 1, 1), QDate(year, 12, 31)};
}

std::pair<QDate, QDate> BillListPage::monthRange(const QString& item, int year)
{
    if (item == QStringLiteral("上半年"))
        return {QDate(year, 1, 1), QDate(year, 6, 30)};
    if (item == QStringLiteral("下半年"))
        return {QDate(year, 7, 1), QDate(year, 12, 31)};
    // Example: "3月份" is at index 2, which gives month 3 and the range 1 to 31 March of year. "全年"
    // is at index 12, which gives 13, and an unknown item gives −1 + 1 = 0, so both fall to the
    // whole year.
    const int month = monthItems().indexOf(item) + 1;
    if (month < 1 || month > 12)
        return {QDate(year, 1, 1), QDate(year, 12, 31)}; // "全年"
    // daysInMonth follows the year, so "2月份" ends on the 28th, or on the 29th in a leap year.
    const QDate first(year, month, 1);
    return {first, QDate(year, month, first.daysInMonth())};
}

void BillListPage::searchRange(const std::pair<QDate, QDate>& range)
{
    setRange(range.first, range.second);
    SearchRecord(range.first, range.second, m_search.state, m_search.like, m_search.fieldValue,
                 m_search.fieldName);
}

void BillListPage::chooseYear(const QString& item)
{
    // "上一年" and "下一年" step from the begin date now shown, not from today.
    searchRange(yearRange(item, m_search.beginDate, QDate::currentDate()));
}

void BillListPage::chooseMonth(const QString& item)
{
    // The month applies to the year of the current begin date, so after choosing a year, month
    // items stay within it.
    searchRange(monthRange(item, m_search.beginDate.year()));
}

void BillListPage::RefreshRecord(const ListFilter&)
{
    const BillSearch month = BillSearch::monthOf(QDate::currentDate());
    // A like value of false means exact matching, as when the exact-match box is checked. The
    // settled filter is still read from the radios.
    SearchRecord(month.beginDate, month.endDate, BillState::All, false, QString(), QString());
}

// ---- lines ----

void BillListPage::loadLines()
{
    const std::optional<db::Row> row = currentRow();
    // With no current row the lines are cleared and their code forgotten, so the next row change
    // loads again.
    if (!row) {
        m_detail->model()->setRows({});
        m_linesCode.clear();
        return;
    }
    const QString code = row->text(QStringLiteral("BILLCODE")).trimmed();
    db::Rows lines;
    // If the query fails, the error box is shown and the grid keeps its earlier lines and
    // m_linesCode.
    if (!guarded(messenger(), sameBox(Notice::Box::Error),
                 [&] { lines = BillListQuery(session().connection(), m_kind).lines(code); }))
        return;
    m_detail->model()->setRows(std::move(lines));
    m_linesCode = code;
    // Selecting the first line gives post a current line to compare with the header's bill code.
    if (m_detail->model()->rowCount() > 0)
        m_detail->table()->selectRow(0);
    FormUtil::widenColumns(m_detail->table());
}

// ---- actions ----

std::optional<db::Row> BillListPage::currentBill(bool& empty) const
{
    // The row is returned even when empty is true. chosenBill, DelRecord and post dereference it
    // only after checking empty.
    const std::optional<db::Row> row = currentRow();
    empty = !isQueryOpen() || rowCount() == 0 || !row;
    return row;
}

void BillListPage::reloadCurrentRow()
{
    const std::optional<db::Row> row = currentRow();
    if (!row)
        return;
    guarded(messenger(), sameBox(Notice::Box::Error), [&] {
        // The row is fetched again by its bill code. When the store no longer has it, the row is
        // removed from the list.
        const std::optional<db::Row> stored =
            BillListQuery(session().connection(), m_kind).headerRow(row->text(QStringLiteral("BILLCODE")));
        if (stored)
            replaceCurrentRow(*stored);
        else
            removeCurrentRow();
    });
}

// A null ISSH counts as not audited.
bool BillListPage::isAudited(const db::Row& row)
{
    return !row.isNull(QStringLiteral("ISSH")) && row.boolean(QStringLiteral("ISSH"));
}

void BillListPage::openForm(const std::function<void()>& open)
{
    guarded(messenger(), sameBox(Notice::Box::Error, kOpenFailed), open);
}

void BillListPage::AddRecord()
{
    // The whole query is reopened after a saved new bill so it can appear in the list. Lines are
    // reloaded whether or not the dialog saved.
    openForm([this] {
        if (BillForms::add(m_kind, session(), messenger(), this))
            reopenQuery();
    });
    loadLines();
}

QString BillListPage::chosenBill(const QString& noCodeMessage, const QString& auditedMessage)
{
    bool empty = false;
    const std::optional<db::Row> row = currentBill(empty);
    if (empty) {
        messenger().warning(kNoRecord);
        return QString();
    }
    // The audited check runs only for callers that pass a message, so copy and view also work on
    // audited bills.
    if (!auditedMessage.isEmpty() && isAudited(*row)) {
        messenger().warning(auditedMessage);
        return QString();
    }
    const QString code = row->text(QStringLiteral("BILLCODE")).trimmed();
    // A row without a code still gets a warning and returns the empty code, which every caller
    // treats as a stop.
    if (code.isEmpty())
        messenger().warning(noCodeMessage);
    return code;
}

void BillListPage::EditRecord()
{
    const QString code = chosenBill(kChooseForEdit, kAuditedNoEdit);
    if (code.isEmpty())
        return;
    // After a saved edit only the current row is fetched again, keeping the list position, rather
    // than reopening the query.
    openForm([&] {
        if (BillForms::edit(m_kind, code, session(), messenger(), this))
            reloadCurrentRow();
    });
    loadLines();
}

void BillListPage::CopyRecord()
{
    if (!BillKindInfo::isBusiness(m_kind))
        return;
    const QString code = chosenBill(kChooseForCopy);
    if (code.isEmpty())
        return;
    // A copy makes a new bill, so the whole query is reopened.
    openForm([&] {
        if (BillForms::copy(m_kind, code, session(), messenger(), this))
            reopenQuery();
    });
    loadLines();
}

void BillListPage::ViewRecord()
{
    const QString code = chosenBill(viewWithoutCodeMessage());
    if (code.isEmpty())
        return;
    openForm([&] { BillForms::view(m_kind, code, session(), messenger(), this); });
}

void BillListPage::DelRecord()
{
    bool empty = false;
    const std::optional<db::Row> row = currentBill(empty);
    if (empty) {
        messenger().warning(kNoRecord);
        return;
    }
    if (isAudited(*row)) {
        messenger().warning(kAuditedNoDelete);
        return;
    }
    // Deleting needs the user's confirmation; declining changes nothing.
    if (!messenger().question(kDeleteQuestion))
        return;
    // The row leaves the list only after the store delete succeeds. A failure shows kDeleteFailed
    // and keeps the row.
    guarded(messenger(), sameBox(Notice::Box::Error, kDeleteFailed), [&] {
        BillStore(session().connection()).remove(m_kind, row->text(QStringLiteral("BILLCODE")));
        removeCurrentRow();
    });
    loadLines();
}

void BillListPage::PrintRecord()
{
    bool empty = false;
    // The first call only decides whether there is anything to print; the second gets the row for
    // the bill code.
    currentBill(empty);
    if (empty) {
        messenger().warning(kNothingToPrint);
        return;
    }
    const std::optional<db::Row> bill = currentBill(empty);
    if (!bill)
        return;
    TemplateManagerDialog manager(session(), messenger(), this);
    showPrintManager(manager, bill->text(QStringLiteral("BILLCODE")).trimmed());
    // a printed bill shows its new printed state
    reloadCurrentRow();
}

void BillListPage::showPrintManager(TemplateManagerDialog& manager, const QString& billCode)
{
    manager.ShowReport(*print::PrintKinds::forBill(m_kind), billCode);
}

void BillListPage::confirmChoice()
{
    post(true);
}

void BillListPage::CancelRecord()
{
    post(false);
}

// Audit (true) and un-audit (false) share this path. The refusal rules get whether a bill is
// chosen, its audit flag (absent when ISSH is null), the direction, and whether the line grid
// shows that bill's lines.
void BillListPage::post(bool auditing)
{
    bool empty = false;
    const std::optional<db::Row> row = currentBill(empty);
    std::optional<bool> isSh;
    QString code;
    bool linesShown = false;
    if (!empty) {
        if (!row->isNull(QStringLiteral("ISSH")))
            isSh = row->boolean(QStringLiteral("ISSH"));
        code = row->text(QStringLiteral("BILLCODE")).trimmed();
        const QModelIndex line = m_detail->table()->currentIndex();
        // With no current line, row 0 of the line grid is checked.
        const int lineRow = line.isValid() ? line.row() : 0;
        linesShown = m_detail->model()->rowCount() > 0 &&
                     m_detail->model()->row(lineRow).text(QStringLiteral("BILLCODE")).trimmed() == code;
    }
    if (const std::optional<Notice> refusal = BillEditor::listRefusal(!empty, isSh, auditing, linesShown)) {
        showNotice(messenger(), *refusal);
        return;
    }
    BillEditor::PostResult result;
    {
        // The wait window and busy cursor cover only the posting and are gone before the result
        // notice appears.
        WaitGuard wait;
        BusyCursor busy;
        BillEditor editor(session().connection(), session().curUserName);
        result = auditing ? editor.audit(m_kind, code, BillEditor::EntryPoint::BillList)
                          : editor.unaudit(m_kind, code, BillEditor::EntryPoint::BillList);
    }
    // The result notice is shown whatever the outcome. Then the row is fetched again for its new
    // audit state and the lines are reloaded.
    showNotice(messenger(), result.notice);
    reloadCurrentRow();
    loadLines();
}

} // namespace qv
