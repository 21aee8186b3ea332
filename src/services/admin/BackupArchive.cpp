#include "services/admin/BackupArchive.h"

#include "core/Error.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <zlib.h>

namespace qv {

namespace {

void putLength(QByteArray& out, quint64 length)
{
    const quint32 low = quint32(length & 0xffffffffu);
    for (int i = 0; i < 4; ++i)
        out.append(char((low >> (8 * i)) & 0xff));
}

quint32 takeLength(const QByteArray& in)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v |= quint32(quint8(in.at(i))) << (8 * i);
    return v;
}

} // namespace

QByteArray BackupArchive::compress(const QByteArray& file)
{
    QByteArray out;
    putLength(out, quint64(file.size()));
    z_stream z{};
    if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK)
        throw Error(QStringLiteral("备份失败。压缩库不能初始化。"), Error::Kind::Io);
    const uLong bound = deflateBound(&z, uLong(file.size()));
    out.resize(4 + qsizetype(bound));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.constData()));
    z.avail_in = uInt(file.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data() + 4);
    z.avail_out = uInt(bound);
    const int rc = deflate(&z, Z_FINISH);
    const uLong written = z.total_out;
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        throw Error(QStringLiteral("备份失败。"), Error::Kind::Io);
    out.resize(4 + qsizetype(written));
    return out;
}

QByteArray BackupArchive::decompress(const QByteArray& archive)
{
    if (archive.size() < 4)
        throw Error(QStringLiteral("恢复失败。"), Error::Kind::Invalid);
    const quint32 expected = takeLength(archive);
    QByteArray out;
    out.reserve(qsizetype(expected));
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw Error(QStringLiteral("恢复失败。"), Error::Kind::Io);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(archive.constData() + 4));
    z.avail_in = uInt(archive.size() - 4);
    char buffer[1 << 16];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_OK || rc == Z_STREAM_END)
            out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0)
            rc = Z_DATA_ERROR; // the stream ends before its end marker
    }
    const bool trailing = z.avail_in != 0;
    inflateEnd(&z);
    if (rc != Z_STREAM_END || trailing || quint32(quint64(out.size()) & 0xffffffffu) != expected)
        throw Error(QStringLiteral("恢复失败。"), Error::Kind::Invalid);
    return out;
}

void BackupArchive::compressFile(const QString& source, const QString& target)
{
    if (QFileInfo::exists(target))
        throw Error(QStringLiteral("备份文件已存在：%1").arg(target), Error::Kind::Invalid);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("备份失败。") + in.errorString(), Error::Kind::Io);
    const QByteArray archive = compress(in.readAll());
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(archive) != archive.size() || !out.commit())
        throw Error(QStringLiteral("备份失败。") + out.errorString(), Error::Kind::Io);
}

} // namespace qv
