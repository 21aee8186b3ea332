#pragma once

#include "data/Row.h"
#include "services/basedata/LookupStore.h"
#include "ui/basedata/RecordDialog.h"

#include <QPointer>

namespace qv {

class GridView;

// The entry dialog of a lookup list: one box "edtName" ("输入名称"); Enter in it saves. It works on the
// grid of the lookup list window that opened it: a new entry is appended to it, a changed one replaces
// its current row, so both show at once.
class LookupEntryDialog : public RecordDialog
{
    Q_OBJECT

public:
    LookupEntryDialog(Session& session, Messenger& messenger, GridView* lookupGrid, QWidget* parent = nullptr);

    int entryKind = 0; // the kind of the list

    // Prepare the dialog and show it modally.
    void AddRecord();
    void EditRecord();
    // The same without showing. prepareEditRecord returns false (and shows nothing) for an empty list.
    void prepareAddRecord();
    bool prepareEditRecord();

    QLineEdit* nameEdit() const { return m_edtName; }

    // A lookup entry as a row of the lookup grid (ID, TYPENAME, TYPE).
    static db::Row entryRow(const LookupEntry& entry);

protected:
    bool Validate() override;
    bool SaveNew() override;
    bool SaveEdit() override;

private:
    int currentGridRow() const;

    QPointer<GridView> m_grid;
    QLineEdit* m_edtName;
};

} // namespace qv
