#include "services/import/XlsReader.h"

#include "core/Error.h"

#include <QFile>
#include <QFileInfo>
#include <freexl.h>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace qv {

namespace {

QString freexlText(int code)
{
    switch (code) {
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("文件中没有Excel工作簿");
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("文字编码无法识别");
    default:
        return QStringLiteral("文件结构无效（代码 %1）").arg(code);
    }
}

// libfreexl 1.0.6 (Debian 12) can read in front of a stack buffer while it converts a damaged sheet name or
// string of a crafted file, and that read sometimes crashes the process. The file is therefore first
// opened by freexl in a child process: a child that dies of a signal marks the file as damaged, and the
// program itself never runs freexl over it. True when the child opened and closed it normally (or when
// there is no child to ask, off POSIX).
bool freexlSurvives(const QByteArray& path)
{
#ifdef Q_OS_UNIX
    const pid_t child = ::fork();
    if (child < 0)
        return true; // no probe possible: the file is read as before
    if (child == 0) {
        const void* handle = nullptr;
        if (freexl_open(path.constData(), &handle) == FREEXL_OK) {
            unsigned int count = 0;
            freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
            for (unsigned int i = 0; i < count && i < 65535; ++i) {
                const char* name = nullptr;
                if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) != FREEXL_OK)
                    break;
            }
        }
        if (handle)
            freexl_close(handle);
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return true;
    }
    return !WIFSIGNALED(status);
#else
    Q_UNUSED(path);
    return true;
#endif
}

constexpr unsigned int kMaxXlsRows = 65536;
constexpr unsigned short kMaxXlsColumns = 256;
constexpr qint64 kMaxScannedBytes = 256LL * 1024 * 1024;

} // namespace

XlsReader::XlsReader(const QString& fileName, const SheetLimits& limits) : m_limits(limits)
{
    const QByteArray path = QFile::encodeName(fileName);
    if (QFileInfo::exists(fileName) && !freexlSurvives(path))
        throw Error(sheet::kDamaged + freexlText(-1), Error::Kind::Parse);
    const int rc = freexl_open(path.constData(), &m_handle);
    if (rc != FREEXL_OK) {
        if (m_handle)
            freexl_close(m_handle);
        m_handle = nullptr;
        if (rc == FREEXL_FILE_NOT_FOUND)
            throw Error(sheet::kCannotOpen + fileName, Error::Kind::Io);
        if (rc == FREEXL_BIFF_WORKBOOK_NOT_FOUND) {
            // A compound document without a workbook stream: an encrypted .xlsx keeps its package there.
            QFile f(fileName);
            if (f.open(QIODevice::ReadOnly) &&
                f.readAll().contains(QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e", 32)))
                throw Error(sheet::kEncrypted, Error::Kind::Parse);
        }
        throw Error(sheet::kDamaged + freexlText(rc), Error::Kind::Parse);
    }
    unsigned int info = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED) {
        freexl_close(m_handle);
        m_handle = nullptr;
        throw Error(sheet::kEncrypted, Error::Kind::Parse);
    }
    const QFileInfo f(fileName);
    unsigned int count = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        count = 0;
    for (unsigned int i = 0; i < count && i < 65535; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &name) != FREEXL_OK || !name)
            break;
        m_names << QString::fromUtf8(name);
    }
    if (f.size() <= kMaxScannedBytes) {
        QFile file(fileName);
        if (file.open(QIODevice::ReadOnly))
            m_scanner = std::make_unique<BiffScanner>(file.readAll());
    }
    if (m_names.isEmpty() && m_scanner && m_scanner->valid()) {
        m_names = m_scanner->sheetNames();
        m_scannerOnly = true;
    }
}

XlsReader::~XlsReader()
{
    if (m_handle)
        freexl_close(m_handle);
}

SheetTable XlsReader::read(int sheetIndex)
{
    if (sheetIndex < 0 || sheetIndex >= m_names.size())
        throw Error(sheet::kNoSheet, Error::Kind::NotFound);
    sheet::TableBuilder builder(m_names.at(sheetIndex), m_limits);
    // The scanner's cells: every cell when freexl could not read the workbook, else the formulas.
    auto addScanned = [&]() {
        if (!m_scanner)
            return;
        const QStringList names = m_scanner->sheetNames();
        const int index =
            names.size() == m_names.size() ? sheetIndex : int(names.indexOf(m_names.at(sheetIndex)));
        for (BiffScanner::Cell& c : m_scanner->cells(index, m_limits.maxCells)) {
            if (!m_scannerOnly && !c.formula)
                continue;
            if (c.noCachedValue)
                throw Error(sheet::kNoFormulaValue.arg(c.row + 1).arg(sheet::columnLetters(c.column)),
                            Error::Kind::Parse);
            if (c.cell.kind == SheetCell::Kind::Text && c.cell.text.size() > m_limits.maxTextChars)
                throw Error(sheet::kTooLarge, Error::Kind::Parse);
            builder.set(c.row, c.column, std::move(c.cell));
        }
    };
    if (m_scannerOnly) {
        addScanned();
        return builder.finish();
    }
    int rc = freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(sheetIndex));
    if (rc != FREEXL_OK)
        throw Error(sheet::kDamaged + freexlText(rc), Error::Kind::Parse);
    unsigned int rows = 0;
    unsigned short columns = 0;
    rc = freexl_worksheet_dimensions(m_handle, &rows, &columns);
    if (rc != FREEXL_OK)
        throw Error(sheet::kDamaged + freexlText(rc), Error::Kind::Parse);
    // The format holds at most 65,536 rows and 256 columns; a damaged file may claim billions of rows,
    // which would be walked cell by cell below.
    if (rows > kMaxXlsRows || columns > kMaxXlsColumns)
        throw Error(sheet::kDamaged + freexlText(FREEXL_ILLEGAL_CELL_ROW_COL), Error::Kind::Parse);
    if (columns == 0)
        rows = 0;
    qint64 textChars = 0;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(m_handle, r, c, &v) != FREEXL_OK)
                continue;
            SheetCell cell;
            switch (v.type) {
            case FREEXL_CELL_INT:
                cell = {SheetCell::Kind::Number, QString::number(v.value.int_value)};
                break;
            case FREEXL_CELL_DOUBLE:
                cell = {SheetCell::Kind::Number, sheet::numberText(v.value.double_value)};
                if (cell.text.isEmpty())
                    cell = {SheetCell::Kind::Error, QStringLiteral("#NUM!")};
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                if (v.value.text_value && *v.value.text_value) {
                    cell = {SheetCell::Kind::Text, QString::fromUtf8(v.value.text_value)};
                    textChars += cell.text.size();
                }
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                if (v.value.text_value)
                    cell = {SheetCell::Kind::Date, QString::fromUtf8(v.value.text_value)};
                break;
            default:
                break;
            }
            if (textChars > m_limits.maxTextChars)
                throw Error(sheet::kTooLarge, Error::Kind::Parse);
            builder.set(int(r), int(c), std::move(cell));
        }
    }
    addScanned();
    return builder.finish();
}

} // namespace qv
