#pragma once

#include "services/session/CompanyInfo.h"
#include "services/session/Settings.h"

#include <QString>

namespace qv {

class Session;

// The three pages of the settings dialog: the company details (ZlCompany) and the settings of
// SysSet.ini. Each save writes its store and updates the session's program-wide values at once.
class SystemSettingsStore
{
public:
    explicit SystemSettingsStore(Session& session) : m_session(session) {}

    static inline const QString kNameRequired =
        QStringLiteral("公司名称不能为空，这里将作为所有报表的标题信息打印。");

    // "0." followed by `decimals` zeros (0..4) and the reverse: the characters after the ".".
    static QString formatFor(int decimals);
    static int decimalsOf(const QString& format);

    CompanyInfo loadCompany();
    // Stores the nine trimmed values in the table's row (a new row when it is empty).
    void saveCompany(const CompanyInfo& company);
    // Writes PriceSet, CountSet and MoneySet.
    void saveDecimals(int price, int count, int money);
    // The "系统参数" page as stored (defaults for missing keys).
    Settings loadSettings() const;
    // Writes every key of the "系统参数" page from `s` (ranges enforced: FontSize 8..22, PageCount 100..500
    // in steps of 50, iDefaultUI 0..3, switches 0/1).
    void saveSystemPage(const Settings& s);

private:
    Session& m_session;
};

} // namespace qv
