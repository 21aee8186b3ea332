#pragma once

#include <QDialog>

namespace qv {

class DialogTitleStrip;
class FlatPanelButton;

// Base of the program's own borderless modal dialogs: near-white face with a thin grey frame, the title
// strip on top and two flat buttons at the bottom right ("btnOK" blue, "btnCancel" grey) that keep their
// distance to the right and bottom edges whatever the size. The answer (flag) is false at creation; "OK"
// and Enter set it true, "Cancel", the strip's "X", Escape and closing the window leave it false.
class FramedDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int ButtonWidth = 80;
    static constexpr int ButtonHeight = 30;
    static constexpr int ButtonSpacing = 10;
    static constexpr int RightMargin = 20;
    static constexpr int BottomMargin = 15;

    explicit FramedDialog(QWidget* parent = nullptr);

    bool flag() const { return m_flag; }

    DialogTitleStrip* titleStrip() const { return m_strip; }
    FlatPanelButton* okButton() const { return m_ok; }
    FlatPanelButton* cancelButton() const { return m_cancel; }

    // Ends the dialog with the given answer.
    void finish(bool answer);

protected:
    // Places the strip and the buttons, then calls layoutContent().
    void relayout();
    // Positions the dialog's own widgets; called after every size change.
    virtual void layoutContent() {}

    // Runs the dialog modally and returns the answer; safe when the dialog is destroyed meanwhile.
    bool runModal();

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    DialogTitleStrip* m_strip;
    FlatPanelButton* m_ok;
    FlatPanelButton* m_cancel;
    bool m_flag = false; // the answer
};

} // namespace qv
