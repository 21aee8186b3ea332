/*
 * Reads and writes the .fbz layout with zlib. compress() writes the 4-byte little-endian length,
 * then deflates the source in 1 MiB chunks, with an optional hook that can edit the first block
 * and an optional progress callback. decompress() reads the length and works out with
 * largestSize() how many bytes may come out. It then inflates chunk by chunk and refuses to write
 * beyond that bound. The QByteArray overloads run the same code over in-memory buffers, and zlib
 * state is released on both the normal and the throwing path.
 */
#include "services/admin/BackupArchive.h"

#include "core/Error.h"

#include <QBuffer>
#include <QIODevice>
#include <limits>
#include <zlib.h>

namespace qv {

namespace {

// The size of each read and of the output buffer: 1 MiB.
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
    // Size 0x12345678 is written as bytes 78 56 34 12. A size of 0x1_00000010 stores only 0x10.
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
            // Reads no more than what remains. For size 0 the empty first block already meets done
            // >= size, so the stream is still finished with Z_FINISH.
            QByteArray block = in.read(qMin(kChunk, size - done));
            if (block.isEmpty() && done < size)
                throw Error(QStringLiteral("读取文件失败，文件比预期短：") + in.errorString(),
                            Error::Kind::Io);
            // The hook sees only the first block. done is counted after it runs, so the bytes it
            // leaves are the ones compressed.
            if (first && firstBlock) {
                firstBlock(block);
                first = false;
            }
            done += block.size();
            flush = done >= size ? Z_FINISH : Z_NO_FLUSH;
            z.next_in = reinterpret_cast<Bytef*>(block.data());
            z.avail_in = uInt(block.size());
            // A completely filled output buffer may mean deflate has more to give, so the loop
            // repeats until some room is left over.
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
        // Frees the zlib state on any exception and rethrows it unchanged.
        deflateEnd(&z);
        throw;
    }
    deflateEnd(&z);
}

qint64 BackupArchive::storedLength(QIODevice& in)
{
    // peek() leaves the position unchanged; decompress() skips the four bytes itself.
    const QByteArray header = in.peek(4);
    if (header.size() != 4)
        return -1;
    return qint64(quint32(quint8(header[0])) | quint32(quint8(header[1])) << 8 |
                  quint32(quint8(header[2])) << 16 | quint32(quint8(header[3])) << 24);
}

qint64 BackupArchive::largestSize(quint32 stored, qint64 streamBytes, qint64 limit)
{
    qint64 bound = limit;
    // A small stream narrows the bound. 1000 stream bytes allow at most 1001 * 1032 = 1,033,032
    // bytes; the limit / kMaxInflation test keeps the product from overflowing.
    if (streamBytes >= 0 && streamBytes < bound / kMaxInflation)
        bound = (streamBytes + 1) * kMaxInflation;
    if (qint64(stored) > bound)
        return -1;
    // Rounds the slack down to a whole multiple of 2^32. With stored 100 and bound 1,033,032 the
    // result is 100. With bound 2^34 it is 100 + 3 * 2^32.
    return qint64(stored) + ((bound - qint64(stored)) >> 32 << 32);
}

qint64 BackupArchive::decompress(QIODevice& in, QIODevice& out, const Progress& progress, qint64 limit)
{
    const qint64 storedField = storedLength(in);
    if (storedField < 0 || in.skip(4) != 4)
        throw damaged(QStringLiteral("文件太短。"));
    const quint32 stored = quint32(storedField);
    const qint64 total = in.isSequential() ? 0 : in.size();
    const qint64 streamBytes = in.isSequential() ? -1 : in.size() - in.pos();
    // What the data may come to: beyond `most` it cannot be right (longer than its stream can give) or
    // is more than the caller allows.
    const qint64 most = largestSize(stored, streamBytes, limit);
    // The same bound without the caller's limit. If it is larger, the limit is what cut the data,
    // so the error is Overflow; otherwise it is Parse.
    const qint64 mostPossible = largestSize(stored, streamBytes, std::numeric_limits<qint64>::max());
    const auto tooLong = [&] {
        if (mostPossible > most)
            return Error(QStringLiteral("解压后的文件超过允许的 %1 字节。").arg(limit),
                         Error::Kind::Overflow);
        return damaged(QStringLiteral("解压后的长度与文件头不符。"));
    };
    // Refused before anything is written.
    if (most < 0)
        throw tooLong();

    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw Error(QStringLiteral("解压缩失败。"));
    QByteArray output(kChunk, Qt::Uninitialized);
    qint64 written = 0;
    int rc = Z_OK;
    try {
        while (rc != Z_STREAM_END) {
            QByteArray block = in.read(kChunk);
            // The input ended before zlib reached the end of the stream.
            if (block.isEmpty())
                throw damaged(QStringLiteral("压缩数据不完整。"));
            z.next_in = reinterpret_cast<Bytef*>(block.data());
            z.avail_in = uInt(block.size());
            while (z.avail_in > 0 && rc != Z_STREAM_END) {
                // One byte more than may come out: when it comes, the data is too long and nothing of
                // that output is written.
                const qint64 room = qMin(qint64(output.size()), most - written + 1);
                z.next_out = reinterpret_cast<Bytef*>(output.data());
                z.avail_out = uInt(room);
                rc = inflate(&z, Z_NO_FLUSH);
                if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR)
                    throw damaged(QString::fromLatin1(z.msg ? z.msg : "zlib"));
                const qint64 n = room - z.avail_out;
                if (written + n > most)
                    throw tooLong();
                writeAll(out, output.constData(), n);
                written += n;
                // Z_BUF_ERROR with input left and no output means inflate cannot move, so this
                // stops a loop that would never end. Room is always at least 1 because written
                // never exceeds most.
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
    // Only the low 32 bits are compared, so 2^32 + 100 bytes written matches a stored 100.
    if (quint32(quint64(written) & 0xffffffffu) != stored)
        throw damaged(QStringLiteral("解压后的长度与文件头不符。"));
    return written;
}

QByteArray BackupArchive::compress(const QByteArray& data)
{
    // QBuffer needs a non-const QByteArray, so the input is copied first.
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
    // Uses the default limit kMaxImageSize and no progress callback.
    decompress(in, out);
    return result;
}

} // namespace qv
