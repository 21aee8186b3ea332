#pragma once

#include "services/import/WorkbookReader.h"

#include <QHash>
#include <QList>

typedef struct zip zip_t;

namespace qv {

// .xlsx workbooks through libzip and QXmlStreamReader: the package's relationships lead to the workbook,
// its worksheets, the shared strings and the styles. Every part is streamed from the archive in small
// pieces, so a worksheet of any size needs memory only for the cells it keeps.
class XlsxReader final : public WorkbookReader
{
public:
    XlsxReader(const QString& fileName, const SheetLimits& limits);
    ~XlsxReader() override;

    Format format() const override { return Format::Xlsx; }
    QStringList sheetNames() const override { return m_names; }
    SheetTable read(int sheetIndex) override;

private:
    struct Style
    {
        sheet::DateKind dateKind = sheet::DateKind::None;
        int zeroWidth = 0;
    };

    QHash<QString, QString> readRelationships(const QString& partPath);
    void readWorkbook(const QString& partPath);
    void readSharedStrings(const QString& partPath);
    void readStyles(const QString& partPath);

    zip_t* m_zip = nullptr;
    SheetLimits m_limits;
    QStringList m_names;
    QStringList m_sheetParts;
    QList<QString> m_strings;
    QList<Style> m_styles;
    bool m_date1904 = false;
    bool m_stringsRead = false;
    QString m_stringsPart;
    qint64 m_textChars = 0;
};

} // namespace qv
