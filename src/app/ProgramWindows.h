#pragma once

namespace qv {

class MainWindow;
class Messenger;
class Session;

// What the main window's menus and home page open: the list pages, the reports, the administration
// dialogs. The program and the first-day walkthrough test wire the same window the same way.
class ProgramWindows
{
public:
    static void wire(MainWindow& window, Session& session, Messenger& messenger);
};

} // namespace qv
