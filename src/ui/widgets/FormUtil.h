#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>
#include <initializer_list>

class QWidget;
class QTableView;
class QAbstractItemView;
class QFormLayout;
class QPushButton;

namespace qv {

// Small helpers that every form uses.
class FormUtil
{
public:
    // Empties every line edit, plain/text edit of the form and sets every date/time edit to now.
    static void clearInputs(QWidget* form);
    // View mode: disables every control except those named btnClose and btnPrint (ignoring case);
    // labels are disabled too.
    static void setViewMode(QWidget* form);
    // Fits each column to its content, then makes it 20 pixels wider.
    static void widenColumns(QTableView* view);
    // The label/field grid of the small dialogs: right-aligned labels, the program's spacing.
    static QFormLayout* dialogFormLayout();
    // Dialog buttons that Enter does not press by accident, all of one width.
    static void setUpDialogButtons(std::initializer_list<QPushButton*> buttons);
    // "major.minor.release.build" and "major.minor" of the program.
    static QString versionText();
    static QString shortVersionText();

    // The open page (a list tab of the main window) of the given class that `accept` takes, or null when
    // none is open.
    template <class Page, class Accept> static Page* openPage(Accept accept)
    {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* page = qobject_cast<Page*>(w); page && accept(*page))
                return page;
        return nullptr;
    }
    template <class Page> static Page* openPage()
    {
        return openPage<Page>([](const Page&) { return true; });
    }
};

} // namespace qv
