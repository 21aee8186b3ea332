#pragma once

#include <QDialog>

namespace qv {

class GridView;
class Messenger;
class Session;

// The lookup list window of one kind (colours, brands, specifications, units, settlement methods,
// stock-in and stock-out types, …): pick an entry, add, change or delete entries.
class LookupListDialog : public QDialog
{
    Q_OBJECT

public:
    LookupListDialog(Session& session, Messenger& messenger, QWidget* parent = nullptr);

    // Loads the entries of `kind`, titles the window after the kind and shows it modally. Returns
    // chosenName: the trimmed chosen entry, empty when closed without a choice.
    QString choose(int kind);
    // Loads without showing (for tests and callers that show it themselves).
    void load(int kind);
    QString chosenName() const { return m_className; }
    GridView* grid() const { return m_grid; }

public Q_SLOTS:
    void chooseClicked(); // BitBtn1 "选择(&S)" and double click
    void addClicked();    // btnAdd
    void modClicked();    // btnMod
    void delClicked();    // btnDel

private:
    Session& m_session;
    Messenger& m_messenger;
    GridView* m_grid = nullptr;
    int m_kind = 0;
    QString m_className;
};

} // namespace qv
