#pragma once

#include "data/Row.h"
#include "services/printing/engine/PreparedReport.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QPrinter;
class QLabel;
class QScrollArea;
class QToolButton;

namespace qv {

class Messenger;
class PreviewPageView;

// The preview of a prepared report: zoom, paging, print and export (PDF, PNG, JPEG pages).
class PrintPreviewDialog : public QDialog
{
    Q_OBJECT

public:
    PrintPreviewDialog(const print::PreparedReport& report, const QString& title, const QString& printerName,
                       Messenger& messenger, QWidget* parent = nullptr);

    int currentPage() const { return m_page; }
    int pageCount() const { return int(m_report.pages.size()); }
    double zoom() const { return m_zoom; }
    // The engine's warnings as the strip above the pages shows them (empty when there are none).
    QStringList warningLines() const;
    void showPage(int index);
    void setZoom(double zoom);
    // Prints (the print dialog when the printer is not installed) and reports printed() when it did.
    void printReport();
    // The rows the report printed (its detail dataset), for the spreadsheet export.
    void setData(const db::Rows& rows) { m_data = rows; }
    // Writes the report: ".pdf" one document, ".png"/".jpg" one image per page, ".xlsx" the data rows.
    // Errors go to the messenger.
    bool exportTo(const QString& path);

    // Replaces the print dialog (tests).
    std::function<bool(QPrinter&)> askPrinter;

Q_SIGNALS:
    void printed();

private:
    void exportClicked();
    void updateLabels();

    print::PreparedReport m_report;
    db::Rows m_data;
    QString m_title;
    QString m_printer;
    Messenger& m_messenger;
    int m_page = 0;
    double m_zoom = 1.0;
    PreviewPageView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QLabel* m_pageLabel = nullptr;
    QLabel* m_warnings = nullptr; // the engine's warnings, hidden when there are none
};

} // namespace qv
