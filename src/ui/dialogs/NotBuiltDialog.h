#pragma once

#include "ui/dialogs/FramedDialog.h"

class QLabel;

namespace qv {

// The small modal box that stands for a dialog this version does not have yet: the dialog's caption in
// the title strip, the statement of NotBuiltPage and the menu entry's name; one button "关闭".
class NotBuiltDialog : public FramedDialog
{
    Q_OBJECT

public:
    NotBuiltDialog(const QString& caption, const QString& entryName, QWidget* parent = nullptr);

    QLabel* statementLabel() const { return m_text; }

    // Creates the box over `parent`, runs it modally and frees it.
    static void run(const QString& caption, const QString& entryName, QWidget* parent);

protected:
    void layoutContent() override;

private:
    QLabel* m_text;
    QLabel* m_name;
};

} // namespace qv
