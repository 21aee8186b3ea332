// libFuzzer target: any bytes as a ".fbz" backup file. Restoring must refuse a damaged file or give back
// the account set; what it gives back, compressed again, must restore to the same bytes.
#include "core/Error.h"
#include "services/admin/BackupArchive.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray restored;
    try {
        restored = qv::BackupArchive::decompress(bytes);
    } catch (const qv::Error&) {
        return 0; // refused: an answer
    }
    if (qv::BackupArchive::decompress(qv::BackupArchive::compress(restored)) != restored)
        __builtin_trap();
    return 0;
}
