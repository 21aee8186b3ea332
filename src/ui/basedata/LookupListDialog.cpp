/*
 * Runs a fixed-size window over the entries of one lookup kind. load asks LookupStore for the
 * entries and turns each into a grid row with LookupEntryDialog::entryRow. The rows therefore have
 * the same shape as the ones the entry dialog later appends or replaces in this same grid. choose
 * combines load, exec and the chosen name. The choose button or a double click stores the trimmed
 * TYPENAME of the current row and accepts the dialog. Add and modify open a LookupEntryDialog on
 * this grid with the current kind, and the entry dialog edits the rows itself. Delete removes the
 * entry in the store, then in the grid, and reselects a neighbouring row.
 */
#include "ui/basedata/LookupListDialog.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/basedata/LookupStore.h"
#include "services/session/Session.h"
#include "ui/basedata/LookupEntryDialog.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/widgets/FormUtil.h"
#include "ui/widgets/GridFooter.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/UiFont.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

namespace {

// This value is used as both the minimum and the default section size, so every row has this
// height.
constexpr int kRowHeight = 23;

// ID and TYPE are hidden but stay in the rows, because delete and the entry dialog read them from
// there.
QList<GridColumn> lookupColumns()
{
    GridColumn id;
    id.field = QStringLiteral("ID");
    id.caption = QStringLiteral("ID");
    id.kind = GridColumn::Kind::Integer;
    id.visible = false;
    GridColumn name;
    name.field = QStringLiteral("TYPENAME");
    name.caption = QStringLiteral("名称");
    name.width = 260;
    GridColumn type;
    type.field = QStringLiteral("TYPE");
    type.caption = QStringLiteral("TYPE");
    type.kind = GridColumn::Kind::Integer;
    type.visible = false;
    return {id, name, type};
}

} // namespace

LookupListDialog::LookupListDialog(Session& session, Messenger& messenger, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_session(session), m_messenger(messenger), m_grid(new GridView(this))
{
    setObjectName(QStringLiteral("frmGroup"));
    setFont(programFont(9));

    m_grid->model()->setColumns(lookupColumns());
    // With sorting off, the rows keep the order that load and the entry dialog gave them.
    m_grid->table()->setSortingEnabled(false);
    m_grid->table()->verticalHeader()->setMinimumSectionSize(kRowHeight);
    m_grid->table()->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_grid->table()->horizontalHeader()->setStretchLastSection(true);
    m_grid->footer()->hide();
    // A double click does the same as the choose button.
    connect(m_grid->table(), &QAbstractItemView::doubleClicked, this, &LookupListDialog::chooseClicked);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    // Each button gets the shared dialog button setup and is appended to the row in call order.
    auto addButton = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setCursor(Qt::PointingHandCursor);
        FormUtil::setUpDialogButtons({b});
        b->setMinimumWidth(70);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* choose = addButton("BitBtn1", QStringLiteral("选择(&S)"));
    // Only the Active and Inactive colour groups are made red. The Disabled group keeps its
    // palette colour.
    QPalette red = choose->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        red.setColor(group, QPalette::ButtonText, Qt::red);
    choose->setPalette(red);
    connect(choose, &QPushButton::clicked, this, &LookupListDialog::chooseClicked);
    // The stretch keeps the choose button on the left and pushes the other four buttons to the
    // right.
    buttons->addStretch(1);
    connect(addButton("btnAdd", QStringLiteral("新增(&A)")), &QPushButton::clicked, this,
            &LookupListDialog::addClicked);
    connect(addButton("btnMod", QStringLiteral("修改(&M)")), &QPushButton::clicked, this,
            &LookupListDialog::modClicked);
    connect(addButton("btnDel", QStringLiteral("删除(&D)")), &QPushButton::clicked, this,
            &LookupListDialog::delClicked);
    // Closing rejects without setting a name, so choose returns an empty string.
    connect(addButton("btnClose", QStringLiteral("关闭(&C)")), &QPushButton::clicked, this, &QDialog::reject);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(10, 10, 10, 10);
    box->setSpacing(10);
    box->addWidget(m_grid, 1);
    box->addLayout(buttons);
    setFixedSize(500, 420);
}

void LookupListDialog::load(int kind)
{
    m_kind = kind;
    // Clearing the name stops an earlier choice from being returned by a later choose.
    m_className.clear();
    setWindowTitle(LookupStore::title(kind));
    db::Rows rows;
    // If the store throws, the error is shown, and whatever rows were converted before the failure
    // are still set below.
    guarded(m_messenger, sameBox(Notice::Box::Error), [&] {
        for (const LookupEntry& e : LookupStore(m_session.connection()).list(kind))
            rows.append(LookupEntryDialog::entryRow(e));
    });
    m_grid->model()->setRows(std::move(rows));
    // Selecting the first row gives choose, modify and delete a current row without a click.
    if (m_grid->model()->rowCount() > 0)
        m_grid->table()->selectRow(0);
}

QString LookupListDialog::choose(int kind)
{
    load(kind);
    exec();
    return m_className;
}

void LookupListDialog::chooseClicked()
{
    const QModelIndex current = m_grid->table()->currentIndex();
    // The bounds check also covers an index left over from before the rows were replaced.
    if (!current.isValid() || current.row() >= m_grid->model()->rowCount())
        return;
    const QString name = m_grid->model()->row(current.row()).text(QStringLiteral("TYPENAME")).trimmed();
    // A blank name is ignored and the window stays open.
    if (name.isEmpty())
        return;
    m_className = name;
    accept();
}

void LookupListDialog::addClicked()
{
    guarded(m_messenger, sameBox(Notice::Box::Error, QStringLiteral("打开窗体失败。")), [&] {
        LookupEntryDialog dialog(m_session, m_messenger, m_grid, this);
        // The kind must be set before AddRecord, because SaveNew passes entryKind to the store.
        dialog.entryKind = m_kind;
        dialog.AddRecord();
    });
}

void LookupListDialog::modClicked()
{
    // An empty list is reported here. Otherwise EditRecord would return without showing anything.
    if (m_grid->model()->rowCount() == 0) {
        m_messenger.warning(QStringLiteral("当前没有数据。"));
        return;
    }
    guarded(m_messenger, sameBox(Notice::Box::Error, QStringLiteral("打开窗体失败。")), [&] {
        LookupEntryDialog dialog(m_session, m_messenger, m_grid, this);
        dialog.entryKind = m_kind;
        dialog.EditRecord();
    });
}

void LookupListDialog::delClicked()
{
    const QModelIndex current = m_grid->table()->currentIndex();
    if (!current.isValid() || current.row() >= m_grid->model()->rowCount())
        return;
    if (!m_messenger.question(QStringLiteral("确定要删除选中的项目吗？"), QStringLiteral("系统询问")))
        return;
    const int r = current.row();
    // The ID is read inside the guard. If the store fails, the error is shown and the grid is not
    // touched.
    if (!guarded(m_messenger, sameBox(Notice::Box::Error), [&] {
            LookupStore(m_session.connection()).remove(m_grid->model()->row(r).integer(QStringLiteral("ID")));
        }))
        return;
    db::Rows rows = m_grid->model()->rows();
    rows.removeAt(r);
    m_grid->model()->setRows(std::move(rows));
    if (m_grid->model()->rowCount() > 0)
        m_grid->table()->selectRow(qMin(r, m_grid->model()->rowCount() - 1));
}

} // namespace qv
