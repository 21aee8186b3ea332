#pragma once

#include "data/Connection.h"
#include "data/Row.h"

#include <QDate>
#include <QString>

namespace qv {

// The prices a product had on earlier stock-in or stock-out bills with one partner (confirmed or not):
// bill code, business date, handler and line price (BILLCODE, DDATE, BILLMAN, SPPRICE), oldest first.
class PriceHistory
{
public:
    static inline const QString kNoPartner = QStringLiteral("请选择对方单位。");
    static inline const QString kNoProduct = QStringLiteral("请选择该行的商品信息。");

    struct Request
    {
        QString billType;    // "RK" or "CK"
        QString productCode; // SPCODE of the line
        QString partnerCode; // CUSCODE of the bill
    };

    // The partner code of a bill's partner box "code)name": the text before the first ")".
    static QString partnerCode(const QString& partnerBoxText);
    // Builds a request from what a bill form holds; throws qv::Error (Invalid) with kNoPartner or
    // kNoProduct when either is missing.
    static Request request(const QString& billType, const QString& productCode,
                           const QString& partnerBoxText);

    explicit PriceHistory(db::Connection& con) : m_con(con) {}

    // The lines of bills dated from `from` to `to` (whole days).
    db::Rows query(const Request& request, const QDate& from, const QDate& to);

private:
    db::Connection& m_con;
};

} // namespace qv
