// libFuzzer target: any bytes as SysSet.ini. The settings are read as at start-up; the file is then read as
// an INI file, one key is changed, the file saved and read again: the changed key must read back as
// written and every other key of the file as it read before.
#include "core/Error.h"
#include "services/session/IniFile.h"
#include "services/session/Settings.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <unistd.h>

namespace {

QString folder()
{
    static const QString dir = [] {
        const QString d = QStringLiteral("/tmp/qv-fuzz-sysset-%1/").arg(getpid());
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString file = qv::Settings::fileName(folder());
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    try {
        const qv::Settings s = qv::Settings::read(folder());
        (void)qv::Settings::connectionMode(folder());
        if (s.iPageSize < 0 && s.pageCount < 0)
            (void)s.ime.size();
    } catch (const qv::Error&) {
        // refused: an answer
    }

    qv::IniFile ini;
    if (!ini.load(file))
        return 0;
    QList<std::tuple<QString, QString, QString>> before;
    for (const QString& section : {QStringLiteral("SysSet"), QStringLiteral("FloatSet"), QStringLiteral("Servercfg")})
        for (const QString& key : ini.keys(section))
            before.append({section, key, ini.value(section, key)});
    // A value taken from the input itself, so that odd characters reach the writer.
    const QString written = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(qMin<size_t>(size, 40)));
    try {
        ini.setValue(QStringLiteral("SysSet"), QStringLiteral("PageCount"), written);
        ini.save();
    } catch (const qv::Error&) {
        return 0;
    }
    qv::IniFile again;
    if (!again.load(file))
        __builtin_trap();
    QString expected = written;
    expected.replace(QLatin1String("\r\n"), QLatin1String(" "))
        .replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (again.value(QStringLiteral("SysSet"), QStringLiteral("PageCount")) != expected.trimmed())
        __builtin_trap();
    for (const auto& [section, key, value] : before) {
        if (section.compare(QLatin1String("SysSet"), Qt::CaseInsensitive) == 0 &&
            key.compare(QLatin1String("PageCount"), Qt::CaseInsensitive) == 0)
            continue;
        if (again.value(section, key) != value)
            __builtin_trap();
    }
    return 0;
}
