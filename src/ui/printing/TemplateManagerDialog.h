#pragma once
// TfrmBillReport: "单据格式管理".

#include "data/Row.h"
#include "services/printing/PrintKind.h"
#include "services/printing/ReportInput.h"
#include "services/printing/TemplateStore.h"

#include <QDate>
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QPrinter;
class QPushButton;
class QTableWidget;

namespace qv {

class Messenger;
class PrintPreviewDialog;
class Session;
class ImportTemplateDialog;

// The print template manager: lists the templates of one print kind, binds the caller's data and
// previews, prints or designs the current template; imports, exports, renames, reorders, hides and
// deletes templates. After a bill was printed (in print mode or from the preview) it is marked printed.
class TemplateManagerDialog : public QDialog
{
    Q_OBJECT

public:
    enum class RunMode { Preview, Print, Design };

    TemplateManagerDialog(Session& session, Messenger& messenger, QWidget* parent = nullptr);

    // Fields of the manager.
    print::PrintKind MyBillType = print::PrintKind::btSXCH;
    QDate BeginDate;
    QDate EndDate;
    int printfclosefrm = 0;

    // The rows a report or the label printer prints (master and detail alike) for the first form of
    // ShowReport with a kind that is not a bill.
    void setReportRows(const db::Rows& rows) { m_reportRows = rows; }

    // Bill lists and reports: the kind and the bill code (empty for reports). False when the list or the
    // data could not be loaded ("载入报表数据出错：" was shown); the manager is then not shown.
    bool ShowReport(print::PrintKind kind, const QString& billCode);
    // Bill entry forms: their own header and line rows.
    bool ShowReport(print::PrintKind kind, const db::Rows& master, const db::Rows& detail);

    // The steps behind the buttons (the dialog's buttons call these).
    void loadList();
    void run(RunMode mode);
    void deleteTemplate();
    void changeOrder();
    void exportTemplate();
    void importTemplate();
    void renameTemplate();
    void setVisibleFlag(bool visible);
    void refillPrinters();
    void choosePrinter(const QString& name);
    void setCloseAfterPrint(bool keepOpen);
    void setShowHidden(bool showHidden);

    // What the window shows, for its callers and tests.
    QTableWidget* grid() const { return m_grid; }
    QComboBox* printerBox() const { return m_printers; }
    bool listOpen() const { return m_listOpen; }
    const QList<print::TemplateEntry>& entries() const { return m_entries; }
    bool selectTemplate(const QString& name);
    // How many times a run printed, and whether the last run closed the manager.
    int printedRuns() const { return m_printedRuns; }
    bool closedAfterRun() const { return m_closedAfterRun; }

    // The designer that edits the working file in design mode; returns after the designer closed. A
    // designer registers itself here; without one, 修改格式 says so and changes nothing.
    static std::function<void(QWidget* parent, const QString& workingFile)>& designer();

protected:
    // Seams for the modal parts: the preview, the print dialog, the import dialog and the save dialog.
    virtual void showPreview(PrintPreviewDialog& preview);
    virtual bool askPrinter(QPrinter& printer);
    virtual bool runImportDialog(ImportTemplateDialog& dialog);
    virtual QString askExportFile();
    virtual void openPrinterList();
    virtual void showModal();

private:
    bool bind(const QString& billCode);
    bool haveList();
    bool haveCurrent(QString& name);
    int currentRow() const;
    void fillGrid();
    void afterPrinted();
    void finishRun();
    print::ReportInput input();

    Session& m_session;
    Messenger& m_messenger;
    print::TemplateStore m_store;
    QList<print::TemplateEntry> m_entries;
    bool m_listOpen = false;
    db::Rows m_master;
    db::Rows m_detail;
    db::Rows m_reportRows;
    int m_printedRuns = 0;
    bool m_closedAfterRun = false;

    QTableWidget* m_grid = nullptr;
    QComboBox* m_printers = nullptr;
    QCheckBox* m_keepOpen = nullptr;
    QCheckBox* m_showHidden = nullptr;
};

} // namespace qv
