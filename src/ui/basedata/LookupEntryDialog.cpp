/*
 * Provides a single-field dialog for the names of a lookup list, built on RecordDialog. AddRecord
 * and EditRecord each run their prepare step, then exec. The prepare steps can also be called
 * alone, without showing anything. Saving goes to LookupStore first. Only after the store succeeds
 * is the grid of the calling window changed: its rows are copied, edited, put back with setRows,
 * and the affected row is selected. entryRow gives every grid row the same three columns: ID,
 * TYPENAME and TYPE. The ID and TYPE of an edited row are read back from the grid, not from the
 * dialog.
 */
#include "ui/basedata/LookupEntryDialog.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/session/Session.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/widgets/EnterKeyFilter.h"
#include "ui/widgets/FormUtil.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace qv {

// m_grid is a QPointer, so it becomes null if the grid is destroyed. currentGridRow and SaveNew
// check for that before touching it.
LookupEntryDialog::LookupEntryDialog(Session& session, Messenger& messenger, GridView* lookupGrid, QWidget* parent)
    : RecordDialog(session, messenger, parent), m_grid(lookupGrid), m_edtName(new QLineEdit(this))
{
    setObjectName(QStringLiteral("frmEditType"));
    // Lookup entries have only a name, so the code box of the base dialog is hidden.
    codeEdit()->hide();
    m_edtName->setObjectName(QStringLiteral("edtName"));
    m_edtName->setMinimumWidth(240);
    auto* form = FormUtil::dialogFormLayout();
    auto* label = new QLabel(QStringLiteral("输入名称"), this);
    label->setObjectName(QStringLiteral("lbName"));
    label->setBuddy(m_edtName);
    form->addRow(label, m_edtName);
    body()->addLayout(form);
    // Enter in the name box is the save button, not a move to the next field.
    EnterKeyFilter::install(m_edtName, [this] { saveClicked(); });
}

db::Row LookupEntryDialog::entryRow(const LookupEntry& entry)
{
    // The column-name list is built once and shared by every row. Its order must match the order
    // of the values below.
    static const auto names = std::make_shared<const QStringList>(
        QStringList{QStringLiteral("ID"), QStringLiteral("TYPENAME"), QStringLiteral("TYPE")});
    return db::Row(names, {entry.id, entry.name, entry.kind});
}

int LookupEntryDialog::currentGridRow() const
{
    // The result is -1 when there is no grid, the grid has no rows, or the table has no current
    // index.
    if (!m_grid || m_grid->model()->rowCount() == 0)
        return -1;
    const QModelIndex current = m_grid->table()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void LookupEntryDialog::prepareAddRecord()
{
    prepareAdd();
    m_edtName->setFocus();
}

void LookupEntryDialog::AddRecord()
{
    prepareAddRecord();
    exec();
}

bool LookupEntryDialog::prepareEditRecord()
{
    // The mode switches to Edit even when the method goes on to return false for lack of a row.
    prepareEdit();
    const int row = currentGridRow();
    if (row < 0)
        return false;
    m_edtName->setText(m_grid->model()->row(row).text(QStringLiteral("TYPENAME")).trimmed());
    m_edtName->setFocus();
    return true;
}

void LookupEntryDialog::EditRecord()
{
    bool prepared = false;
    // The dialog shows only if the preparation neither threw an error (reported in an error box)
    // nor failed to find a row.
    if (!guarded(messenger(), sameBox(Notice::Box::Error), [&] { prepared = prepareEditRecord(); }) ||
        !prepared)
        return;
    exec();
}

bool LookupEntryDialog::Validate()
{
    if (m_edtName->text().trimmed().isEmpty()) {
        messenger().warning(LookupStore::kNameBlank, QStringLiteral("系统警告"));
        m_edtName->setFocus();
        return false;
    }
    return true;
}

bool LookupEntryDialog::SaveNew()
{
    LookupEntry entry;
    // The store receives the untrimmed text and returns the stored entry with its id. On failure
    // storeGuarded reports the error, and the grid is left unchanged.
    if (!storeGuarded([&] { entry = LookupStore(session().connection()).add(entryKind, m_edtName->text()); }))
        return false;
    if (m_grid) {
        db::Rows rows = m_grid->model()->rows();
        rows.append(entryRow(entry));
        m_grid->model()->setRows(std::move(rows));
        // The new row is the last one. For example, with 3 rows it becomes index 3, so rowCount 4
        // minus 1 selects it.
        m_grid->table()->selectRow(m_grid->model()->rowCount() - 1);
    }
    m_edtName->setFocus();
    return true;
}

bool LookupEntryDialog::SaveEdit()
{
    // The row is read again at save time. Only the name is taken from the box; ID and TYPE come
    // from the grid row.
    const int row = currentGridRow();
    if (row < 0)
        return false;
    const db::Row& current = m_grid->model()->row(row);
    const LookupEntry entry{current.integer(QStringLiteral("ID")), m_edtName->text().trimmed(),
                            int(current.integer(QStringLiteral("TYPE")))};
    if (!storeGuarded([&] { LookupStore(session().connection()).rename(entry.id, entry.name); }))
        return false;
    db::Rows rows = m_grid->model()->rows();
    // The changed row goes back at the same index and is reselected, so the selection stays on the
    // edited entry.
    rows[row] = entryRow(entry);
    m_grid->model()->setRows(std::move(rows));
    m_grid->table()->selectRow(row);
    return true;
}

} // namespace qv
