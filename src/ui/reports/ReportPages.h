#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace qv {

class MainWindow;
class Messenger;
class Session;

// The report windows of the main menu, by form name.
class ReportPages
{
public:
    // The form names of the stock reports that open in a tab.
    static QStringList formNames();
    // A new window for `formName`; nullptr for a name that is no report.
    static QWidget* create(const QString& formName, Session& session, Messenger& messenger);
    // Lets the main window open every report, and show the stock warnings after start-up.
    static void registerAll(MainWindow& window, Session& session, Messenger& messenger);
};

} // namespace qv
