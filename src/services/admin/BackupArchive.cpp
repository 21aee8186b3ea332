#include "services/admin/BackupArchive.h"

#include "core/Error.h"

#include <QBuffer>
#include <QIODevice>
#include <zlib.h>

namespace qv {

namespace {

constexpr qint64 kChunk = 1 << 20;

Error damaged(const QString& detail)
{
    return Error(QStringLiteral("备份文件已损坏：") + detail, Error::Kind::Parse);
}

void writeAll(QIODevice& out, const char* data, qint64 size)
{
    if (out.write(data, size) != size)
        throw Error(QStringLiteral("写入文件失败：") + out.errorString(), Error::Kind::Io);
}

} // namespace

void BackupArchive::compress(QIODevice& in, qint64 size, QIODevice& out, const FirstBlock& firstBlock,
                             const Progress& progress)
{
    const quint32 low = quint32(quint64(size) & 0xffffffffu);
    const char header[4] = {char(low & 0xff), char((low >> 8) & 0xff), char((low >> 16) & 0xff),
                            char((low >> 24) & 0xff)};
    writeAll(out, header, 4);

    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK)
        throw Error(QStringLiteral("压缩失败。"), Error::Kind::General);
    QByteArray output(kChunk, Qt::Uninitialized);
    qint64 done = 0;
    bool first = true;
    try {
        int flush = Z_NO_FLUSH;
        do {
            QByteArray block = in.read(qMin(kChunk, size - done));
            if (block.isEmpty() && done < size)
                throw Error(QStringLiteral("读取文件失败，文件比预期短：") + in.errorString(),
                            Error::Kind::Io);
            if (first && firstBlock) {
                firstBlock(block);
                first = false;
            }
            done += block.size();
            flush = done >= size ? Z_FINISH : Z_NO_FLUSH;
            z.next_in = reinterpret_cast<Bytef*>(block.data());
            z.avail_in = uInt(block.size());
            do {
                z.next_out = reinterpret_cast<Bytef*>(output.data());
                z.avail_out = uInt(output.size());
                const int rc = deflate(&z, flush);
                if (rc == Z_STREAM_ERROR)
                    throw Error(QStringLiteral("压缩失败。"));
                writeAll(out, output.constData(), output.size() - z.avail_out);
            } while (z.avail_out == 0);
            if (progress)
                progress(done, size);
        } while (flush != Z_FINISH);
    } catch (...) {
        deflateEnd(&z);
        throw;
    }
    deflateEnd(&z);
}

qint64 BackupArchive::decompress(QIODevice& in, QIODevice& out, const Progress& progress)
{
    const QByteArray header = in.read(4);
    if (header.size() != 4)
        throw damaged(QStringLiteral("文件太短。"));
    const quint32 stored = quint32(quint8(header[0])) | quint32(quint8(header[1])) << 8 |
                           quint32(quint8(header[2])) << 16 | quint32(quint8(header[3])) << 24;
    const qint64 total = in.isSequential() ? 0 : in.size();

    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw Error(QStringLiteral("解压缩失败。"));
    QByteArray output(kChunk, Qt::Uninitialized);
    qint64 written = 0;
    int rc = Z_OK;
    try {
        while (rc != Z_STREAM_END) {
            QByteArray block = in.read(kChunk);
            if (block.isEmpty())
                throw damaged(QStringLiteral("压缩数据不完整。"));
            z.next_in = reinterpret_cast<Bytef*>(block.data());
            z.avail_in = uInt(block.size());
            while (z.avail_in > 0 && rc != Z_STREAM_END) {
                z.next_out = reinterpret_cast<Bytef*>(output.data());
                z.avail_out = uInt(output.size());
                rc = inflate(&z, Z_NO_FLUSH);
                if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR)
                    throw damaged(QString::fromLatin1(z.msg ? z.msg : "zlib"));
                const qint64 n = output.size() - z.avail_out;
                writeAll(out, output.constData(), n);
                written += n;
                if (rc == Z_BUF_ERROR && z.avail_in > 0 && n == 0)
                    throw damaged(QStringLiteral("压缩数据无法解开。"));
            }
            if (progress)
                progress(in.pos(), total);
        }
    } catch (...) {
        inflateEnd(&z);
        throw;
    }
    inflateEnd(&z);
    if (quint32(quint64(written) & 0xffffffffu) != stored)
        throw damaged(QStringLiteral("解压后的长度与文件头不符。"));
    return written;
}

QByteArray BackupArchive::compress(const QByteArray& data)
{
    QByteArray source = data;
    QBuffer in(&source);
    in.open(QIODevice::ReadOnly);
    QByteArray result;
    QBuffer out(&result);
    out.open(QIODevice::WriteOnly);
    compress(in, source.size(), out);
    return result;
}

QByteArray BackupArchive::decompress(const QByteArray& data)
{
    QByteArray source = data;
    QBuffer in(&source);
    in.open(QIODevice::ReadOnly);
    QByteArray result;
    QBuffer out(&result);
    out.open(QIODevice::WriteOnly);
    decompress(in, out);
    return result;
}

} // namespace qv
