#pragma once

#include "ui/dialogs/FramedDialog.h"

class QLabel;

namespace qv {

// The about box: program name, program version, and the versions of the Qt library and the Firebird
// client library in use; one button "关闭".
class AboutDialog : public FramedDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);

    static QString programName(); // "Quorvane库存管理软件"
    static QString qtVersionText();
    static QString firebirdClientVersionText();

    QLabel* detailsLabel() const { return m_details; }

protected:
    void layoutContent() override;

private:
    QLabel* m_name;
    QLabel* m_details;
    QLabel* m_logo;
};

} // namespace qv
