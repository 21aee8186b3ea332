/*
 * Saves the company details to ZlCompany, and the decimal formats and system-page switches through
 * Settings::writeValue into the program folder, then mirrors the saved values into the session.
 * Inputs are trimmed and clamped first, so the stored and in-memory values agree.
 */
#include "services/admin/SystemSettingsStore.h"

#include "core/Error.h"
#include "data/Transaction.h"
#include "services/session/Session.h"

namespace qv {

namespace {

QString sw(int v)
{
    // Any nonzero value is written as "1", so a switch stores only "0" or "1".
    return v ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QString SystemSettingsStore::formatFor(int decimals)
{
    // Decimals outside 0..4 are clamped: 2 gives "0.00", 7 gives "0.0000", -1 gives "0.".
    return QStringLiteral("0.") + QString(qBound(0, decimals, 4), QLatin1Char('0'));
}

int SystemSettingsStore::decimalsOf(const QString& format)
{
    const int dot = format.indexOf('.');
    // Counts the characters after the first dot, clamped to 0..4: "0.00" has its dot at 1 and size
    // 4, giving 2; text without a dot gives 0.
    return dot < 0 ? 0 : qBound(0, int(format.size() - dot - 1), 4);
}

CompanyInfo SystemSettingsStore::loadCompany()
{
    return CompanyInfo::load(m_session.connection());
}

void SystemSettingsStore::saveCompany(const CompanyInfo& in)
{
    CompanyInfo c = in;
    for (QString* v : {&c.name, &c.addr, &c.phone, &c.fax, &c.man, &c.email, &c.url, &c.note, &c.postcode})
        *v = v->trimmed();
    // The name is tested after trimming, so a name of spaces is refused.
    if (c.name.isEmpty())
        throw Error(kNameRequired, Error::Kind::Invalid);
    // The values follow the column order of both statements below, with the postcode going to
    // CompanyYB.
    const db::Params values = {c.name, c.addr, c.man, c.phone, c.fax, c.email, c.postcode, c.url, c.note};
    m_session.connection().transact([&](db::Transaction& t) {
        // The table is treated as holding one row: when any row exists the UPDATE, which has no
        // WHERE, sets every row; only an empty table gets an INSERT.
        const auto count = t.queryOne(QStringLiteral("SELECT COUNT(*) AS N FROM ZlCompany"));
        if (count && count->integer("N") > 0)
            t.exec(QStringLiteral(
                       "UPDATE ZlCompany SET CompanyName=?, CompanyAddr=?, CompanyMan=?, CompanyPhone=?, "
                       "CompanyFax=?, CompanyEMail=?, CompanyYB=?, CompanyURL=?, CompanyNote=?"),
                   values);
        else
            t.exec(
                QStringLiteral("INSERT INTO ZlCompany (CompanyName, CompanyAddr, CompanyMan, CompanyPhone, "
                               "CompanyFax, CompanyEMail, CompanyYB, CompanyURL, CompanyNote) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                values);
    });
    // The session copy changes only after the transaction has returned, so a thrown error leaves
    // it as it was.
    m_session.company() = c;
}

void SystemSettingsStore::saveDecimals(int price, int count, int money)
{
    const QString home = m_session.programFolder();
    const QString f = QStringLiteral("FloatSet");
    Settings::writeValue(home, f, QStringLiteral("PriceSet"), formatFor(price));
    Settings::writeValue(home, f, QStringLiteral("CountSet"), formatFor(count));
    // Each format is written to the settings file before the session copy is updated.
    Settings::writeValue(home, f, QStringLiteral("MoneySet"), formatFor(money));
    m_session.settings().priceSet = formatFor(price);
    m_session.settings().countSet = formatFor(count);
    m_session.settings().moneySet = formatFor(money);
}

Settings SystemSettingsStore::loadSettings() const
{
    return Settings::read(m_session.programFolder());
}

void SystemSettingsStore::saveSystemPage(const Settings& in)
{
    Settings s = in;
    s.fontSize = qBound(8, s.fontSize, 22);
    // PageCount first loses its remainder of 50, then is clamped: 237 becomes 200; 730 becomes
    // 700, then 500; 99 becomes 50, then 100.
    s.pageCount = qBound(100, s.pageCount - s.pageCount % 50, 500);
    s.iDefaultUI = qBound(0, s.iDefaultUI, 3);
    s.ime = s.ime.trimmed();
    s.autoDir = s.autoDir.trimmed();
    const QString home = m_session.programFolder();
    const QString k = QStringLiteral("SysSet");
    const QList<std::pair<const char*, QString>> values = {
        {"IfLogin", sw(s.ifLogin)},
        {"FontSize", QString::number(s.fontSize)},
        {"AutoSpCode", sw(s.autoSpCode)},
        {"AutoCusCode", sw(s.autoCusCode)},
        {"AutoEmpCode", sw(s.autoEmpCode)},
        {"IME", s.ime},
        {"AutoDir", s.autoDir},
        {"SavedPopPrint", sw(s.savedPopPrint)},
        {"SaveAndSh", sw(s.saveAndSh)},
        {"ManType", sw(s.manType)},
        {"iOutPriceInCos", sw(s.iOutPriceInCos)},
        {"iInPriceInCos", sw(s.iInPriceInCos)},
        {"iStockTip", sw(s.iStockTip)},
        {"iShowZero", sw(s.iShowZero)},
        {"iShowWarning", sw(s.iShowWarning)},
        {"iPage", sw(s.iPage)},
        {"PageCount", QString::number(s.pageCount)},
        {"iDefaultUI", QString::number(s.iDefaultUI)},
        {"SpState", sw(s.spState)},
        {"SameSpName", sw(s.sameSpName)},
        {"SameSpKg", sw(s.sameSpKg)},
    };
    for (const auto& [key, value] : values)
        Settings::writeValue(home, k, QString::fromLatin1(key), value);
    // Only this page's fields are copied into the session, normalized to 0/1 the same way sw()
    // writes them; decimal formats and other settings stay as they are.
    Settings& cur = m_session.settings();
    cur.ifLogin = s.ifLogin ? 1 : 0;
    cur.fontSize = s.fontSize;
    cur.autoSpCode = s.autoSpCode ? 1 : 0;
    cur.autoCusCode = s.autoCusCode ? 1 : 0;
    cur.autoEmpCode = s.autoEmpCode ? 1 : 0;
    cur.ime = s.ime;
    cur.autoDir = s.autoDir;
    cur.savedPopPrint = s.savedPopPrint ? 1 : 0;
    cur.saveAndSh = s.saveAndSh ? 1 : 0;
    cur.manType = s.manType ? 1 : 0;
    cur.iOutPriceInCos = s.iOutPriceInCos ? 1 : 0;
    cur.iInPriceInCos = s.iInPriceInCos ? 1 : 0;
    cur.iStockTip = s.iStockTip ? 1 : 0;
    cur.iShowZero = s.iShowZero ? 1 : 0;
    cur.iShowWarning = s.iShowWarning ? 1 : 0;
    cur.iPage = s.iPage ? 1 : 0;
    cur.pageCount = s.pageCount;
    cur.iDefaultUI = s.iDefaultUI;
    cur.spState = s.spState ? 1 : 0;
    cur.sameSpName = s.sameSpName ? 1 : 0;
    cur.sameSpKg = s.sameSpKg ? 1 : 0;
}

} // namespace qv
