#pragma once

#include "services/basedata/BaseDataQuery.h"
#include "services/basedata/ClassTreeService.h"
#include "ui/widgets/ListPage.h"

#include <QList>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qv {

class ClassTreeView;
class PopupComboBox;

// One entry of a search-field list: the column a search compares and the caption the list shows.
struct SearchField
{
    QString column;
    QString caption;
};

// A base-data list with the search bar below the toolbar ("查询字段 " cbbField, edtKey, cbxLike "精确查询",
// btnSearch "查找(&S)") and, when the concrete list asks for it, the class tree "tvClass" on the left of
// the grid. A search or a chosen class becomes a ListFilter handed to RefreshRecord.
class SearchableListPage : public ListPage
{
    Q_OBJECT

public:
    static inline const QString kChooseField = QStringLiteral("请选择查询字段。");
    static inline const QString kBadDate = BaseDataQuery::kBadDate;

    SearchableListPage(Session& session, Messenger& messenger, QWidget* parent = nullptr);

    // Fills the search-field list (called each time it opens); concrete lists call addSearchField.
    virtual void FillComboBoxField() {}
    // An empty key shows the whole list; a caption with "日期" wants a date "yyyy-mm-dd" (that day);
    // `exact` compares with "=", otherwise the column contains the key.
    virtual void SearchRecord(const QString& field, const QString& key, bool exact);

    PopupComboBox* fieldBox() const { return m_cbbField; }
    QLineEdit* keyEdit() const { return m_edtKey; }
    QCheckBox* exactBox() const { return m_cbxLike; }
    ClassTreeView* classTree() const { return m_tree; }
    QList<SearchField> searchFields() const { return m_fields; }

    // The search button: refuses without a chosen field, else runs SearchRecord with the trimmed key.
    void search();
    // Reloads the class tree, which selects the root and so refreshes the list.
    void reloadClassTree();
    // Chooses a search field by its column name (after filling the list); false when there is none.
    bool chooseField(const QString& enName);

protected:
    // Adds a search field. Unless `fixedCaption`, a caption stored for `captionTable()` and the column
    // replaces `caption`.
    void addSearchField(const QString& enName, const QString& caption, bool fixedCaption = false);
    // The table whose stored captions apply to the grid and the search fields.
    virtual QString captionTable() const = 0;
    QString captionTableName() const override { return captionTable(); }
    // Puts the class tree on the left; its popup entry reloads it, choosing a node refreshes the list
    // with the class and every class below it.
    void enableClassTree(ClassTreeService::Tree tree, const QString& refreshCaption,
                         const QString& refreshName);
    // "生成拼音简码" for the rows of the page shown: `regenerate` gets their `codeField` values; the
    // messages say that there is no row, or that it is done.
    void makeQuickCodesOfPage(const QString& codeField, const QString& emptyMessage,
                              const QString& doneMessage,
                              const std::function<void(const QStringList&)>& regenerate);
    // RefreshRecord with a failure shown as a message box (a refusal as a warning).
    void refreshSafely(const ListFilter& filter);
    // "刷新" reloads the class tree too: classes made elsewhere meanwhile (in a picker, on another counter)
    // appear; reloading the tree refreshes the list.
    void refreshClicked() override;

    void showEvent(QShowEvent* event) override;
    // What happens when the list is first shown: the tree (which refreshes), or a plain refresh; then the
    // layout and the stored captions.
    virtual void firstShow();

private:
    void fillFields();

    QWidget* m_searchBar;
    PopupComboBox* m_cbbField;
    QLineEdit* m_edtKey;
    QCheckBox* m_cbxLike;
    QPushButton* m_btnSearch;
    ClassTreeView* m_tree = nullptr;
    QList<SearchField> m_fields;
    bool m_shown = false;
};

} // namespace qv
