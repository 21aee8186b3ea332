#pragma once

#include <QDialog>

class QTextBrowser;

namespace qv {

// The operating manual ("操作说明"), kept in the program itself so that reading it needs no network.
class HelpDialog : public QDialog
{
    Q_OBJECT

public:
    explicit HelpDialog(QWidget* parent = nullptr);

    QTextBrowser* browser() const { return m_browser; }
    static QString manualHtml();

private:
    QTextBrowser* m_browser;
};

} // namespace qv
