#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;

namespace qv {

// The backup file layout (".fbz"): the length of the account set file as an unsigned 32-bit little-endian
// number (its low 32 bits when the file is larger), then the file as one zlib stream at level 9.
//
// Decompression never writes more than the file can be. Its size is the stored length plus a multiple of
// 4 GiB; a multiple above zero is only possible when the compressed stream is long enough to inflate that
// far (zlib inflates at most 1032-fold) and when the result stays within the caller's limit. So a small
// file whose stream inflates far beyond its length field stops at that length, and a real account set
// above 4 GiB still restores.
class BackupArchive
{
public:
    // The most an account set file may be when it comes out of a backup.
    static constexpr qint64 kMaxImageSize = qint64(16) << 30;
    // zlib's largest inflation: one byte of a deflate stream gives at most 1032 bytes.
    static constexpr qint64 kMaxInflation = 1032;

    // Called with the bytes done so far and the total.
    using Progress = std::function<void(qint64 done, qint64 total)>;
    // May change the first block read from the source (at least 64 bytes unless the source is shorter).
    using FirstBlock = std::function<void(QByteArray& block)>;

    // Compresses `size` bytes of `in` into `out`. Throws qv::Error (Io) when reading or writing fails or
    // the source ends early.
    static void compress(QIODevice& in, qint64 size, QIODevice& out, const FirstBlock& firstBlock = {},
                         const Progress& progress = {});
    // Decompresses `in` into `out` and returns the number of bytes written, at most `limit`. Throws
    // qv::Error: Parse for a file that is not in the layout, damaged, truncated or longer than its length
    // field allows; Overflow when the file is longer than `limit` (nothing beyond `limit` is written);
    // Io when writing fails.
    static qint64 decompress(QIODevice& in, QIODevice& out, const Progress& progress = {},
                             qint64 limit = kMaxImageSize);

    // The length field at the current position of `in`, without consuming it; -1 when there is none.
    static qint64 storedLength(QIODevice& in);
    // The largest size that data with the length field `stored` can have when its zlib stream is
    // `streamBytes` long (-1: unknown) and the caller allows `limit` bytes: stored + k * 2^32 for the largest
    // such k; -1 when even `stored` is beyond either bound.
    static qint64 largestSize(quint32 stored, qint64 streamBytes, qint64 limit);

    static QByteArray compress(const QByteArray& data);
    static QByteArray decompress(const QByteArray& data);
};

} // namespace qv
