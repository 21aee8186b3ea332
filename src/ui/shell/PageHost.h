#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

class QStackedWidget;
class QTabBar;

namespace qv {

// The main window's page host: a tab strip ("MainPage", 22 pixels high) above a stack of module forms.
// Each tab stands for one form, each hosted form knows its key (the form class name, kept in the
// property "pageKey"); a key has at most one open form. The tabs carry no content: the stack shows the form
// of the active tab. The strip hides while the active tab is the home page ("软件首页"), so that with only
// the home page open no tabs show.
class PageHost : public QWidget
{
    Q_OBJECT

public:
    static constexpr int StripHeight = 22;
    static QString homeCaption();

    explicit PageHost(QWidget* parent = nullptr);
    ~PageHost() override;

    // Opens the form of `key` through `factory` when none is open (the tab caption is the form's
    // trimmed window title), then activates its tab and brings it to the front. Returns the form, or
    // null when the factory made none.
    QWidget* showModule(const QString& key, const std::function<QWidget*()>& factory);
    // Removes the tab of `form` and activates the tab before it; the form itself is not touched.
    void closeModuleSheet(QWidget* form);
    // Sends every tab's form a close request, from the last tab to the first; forms that refuse stay.
    void closeAllPages();

    QWidget* module(const QString& key) const; // the open form of `key`, or null
    int count() const;
    QWidget* formAt(int index) const;
    QString captionAt(int index) const;
    QWidget* currentForm() const;
    bool isStripShown() const; // whether the tab strip is switched on (independent of the window)
    QTabBar* tabBar() const { return m_tabs; }

Q_SIGNALS:
    void currentFormChanged(QWidget* form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int indexOf(const QObject* form) const;
    void activate(int index);
    void removeSheet(QObject* form, bool alive);
    void forgetKey(const QObject* form);
    void updateStrip();
    void onCurrentChanged(int index);

    struct Page
    {
        QPointer<QWidget> form;
        const QObject* identity; // compared only, never followed: the form may be gone
    };

    QTabBar* m_tabs;
    QStackedWidget* m_stack;
    QList<Page> m_pages; // parallel to the tabs (which cannot be moved)
    QHash<QString, QPointer<QWidget>> m_modules;
    bool m_updating = false;
};

} // namespace qv
