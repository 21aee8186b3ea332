/*
 * Lets the user pick tables to wipe and runs DataClearing on them. The two top radio buttons are
 * presets that tick either the business tables or every row of the table list. 高级选项 grows the
 * dialog to show that list with its select-all and select-none buttons. start confirms, collects
 * the ticked table names, calls DataClearing::clear and writes each returned status into the row's
 * status column.
 */
#include "ui/admin/DataClearingDialog.h"

#include "core/Messenger.h"
#include "services/admin/DataClearing.h"
#include "services/session/Session.h"
#include "ui/dialogs/ErrorReport.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qv {

DataClearingDialog::DataClearingDialog(Session& session, Messenger& messenger, QWidget* parent)
    : QDialog(parent), m_session(session), m_messenger(messenger), m_table(new QTableWidget(this)),
      m_advanced(new QPushButton(QStringLiteral("高级选项>>"), this))
{
    setObjectName(QStringLiteral("TfrmInitSys"));
    setWindowTitle(QStringLiteral("系统初始化"));
    auto* business = new QRadioButton(QStringLiteral("清空业务数据，保留基础资料"), this);
    business->setObjectName(QStringLiteral("rbBusiness"));
    auto* everything = new QRadioButton(QStringLiteral("清空系统所有数据"), this);
    everything->setObjectName(QStringLiteral("rbAll"));
    auto* note1 =
        new QLabel(QStringLiteral("说明：此项操作会清空销售送货单、收款单等，只保留基础资料信息"), this);
    auto* note2 = new QLabel(QStringLiteral("说明：此项操作将清空所有系统数据，操作前请谨慎"), this);
    for (QLabel* l : {note1, note2})
        l->setStyleSheet(QStringLiteral("color: #7f8c8d;"));
    connect(business, &QRadioButton::clicked, this,
            [this] { tickOnly(DataClearing::businessTables(), false); });
    connect(everything, &QRadioButton::clicked, this, [this] { tickOnly({}, true); });

    auto* start = new QPushButton(QStringLiteral("开始清除(&Y)"), this);
    start->setObjectName(QStringLiteral("btnOK"));
    connect(start, &QPushButton::clicked, this, &DataClearingDialog::start);
    m_advanced->setObjectName(QStringLiteral("btnAdvanced"));
    connect(m_advanced, &QPushButton::clicked, this, &DataClearingDialog::toggleAdvanced);

    m_table->setObjectName(QStringLiteral("sgTables"));
    m_table->setColumnCount(3);
    m_table->setHorizontalHeaderLabels({QString(), QStringLiteral("表名描述"), QStringLiteral("状态")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows follow the order of DataClearing::tables(), and start relies on that order when it
    // writes statuses back.
    const auto& tables = DataClearing::tables();
    m_table->setRowCount(int(tables.size()));
    for (int i = 0; i < tables.size(); ++i) {
        auto* name = new QTableWidgetItem(tables.at(i).name);
        // The name cell can be ticked but not selected or edited; every row starts unticked and
        // with an empty status.
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        name->setCheckState(Qt::Unchecked);
        m_table->setItem(i, 0, name);
        m_table->setItem(i, 1, new QTableWidgetItem(tables.at(i).description));
        m_table->setItem(i, 2, new QTableWidgetItem(QString()));
    }
    m_table->setColumnWidth(0, 140);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(1, 200);
    auto* all = new QRadioButton(QStringLiteral("全选"), this);
    all->setObjectName(QStringLiteral("rbSelectAll"));
    auto* none = new QRadioButton(QStringLiteral("全不选"), this);
    none->setObjectName(QStringLiteral("rbSelectNone"));
    connect(all, &QRadioButton::clicked, this, [this] { tickOnly({}, true); });
    connect(none, &QRadioButton::clicked, this, [this] { tickOnly({}, false); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(business);
    layout->addWidget(note1);
    layout->addWidget(everything);
    layout->addWidget(note2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(m_advanced);
    layout->addLayout(buttons);
    auto* choose = new QHBoxLayout;
    choose->addWidget(all);
    choose->addWidget(none);
    choose->addStretch();
    layout->addLayout(choose);
    layout->addWidget(m_table, 1);
    // The list and its select-all and select-none buttons start hidden, matching the compact
    // height.
    m_table->hide();
    all->hide();
    none->hide();
    setFixedSize(470, CompactHeight);
}

QRadioButton* DataClearingDialog::radio(const QString& name) const
{
    return findChild<QRadioButton*>(name);
}

// Relies on the constructor having set a column-0 item in every row.
bool DataClearingDialog::isTicked(int row) const
{
    return m_table->item(row, 0)->checkState() == Qt::Checked;
}

void DataClearingDialog::setTicked(int row, bool ticked)
{
    m_table->item(row, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// all overrides names. Otherwise a row is ticked when its upper-cased name is in names: for
// example, names {"SALE"} ticks a row named Sale and unticks every other row.
void DataClearingDialog::tickOnly(const QSet<QString>& names, bool all)
{
    for (int i = 0; i < m_table->rowCount(); ++i)
        setTicked(i, all || names.contains(m_table->item(i, 0)->text().toUpper()));
}

void DataClearingDialog::toggleAdvanced()
{
    // The current height is the toggle state: at CompactHeight the dialog opens to FullHeight, and
    // at any other height it closes.
    const bool open = height() == CompactHeight;
    m_table->setVisible(open);
    radio(QStringLiteral("rbSelectAll"))->setVisible(open);
    radio(QStringLiteral("rbSelectNone"))->setVisible(open);
    setFixedSize(width(), open ? FullHeight : CompactHeight);
}

void DataClearingDialog::start()
{
    if (!m_messenger.question(QStringLiteral("是否真的要执行此操作，数据将不能再恢复，继续吗？")))
        return;
    QSet<QString> ticked;
    for (int i = 0; i < m_table->rowCount(); ++i) {
        // Old statuses are wiped before the new run, even if the run is then refused because
        // nothing is ticked.
        m_table->item(i, 2)->setText(QString());
        if (isTicked(i))
            ticked.insert(m_table->item(i, 0)->text());
    }
    if (ticked.isEmpty()) {
        m_messenger.warning(QStringLiteral("至少要选中一个项目。"));
        return;
    }
    guarded(m_messenger, QString(), [&] {
        const QList<DataClearing::Status> st =
            DataClearing(m_session.connection()).clear(ticked, m_session.curUserName);
        // Statuses are matched to rows by index, and the loop stops at the shorter of the two
        // lists; a status other than Cleared or Failed leaves the cell blank.
        for (int i = 0; i < st.size() && i < m_table->rowCount(); ++i)
            m_table->item(i, 2)->setText(st.at(i) == DataClearing::Status::Cleared ? QStringLiteral("已清除")
                                         : st.at(i) == DataClearing::Status::Failed ? QStringLiteral("已失败")
                                                                                    : QString());
    });
}

} // namespace qv
