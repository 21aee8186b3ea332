/*
 * Reads and writes SysSet.ini through IniFile. kKeys maps each section and key to a Settings
 * member through a pointer to member and gives the text a first run writes. readOrCreate fills a
 * missing file with those texts, and only load() saves them. It then reads every key into a fresh
 * Settings, with the field's default as the fallback. PWD is handled separately and decoded from
 * Base64 when it decodes cleanly. writeValue changes one key in place, and connectionMode reads
 * DBType alone without creating anything.
 */
#include "services/session/Settings.h"

#include "services/session/IniFile.h"

#include "core/Error.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace qv {

namespace {

const QString kFileName = QStringLiteral("SysSet.ini");
const QString kFloatSet = QStringLiteral("FloatSet");
const QString kSysSet = QStringLiteral("SysSet");
const QString kServercfg = QStringLiteral("Servercfg");
// The same number as Session::Local; it is what connectionMode returns when there is no readable
// file.
constexpr int kLocalMode = 326;

// Where a key's first-run value comes from when it is not a fixed text.
enum class Initial { Fixed, BackupFolder, DefaultPassword };

// One key of the file. `creation` is the text written when the file is created (nullptr: not
// written); exactly one of `text` / `number` names the field it is read into, or neither when the
// key is read separately.
struct Key
{
    // A reference, so each entry names one of the three section strings above.
    const QString& section;
    const char* key;
    const char* creation;
    // Set for keys read as text; nullptr for numeric keys and for PWD.
    QString Settings::*text;
    int Settings::*number;
    // Entries that give no value here use their creation text.
    Initial initial = Initial::Fixed;
};

// In file order: the first run writes the keys section by section in this order.
const Key kKeys[] = {
    {kFloatSet, "PriceSet", "0.00", &Settings::priceSet, nullptr},
    {kFloatSet, "CountSet", "0.", &Settings::countSet, nullptr},
    {kFloatSet, "MoneySet", "0.00", &Settings::moneySet, nullptr},
    {kSysSet, "IME", nullptr, &Settings::ime, nullptr},
    {kSysSet, "iPageSize", "50", nullptr, &Settings::iPageSize},
    {kSysSet, "iPage", "0", nullptr, &Settings::iPage},
    {kSysSet, "PageCount", "100", nullptr, &Settings::pageCount},
    {kSysSet, "iShowZero", "0", nullptr, &Settings::iShowZero},
    {kSysSet, "iShowWarning", "0", nullptr, &Settings::iShowWarning},
    {kSysSet, "iDefaultUI", "1", nullptr, &Settings::iDefaultUI},
    {kSysSet, "SpState", "0", nullptr, &Settings::spState},
    {kSysSet, "iStockTip", "1", nullptr, &Settings::iStockTip}, // new installations warn of short stock
    {kSysSet, "iOutPriceInCos", "0", nullptr, &Settings::iOutPriceInCos},
    {kSysSet, "iInPriceInCos", "0", nullptr, &Settings::iInPriceInCos},
    {kSysSet, "MultiDB", "326", nullptr, &Settings::multiDB},
    {kSysSet, "ManType", "0", nullptr, &Settings::manType},
    {kSysSet, "IfLogin", "0", nullptr, &Settings::ifLogin},
    {kSysSet, "LastLoginUser", "admin", &Settings::lastLoginUser, nullptr},
    {kSysSet, "HelpTip", "0", nullptr, &Settings::helpTip},
    {kSysSet, "DBType", "326", nullptr, &Settings::dbType},
    {kSysSet, "FontSize", "8", nullptr, &Settings::fontSize},
    {kSysSet, "DefaultCK", "", &Settings::defaultCK, nullptr},
    {kSysSet, "DefaultEmp", "", &Settings::defaultEmp, nullptr},
    {kSysSet, "AutoSpCode", "1", nullptr, &Settings::autoSpCode},
    {kSysSet, "AutoEmpCode", "1", nullptr, &Settings::autoEmpCode},
    {kSysSet, "AutoCusCode", "1", nullptr, &Settings::autoCusCode},
    {kSysSet, "AutoDir", "", &Settings::autoDir, nullptr, Initial::BackupFolder},
    {kSysSet, "SavedPopPrint", "0", nullptr, &Settings::savedPopPrint},
    {kSysSet, "SaveAndSh", "0", nullptr, &Settings::saveAndSh},
    {kSysSet, "SameSpName", nullptr, nullptr, &Settings::sameSpName},
    {kSysSet, "SameSpKg", nullptr, nullptr, &Settings::sameSpKg},
    {kSysSet, "DefaultDBPassword", "888", &Settings::defaultDBPassword, nullptr},
    {kSysSet, "HelpUrl", nullptr, &Settings::helpUrl, nullptr},
    {kSysSet, "WebUrl", nullptr, &Settings::webUrl, nullptr},
    {kSysSet, "QQUrl", nullptr, &Settings::qqUrl, nullptr},
    {kServercfg, "ServerIP", "127.0.0.1", &Settings::serverIP, nullptr},
    {kServercfg, "ServerPort", nullptr, &Settings::serverPort, nullptr},
    {kServercfg, "LoginName", nullptr, &Settings::loginName, nullptr},
    {kServercfg, "LoginNetName", "SYSDBA", &Settings::loginNetName, nullptr},
    {kServercfg, "PWD", "", nullptr, nullptr, Initial::DefaultPassword},
    {kServercfg, "UKEY", nullptr, &Settings::ukey, nullptr},
    {kServercfg, "ServiceCert", nullptr, &Settings::serviceCert, nullptr},
};

// Backslashes become slashes; an empty folder stays empty, so the file name is then relative.
QString folderWithSlash(const QString& programFolder)
{
    QString folder = QDir::fromNativeSeparators(programFolder);
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The first-run text for a key. For a folder "C:/qv/", AutoDir becomes "C:/qv/Backup". PWD takes
// the default Settings' defaultDBPassword rather than its own empty creation text.
QString creationText(const Key& key, const QString& folder, const Settings& defaults)
{
    switch (key.initial) {
    case Initial::BackupFolder:
        return folder + QStringLiteral("Backup");
    case Initial::DefaultPassword:
        return defaults.defaultDBPassword;
    case Initial::Fixed:
        break;
    }
    return QString::fromUtf8(key.creation);
}

// The password is stored Base64-encoded by the network dialog, but the first run writes the default
// password as plain text. A value that does not decode to clean UTF-8 text is taken as it stands.
QString decodePassword(const QString& stored)
{
    // Decoding stops at the first invalid character and yields no value, instead of skipping the
    // character.
    const auto decoded =
        QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // A length that is not a multiple of 4, as with a three-character value, cannot be padded
    // Base64 and is kept as it is.
    if (!decoded || stored.size() % 4 != 0)
        return stored;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(*decoded);
    if (utf8.hasError())
        return stored;
    for (QChar c : text) {
        // A decoded result containing control characters is taken as plain text that merely
        // happened to decode.
        if (c.category() == QChar::Other_Control)
            return stored;
    }
    return text;
}

} // namespace

QString Settings::fileName(const QString& programFolder)
{
    return folderWithSlash(programFolder) + kFileName;
}

Settings Settings::read(const QString& programFolder)
{
    // Reads without writing; a missing file gives the first-run values.
    return readOrCreate(programFolder, false);
}

Settings Settings::load(const QString& programFolder)
{
    // Like read, but writes the first-run file when there is none.
    return readOrCreate(programFolder, true);
}

Settings Settings::readOrCreate(const QString& programFolder, bool create)
{
    const QString folder = folderWithSlash(programFolder);
    const Settings defaults;
    IniFile ini;
    ini.setOwnerOnly(true);
    // A file that exists but fails to load is not filled in, so every field keeps its Settings
    // default.
    if (!ini.load(fileName(folder)) && !QFile::exists(fileName(folder))) {
        // A missing file stands for its first-run values; only load() writes them down.
        for (const Key& key : kKeys) {
            if (key.creation)
                ini.setValue(key.section, QString::fromLatin1(key.key), creationText(key, folder, defaults));
        }
        if (create)
            ini.save();
    }

    Settings s;
    // Set before the loop so that a missing AutoDir key falls back to the Backup folder beside the
    // program.
    s.autoDir = folder + QStringLiteral("Backup");
    for (const Key& key : kKeys) {
        const QString name = QString::fromLatin1(key.key);
        // Each field's fallback is its current value; PWD has neither pointer and is skipped here.
        if (key.text)
            s.*key.text = ini.value(key.section, name, s.*key.text);
        else if (key.number)
            s.*key.number = ini.intValue(key.section, name, s.*key.number);
    }
    // By this point defaultDBPassword has been read from the file, so a missing PWD falls back to
    // that value.
    s.pwd = ini.contains(kServercfg, QStringLiteral("PWD"))
                ? decodePassword(ini.value(kServercfg, QStringLiteral("PWD")))
                : s.defaultDBPassword;
    return s;
}

void Settings::writeValue(const QString& programFolder, const QString& section, const QString& key,
                          const QString& value)
{
    IniFile ini;
    ini.setOwnerOnly(true);
    // A missing file is created with just this key. An existing file that fails to load throws
    // instead of being overwritten by a file holding one key.
    if (!ini.load(fileName(programFolder)) && QFile::exists(fileName(programFolder)))
        throw Error(QStringLiteral("无法读取配置文件 %1").arg(fileName(programFolder)), Error::Kind::Io);
    ini.setValue(section, key, value);
    ini.save();
}

int Settings::connectionMode(const QString& programFolder)
{
    IniFile ini;
    // Neither a missing nor an unreadable file is created here; both mean local mode.
    if (!ini.load(fileName(programFolder)))
        return kLocalMode;
    return ini.intValue(kSysSet, QStringLiteral("DBType"), kLocalMode);
}

} // namespace qv
