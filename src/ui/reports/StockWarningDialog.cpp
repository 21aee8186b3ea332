/*
 * Shows the stock-warnings report in a grid inside a fixed-size dialog and lets the user export
 * the rows to an .xlsx file. showIfAny is the usual entry point. It asks StockMaintenance whether
 * any warning exists, builds the dialog, fills the grid through load() and ReportRunner, and runs
 * the dialog modally only when rows came back. The grid's column layout is restored in showEvent
 * and saved in done. Both use the program folder and the object name as the key, so the object
 * name set in the constructor must stay stable.
 */
#include "ui/reports/StockWarningDialog.h"

#include "core/Error.h"
#include "services/export/SpreadsheetExport.h"
#include "core/Messenger.h"
#include "services/reports/ReportCatalogue.h"
#include "services/reports/ReportRunner.h"
#include "services/session/Session.h"
#include "services/stock/StockMaintenance.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/widgets/GridExport.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/UiFont.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

namespace {

// The catalogue result is dereferenced without a check, so the "stock-warnings" definition must be
// registered before any dialog is built.
const ReportDefinition& warningsReport()
{
    return *ReportCatalogue::find(QStringLiteral("stock-warnings"));
}

} // namespace

StockWarningDialog::StockWarningDialog(Session& session, Messenger& messenger, QWidget* parent)
    : QDialog(parent), m_session(session), m_messenger(messenger), m_grid(new GridView(this)),
      m_export(new QPushButton(QStringLiteral("导出EXCEL(&E)"), this))
{
    // The object name doubles as the key under which the grid layout is restored and saved.
    setObjectName(QStringLiteral("TfrmShowStockWarning"));
    setWindowTitle(QStringLiteral("库存警报簿"));
    setFont(programFont(9));
    setFixedSize(820, 460);
    auto* box = new QVBoxLayout(this);
    auto* note = new QLabel(kNote, this);
    note->setStyleSheet(QStringLiteral("color: #b00000;"));
    box->addWidget(note);
    m_grid->setObjectName(QStringLiteral("DBGrid"));
    m_grid->applySettings(session.settings());
    // Columns come from the report definition with empty parameters, so the headers exist even
    // before load() runs.
    m_grid->model()->setColumns(warningsReport().columns({}));
    box->addWidget(m_grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_export->setObjectName(QStringLiteral("BitBtn1"));
    buttons->addWidget(m_export);
    box->addLayout(buttons);
    connect(m_export, &QPushButton::clicked, this, [this] { guarded(m_messenger, {}, [this] { exportList(); }); });
}

int StockWarningDialog::load()
{
    // Runs the whole report with no parameters and replaces every grid row. The returned count
    // lets showIfAny skip an empty dialog.
    const ReportRunner runner(m_session.connection(), warningsReport(), {});
    m_grid->model()->setRows(runner.all());
    return m_grid->model()->rowCount();
}

void StockWarningDialog::exportList()
{
    if (m_grid->model()->rowCount() == 0) {
        m_messenger.warning(QStringLiteral("没有数据可导出。"));
        return;
    }
    // A chooser set through setFileChooser replaces the save dialog. Overwrite confirmation is off
    // because an existing file is refused further down instead.
    QString file = m_chooser ? m_chooser()
                             : QFileDialog::getSaveFileName(this, QStringLiteral("导出EXCEL"), QString(),
                                                            QStringLiteral("Excel文件类型 (*.xlsx)"), nullptr,
                                                            QFileDialog::DontConfirmOverwrite);
    // A cancelled or blank choice ends the export silently.
    if (file.trimmed().isEmpty())
        return;
    // The name goes through SpreadsheetExport before the existence check, so the check applies to
    // the name that is written.
    file = SpreadsheetExport::xlsxFileName(file);
    if (QFileInfo::exists(file)) {
        m_messenger.warning(QStringLiteral("该文件名已经存在了，请输入其它的文件名。"));
        return;
    }
    QString why;
    // The reason left in why is not shown; the user only gets one fixed failure message.
    if (!GridExport::toXlsx(m_grid->table(), QStringLiteral("StockWarning"), file, &why)) {
        m_messenger.error(QStringLiteral("导出文件失败，请您重新试一下次。"));
        return;
    }
    m_messenger.information(QStringLiteral("文件已经成功导出。"));
}

void StockWarningDialog::showEvent(QShowEvent* event)
{
    // The saved layout is applied before the base class handles the show.
    m_grid->restoreLayout(m_session.programFolder(), objectName());
    QDialog::showEvent(event);
}

void StockWarningDialog::done(int result)
{
    // A failure while saving the layout must not stop the dialog from closing, so any exception is
    // swallowed.
    try {
        m_grid->saveLayout(m_session.programFolder(), objectName());
    } catch (...) {
        // the layout is a convenience; closing goes on
    }
    QDialog::done(result);
}

void StockWarningDialog::showIfAny(Session& session, Messenger& messenger, QWidget* parent)
{
    // No dialog is built when the maintenance check finds no warning. The row count from load() is
    // still checked before exec, because the rows come from a separate report query.
    if (!StockMaintenance(session.connection()).hasWarnings())
        return;
    StockWarningDialog dialog(session, messenger, parent);
    if (dialog.load() > 0)
        dialog.exec();
}

} // namespace qv
