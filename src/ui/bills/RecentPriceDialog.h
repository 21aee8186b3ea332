#pragma once

#include "services/bills/PriceHistory.h"

#include <QDialog>

class QDateEdit;

namespace qv {

class GridView;
class Messenger;
class Session;

// "近期价格比较": the prices a product had on earlier stock-in or stock-out bills with the bill's partner,
// between two dates (the current month at first). Choosing a row hands its price back as text.
class RecentPriceDialog : public QDialog
{
    Q_OBJECT

public:
    static inline const QString kNothing = QStringLiteral("没有数据可选择。");

    RecentPriceDialog(Session& session, Messenger& messenger, QWidget* parent = nullptr);

    // The condition set by the caller: bill kind, product and partner.
    PriceHistory::Request sWhere;
    // The chosen price as text; empty when nothing was chosen.
    QString FstrPrice;

    // Keeps the condition and loads the prices of the dates shown.
    void setRequest(const PriceHistory::Request& request);
    // Shows modally; returns FstrPrice.
    QString ShowMe();

    // What a bill form does for its current line: checks that the bill has a partner ("code)name" box)
    // and the line a product, shows the dialog and returns the chosen price (empty: none). Refusals and
    // failures are shown through `messenger`.
    static QString queryPrice(Session& session, Messenger& messenger, const QString& billType,
                              const QString& productCode, const QString& partnerBoxText,
                              QWidget* parent = nullptr);

    QDateEdit* fromEdit() const { return m_dt1; }
    QDateEdit* toEdit() const { return m_dt2; }
    GridView* grid() const { return m_grid; }

public Q_SLOTS:
    void queryClicked();  // BitBtn1 "查询"
    void chooseClicked(); // BitBtn2 "选择价格" and double click

private:
    Session& m_session;
    Messenger& m_messenger;
    QDateEdit* m_dt1;
    QDateEdit* m_dt2;
    GridView* m_grid;
};

} // namespace qv
