/*
 * Lists the stored print templates of one print kind and runs the chosen one. ShowReport loads the
 * list from m_store and binds the master and detail rows, either from a bill code, from given rows
 * or from m_reportRows, before showing the dialog modally. run reads the chosen template and
 * either opens the designer on a working copy and stores the result, shows a preview, or prints
 * directly. The list and entries are valid only while m_listOpen is true: loadList sets it and
 * closing the dialog clears it. The printer, the keep-open choice and the show-hidden choice are
 * saved through PrintSettings in the program folder.
 */
#include "ui/printing/TemplateManagerDialog.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/printing/PrintData.h"
#include "services/printing/PrintSettings.h"
#include "services/printing/ReportFile.h"
#include "services/printing/engine/ReportEngine.h"
#include "services/session/Session.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/dialogs/WaitWindow.h"
#include "ui/printing/ImportTemplateDialog.h"
#include "ui/printing/PrintPreviewDialog.h"
#include "ui/printing/ReportPrinter.h"
#include "ui/printing/designer/TemplateDesignerDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>

namespace qv {

namespace {
const QString kNoRecords = QStringLiteral("没有报表记录");
const QString kChooseReport = QStringLiteral("请选择报表");

// The printer list: typing is disabled, opening it refills it from the system first.
class PrinterBox : public QComboBox
{
public:
    // Called on every popup, before the list opens, so the list always shows the printers
    // installed at that moment.
    std::function<void()> beforePopup;
    explicit PrinterBox(QWidget* parent) : QComboBox(parent)
    {
        // The box is editable only so that setEditText can show a saved printer name that is not
        // in the list. The read-only line edit means the user cannot type a name.
        setEditable(true);
        lineEdit()->setReadOnly(true);
    }
    void showPopup() override
    {
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};
} // namespace

// The hook is a function-local static shared by every instance. When it is set, a design run calls
// it with the working file path instead of opening TemplateDesignerDialog.
std::function<void(QWidget*, const QString&)>& TemplateManagerDialog::designer()
{
    static std::function<void(QWidget*, const QString&)> hook;
    return hook;
}

TemplateManagerDialog::TemplateManagerDialog(Session& session, Messenger& messenger, QWidget* parent)
    : QDialog(parent), m_session(session), m_messenger(messenger), m_store(session.connection())
{
    setObjectName(QStringLiteral("frmBillReport"));
    setWindowTitle(QStringLiteral("单据格式管理"));
    setFixedSize(640, 460);
    auto* layout = new QVBoxLayout(this);

    auto* panel = new QGridLayout;
    // Each button runs its action through guarded with no prefix. Actions that need a specific
    // error box wrap their own steps again.
    auto button = [&](const char* name, const QString& text, int row, int col, std::function<void()> work) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumHeight(30);
        connect(b, &QPushButton::clicked, this, [this, work] { guarded(m_messenger, QString(), work); });
        panel->addWidget(b, row, col);
    };
    button("btnPreview", QStringLiteral("打印预览"), 0, 0, [this] { run(RunMode::Preview); });
    button("btnPrint", QStringLiteral("直接打印"), 0, 1, [this] { run(RunMode::Print); });
    button("btnDesign", QStringLiteral("修改格式"), 0, 2, [this] { run(RunMode::Design); });
    button("btnDelete", QStringLiteral("删除格式"), 0, 3, [this] { deleteTemplate(); });
    button("btnOrder", QStringLiteral("更改序号"), 0, 4, [this] { changeOrder(); });
    button("btnExport", QStringLiteral("导出格式"), 1, 0, [this] { exportTemplate(); });
    button("btnImport", QStringLiteral("导入格式"), 1, 1, [this] { importTemplate(); });
    button("btnRename", QStringLiteral("更改名称"), 1, 2, [this] { renameTemplate(); });
    button("btnShow", QStringLiteral("显示该格式"), 1, 3, [this] { setVisibleFlag(true); });
    button("btnHide", QStringLiteral("隐藏该格式"), 1, 4, [this] { setVisibleFlag(false); });
    layout->addLayout(panel);

    auto* printerRow = new QHBoxLayout;
    printerRow->addWidget(new QLabel(QStringLiteral("当前打印机"), this));
    auto* box = new PrinterBox(this);
    box->setObjectName(QStringLiteral("ComboBox1"));
    box->beforePopup = [this] { refillPrinters(); };
    m_printers = box;
    printerRow->addWidget(m_printers, 1);
    layout->addLayout(printerRow);

    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("gdReport"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("序号"), QStringLiteral("报表格式"), QStringLiteral("状态")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grid->setColumnWidth(0, 60);
    m_grid->setColumnWidth(2, 70);
    // A double-click on any cell previews the current template, exactly as the preview button
    // does.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this,
            [this] { guarded(m_messenger, QString(), [this] { run(RunMode::Preview); }); });
    layout->addWidget(m_grid, 1);

    auto* checks = new QHBoxLayout;
    m_keepOpen = new QCheckBox(QStringLiteral("打印不关闭本窗口"), this);
    m_keepOpen->setObjectName(QStringLiteral("chkKeepOpen"));
    m_showHidden = new QCheckBox(QStringLiteral("显示隐藏报表"), this);
    m_showHidden->setObjectName(QStringLiteral("chkShowHidden"));
    checks->addWidget(m_keepOpen);
    checks->addWidget(m_showHidden);
    checks->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    checks->addWidget(close);
    layout->addLayout(checks);

    // The printer is shown as saved, even if it is not installed. A printfclosefrm of 1 checks the
    // keep-open box, and a reportsstate of 1 checks show-hidden.
    const print::PrintSettings settings = print::PrintSettings::load(m_session.programFolder());
    m_printers->setEditText(settings.printer);
    printfclosefrm = settings.printfclosefrm;
    m_keepOpen->setChecked(settings.printfclosefrm == 1);
    m_showHidden->setChecked(settings.reportsstate == 1);
    connect(m_keepOpen, &QCheckBox::clicked, this,
            [this](bool on) { guarded(m_messenger, QString(), [&] { setCloseAfterPrint(on); }); });
    connect(m_showHidden, &QCheckBox::clicked, this, [this](bool on) {
        guarded(m_messenger, QStringLiteral("载入报表数据出错："), [&] { setShowHidden(on); });
    });
    // Choosing a printer from the list also saves it immediately.
    connect(m_printers, &QComboBox::activated, this, [this](int i) {
        guarded(m_messenger, QString(), [&] { choosePrinter(m_printers->itemText(i)); });
    });
    connect(this, &QDialog::finished, this, [this] {
        // Once the dialog has closed, haveList and importTemplate refuse to act until loadList
        // runs again.
        m_listOpen = false; // closing the dialog closes the list
        m_entries.clear();
    });
}

// ---- showing ------------------------------------------------------------------------------------

bool TemplateManagerDialog::ShowReport(print::PrintKind kind, const QString& billCode)
{
    MyBillType = kind;
    bool bound = false;
    // If loading or binding throws, the error box shows and the dialog is never shown. The result
    // is true only when both steps succeeded and the modal run has ended.
    if (!guarded(m_messenger, sameBox(Notice::Box::Error, QStringLiteral("载入报表数据出错：")),
                 [&] {
                     loadList();
                     bound = bind(billCode);
                 }) ||
        !bound)
        return false;
    showModal();
    return true;
}

bool TemplateManagerDialog::ShowReport(print::PrintKind kind, const db::Rows& master, const db::Rows& detail)
{
    MyBillType = kind;
    if (!guarded(m_messenger, sameBox(Notice::Box::Error, QStringLiteral("载入报表数据出错：")),
                 [&] { loadList(); }))
        return false;
    // These rows are used as given, and bind is not called, so the bill code lookup is skipped.
    m_master = master;
    m_detail = detail;
    showModal();
    return true;
}

bool TemplateManagerDialog::bind(const QString& billCode)
{
    // For a bill kind, master and detail are loaded for the bill code. For any other kind, both
    // are the rows given to setReportRows, which is how BarcodeLabelDialog supplies its labels.
    if (const auto bill = print::PrintKinds::billKind(MyBillType)) {
        const print::ReportInput in = print::PrintData::forBill(m_session, *bill, billCode);
        m_master = in.master;
        m_detail = in.detail;
    } else {
        m_master = m_reportRows;
        m_detail = m_reportRows;
    }
    return true;
}

void TemplateManagerDialog::loadList()
{
    WaitGuard wait(QStringLiteral("正在载入模版文件..."));
    // The hidden templates are requested only when show-hidden is checked. m_listOpen is set only
    // after the store call returns, so a failed load leaves it unchanged.
    m_entries = m_store.list(int(MyBillType), m_showHidden->isChecked());
    m_listOpen = true;
    fillGrid();
}

void TemplateManagerDialog::fillGrid()
{
    m_grid->setRowCount(int(m_entries.size()));
    for (int r = 0; r < m_entries.size(); ++r) {
        const auto& e = m_entries[r];
        m_grid->setItem(r, 0, new QTableWidgetItem(QString::number(e.orderNo)));
        m_grid->setItem(r, 1, new QTableWidgetItem(e.name));
        m_grid->setItem(r, 2,
                        new QTableWidgetItem(e.visible ? QStringLiteral("显示") : QStringLiteral("隐藏")));
    }
    // The first row is selected after each load, so currentRow has a row whenever there are
    // entries.
    if (!m_entries.isEmpty())
        m_grid->selectRow(0);
}

// On a match, the row and its name cell become current, so later actions use it. It returns false
// when the name is not in the loaded list, for example when it is hidden and show-hidden is off.
bool TemplateManagerDialog::selectTemplate(const QString& name)
{
    for (int r = 0; r < m_entries.size(); ++r)
        if (m_entries[r].name == name) {
            m_grid->selectRow(r);
            m_grid->setCurrentCell(r, 1);
            return true;
        }
    return false;
}

int TemplateManagerDialog::currentRow() const
{
    const int r = m_grid->currentRow();
    // When the grid has no valid current row, row 0 is used if there are entries. -1 is returned
    // only when the list is empty.
    return r >= 0 && r < m_entries.size() ? r : (m_entries.isEmpty() ? -1 : 0);
}

bool TemplateManagerDialog::haveList()
{
    if (!m_listOpen || m_entries.isEmpty()) {
        m_messenger.information(kNoRecords);
        return false;
    }
    return true;
}

bool TemplateManagerDialog::haveCurrent(QString& name)
{
    if (!haveList())
        return false;
    const int r = currentRow();
    // The name is trimmed, so an entry whose name is blank asks the user to choose a report
    // instead of running it.
    name = r < 0 ? QString() : m_entries[r].name.trimmed();
    if (name.isEmpty()) {
        m_messenger.information(kChooseReport);
        return false;
    }
    return true;
}

print::ReportInput TemplateManagerDialog::input()
{
    print::ReportInput in;
    in.master = m_master;
    in.detail = m_detail;
    // Every run gets fresh copies of the bound rows with the session variables and the BeginDate
    // and EndDate range added, so a designer or preview cannot change m_master or m_detail.
    print::PrintData::setVariables(m_session, in, BeginDate, EndDate);
    return in;
}

// ---- running a template -------------------------------------------------------------------------

void TemplateManagerDialog::run(RunMode mode)
{
    QString name;
    // Cleared first so that a run stopped by a missing template leaves it false.
    m_closedAfterRun = false;
    if (!haveCurrent(name))
        return;
    // A run without a printer chosen ends at the printer list; every other run, failed or not, is finished.
    bool noPrinter = false;
    guarded(m_messenger, sameBox(Notice::Box::Error, QStringLiteral("错误信息：")), [&] {
        QString encodingNote;
        // Any encoding note from reading the template is kept, so a preview or print run can show
        // it as the first warning.
        const print::ReportDocument doc = print::ReportFile::read(m_store.document(name), &encodingNote);
        if (mode == RunMode::Design) {
            // The designer works on a file, so the stored document is written to Reports/temp.fr3
            // in the program folder and read back before the designer opens.
            const QString folder = m_session.programFolder() + QStringLiteral("Reports");
            QDir().mkpath(folder);
            const QString working = folder + QStringLiteral("/temp.fr3");
            print::ReportFile::writeFile(doc, working);
            print::ReportFile::readFile(working);
            if (designer()) {
                designer()(this, working);
            } else {
                TemplateDesignerDialog dialog(working, input(), m_messenger, this);
                runDesigner(dialog);
            }
            // After the designer closes, the whole working file is stored back under the same
            // name, whether or not it changed. The list is then reloaded and the template
            // reselected.
            QFile f(working);
            if (!f.open(QIODevice::ReadOnly))
                throw Error(QStringLiteral("不能读取 %1").arg(working), Error::Kind::Io);
            m_store.saveDocument(name, f.readAll());
            loadList();
            selectTemplate(name);
            return;
        }
        print::PreparedReport report = print::ReportEngine::prepare(doc, input());
        if (!encodingNote.isEmpty())
            report.warnings.prepend(encodingNote);
        if (mode == RunMode::Preview) {
            PrintPreviewDialog preview(report, name, m_printers->currentText(), m_messenger, this);
            // The preview's print button asks through this dialog's askPrinter, so both paths to
            // printing use the same printer prompt.
            preview.askPrinter = [this](QPrinter& p) { return askPrinter(p); };
            // The detail rows are what the preview's spreadsheet export writes.
            preview.setData(m_detail);
            connect(&preview, &PrintPreviewDialog::printed, this, [this] { afterPrinted(); });
            showPreview(preview);
        } else {
            const QString printer = m_printers->currentText().trimmed();
            // With no printer chosen, the printer list is opened and noPrinter is set, so
            // finishRun is skipped and the dialog stays open for the choice.
            if (printer.isEmpty()) {
                m_messenger.warning(QStringLiteral("请选择打印机。"), QStringLiteral("系统警告"));
                openPrinterList();
                noPrinter = true;
                return;
            }
            // The list is refilled and the typed name restored before printing, so the box shows
            // the installed printers. ReportPrinter still decides whether the name is installed.
            refillPrinters();
            m_printers->setEditText(printer);
            if (ReportPrinter::print(report, printer, this, [this](QPrinter& p) { return askPrinter(p); }))
                afterPrinted();
        }
    });
    // Every other outcome, including a failed run or a preview closed without printing, goes
    // through finishRun.
    if (!noPrinter)
        finishRun();
}

void TemplateManagerDialog::afterPrinted()
{
    // The counter goes up on every print, while the printed mark below is set only for a bill kind
    // whose first master row has a BILLCODE.
    ++m_printedRuns;
    if (!print::PrintKinds::billKind(MyBillType) || m_master.isEmpty())
        return;
    const db::Row& row = m_master.first();
    if (!row.has(QStringLiteral("BILLCODE")))
        return;
    try {
        print::PrintData::markPrinted(m_session, MyBillType, row.text(QStringLiteral("BILLCODE")));
    } catch (const Error&) {
        // the printed flag is a convenience: printing succeeded whatever happens to it
    }
}

void TemplateManagerDialog::finishRun()
{
    // Only a printfclosefrm of exactly 1 keeps the dialog open. Any other value closes it after
    // the run, and accept is called only when the dialog is actually showing.
    m_closedAfterRun = printfclosefrm != 1;
    if (m_closedAfterRun && isVisible())
        accept();
}

void TemplateManagerDialog::showModal()
{
    // The modal steps are kept in single methods like this one: each shows its dialog and returns
    // when the user closes it.
    exec();
}

void TemplateManagerDialog::runDesigner(TemplateDesignerDialog& designer)
{
    designer.exec();
}

void TemplateManagerDialog::showPreview(PrintPreviewDialog& preview)
{
    preview.exec();
}

bool TemplateManagerDialog::askPrinter(QPrinter& printer)
{
    QPrintDialog dialog(&printer, this);
    return dialog.exec() == QDialog::Accepted;
}

bool TemplateManagerDialog::runImportDialog(ImportTemplateDialog& dialog)
{
    // The result is FisSelect, so only an import that passed every check counts. Closing the
    // dialog any other way reads as cancelled.
    dialog.exec();
    return dialog.FisSelect;
}

QString TemplateManagerDialog::askExportFile()
{
    return QFileDialog::getSaveFileName(this, QStringLiteral("导出格式"), QString(),
                                        QStringLiteral("报表格式文件 (*.fr3)"));
}

void TemplateManagerDialog::openPrinterList()
{
    m_printers->showPopup();
}

// ---- template actions ---------------------------------------------------------------------------

void TemplateManagerDialog::deleteTemplate()
{
    QString name;
    if (!haveCurrent(name))
        return;
    if (!m_messenger.question(QStringLiteral("是否要删除？"), QStringLiteral("系统询问")))
        return;
    guarded(m_messenger, sameBox(Notice::Box::Error, QStringLiteral("删除失败：")), [&] {
        // The store is given both the name and the entry's type. The list is reloaded afterwards,
        // so the grid's rows and m_entries stay matched.
        m_store.remove(name, m_entries[currentRow()].type);
        loadList();
    });
}

void TemplateManagerDialog::changeOrder()
{
    QString name;
    if (!haveCurrent(name))
        return;
    QString value;
    if (!m_messenger.input(QStringLiteral("更改序号"), QStringLiteral("请输入序号数字："), value) ||
        value.trimmed().isEmpty())
        return;
    bool ok = false;
    // The input is trimmed before parsing. For example, " 12 " gives 12, while "1.5" or "a" shows
    // the not-a-number message.
    const int order = value.trimmed().toInt(&ok);
    if (!ok) {
        m_messenger.information(QStringLiteral("不是合法的数字，请输入数字。"));
        return;
    }
    const int r = currentRow();
    // An unchanged number skips the store call.
    if (order == m_entries[r].orderNo)
        return;
    guarded(m_messenger, sameBox(Notice::Box::Error, QStringLiteral("修改失败：")), [&] {
        // Only the current row's number cell is updated, and the rows are not re-sorted until the
        // next loadList.
        m_store.setOrder(name, order);
        m_entries[r].orderNo = order;
        m_grid->item(r, 0)->setText(QString::number(order));
    });
}

void TemplateManagerDialog::renameTemplate()
{
    QString name;
    if (!haveCurrent(name))
        return;
    // The input starts from the stored, untrimmed name. An empty result or one equal to the
    // trimmed current name changes nothing.
    QString value = m_entries[currentRow()].name;
    if (!m_messenger.input(QStringLiteral("更改名称"), QStringLiteral("请输入报表名称："), value))
        return;
    const QString newName = value.trimmed();
    if (newName.isEmpty() || newName == name)
        return;
    guarded(m_messenger, sameBox(Notice::Box::Error, QStringLiteral("更改失败：")), [&] {
        m_store.rename(name, newName);
        const int r = currentRow();
        m_entries[r].name = newName;
        m_grid->item(r, 1)->setText(newName);
    });
}

void TemplateManagerDialog::setVisibleFlag(bool visible)
{
    QString name;
    if (!haveCurrent(name))
        return;
    guarded(m_messenger, sameBox(Notice::Box::Error, QStringLiteral("修改失败：")), [&] {
        // The row is updated in place, even when hiding it. A hidden template therefore stays
        // listed until the next loadList when show-hidden is off.
        m_store.setVisible(name, visible);
        const int r = currentRow();
        m_entries[r].visible = visible;
        m_grid->item(r, 2)->setText(visible ? QStringLiteral("显示") : QStringLiteral("隐藏"));
    });
}

void TemplateManagerDialog::exportTemplate()
{
    QString name;
    if (!haveCurrent(name))
        return;
    QString path = askExportFile();
    if (path.isEmpty())
        return;
    // The suffix check ignores case, so "A.FR3" is kept as is, while "a.txt" becomes "a.txt.fr3".
    if (QFileInfo(path).suffix().toLower() != QStringLiteral("fr3"))
        path += QStringLiteral(".fr3");
    guarded(m_messenger, sameBox(Notice::Box::Error, QStringLiteral("导出失败：")), [&] {
        const QByteArray doc = m_store.document(name);
        QFile f(path);
        // The stored bytes are written unchanged. A failed open, a short write or a failed flush
        // throws with the file's own error text.
        if (!f.open(QIODevice::WriteOnly) || f.write(doc) != doc.size() || !f.flush())
            throw Error(f.errorString(), Error::Kind::Io);
        m_messenger.information(QStringLiteral("已成功导出到：") + path);
    });
}

void TemplateManagerDialog::importTemplate()
{
    // Import needs a loaded list, so it is refused after the dialog has closed or when no load has
    // succeeded.
    if (!m_listOpen) {
        m_messenger.information(QStringLiteral("当前数据集不可用，请重新打开软件重试"));
        return;
    }
    // The name check asks the store directly, so names of hidden templates not shown in the grid
    // also count as taken.
    ImportTemplateDialog dialog(
        m_messenger, [this](const QString& n) { return m_store.exists(n); }, this);
    if (!runImportDialog(dialog))
        return;
    guarded(m_messenger, sameBox(Notice::Box::Error, QStringLiteral("导入失败：")), [&] {
        QFile f(dialog.fileName());
        if (!f.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("选择的格式文件已不存在，请重新选择。"), Error::Kind::Io);
        // The file is opened again because it may have gone since the import dialog checked it. A
        // file larger than kMaxBytes is refused before anything is read.
        if (f.size() > print::ReportFile::kMaxBytes)
            throw Error(QStringLiteral("文件太大。"), Error::Kind::Parse);
        // the document is read before anything is stored: a damaged file changes nothing
        // a new template goes last: the one printed so far stays the default
        const QString note = m_store.insert(dialog.templateName(), int(MyBillType), f.readAll());
        loadList();
        selectTemplate(dialog.templateName());
        // Any note returned by the insert is shown above the success message.
        m_messenger.information((note.isEmpty() ? QString() : note + QLatin1Char('\n')) +
                                QStringLiteral("导入成功，如需更改显示顺序，可点击更改序号进行排序"));
    });
}

// ---- printer and settings -----------------------------------------------------------------------

void TemplateManagerDialog::refillPrinters()
{
    // Clearing the box would blank its text, so the current printer name is kept and put back. If
    // getting the printers fails, the name is still restored.
    const QString text = m_printers->currentText();
    guarded(m_messenger, sameBox(Notice::Box::Error, QStringLiteral("获取打印机失败：")), [&] {
        const QStringList names = ReportPrinter::installedPrinters();
        m_printers->clear();
        m_printers->addItems(names);
    });
    m_printers->setEditText(text);
}

void TemplateManagerDialog::choosePrinter(const QString& name)
{
    m_printers->setEditText(name.trimmed());
    // The trimmed name is both shown and saved, so the next dialog starts with this printer.
    print::PrintSettings::savePrinter(m_session.programFolder(), name.trimmed());
}

void TemplateManagerDialog::setCloseAfterPrint(bool keepOpen)
{
    // The checkbox is set here too, so a direct call keeps the box and printfclosefrm in
    // agreement.
    m_keepOpen->setChecked(keepOpen);
    printfclosefrm = keepOpen ? 1 : 0;
    print::PrintSettings::saveCloseAfterPrint(m_session.programFolder(), printfclosefrm);
}

void TemplateManagerDialog::setShowHidden(bool showHidden)
{
    m_showHidden->setChecked(showHidden);
    print::PrintSettings::saveShowHidden(m_session.programFolder(), showHidden ? 1 : 0);
    // The choice is saved before the reload, so a failed reload still keeps it.
    loadList();
}

} // namespace qv
