/*
 * Lets the user pick lines from an earlier bill of the source kind. query fills the upper grid
 * with the bills of the date range and selects the first one, which loads that bill's lines into
 * the checkable lower grid. confirm needs a bill and a ticked line, then sets m_flag and accepts.
 * choose clears m_flag, runs the dialog modally and returns that flag, after which selectedLines
 * turns the ticked rows into bill lines. done saves both grid layouts however the dialog ends.
 */
#include "ui/bills/BillLinePickerDialog.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/bills/BillListQuery.h"
#include "services/bills/BillStore.h"
#include "services/session/Session.h"
#include "ui/bills/BillListColumns.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/widgets/FormUtil.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/UiFont.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

BillLinePickerDialog::BillLinePickerDialog(Session& session, Messenger& messenger, BillKind sourceKind,
                                           QWidget* parent)
    : QDialog(parent), m_session(session), m_messenger(messenger), m_kind(sourceKind),
      m_dt1(new QDateEdit(this)), m_dt2(new QDateEdit(this)), m_bills(new GridView(this)),
      m_lines(new GridView(this))
{
    setObjectName(QStringLiteral("frmSelectDBill"));
    setWindowTitle(QStringLiteral("单据选择"));
    setFont(programFont(9));
    resize(1000, 640);

    const QDate today = QDate::currentDate();
    m_dt1->setObjectName(QStringLiteral("dt1"));
    m_dt2->setObjectName(QStringLiteral("dt2"));
    // The default range is the current month, from the 1st to its last day; in a 30-day month,
    // that is the 1st to the 30th.
    m_dt1->setDate(QDate(today.year(), today.month(), 1));
    m_dt2->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    for (QDateEdit* d : {m_dt1, m_dt2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setMinimumWidth(110);
    }
    // With autoDefault off, none of these buttons becomes the dialog's default button, so Enter in
    // a date field does not click one.
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumWidth(80);
        return b;
    };
    QPushButton* btnQuery = button("btnQuery", QStringLiteral("查询"));
    QPushButton* btnAll = button("btnSelectAll", QStringLiteral("全选"));
    QPushButton* btnNone = button("btnSelectNone", QStringLiteral("全不选"));
    QPushButton* btnOk = button("btnOK", QStringLiteral("确定(&S)"));
    QPushButton* btnCancel = button("btnCancel", QStringLiteral("取消(&C)"));
    connect(btnQuery, &QPushButton::clicked, this, &BillLinePickerDialog::query);
    connect(btnAll, &QPushButton::clicked, this, [this] { checkAll(true); });
    connect(btnNone, &QPushButton::clicked, this, [this] { checkAll(false); });
    connect(btnOk, &QPushButton::clicked, this, &BillLinePickerDialog::confirm);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("开始"), this));
    top->addWidget(m_dt1);
    top->addWidget(new QLabel(QStringLiteral("结束"), this));
    top->addWidget(m_dt2);
    top->addWidget(btnQuery);
    top->addStretch(1);
    top->addWidget(btnAll);
    top->addWidget(btnNone);
    top->addSpacing(20);
    top->addWidget(btnOk);
    top->addWidget(btnCancel);

    m_bills->setObjectName(QStringLiteral("DBGridMain"));
    m_lines->setObjectName(QStringLiteral("DBGridDetail"));
    for (GridView* g : {m_bills, m_lines})
        g->applySettings(session.settings());
    m_bills->model()->setColumns(BillListColumns::selectionHeaders());
    m_lines->model()->setColumns(BillListColumns::selectionLines());
    m_lines->model()->setCheckable(true);
    const QString flag = BillKindInfo::of(sourceKind).captionFlag;
    // An empty caption flag is passed as no value rather than as an empty string.
    m_bills->model()->applyCaptions(session.fieldCaptions(),
                                    FieldCaptions::Filter{QStringLiteral("BUSBILL"),
                                                          flag.isEmpty() ? std::nullopt : std::optional(flag),
                                                          std::nullopt});
    // The lower grid's layout key appends "_2" to the dialog's name, so the two grids never
    // overwrite each other's saved layout.
    m_bills->restoreLayout(session.programFolder(), objectName());
    m_lines->restoreLayout(session.programFolder(), objectName() + QStringLiteral("_2"));

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_bills);
    split->addWidget(m_lines);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(6, 6, 6, 6);
    box->addLayout(top);
    box->addWidget(split, 1);

    // Moving the current bill reloads its lines, and a double click on a bill confirms just as
    // "确定(&S)" does.
    connect(m_bills->table()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &BillLinePickerDialog::loadLines);
    connect(m_bills->table(), &QAbstractItemView::doubleClicked, this, &BillLinePickerDialog::confirm);
    // Running the query here means the dialog opens already listing the current month's bills.
    query();
}

void BillLinePickerDialog::query()
{
    try {
        m_bills->model()->setRows(
            BillListQuery(m_session.connection(), m_kind).billsBetween(m_dt1->date(), m_dt2->date()));
    } catch (const Error& e) {
        // Stays a catch: the list is emptied before the box, so it never shows the bills of another query.
        m_bills->model()->setRows({});
        m_messenger.error(e.message());
    }
    // Selecting row 0 puts the cursor on the first bill of the new list.
    if (m_bills->model()->rowCount() > 0)
        m_bills->table()->selectRow(0);
    // This is called directly because the current-row signal does not fire when the list is empty
    // or the current row stays 0 across queries. Without it, the lower grid could keep the lines
    // of a bill from an earlier list.
    loadLines();
}

void BillLinePickerDialog::loadLines()
{
    const QModelIndex current = m_bills->table()->currentIndex();
    // A missing current index, or one past the end of the list, empties the lines instead of
    // reading a row that is not there.
    if (!current.isValid() || current.row() >= m_bills->model()->rowCount()) {
        m_lines->model()->setRows({});
        return;
    }
    const QString code = m_bills->model()->row(current.row()).text(QStringLiteral("BILLCODE"));
    guarded(m_messenger, sameBox(Notice::Box::Error),
            [&] { m_lines->model()->setRows(BillListQuery(m_session.connection(), m_kind).lines(code)); });
}

void BillLinePickerDialog::checkAll(bool checked)
{
    m_lines->model()->setAllChecked(checked);
}

QList<BillLine> BillLinePickerDialog::selectedLines() const
{
    QList<BillLine> out;
    // Each ticked row is converted with the source kind, in the order checkedRows gives.
    for (int r : m_lines->model()->checkedRows())
        out.append(BillStore::lineFromRow(m_kind, m_lines->model()->row(r)));
    return out;
}

void BillLinePickerDialog::confirm()
{
    // A missing bill is checked before missing ticks. Each case warns and leaves the dialog open.
    if (m_bills->model()->rowCount() == 0) {
        m_messenger.warning(kNoBill);
        return;
    }
    if (m_lines->model()->checkedRows().isEmpty()) {
        m_messenger.warning(kNoLine);
        return;
    }
    // m_flag is set only here, so closing the dialog any other way leaves choose returning false.
    m_flag = true;
    accept();
}

bool BillLinePickerDialog::choose()
{
    // Reset on every call, so a dialog shown again reports false unless it is confirmed again.
    m_flag = false;
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
    return m_flag;
}

void BillLinePickerDialog::done(int result)
{
    // Every way of closing passes through done, so layouts are saved on OK, cancel and window
    // close alike.
    try {
        m_bills->saveLayout(m_session.programFolder(), objectName());
        m_lines->saveLayout(m_session.programFolder(), objectName() + QStringLiteral("_2"));
    } catch (const Error&) {
        // a layout that cannot be written does not keep the dialog open
    }
    QDialog::done(result);
}

} // namespace qv
