// libFuzzer target: any bytes as a template document. Reading must refuse or succeed; a document that
// reads is written back, read again (it must be equal) and laid out over a small data set.
#include "core/Error.h"
#include "services/printing/ReportFile.h"
#include "services/printing/engine/ReportEngine.h"

#include <QGuiApplication>
#include <cstdlib>

namespace {
QGuiApplication* app = nullptr;

qv::db::Rows sampleRows()
{
    auto names = std::make_shared<const QStringList>(QStringList{"SPNAME", "SPQTY", "SPSN"});
    qv::db::Rows rows;
    for (int i = 0; i < 3; ++i)
        rows << qv::db::Row(names, {QStringLiteral("商品%1").arg(i), qv::Decimal::fromInt(i),
                                    QStringLiteral("690123456789")});
    return rows;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const qv::print::ReportDocument doc = qv::print::ReportFile::read(bytes);
        const qv::print::ReportDocument again =
            qv::print::ReportFile::read(qv::print::ReportFile::write(doc));
        if (!(again == doc))
            std::abort();
        qv::print::ReportInput input;
        input.master = input.detail = sampleRows();
        qv::print::ReportEngine::prepare(doc, input);
    } catch (const qv::Error&) {
        // refused: that is an answer
    }
    return 0;
}
