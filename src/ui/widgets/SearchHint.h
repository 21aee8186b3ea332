#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLineEdit;
class QWidget;

namespace qv {

// The grey hint in a picker's search box: it goes when the box takes the focus and comes back when the
// box is left empty. Enter runs the search with the typed key (never with the hint), Down shows the hint
// again and moves the focus to `next`.
class SearchHint : public QObject
{
public:
    SearchHint(QLineEdit* edit, const QString& hint, QWidget* next,
               std::function<void(const QString&)> search);

    bool isShown() const { return m_shown; }
    void setShown(bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_edit;
    QString m_hint;
    QWidget* m_next;
    std::function<void(const QString&)> m_search;
    bool m_shown = false;
};

} // namespace qv
