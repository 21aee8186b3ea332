/*
 * Shows a picker dialog with a search box and buttons on top, a class tree on the left and a paged
 * grid on the right. A tree choice or Enter in the search box sets a PickerCondition through
 * loadWith, which goes back to the first page; fetchPage asks fetch for one page of rows, selects
 * the first row and refreshes the labels. choose runs the dialog modally and is true only when
 * selectClicked accepted it, after which chosen returns the current row. The tree loads on the
 * first load or show, and the grid layout is restored on the first show and saved on every close.
 */
#include "ui/TfrmBaseSelect.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/FieldCaptions.h"
#include "services/Session.h"
#include "services/Settings.h"
#include "ui/ClassTreeView.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/TfrmBaseManager.h"
#include "ui/UiFont.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

TfrmBaseSelect::TfrmBaseSelect(Session& session, Messenger& messenger, ClassTreeService::Tree tree,
                               QWidget* parent)
    : QDialog(parent), m_session(session), m_messenger(messenger),
      m_tree(new ClassTreeView(tree, QStringLiteral("刷新类别"), QStringLiteral("N16"))),
      m_edtCustom(new QLineEdit), m_grid(new GridView), m_lbPage(new QLabel), m_lbTotal(new QLabel),
      m_lbCount(new QLabel)
{
    setFont(programFont(9));
    resize(900, 560);

    auto* toolBar = new QFrame(this);
    toolBar->setObjectName(QStringLiteral("ttBar"));
    toolBar->setFrameShape(QFrame::StyledPanel);
    auto* bar = new QHBoxLayout(toolBar);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(2);
    connect(addButton(toolBar, "btnSelect", QStringLiteral("       选择       ")), &QToolButton::clicked,
            this, &TfrmBaseSelect::selectClicked);
    connect(addButton(toolBar, "btnAddUnit", QStringLiteral("新增")), &QToolButton::clicked, this,
            &TfrmBaseSelect::addClicked);
    connect(addButton(toolBar, "btnClose", QStringLiteral("关闭")), &QToolButton::clicked, this,
            &QDialog::reject);
    bar->addSpacing(12);
    m_edtCustom->setParent(toolBar);
    m_edtCustom->setObjectName(QStringLiteral("edtCustom"));
    m_edtCustom->setMinimumWidth(380);
    // This filter drives the grey hint and the Enter and Down keys of the search box; see
    // eventFilter.
    m_edtCustom->installEventFilter(this);
    bar->addWidget(m_edtCustom);
    bar->addStretch(1);

    auto* pageBar = new QFrame(this);
    pageBar->setObjectName(QStringLiteral("pnlPage"));
    auto* paging = new QHBoxLayout(pageBar);
    paging->setContentsMargins(6, 2, 6, 2);
    paging->setSpacing(8);
    auto pageButton = [&](const char* name, const QString& caption) {
        auto* b = new QToolButton(pageBar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoRaise(true);
        paging->addWidget(b);
        return b;
    };
    connect(pageButton("btnUpPage", QStringLiteral("<<上一页")), &QToolButton::clicked, this,
            &TfrmBaseSelect::previousPage);
    connect(pageButton("btnNextPage", QStringLiteral("下一页>>")), &QToolButton::clicked, this,
            &TfrmBaseSelect::nextPage);
    connect(pageButton("btnModPage", QStringLiteral("修改每页行数")), &QToolButton::clicked, this,
            &TfrmBaseSelect::changePageSize);
    m_lbPage->setObjectName(QStringLiteral("lbPage"));
    m_lbTotal->setObjectName(QStringLiteral("lbTotal"));
    m_lbCount->setObjectName(QStringLiteral("lbCount"));
    for (QLabel* l : {m_lbPage, m_lbTotal, m_lbCount})
        paging->addWidget(l);
    paging->addStretch(1);

    m_grid->setObjectName(QStringLiteral("gdGrid"));
    m_grid->applySettings(session.settings());
    QTableView* table = m_grid->table();
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // This filter turns Enter in the grid into a selection.
    table->installEventFilter(this);
    connect(table, &QAbstractItemView::doubleClicked, this, &TfrmBaseSelect::selectClicked);

    auto* right = new QWidget;
    auto* rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    rightBox->setSpacing(0);
    rightBox->addWidget(pageBar);
    rightBox->addWidget(m_grid, 1);

    auto* body = new QSplitter(Qt::Horizontal, this);
    body->setObjectName(QStringLiteral("Splitter1"));
    body->setChildrenCollapsible(false);
    m_tree->setMinimumWidth(150);
    body->addWidget(m_tree);
    body->addWidget(right);
    body->setStretchFactor(0, 0);
    body->setStretchFactor(1, 1);
    // The two starting widths add up to the 900 pixel dialog width.
    body->setSizes({180, 720});

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(toolBar);
    box->addWidget(body, 1);

    connect(m_tree, &ClassTreeView::reloadRequested, this,
            [this] { m_tree->reload(m_session.connection(), m_messenger); });
    connect(m_tree, &ClassTreeView::classChosen, this, [this](const QList<qint64>& ids) {
        // A class choice drops any typed key: the condition carries the class ids and an empty
        // key.
        loadWith(PickerCondition{ids, QString()});
    });

    // The search box starts with the hint, and the labels show page 1 and 0 rows before anything
    // is fetched.
    showHint(true);
    updateLabels();
    table->setFocus();
}

QToolButton* TfrmBaseSelect::addButton(QWidget* bar, const char* name, const QString& caption)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumHeight(30);
    bar->layout()->addWidget(b);
    return b;
}

void TfrmBaseSelect::ensureTree()
{
    // The flag is set before the reload, so the tree is reloaded at most once whether load or
    // showEvent comes first.
    if (m_treeLoaded)
        return;
    m_treeLoaded = true;
    m_tree->reload(m_session.connection(), m_messenger); // selects the root, which loads the list
}

void TfrmBaseSelect::load(const QString& key)
{
    ensureTree();
    const QString k = key.trimmed();
    // A blank key leaves only the tree's own loading; a real key replaces the hint and loads by
    // key alone, without class ids.
    if (k.isEmpty())
        return;
    showHint(false);
    m_edtCustom->setText(k);
    loadWith(PickerCondition{{}, k});
}

bool TfrmBaseSelect::choose()
{
    // The flag is cleared before each run so an earlier selection cannot count; a close or reject
    // leaves it false.
    FIsSelect = false;
    return exec() == QDialog::Accepted && FIsSelect;
}

int TfrmBaseSelect::rowCount() const
{
    return m_grid->model()->rowCount();
}

std::optional<db::Row> TfrmBaseSelect::chosen() const
{
    // The current index is also checked against the row count, because the grid may have been
    // reloaded after the selection.
    if (!FIsSelect)
        return std::nullopt;
    const QModelIndex current = m_grid->table()->currentIndex();
    if (!current.isValid() || current.row() >= rowCount())
        return std::nullopt;
    return m_grid->model()->row(current.row());
}

void TfrmBaseSelect::selectClicked()
{
    // With no rows the dialog shows the subclass's emptyMessage and stays open.
    if (rowCount() == 0) {
        m_messenger.warning(emptyMessage());
        return;
    }
    if (!m_grid->table()->currentIndex().isValid())
        m_grid->table()->selectRow(0);
    FIsSelect = true;
    accept();
}

void TfrmBaseSelect::addClicked()
{
    // After addRecord the list reloads with an empty condition, dropping any class or key filter.
    addRecord();
    loadWith(PickerCondition{});
}

void TfrmBaseSelect::loadWith(const PickerCondition& condition)
{
    m_condition = condition;
    m_pageIndex = 0;
    fetchPage();
}

void TfrmBaseSelect::fetchPage()
{
    try {
        // The page size sent to fetch is at least 1: a stored 0 queries with 1, while the label
        // still shows 0.
        m_grid->model()->setRows(fetch(m_condition, m_pageIndex, qMax(1, m_session.settings().iPageSize)));
    } catch (const Error& e) {
        // On an error the grid is emptied and the message gets errorPrefix in front; the labels
        // below still update to 0 rows.
        m_grid->model()->setRows({});
        m_messenger.information(errorPrefix() + e.message());
    }
    if (rowCount() > 0)
        m_grid->table()->selectRow(0);
    updateLabels();
}

void TfrmBaseSelect::updateLabels()
{
    m_lbPage->setText(QStringLiteral("第%1页").arg(m_pageIndex + 1));
    m_lbTotal->setText(QStringLiteral("每页%1条").arg(m_session.settings().iPageSize));
    m_lbCount->setText(QStringLiteral("当前%1条").arg(rowCount()));
}

void TfrmBaseSelect::previousPage()
{
    // With rows on page 0, qMax keeps the index at 0 and the same page is fetched again; from an
    // empty page 3 it goes back to page 2.
    if (rowCount() == 0 && m_pageIndex == 0)
        return;
    m_pageIndex = qMax(0, m_pageIndex - 1);
    fetchPage();
}

void TfrmBaseSelect::nextPage()
{
    // No total is known, so paging stops only at an empty page: with 10 rows and a page size of
    // 10, page 1 shows 0 rows and a further click does nothing.
    if (rowCount() == 0)
        return;
    ++m_pageIndex;
    fetchPage();
}

void TfrmBaseSelect::changePageSize()
{
    QString value = QString::number(m_session.settings().iPageSize);
    if (!m_messenger.input(TfrmBaseManager::kPageSizeTitle, TfrmBaseManager::kPageSizePrompt, value))
        return;
    value = value.trimmed();
    if (value.isEmpty())
        return;
    bool ok = false;
    const int size = value.toInt(&ok);
    if (!ok) {
        m_messenger.error(QStringLiteral("设置错误：") + QStringLiteral("“%1”不是有效的整数。").arg(value));
        return;
    }
    // Non-integers were refused above; here zero and negative sizes are refused, and 1 and above
    // pass.
    if (size <= 0) {
        m_messenger.information(QStringLiteral("请输入一个大于1的整数"));
        return;
    }
    // The settings file is written first, and the session takes the new size only when that write
    // succeeds.
    try {
        Settings::writeValue(m_session.programFolder(), QStringLiteral("SysSet"), QStringLiteral("iPageSize"),
                             QString::number(size));
    } catch (const Error& e) {
        m_messenger.error(QStringLiteral("设置错误：") + e.message());
        return;
    }
    m_session.settings().iPageSize = size;
    // A new page size starts again from the first page.
    m_pageIndex = 0;
    fetchPage();
}

void TfrmBaseSelect::showHint(bool shown)
{
    // The flag, not the text, marks the hint, since typed text could equal the hint.
    m_hintShown = shown;
    QPalette p = m_edtCustom->palette();
    p.setColor(QPalette::Text, shown ? QColor(Qt::gray) : QColor(Qt::black));
    m_edtCustom->setPalette(p);
    m_edtCustom->setText(shown ? kHint : QString());
}

void TfrmBaseSelect::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ensureTree();
    // Layout and captions are applied on the first show only; later shows only check the tree.
    if (!m_layoutApplied) {
        m_layoutApplied = true;
        m_grid->restoreLayout(m_session.programFolder(), objectName());
        m_grid->model()->applyCaptions(m_session.fieldCaptions(),
                                       FieldCaptions::Filter{captionTable(), std::nullopt, std::nullopt});
        m_grid->table()->setFocus();
    }
}

void TfrmBaseSelect::done(int result)
{
    try {
        // done is reached by both accept and reject, so the layout is saved on every close, and a
        // failed write does not stop the close.
        m_grid->saveLayout(m_session.programFolder(), objectName());
    } catch (const Error&) {
        // a layout that cannot be written is not worth a message
    }
    QDialog::done(result);
}

bool TfrmBaseSelect::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edtCustom) {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (m_hintShown)
                showHint(false);
            break;
        case QEvent::FocusOut:
            // Leaving an empty box brings the hint back.
            if (m_edtCustom->text().trimmed().isEmpty())
                showHint(true);
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                const QString typed = m_edtCustom->text().trimmed();
                // Enter searches only on real typed text and is consumed either way, so the dialog
                // does not act on it too.
                if (!m_hintShown && !typed.isEmpty() && typed != kHint)
                    loadWith(PickerCondition{{}, typed});
                return true;
            }
            if (key == Qt::Key_Down) {
                // Down replaces any typed text with the hint and moves focus to the grid.
                showHint(true);
                m_grid->table()->setFocus();
                return true;
            }
            break;
        }
        default:
            break;
        }
    } else if (watched == m_grid->table() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in the grid picks the current row, the same as the select button.
            selectClicked();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qv
