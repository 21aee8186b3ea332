#pragma once

#include <QString>

namespace qv {

// The program settings kept in SysSet.ini in the program folder. Integer fields that are switches
// hold 0 or 1. The member initialisers are the values used when a key is missing or unreadable.
struct Settings
{
    // [FloatSet]: display patterns of prices, quantities and amounts
    QString priceSet = QStringLiteral("0.00");
    QString countSet = QStringLiteral("0.00");
    QString moneySet = QStringLiteral("0.00");

    // [SysSet]
    QString ime; // raw key text; the edit dialogs decide what an empty or unknown value means
    int iPageSize = 50;
    int iPage = 0;
    int pageCount = 100;
    int iShowZero = 0;
    int iShowWarning = 0;
    int iDefaultUI = 1;
    int spState = 0;
    int iStockTip = 0;
    int iOutPriceInCos = 0;
    int iInPriceInCos = 0;
    int multiDB = 326;
    int manType = 0;
    int ifLogin = 0;
    QString lastLoginUser = QStringLiteral("admin");
    int helpTip = 0;
    int dbType = 326;
    int fontSize = 8;
    QString defaultCK;
    QString defaultEmp;
    int autoSpCode = 1;
    int autoEmpCode = 1;
    int autoCusCode = 1;
    QString autoDir; // program folder + "Backup" unless set
    int savedPopPrint = 0;
    int saveAndSh = 0;
    int sameSpName = 0;
    int sameSpKg = 0;
    QString defaultDBPassword = QStringLiteral("888"); // password of a newly created account set
    // Addresses behind "操作说明", "访问官方网站" and "在线QQ咨询"; whoever installs the program may set
    // their own under these keys.
    QString helpUrl = QStringLiteral("https://www.quorvane.com/help/");
    QString webUrl = QStringLiteral("https://www.quorvane.com/");
    QString qqUrl = QStringLiteral("tencent://message/?uin=800000000&Site=quorvane&Menu=yes");

    // [Servercfg]: LAN and cloud connections
    QString serverIP = QStringLiteral("127.0.0.1");
    QString serverPort = QStringLiteral("9291");
    QString loginName = QStringLiteral("SYSDBA");
    QString loginNetName = QStringLiteral("sa");
    QString pwd; // decoded password; defaultDBPassword when the key is missing
    QString ukey;
    // SHA-256 (hex) of the account-set service's certificate, noted at the first encrypted exchange with
    // it; a later exchange with another certificate is refused. Removing the key trusts the next one.
    QString serviceCert;

    // Reads SysSet.ini of `programFolder`. When the file does not exist it is first created
    // (owner-only) with the first-run values. Throws qv::Error (Io) when it cannot be created.
    static Settings load(const QString& programFolder);
    // The same without ever creating the file: the defaults stand for a missing file. For the start,
    // before an account set is opened.
    static Settings read(const QString& programFolder);

    // Updates one key of SysSet.ini, keeping everything else of the file.
    static void writeValue(const QString& programFolder, const QString& section, const QString& key,
                           const QString& value);

    // SysSet/DBType without creating the file: 326 when the file or the key is missing or unreadable.
    static int connectionMode(const QString& programFolder);

    static QString fileName(const QString& programFolder);

private:
    static Settings readOrCreate(const QString& programFolder, bool create);
};

} // namespace qv
