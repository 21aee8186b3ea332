// libFuzzer target: any bytes as what a client sends to the account-set service. The bytes are cut into
// request lines as the service cuts them (RequestLines) and each line is answered by the handler, once as
// for a client that may ask for backups and once as for one that may not. An answer is one line; a name that
// the handler holds is a file inside its data folder. The data folder holds "test.FDB", a folder "sub" with
// "inner.FDB" and a link "outside.FDB" to a file outside it.
#include "core/Error.h"
#include "services/accountsets/AccountServiceHandler.h"
#include "services/accountsets/RequestLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>

namespace {

QTemporaryDir* root = nullptr;
qv::AccountServiceHandler* handler = nullptr;
QString dataFolder;

void touch(const QString& path)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("not a database");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    root = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/qv-fuzz-accountline-XXXXXX"));
    dataFolder = root->path() + QStringLiteral("/data/");
    QDir().mkpath(dataFolder + QStringLiteral("sub"));
    touch(dataFolder + QStringLiteral("test.FDB"));
    touch(dataFolder + QStringLiteral("sub/inner.FDB"));
    touch(root->path() + QStringLiteral("/secret.FDB"));
    QFile::link(root->path() + QStringLiteral("/secret.FDB"), dataFolder + QStringLiteral("outside.FDB"));
    handler = new qv::AccountServiceHandler(dataFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qv::RequestLines lines;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Fed in two pieces, as bytes arrive from a socket.
    const qsizetype cut = size ? qsizetype(data[0]) % qsizetype(size) : 0;
    QStringList requests;
    bool overflow = false;
    for (const QByteArray& piece : {bytes.left(cut), bytes.mid(cut)}) {
        if (!lines.append(piece)) {
            overflow = true;
            break;
        }
        while (std::optional<QString> line = lines.next())
            requests << *line;
    }
    if (!overflow && lines.pending() > qv::RequestLines::kMaxPending)
        __builtin_trap();
    const QString canonicalFolder = QFileInfo(dataFolder).canonicalFilePath() + QLatin1Char('/');
    for (const QString& request : requests) {
        if (request.contains(QLatin1Char('\n')) || request.contains(QLatin1Char('\r')))
            __builtin_trap();
        // A credentials line either parses into a user without line ends or is refused.
        if (const auto access = qv::AccountServiceHandler::parseAuthLine(request))
            if (access->user.isEmpty() || access->user.contains(QLatin1Char('\n')) ||
                access->user.contains(QChar(0)))
                __builtin_trap();
        const qv::AccountServiceHandler::Credentials someone{QStringLiteral("SYSDBA"), QStringLiteral("x")};
        for (bool mayBackUp : {true, false}) {
            const QString answer =
                handler->answer(request, mayBackUp, mayBackUp ? std::optional(someone) : std::nullopt);
            if (answer.isEmpty() || answer.contains(QLatin1Char('\n')) || answer.contains(QLatin1Char('\r')))
                __builtin_trap();
        }
        const QString name = request.mid(3);
        if (handler->holds(name)) {
            const QString file =
                QFileInfo(dataFolder + name.trimmed() + QStringLiteral(".FDB")).canonicalFilePath();
            if (!file.startsWith(canonicalFolder) ||
                file.mid(canonicalFolder.size()).contains(QLatin1Char('/')))
                __builtin_trap();
        }
    }
    return 0;
}
