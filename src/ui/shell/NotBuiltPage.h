#pragma once

#include "ui/shell/ModulePage.h"

class QLabel;

namespace qv {

// The module form that stands in the tab of a module this version does not have yet. Its caption is the
// module's caption, so it takes the module's tab, opens once and closes like any module form; it says
// plainly that the module is not available.
class NotBuiltPage : public ModulePage
{
    Q_OBJECT

public:
    static QString statement(); // "该模块尚未完成，将在后续版本中提供。"

    // `formClass` is the module's form class (the page key and this form's object name), `caption` its
    // caption, `menuName` the main menu item that opens it.
    NotBuiltPage(Session& session, const QString& formClass, const QString& caption, const QString& menuName,
                 QWidget* parent = nullptr);

    QString moduleMenuName() const override { return m_menuName; }
    QString formClass() const { return objectName(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_menuName;
};

} // namespace qv
