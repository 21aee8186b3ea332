/*
 * Builds a list page whose search bar and optional class tree each turn user input into a
 * ListFilter, which refreshSafely passes to RefreshRecord. The field combo is refilled from the
 * virtual FillComboBoxField each time its popup opens. m_fields mirrors the combo's entries so
 * that SearchRecord can find the caption of a column. enableClassTree puts the tree in front of
 * the grid in the splitter made by the constructor, so it can only run after construction. The
 * first show event then loads either the tree or the plain list, once, and afterwards restores the
 * layout and captions.
 */
#include "ui/basedata/SearchableListPage.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/layout/FieldCaptions.h"
#include "services/session/Session.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/widgets/ClassTreeView.h"
#include "ui/widgets/EnterKeyFilter.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/PopupComboBox.h"

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace qv {

SearchableListPage::SearchableListPage(Session& session, Messenger& messenger, QWidget* parent)
    : ListPage(session, messenger, parent), m_searchBar(new QFrame(this)),
      m_cbbField(new PopupComboBox(m_searchBar)), m_edtKey(new QLineEdit(m_searchBar)),
      m_cbxLike(new QCheckBox(QStringLiteral("精确查询"), m_searchBar)),
      m_btnSearch(new QPushButton(QStringLiteral("查找(&S)"), m_searchBar))
{
    m_searchBar->setObjectName(QStringLiteral("pnlSearch"));
    auto* bar = new QHBoxLayout(m_searchBar);
    bar->setContentsMargins(6, 3, 6, 3);
    bar->setSpacing(6);
    bar->addWidget(new QLabel(QStringLiteral("查询字段 "), m_searchBar));
    m_cbbField->setObjectName(QStringLiteral("cbbField"));
    m_cbbField->setTypingRefused(true);
    m_cbbField->setMinimumWidth(130);
    bar->addWidget(m_cbbField);
    bar->addWidget(new QLabel(QStringLiteral("查询内容"), m_searchBar));
    m_edtKey->setObjectName(QStringLiteral("edtKey"));
    m_edtKey->setMinimumWidth(200);
    bar->addWidget(m_edtKey);
    m_cbxLike->setObjectName(QStringLiteral("cbxLike"));
    bar->addWidget(m_cbxLike);
    m_btnSearch->setObjectName(QStringLiteral("btnSearch"));
    m_btnSearch->setCursor(Qt::PointingHandCursor);
    // Enter is handled by the key filters installed below, so the button is kept from becoming an
    // auto-default button.
    m_btnSearch->setAutoDefault(false);
    bar->addWidget(m_btnSearch);
    bar->addStretch(1);

    // The combo may stay empty until this fires, so chooseField and SearchRecord call fillFields
    // themselves while m_fields is still empty.
    connect(m_cbbField, &PopupComboBox::aboutToShowPopup, this, &SearchableListPage::fillFields);
    // Enter in the field combo moves focus to the key edit, and Enter in the key edit runs the
    // same search as the button.
    EnterKeyFilter::install(m_cbbField, [this] { m_edtKey->setFocus(); });
    EnterKeyFilter::install(m_edtKey, [this] { search(); });
    connect(m_btnSearch, &QPushButton::clicked, this, &SearchableListPage::search);

    // At first the splitter holds only the grid; enableClassTree finds it later by the object name
    // "Splitter1" and inserts the tree in front of it.
    auto* body = new QSplitter(Qt::Horizontal, this);
    body->setObjectName(QStringLiteral("Splitter1"));
    body->setChildrenCollapsible(false);
    body->addWidget(grid());
    arrangeBands(m_searchBar, body);
}

void SearchableListPage::enableClassTree(ClassTreeService::Tree tree, const QString& refreshCaption,
                                         const QString& refreshName)
{
    // A second call is ignored, so the tree is created and inserted at most once.
    if (m_tree)
        return;
    auto* body = findChild<QSplitter*>(QStringLiteral("Splitter1"));
    m_tree = new ClassTreeView(tree, refreshCaption, refreshName, body);
    m_tree->setMinimumWidth(160);
    body->insertWidget(0, m_tree);
    // The tree keeps its width when the page resizes while the grid takes the growth; 190 and 800
    // are only the starting split.
    body->setStretchFactor(0, 0);
    body->setStretchFactor(1, 1);
    body->setSizes({190, 800});
    connect(m_tree, &ClassTreeView::reloadRequested, this, &SearchableListPage::reloadClassTree);
    // The filter built here carries only the class ids; the field, key and exact tick of the
    // search bar are not copied into it.
    connect(m_tree, &ClassTreeView::classChosen, this, [this](const QList<qint64>& ids) {
        ListFilter filter;
        filter.classIds = ids;
        refreshSafely(filter);
    });
}

void SearchableListPage::reloadClassTree()
{
    // Does nothing when enableClassTree was never called.
    if (m_tree)
        m_tree->reload(session().connection(), messenger());
}

void SearchableListPage::refreshClicked()
{
    // RefreshRecord is called directly only when there is no tree; with a tree, reloadClassTree
    // runs instead.
    if (m_tree)
        reloadClassTree();
    else
        RefreshRecord();
}

void SearchableListPage::refreshSafely(const ListFilter& filter)
{
    guarded(messenger(), {}, [&] { RefreshRecord(filter); });
}

void SearchableListPage::addSearchField(const QString& enName, const QString& caption, bool fixedCaption)
{
    // The first stored entry for captionTable() and this column wins once it is trimmed. An entry
    // whose trimmed showName is empty leaves the given caption, so a stored "  Title " replaces
    // the caption with "Title", while a stored "   " keeps the caption.
    QString shown = caption;
    if (!fixedCaption) {
        const QList<FieldCaptions::Entry> stored =
            session().fieldCaptions().matching(FieldCaptions::Filter{captionTable(), std::nullopt, enName});
        if (!stored.isEmpty() && !stored.first().showName.trimmed().isEmpty())
            shown = stored.first().showName.trimmed();
    }
    // m_fields and the combo are appended in step, so entry i of the list and item i of the combo
    // describe the same column; the column name is the item's data.
    m_fields.append(SearchField{enName, shown});
    m_cbbField->addItem(shown, enName);
}

void SearchableListPage::fillFields()
{
    // The choice is remembered by column name, not by index, because clearing and refilling may
    // move it.
    const QString chosen = m_cbbField->currentData().toString();
    m_fields.clear();
    m_cbbField->clear();
    FillComboBoxField();
    // If the earlier column is not added again, findData gives -1 and nothing stays chosen, so
    // search() asks for a field again.
    m_cbbField->setCurrentIndex(chosen.isEmpty() ? -1 : m_cbbField->findData(chosen));
}

bool SearchableListPage::chooseField(const QString& enName)
{
    if (m_fields.isEmpty())
        fillFields();
    // An unknown column sets index -1, which also clears any earlier choice, and returns false.
    const int i = m_cbbField->findData(enName);
    m_cbbField->setCurrentIndex(i);
    return i >= 0;
}

void SearchableListPage::search()
{
    if (m_cbbField->currentIndex() < 0) {
        messenger().information(kChooseField);
        // The popup is queued with a zero-delay timer rather than opened directly, so it opens
        // once the current event has been handled.
        QTimer::singleShot(0, m_cbbField, &QComboBox::showPopup);
        return;
    }
    // The key is trimmed, so a key made only of spaces searches with an empty key.
    SearchRecord(m_cbbField->currentData().toString(), m_edtKey->text().trimmed(), m_cbxLike->isChecked());
}

void SearchableListPage::SearchRecord(const QString& field, const QString& key, bool exact)
{
    if (m_fields.isEmpty())
        fillFields();
    QString caption;
    // The last field whose column matches supplies the caption; a column that is not in the list
    // leaves the caption empty and is refused below.
    for (const SearchField& f : m_fields) {
        if (f.column == field)
            caption = f.caption;
    }
    if (caption.isEmpty()) {
        messenger().information(kChooseField);
        return;
    }
    // The service takes only its list's own search fields and refuses a day that is not a date.
    ListFilter filter;
    filter.field = field;
    filter.value = key;
    filter.exact = exact;
    // day comes only from the shown caption, so a stored caption that adds or drops "日期" changes
    // how the key is treated.
    filter.day = caption.contains(QStringLiteral("日期"));
    refreshSafely(filter);
}

void SearchableListPage::showEvent(QShowEvent* event)
{
    ListPage::showEvent(event);
    // m_shown makes firstShow run on the first show only; later shows just pass the event on.
    if (m_shown)
        return;
    m_shown = true;
    firstShow();
}

void SearchableListPage::firstShow()
{
    if (m_tree)
        reloadClassTree();
    else
        refreshSafely({});
    // The layout and captions are applied after the first load; the caption filter names no
    // column, so it covers all of captionTable().
    restoreGridLayout();
    grid()->model()->applyCaptions(session().fieldCaptions(),
                                   FieldCaptions::Filter{captionTable(), std::nullopt, std::nullopt});
}

void SearchableListPage::makeQuickCodesOfPage(const QString& codeField, const QString& emptyMessage,
                                              const QString& doneMessage,
                                              const std::function<void(const QStringList&)>& regenerate)
{
    // A closed query and an empty page both show emptyMessage and stop before regenerate is
    // called.
    if (!isQueryOpen() || rowCount() == 0) {
        messenger().warning(emptyMessage);
        return;
    }
    QStringList codes;
    // Codes are taken, trimmed and in row order, from every row the grid model holds.
    for (const db::Row& r : grid()->model()->rows())
        codes.append(r.text(codeField).trimmed());
    guarded(messenger(), sameBox(Notice::Box::Information, QStringLiteral("错误:")), [&] {
        regenerate(codes);
        messenger().information(doneMessage);
    });
    // Selects the first row after the attempt, whether regenerate succeeded or not.
    grid()->table()->selectRow(0);
}

} // namespace qv
