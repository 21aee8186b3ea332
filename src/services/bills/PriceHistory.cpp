/*
 * Turns a bill form's partner box and line product into a checked request, then lists that
 * product's earlier prices on bills of one type with that partner.
 */
#include "services/bills/PriceHistory.h"

#include "core/Error.h"

namespace qv {

QString PriceHistory::partnerCode(const QString& partnerBoxText)
{
    const qsizetype cut = partnerBoxText.indexOf(QLatin1Char(')'));
    // "12)Shop" gives "12"; text without ")" is kept whole and trimmed.
    return (cut < 0 ? partnerBoxText : partnerBoxText.left(cut)).trimmed();
}

PriceHistory::Request PriceHistory::request(const QString& billType, const QString& productCode,
                                            const QString& partnerBoxText)
{
    Request r{billType.trimmed(), productCode.trimmed(), partnerCode(partnerBoxText)};
    // The partner is checked first, so when both are missing kNoPartner is thrown.
    if (r.partnerCode.isEmpty())
        throw Error(kNoPartner, Error::Kind::Invalid);
    if (r.productCode.isEmpty())
        throw Error(kNoProduct, Error::Kind::Invalid);
    return r;
}

db::Rows PriceHistory::query(const Request& r, const QDate& from, const QDate& to)
{
    // The cast drops the time of DDATE, so both end days count in full.
    return m_con.query(
        QStringLiteral("SELECT a.BILLCODE, a.DDATE, a.BILLMAN, b.SPPRICE FROM BUSBILL a, BUSBILL_2 b "
                       "WHERE a.BILLTYPE=? AND a.BILLCODE=b.BILLCODE AND b.SPCODE=? AND a.CUSCODE=? "
                       "AND CAST(a.DDATE AS DATE) BETWEEN ? AND ? ORDER BY a.DDATE, a.BILLCODE"),
        {r.billType, r.productCode, r.partnerCode, from, to});
}

} // namespace qv
