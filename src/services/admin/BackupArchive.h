#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;

namespace qv {

// The backup file layout (".fbz"): the length of the account set file as an unsigned 32-bit little-endian
// number (its low 32 bits when the file is larger), then the file as one zlib stream at level 9.
// Decompression runs to the end of the zlib stream and only checks the stored length against the low
// 32 bits of what came out, so files above 4 GiB restore correctly.
class BackupArchive
{
public:
    // Called with the bytes done so far and the total.
    using Progress = std::function<void(qint64 done, qint64 total)>;
    // May change the first block read from the source (at least 64 bytes unless the source is shorter).
    using FirstBlock = std::function<void(QByteArray& block)>;

    // Compresses `size` bytes of `in` into `out`. Throws qv::Error (Io) when reading or writing fails or
    // the source ends early.
    static void compress(QIODevice& in, qint64 size, QIODevice& out, const FirstBlock& firstBlock = {},
                         const Progress& progress = {});
    // Decompresses `in` into `out` and returns the number of bytes written. Throws qv::Error (Parse)
    // for a file that is not in the layout, damaged or truncated, and (Io) when writing fails.
    static qint64 decompress(QIODevice& in, QIODevice& out, const Progress& progress = {});

    static QByteArray compress(const QByteArray& data);
    static QByteArray decompress(const QByteArray& data);
};

} // namespace qv
