/*
 * Keeps a QTabBar and a QStackedWidget in step. m_pages mirrors the tabs index for index, and
 * m_modules maps each key to its live form. showModule builds a form or reuses the open one and
 * activates it. A tab goes away through closed() for ModulePage forms or through destroyed for any
 * form; a left double-click on a tab only sends its form a close request. m_updating marks tab
 * changes made in code so that onCurrentChanged ignores them while activate does the switch
 * itself. The strip hides whenever the current tab's caption is the home caption.
 */
#include "ui/shell/PageHost.h"

#include "ui/shell/ModulePage.h"

#include <QMouseEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace qv {

namespace {

const char* const kKeyProperty = "pageKey";

} // namespace

QString PageHost::homeCaption()
{
    return QStringLiteral("软件首页");
}

PageHost::PageHost(QWidget* parent)
    : QWidget(parent), m_tabs(new QTabBar(this)), m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("pnlPageHost"));
    m_tabs->setObjectName(QStringLiteral("MainPage"));
    m_tabs->setFixedHeight(StripHeight);
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(true);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_tabs->setStyleSheet(QStringLiteral(
        "QTabBar::tab { height: 20px; padding: 0 14px; margin-right: 1px; border: 1px solid #b8c4d2;"
        " border-bottom: none; background: #e6ecf3; color: #333; }"
        "QTabBar::tab:selected { background: #ffffff; color: #0b4f9c; font-weight: bold; }"
        "QTabBar::tab:hover:!selected { background: #f2f6fa; }"));
    // The filter catches left double-clicks on the strip; see eventFilter.
    m_tabs->installEventFilter(this);
    m_stack->setObjectName(QStringLiteral("pnlPages"));

    // The pages sit in a scroll area: a page wider or taller than the window (a report with many
    // columns of search fields) scrolls instead of raising the main window's minimum size, which would
    // push the window off a small screen.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("pnlPagesScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Resizable, so the stack follows the viewport when the page fits and scroll bars appear only
    // when it does not.
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_stack);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabs);
    layout->addWidget(scroll, 1);

    connect(m_tabs, &QTabBar::currentChanged, this, &PageHost::onCurrentChanged);
    // Stays hidden until the first updateStrip or removeSheet decides otherwise.
    m_tabs->hide();
}

PageHost::~PageHost()
{
    // The forms go with the stack after this object's members; they must not call back into it.
    for (const Page& page : std::as_const(m_pages))
        if (page.form)
            disconnect(page.form, nullptr, this, nullptr);
    // Also disconnects every direct child of the stack, whether or not it still has a Page entry.
    for (QWidget* form : m_stack->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        disconnect(form, nullptr, this, nullptr);
}

QWidget* PageHost::showModule(const QString& key, const std::function<QWidget*()>& factory)
{
    // m_modules holds QPointers, so a key whose form has been freed reads as null and a new form
    // is built.
    QWidget* form = m_modules.value(key);
    if (!form) {
        // The factory may run code of its own (even open other modules): take no references across it.
        form = factory ? factory() : nullptr;
        if (!form)
            return nullptr;
        m_modules.insert(key, form);
        form->setProperty(kKeyProperty, key);
        form->setAttribute(Qt::WA_DeleteOnClose);
        // Adding the first tab makes the bar emit currentChanged(0); the flag keeps
        // onCurrentChanged out of it, and activate below does the switch.
        m_updating = true;
        m_stack->addWidget(form);
        // Both fields start as the same pointer; identity remains usable for comparison after the
        // QPointer has cleared.
        m_pages.append(Page{form, form});
        m_tabs->addTab(form->windowTitle().trimmed());
        m_updating = false;
        // Only ModulePage forms report an accepted close; any other form loses its tab only when
        // it is destroyed.
        if (auto* moduleForm = qobject_cast<ModulePage*>(form))
            connect(moduleForm, &ModulePage::closed, this, &PageHost::closeModuleSheet);
        // A form that is freed without a close event still gives its tab back.
        connect(form, &QObject::destroyed, this, [this](QObject* gone) { removeSheet(gone, false); });
    }
    // Serves both a new and an already open form; -1, for a form no longer in the list, skips the
    // activation.
    const int index = indexOf(form);
    if (index >= 0)
        activate(index);
    // The strip follows the now-current tab: with only the home page open it stays hidden.
    updateStrip();
    return form;
}

void PageHost::closeModuleSheet(QWidget* form)
{
    removeSheet(form, true);
}

// alive is false when called from destroyed, where the object is already being torn down; it is
// then only compared and never cast.
void PageHost::removeSheet(QObject* form, bool alive)
{
    // Also drops any key whose form is already gone.
    forgetKey(form);
    // At most one entry matches, hence the break.
    for (int i = m_tabs->count() - 1; i >= 0; --i) {
        if (m_pages.at(i).identity != form)
            continue;
        m_updating = true;
        m_pages.removeAt(i);
        m_tabs->removeTab(i);
        if (alive)
            m_stack->removeWidget(static_cast<QWidget*>(form));
        m_updating = false;
        // Activates the tab before the removed one even when a background tab was closed. Example:
        // removing tab 2 of 4 activates tab 1; removing tab 0 activates whichever index the bar
        // chose, now the former tab 1.
        if (i > 0)
            activate(i - 1);
        else if (m_tabs->count() > 0)
            activate(m_tabs->currentIndex());
        break;
    }
    // With a single tab left, the home-page rule is applied directly; with more tabs, or none, the
    // strip keeps its state.
    if (m_tabs->count() == 1)
        m_tabs->setVisible(captionAt(0) != homeCaption());
}

void PageHost::closeAllPages()
{
    // Forms are collected first as QPointers, because each close may remove tabs and free forms,
    // which would shift the indices of a direct loop.
    QList<QPointer<QWidget>> forms;
    for (int i = m_tabs->count() - 1; i >= 0; --i)
        forms.append(formAt(i));
    for (const QPointer<QWidget>& form : forms)
        if (form)
            form->close();
}

QWidget* PageHost::module(const QString& key) const
{
    return m_modules.value(key);
}

int PageHost::count() const
{
    return m_tabs->count();
}

QWidget* PageHost::formAt(int index) const
{
    // Bounds-checked, so the -1 from an empty bar or from tabAt on empty space yields null.
    return index >= 0 && index < m_pages.size() ? m_pages.at(index).form.data() : nullptr;
}

QString PageHost::captionAt(int index) const
{
    return m_tabs->tabText(index);
}

QWidget* PageHost::currentForm() const
{
    return formAt(m_tabs->currentIndex());
}

bool PageHost::isStripShown() const
{
    return !m_tabs->isHidden();
}

bool PageHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tabs && event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // tabAt gives -1 off any tab and formAt turns that into null; the double-click is
            // consumed either way.
            const int index = m_tabs->tabAt(mouse->position().toPoint());
            if (QWidget* form = formAt(index))
                form->close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

int PageHost::indexOf(const QObject* form) const
{
    for (int i = 0; i < m_pages.size(); ++i)
        if (m_pages.at(i).identity == form)
            return i;
    return -1;
}

void PageHost::activate(int index)
{
    // Changing the index under m_updating silences onCurrentChanged, so the stack switch and
    // currentFormChanged happen once, here.
    m_updating = true;
    m_tabs->setCurrentIndex(index);
    m_updating = false;
    QWidget* form = formAt(index);
    if (!form)
        return;
    m_stack->setCurrentWidget(form);
    form->raise();
    form->setFocus();
    Q_EMIT currentFormChanged(form);
}

void PageHost::forgetKey(const QObject* form)
{
    for (auto it = m_modules.begin(); it != m_modules.end();) {
        // Matches by value, so every key pointing at form is removed, together with stale null
        // entries.
        if (it.value().isNull() || it.value().data() == form)
            it = m_modules.erase(it);
        else
            ++it;
    }
}

void PageHost::updateStrip()
{
    m_tabs->setVisible(captionAt(m_tabs->currentIndex()) != homeCaption());
}

void PageHost::onCurrentChanged(int index)
{
    // index is -1 when the last tab has been removed.
    if (m_updating || index < 0)
        return;
    // The user chose a tab: its form comes to the front. A form on its way out is skipped quietly.
    if (QWidget* form = formAt(index)) {
        m_stack->setCurrentWidget(form);
        form->setFocus();
        Q_EMIT currentFormChanged(form);
    }
}

} // namespace qv
