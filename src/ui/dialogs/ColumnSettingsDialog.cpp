/*
 * Lists a GridView's columns in on-screen order, each with a visibility tick and an editable
 * caption, and applies the choices when saved. fill builds the list once from the grid's header
 * and model. The tick buttons and editNameClicked change only the list. saveClicked asks for
 * confirmation and then shows or hides grid columns by matching captions. In editing mode it also
 * stores field-to-caption pairs through FieldCaptionStore, under the upper-cased table name and
 * the form's flag. Without a grid the list stays empty and ShowMe does nothing.
 */
#include "ui/dialogs/ColumnSettingsDialog.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/layout/FieldCaptionStore.h"
#include "services/session/Session.h"
#include "ui/widgets/FormUtil.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/UiFont.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qv {

ColumnSettingsDialog::ColumnSettingsDialog(Session& session, Messenger& messenger, GridView* grid, bool editing,
                       const QString& formName, const QString& table, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_session(session), m_messenger(messenger), m_grid(grid), m_editing(editing),
      m_table(table.trimmed().toUpper()), m_flag(FieldCaptionStore::formFlag(formName)),
      m_list(new QTableWidget(0, 3, this)), m_btnEditName(new QPushButton(QStringLiteral("更改名称"), this))
{
    setObjectName(QStringLiteral("frmSetCol"));
    setWindowTitle(QStringLiteral("表格列设置"));
    setFont(programFont(9));

    m_list->setObjectName(QStringLiteral("lvCol"));
    m_list->setHorizontalHeaderLabels(
        {QStringLiteral("是否显示"), QStringLiteral("列名"), QStringLiteral("系统字段")});
    // The hidden third column carries each row's field name, which saveClicked uses as the key for
    // stored captions.
    m_list->setColumnHidden(kFieldColumn, true);
    // No cell text is edited in place: ticks change through the check box, and names change only
    // through 更改名称.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->setVisible(false);
    m_list->verticalHeader()->setDefaultSectionSize(22);
    m_list->setColumnWidth(kShowColumn, 80);
    m_list->horizontalHeader()->setStretchLastSection(true);

    auto button = [this](const char* name, const QString& caption, void (ColumnSettingsDialog::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setCursor(Qt::PointingHandCursor);
        FormUtil::setUpDialogButtons({b});
        if (slot)
            connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    m_btnEditName->setObjectName(QStringLiteral("btnEditName"));
    m_btnEditName->setCursor(Qt::PointingHandCursor);
    FormUtil::setUpDialogButtons({m_btnEditName});
    connect(m_btnEditName, &QPushButton::clicked, this, &ColumnSettingsDialog::editNameClicked);
    // Renaming is offered only in editing mode, because captions are stored only in that mode.
    m_btnEditName->setVisible(editing);

    auto* side = new QVBoxLayout;
    side->addWidget(button("btnSelectAll", QStringLiteral("全选"), &ColumnSettingsDialog::selectAllClicked));
    side->addWidget(button("btnClean", QStringLiteral("全不选"), &ColumnSettingsDialog::cleanClicked));
    side->addWidget(m_btnEditName);
    side->addStretch(1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(button("btnSave", QStringLiteral("保存设置(&S)"), &ColumnSettingsDialog::saveClicked));
    QPushButton* cancel = button("btnCancel", QStringLiteral("关闭(&C)"), nullptr);
    bottom->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(m_list, 1);
    top->addLayout(side);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(12, 12, 12, 12);
    box->addLayout(top, 1);
    box->addLayout(bottom);
    resize(420, 440);

    fill();
}

void ColumnSettingsDialog::fill()
{
    m_list->setRowCount(0);
    if (!m_grid)
        return;
    const GridModel* model = m_grid->model();
    const QHeaderView* header = m_grid->table()->horizontalHeader();
    // Walks visual positions and maps each one to its logical column, so the list follows the
    // order the columns appear on screen.
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        const GridColumn* column = model->gridColumn(logical);
        // Header sections without a GridColumn are left out, so list rows need not match model
        // columns one to one.
        if (!column)
            continue;
        const int row = m_list->rowCount();
        m_list->insertRow(row);
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        tick->setCheckState(m_grid->isColumnVisible(logical) ? Qt::Checked : Qt::Unchecked);
        m_list->setItem(row, kShowColumn, tick);
        m_list->setItem(row, kNameColumn,
                        new QTableWidgetItem(model->headerData(logical, Qt::Horizontal).toString()));
        m_list->setItem(row, kFieldColumn, new QTableWidgetItem(column->field));
    }
}

void ColumnSettingsDialog::ShowMe()
{
    if (!m_grid)
        return;
    exec();
}

void ColumnSettingsDialog::setAllTicked(bool ticked)
{
    for (int r = 0; r < m_list->rowCount(); ++r)
        m_list->item(r, kShowColumn)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void ColumnSettingsDialog::selectAllClicked()
{
    setAllTicked(true);
}

void ColumnSettingsDialog::cleanClicked()
{
    setAllTicked(false);
}

void ColumnSettingsDialog::editNameClicked()
{
    const int row = m_list->currentRow();
    // currentRow can stay set while nothing is selected, so the code checks both.
    if (row < 0 || m_list->selectedItems().isEmpty()) {
        m_messenger.information(QStringLiteral("请选择表格中需要修改的名称。"));
        return;
    }
    QString name = m_list->item(row, kNameColumn)->text();
    if (!m_messenger.input(QStringLiteral("更改名称"), QStringLiteral("请输入列名："), name))
        return;
    // A blank answer keeps the old caption; otherwise the trimmed text replaces it.
    if (!name.trimmed().isEmpty())
        m_list->item(row, kNameColumn)->setText(name.trimmed());
}

void ColumnSettingsDialog::saveClicked()
{
    if (!m_messenger.question(QStringLiteral("确定要设置当前的列参数吗？")))
        return;
    if (m_grid) {
        const GridModel* model = m_grid->model();
        for (int r = 0; r < m_list->rowCount(); ++r) {
            const QString caption = m_list->item(r, kNameColumn)->text().trimmed();
            const bool ticked = m_list->item(r, kShowColumn)->checkState() == Qt::Checked;
            // Rows are matched to grid columns by caption, so every model column whose trimmed
            // header equals the row's caption takes that row's tick.
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->gridColumn(c) &&
                    model->headerData(c, Qt::Horizontal).toString().trimmed() == caption)
                    m_grid->setColumnVisible(c, ticked);
        }
    }
    // Visibility is applied to the grid before captions are stored, so it stays changed even when
    // storing fails.
    if (m_editing) {
        QList<FieldCaptionStore::Caption> captions;
        for (int r = 0; r < m_list->rowCount(); ++r)
            captions.append({m_list->item(r, kFieldColumn)->text(), m_list->item(r, kNameColumn)->text()});
        try {
            FieldCaptionStore(m_session.connection(), m_session.fieldCaptions())
                .store(m_table, m_flag, captions);
        } catch (const Error& e) {
            m_messenger.error(QStringLiteral("保存失败：") + e.message());
            return;
        }
    }
    m_messenger.information(QStringLiteral("设置成功,下次进入该窗口后生效。"));
    accept();
}

} // namespace qv
