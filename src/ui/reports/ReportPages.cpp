/*
 * Maps report form names to windows: formNames takes every catalogue report except
 * "stock-warnings", create builds a StockViewPage for TfrmViewStock and a ReportPage for any other
 * listed name, and registerAll gives the main window one factory per name plus the stock-warning
 * notice.
 */
#include "ui/reports/ReportPages.h"

#include "services/reports/ReportCatalogue.h"
#include "ui/reports/ReportPage.h"
#include "ui/reports/StockViewPage.h"
#include "ui/reports/StockWarningDialog.h"
#include "ui/shell/MainWindow.h"

namespace qv {

QStringList ReportPages::formNames()
{
    // Every report of the catalogue opens in a tab, but the warning list, which is a dialog.
    QStringList names;
    for (const ReportDefinition& r : ReportCatalogue::all())
        if (r.name != QLatin1String("stock-warnings"))
            names << r.formName;
    return names;
}

QWidget* ReportPages::create(const QString& formName, Session& session, Messenger& messenger)
{
    const ReportDefinition* report = ReportCatalogue::find(formName);
    // Both checks matter: a name found in the catalogue but left out by formNames, such as the
    // warning list's, still gets nullptr.
    if (!report || !formNames().contains(formName))
        return nullptr;
    if (formName == QLatin1String("TfrmViewStock"))
        return new StockViewPage(session, messenger, *report);
    return new ReportPage(session, messenger, *report);
}

void ReportPages::registerAll(MainWindow& window, Session& session, Messenger& messenger)
{
    // `name` is captured by value because the loop variable ends with each pass; session,
    // messenger and window are captured by reference, so they must outlive the stored factories.
    for (const QString& name : formNames())
        window.setModuleFactory(name, [&session, &messenger, name] { return create(name, session, messenger); });
    window.setStockWarningNotice(
        [&session, &messenger, &window] { StockWarningDialog::showIfAny(session, messenger, &window); });
}

} // namespace qv
