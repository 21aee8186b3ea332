#include "TestSupport.h"
#include "services/accountsets/AccountSetFactory.h"

#include "data/DatabaseBuilder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <stdexcept>

namespace qvtest {

TempHome::TempHome() : m_dir(std::make_unique<QTemporaryDir>(QDir::tempPath() + "/qvtest-XXXXXX"))
{
    if (!m_dir->isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TempHome::path() const
{
    return m_dir->path() + '/';
}

QString TempHome::file(const QString& relative) const
{
    return path() + relative;
}

bool isDaySince(const QDate& date, const QDate& since)
{
    return date.isValid() && date >= since && date <= QDate::currentDate();
}

namespace {

// The file that holds the account-set builder's code (the library in a shared build, the program itself in
// a static one), with its size and time: a new build of it may build a different account set.
QString builderFingerprint()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&qv::db::DatabaseBuilder::createAccountSet), &info) == 0 ||
        !info.dli_fname)
        return QString();
    const QFileInfo file(QString::fromLocal8Bit(info.dli_fname));
    const QByteArray key = file.absoluteFilePath().toUtf8() + '|' + QByteArray::number(file.size()) + '|' +
                           QByteArray::number(file.lastModified().toMSecsSinceEpoch());
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
}

// Builds the template account set at `path`.
void buildTemplate(const QString& path)
{
    qv::db::ConnectionParams p;
    p.database = path;
    qv::AccountSetFactory::create(p);
}

// The template every test program copies. Under CTest, QV_TEST_TEMPLATE_DIR names a folder that keeps it
// for the whole run, built by the first program that asks (the others wait for it) and built again after
// the library changes; a program started by hand builds its own.
QString templateAccountSet()
{
    static QTemporaryDir ownDir(QDir::tempPath() + "/qvtest-template-XXXXXX");
    const QString shared = qEnvironmentVariable("QV_TEST_TEMPLATE_DIR");
    const QString fingerprint = shared.isEmpty() ? QString() : builderFingerprint();
    if (fingerprint.isEmpty()) {
        const QString path = ownDir.path() + "/template.FDB";
        if (!QFileInfo::exists(path))
            buildTemplate(path);
        return path;
    }
    QDir().mkpath(shared);
    const QString path = shared + "/template-" + fingerprint + ".FDB";
    if (QFileInfo::exists(path))
        return path;
    QLockFile lock(shared + "/template.lock");
    lock.setStaleLockTime(0);
    if (!lock.lock())
        throw std::runtime_error("cannot lock the shared test template folder");
    if (!QFileInfo::exists(path)) {
        // Older templates go; the new one appears under its name only when it is complete.
        for (const QString& old : QDir(shared).entryList({"template-*.FDB", "building-*.FDB"}, QDir::Files))
            QFile::remove(shared + "/" + old);
        const QString building = shared + "/building-" + fingerprint + ".FDB";
        buildTemplate(building);
        if (!QFile::rename(building, path))
            throw std::runtime_error("cannot keep the shared test template");
    }
    return path;
}

} // namespace

QString createAccountSet(const TempHome& home, const QString& name)
{
    static const QString templatePath = templateAccountSet();
    QDir().mkpath(home.path() + "data");
    const QString target = home.path() + "data/" + name + ".FDB";
    if (!QFile::copy(templatePath, target))
        throw std::runtime_error("cannot copy the test account set");
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}

} // namespace qvtest
