#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// The backup file (".fbz"): the uncompressed length as an unsigned 32-bit little-endian number (its low
// 32 bits for larger files), then the account-set file as one zlib stream at the highest level.
class BackupArchive
{
public:
    static QByteArray compress(const QByteArray& file);
    // Throws qv::Error when `archive` is not a whole backup (short, damaged, or of another length).
    static QByteArray decompress(const QByteArray& archive);

    // Reads `source`, compresses it and writes `target` through a temporary file beside it, so that a
    // failed run never leaves a half-written backup under the final name. Refuses an existing target.
    static void compressFile(const QString& source, const QString& target);
};

} // namespace qv
