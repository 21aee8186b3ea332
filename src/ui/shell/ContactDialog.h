#pragma once

#include "ui/dialogs/FramedDialog.h"

class QLabel;

namespace qv {

// The support contact box behind the status bar's "点击这里联系咨询": where help is found. It opens no
// address itself; one button "关闭".
class ContactDialog : public FramedDialog
{
    Q_OBJECT

public:
    explicit ContactDialog(QWidget* parent = nullptr);

    QLabel* textLabel() const { return m_text; }

protected:
    void layoutContent() override;

private:
    QLabel* m_text;
};

} // namespace qv
