#pragma once

#include "services/bills/Bill.h"
#include "services/bills/BillKind.h"

#include <QDialog>
#include <QList>

class QDateEdit;
class QPushButton;

namespace qv {

class GridView;
class Messenger;
class Session;

// "单据选择": picks lines of an earlier stock-in or stock-out bill for a new bill. The upper grid lists
// the bills of the source kind dated within the chosen range (audited or not), the lower grid the
// lines of the bill clicked, with a tick per line. "确定(&S)" (or a double click on a bill) needs a bill
// and at least one ticked line. Both grids keep their column layouts ("frmSelectDBill" and
// "frmSelectDBill_2").
class BillLinePickerDialog : public QDialog
{
    Q_OBJECT

public:
    static inline const QString kNoBill = QStringLiteral("没有单据信息。");
    static inline const QString kNoLine = QStringLiteral("请选择商品明细。");

    BillLinePickerDialog(Session& session, Messenger& messenger, BillKind sourceKind,
                         QWidget* parent = nullptr);

    // Shows the dialog maximised and modal; true when lines were chosen.
    bool choose();
    // The ticked lines of the bill shown, in the order the grid shows them.
    QList<BillLine> selectedLines() const;

    // The dialog's actions, as its buttons run them.
    void query();                // "查询": the bills of the date range
    void loadLines();            // the lines of the bill under the cursor
    void confirm();              // "确定(&S)"
    void checkAll(bool checked); // "全选" / "全不选"

    bool flag() const { return m_flag; }
    BillKind sourceKind() const { return m_kind; }
    GridView* billGrid() const { return m_bills; }
    GridView* lineGrid() const { return m_lines; }
    QDateEdit* beginEdit() const { return m_dt1; }
    QDateEdit* endEdit() const { return m_dt2; }

protected:
    void done(int result) override;

private:
    Session& m_session;
    Messenger& m_messenger;
    BillKind m_kind;
    bool m_flag = false;
    QDateEdit* m_dt1;
    QDateEdit* m_dt2;
    GridView* m_bills;
    GridView* m_lines;
};

} // namespace qv
