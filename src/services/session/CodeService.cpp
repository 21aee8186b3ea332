/*
 * Computes the next code of two sequences from the greatest code already stored. Bill codes are a
 * prefix, the day as yyyyMMdd, a "-" and a five-digit serial; base-data codes are one letter and
 * five digits. Both run through greatestCode inside the caller's transaction, so the result
 * reflects rows that transaction already wrote. Another client can still take the same bill code,
 * and saveWithNewBillCode handles that by recomputing and retrying on a unique-key conflict.
 * proposeAutoCode only reads, in a transaction of its own.
 */
#include "services/session/CodeService.h"

#include "core/Error.h"
#include "services/query/SchemaNames.h"

namespace qv {

namespace {

// The greatest code with the given start. Longer codes are greater (so that a sequence past 99999 keeps
// counting), and among codes of one length the text maximum counts.
std::optional<QString> greatestCode(db::Transaction& tra, const QString& table, const QString& field,
                                    const QString& start)
{
    // Length is sorted first, so a six-digit serial "-100000" outranks "-99999", which a plain
    // text maximum would rank lower. The table and column are placed into the text; only the start
    // is bound as a parameter.
    const QString sql = QStringLiteral("SELECT FIRST 1 %2 AS MAXNO FROM %1 WHERE %2 STARTING WITH ? "
                                       "ORDER BY CHAR_LENGTH(%2) DESC, %2 DESC")
                            .arg(table, field);
    const auto row = tra.queryOne(sql, {start});
    // A null or empty maximum counts as no match, so the caller starts a new sequence.
    if (!row || row->isNull("MAXNO") || row->text("MAXNO").isEmpty())
        return std::nullopt;
    return row->text("MAXNO");
}

} // namespace

QString CodeService::prefix(BillKind kind)
{
    switch (kind) {
    case BillKind::StockIn:
        return QStringLiteral("RK.");
    case BillKind::StockOut:
        return QStringLiteral("CK.");
    case BillKind::Transfer:
        return QStringLiteral("DB.");
    case BillKind::StockCount:
        return QStringLiteral("PD.");
    }
    return {};
}

// Stock-in and stock-out bills share one table but differ in prefix, so each kind's serial counts
// on its own there.
QString CodeService::table(BillKind kind)
{
    switch (kind) {
    case BillKind::StockIn:
    case BillKind::StockOut:
        return QStringLiteral("BUSBILL");
    case BillKind::Transfer:
        return QStringLiteral("DBBILL");
    case BillKind::StockCount:
        return QStringLiteral("PDBILL");
    }
    return {};
}

QString CodeService::head(BillKind kind, const QDate& day)
{
    return prefix(kind) + day.toString(QStringLiteral("yyyyMMdd"));
}

QString CodeService::nextBillCode(db::Transaction& tra, BillKind kind, const QDate& day)
{
    return nextBillCode(tra, table(kind), QStringLiteral("BILLCODE"), prefix(kind), day);
}

QString CodeService::nextBillCode(db::Transaction& tra, const QString& tableName, const QString& fieldName,
                                  const QString& prefixText, const QDate& day)
{
    // A blank table, field or prefix yields an empty code rather than an error.
    if (tableName.trimmed().isEmpty() || fieldName.trimmed().isEmpty() || prefixText.trimmed().isEmpty())
        return {};
    const QString t = SchemaNames::table(tableName);
    const QString f = SchemaNames::column(t, fieldName);
    // The prefix is trimmed here, so " RK." and "RK." give the same head.
    const QString h = prefixText.trimmed() + day.toString(QStringLiteral("yyyyMMdd"));
    const auto maxNo = greatestCode(tra, t, f, h);
    // No code for that day yet: the serial starts at 00001.
    if (!maxNo)
        return h + QStringLiteral("-00001");
    // The digits after the head and its "-".
    bool ok = false;
    // A head is 11 characters, for example "RK." plus eight date digits. If the greatest code ends
    // in "-00012", mid(12) gives "00012", so the next code ends in "-00013". After 99999 the width
    // 5 only pads, giving "100000".
    const qint64 n = maxNo->mid(h.size() + 1).toLongLong(&ok);
    // A suffix that is not a whole number, such as "-00A12", stops with an Invalid error instead
    // of a guessed serial.
    if (!ok)
        throw Error(QStringLiteral("单据编号 %1 不是有效的流水号").arg(*maxNo), Error::Kind::Invalid);
    return h + '-' + QStringLiteral("%1").arg(n + 1, 5, 10, QLatin1Char('0'));
}

QString CodeService::saveWithNewBillCode(db::Connection& con, BillKind kind,
                                         const std::function<void(db::Transaction&, const QString&)>& save,
                                         const QDate& day)
{
    // Each attempt runs a fresh transaction that recomputes the code, so after a conflict it can
    // move past the code the other client stored. Only UniqueViolation is retried; any other
    // error, and the twentieth conflict, reach the caller.
    constexpr int kAttempts = 20;
    for (int attempt = 1;; ++attempt) {
        QString code;
        try {
            con.transact([&](db::Transaction& tra) {
                code = nextBillCode(tra, kind, day);
                save(tra, code);
            });
            // The code is returned only once transact has come back without throwing.
            return code;
        } catch (const Error& e) {
            if (e.kind() != Error::Kind::UniqueViolation || attempt >= kAttempts)
                throw;
        }
    }
}

QString CodeService::autoPrefix(AutoCodeKind kind)
{
    switch (kind) {
    case AutoCodeKind::Product:
        return QStringLiteral("S");
    case AutoCodeKind::Partner:
        return QStringLiteral("K");
    case AutoCodeKind::Employee:
        return QStringLiteral("E");
    }
    return {};
}

CodeService::AutoCode CodeService::proposeAutoCode(db::Connection& con, AutoCodeKind kind)
{
    AutoCode next;
    con.transact([&](db::Transaction& t) { next = nextAutoCode(t, kind); }, true);
    return next;
}

CodeService::AutoCode CodeService::nextAutoCode(db::Transaction& tra, AutoCodeKind kind)
{
    switch (kind) {
    case AutoCodeKind::Product:
        return nextAutoCode(tra, QStringLiteral("ZLSPINFO"), QStringLiteral("SPCODE"), autoPrefix(kind));
    case AutoCodeKind::Partner:
        return nextAutoCode(tra, QStringLiteral("ZLCUSTOM"), QStringLiteral("CUSCODE"), autoPrefix(kind));
    case AutoCodeKind::Employee:
        return nextAutoCode(tra, QStringLiteral("ZLEMPLOYEE"), QStringLiteral("EMPCODE"), autoPrefix(kind));
    }
    return {};
}

CodeService::AutoCode CodeService::nextAutoCode(db::Transaction& tra, const QString& tableName,
                                                const QString& fieldName, const QString& prefixText)
{
    if (tableName.trimmed().isEmpty() || fieldName.trimmed().isEmpty() || prefixText.trimmed().isEmpty())
        return {};
    const QString t = SchemaNames::table(tableName);
    const QString f = SchemaNames::column(t, fieldName);
    const QString p = prefixText.trimmed();
    // The longest code with the letter wins, so one long code such as "SAMPLE01" is picked before
    // "S00018" and makes the sequence count as broken.
    const auto maxNo = greatestCode(tra, t, f, p);
    if (!maxNo)
        return {p + QStringLiteral("00001"), false};
    // The five characters after the one-letter prefix carry the number.
    const QString digits = maxNo->mid(p.size(), 5);
    bool ok = !digits.isEmpty();
    // isDigit alone also accepts digits of other scripts; the code-point test keeps only ASCII
    // 0–9, which toLongLong reads.
    for (const QChar c : digits)
        ok = ok && c.isDigit() && c.unicode() < 128;
    // Letters, or nothing, after the prefix mark the sequence broken with an empty code, letting
    // the caller ask for manual entry instead of failing.
    if (!ok)
        return {QString(), true};
    return {p + QStringLiteral("%1").arg(digits.toLongLong() + 1, 5, 10, QLatin1Char('0')), false};
}

} // namespace qv
