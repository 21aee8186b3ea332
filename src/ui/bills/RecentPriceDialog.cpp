/*
 * A tool dialog that lists the earlier prices for one product and partner between two dates and
 * returns the chosen price as text. queryPrice builds the request and hands it over through
 * setRequest, which runs the first query at once. ShowMe then runs the dialog modally and returns
 * FstrPrice, which only chooseClicked sets. Each query replaces the grid rows, and choosing a
 * price empties the grid before accept.
 */
#include "ui/bills/RecentPriceDialog.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/session/Session.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/UiFont.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

namespace {

// Columns bound to the fields of the PriceHistory rows; SPPRICE is the one read back when a price
// is chosen.
QList<GridColumn> priceColumns()
{
    using K = GridColumn::Kind;
    return {GridColumn::of("BILLCODE", QStringLiteral("单据编号"), K::Text, 150),
            GridColumn::of("DDATE", QStringLiteral("业务日期"), K::Date, 90),
            GridColumn::of("BILLMAN", QStringLiteral("经手人"), K::Text, 80),
            GridColumn::of("SPPRICE", QStringLiteral("单价"), K::Price, 80)};
}

// A stored price as plain text: no trailing zeros, no lost decimals ("12.5", "8", "0.1235").
QString priceText(const Decimal& price)
{
    QString s = price.toString();
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    // Zeros are chopped first, then a dot left on its own: "8.000" becomes "8." and then "8".
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

} // namespace

RecentPriceDialog::RecentPriceDialog(Session& session, Messenger& messenger, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_session(session),
      m_messenger(messenger), m_dt1(new QDateEdit(this)), m_dt2(new QDateEdit(this)),
      m_grid(new GridView(this))
{
    setObjectName(QStringLiteral("frmQueryPrice"));
    setWindowTitle(QStringLiteral("近期价格比较"));
    setFont(programFont(9));
    resize(480, 340);

    const QDate today = QDate::currentDate();
    for (QDateEdit* e : {m_dt1, m_dt2}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    m_dt1->setObjectName(QStringLiteral("dt1"));
    m_dt2->setObjectName(QStringLiteral("dt2"));
    // The range starts as the current month: on any day of a 30-day month, it runs from the 1st to
    // the 30th.
    m_dt1->setDate(QDate(today.year(), today.month(), 1));
    m_dt2->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    auto* query = new QPushButton(QStringLiteral("查询"), this);
    query->setObjectName(QStringLiteral("BitBtn1"));
    auto* choose = new QPushButton(QStringLiteral("选择价格"), this);
    choose->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton* b : {query, choose}) {
        b->setCursor(Qt::PointingHandCursor);
        // With auto-default off, Enter in a date box presses neither button.
        b->setAutoDefault(false);
    }
    connect(query, &QPushButton::clicked, this, &RecentPriceDialog::queryClicked);
    connect(choose, &QPushButton::clicked, this, &RecentPriceDialog::chooseClicked);

    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->applySettings(session.settings());
    m_grid->model()->setColumns(priceColumns());
    connect(m_grid->table(), &QAbstractItemView::doubleClicked, this, &RecentPriceDialog::chooseClicked);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("从"), this));
    top->addWidget(m_dt1);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(m_dt2);
    top->addWidget(query);
    top->addWidget(choose);
    top->addStretch(1);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(8, 8, 8, 8);
    box->addLayout(top);
    box->addWidget(m_grid, 1);
}

void RecentPriceDialog::setRequest(const PriceHistory::Request& request)
{
    sWhere = request;
    // The query runs at once, so the dialog opens already showing the current month's prices.
    queryClicked();
}

void RecentPriceDialog::queryClicked()
{
    try {
        m_grid->model()->setRows(
            PriceHistory(m_session.connection()).query(sWhere, m_dt1->date(), m_dt2->date()));
    } catch (const Error& e) {
        // Stays a catch: the grid is emptied before the box, so it never shows the prices of another query.
        m_grid->model()->setRows({});
        m_messenger.error(e.message());
    }
    // Selecting the first row makes it current, so choosing without a click takes the first price.
    if (m_grid->model()->rowCount() > 0)
        m_grid->table()->selectRow(0);
}

void RecentPriceDialog::chooseClicked()
{
    const GridModel* model = m_grid->model();
    if (model->rowCount() == 0) {
        m_messenger.information(kNothing);
        return;
    }
    const QModelIndex current = m_grid->table()->currentIndex();
    // Row 0 is used when there is no current index.
    const int r = current.isValid() ? current.row() : 0;
    FstrPrice = priceText(model->row(r).decimal(QStringLiteral("SPPRICE")));
    // The grid is emptied before accept, so no rows are left after the choice.
    m_grid->model()->setRows({});
    accept();
}

QString RecentPriceDialog::ShowMe()
{
    exec();
    // Empty when the dialog is closed without choosing, since only chooseClicked sets FstrPrice.
    return FstrPrice;
}

QString RecentPriceDialog::queryPrice(Session& session, Messenger& messenger, const QString& billType,
                                      const QString& productCode, const QString& partnerBoxText,
                                      QWidget* parent)
{
    // "请选择对方单位。" / "请选择该行的商品信息。" are hints, not warnings.
    QString price;
    // guarded shows refusals and failures in information boxes, with failures prefixed by the
    // query-failed text; the price stays empty in those cases.
    guarded(messenger,
            {{Notice::Box::Information}, {Notice::Box::Information, QStringLiteral("查询近期价格失败：")}},
            [&] {
                const PriceHistory::Request request =
                    PriceHistory::request(billType, productCode, partnerBoxText);
                RecentPriceDialog dialog(session, messenger, parent);
                dialog.setRequest(request);
                price = dialog.ShowMe();
            });
    return price;
}

} // namespace qv
