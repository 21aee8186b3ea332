#pragma once

#include "data/Row.h"
#include "services/basedata/ClassTreeService.h"
#include "services/basedata/PickerCondition.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace qv {

class ClassTreeView;
class SearchHint;
class GridView;
class Messenger;
class Session;

// What the partner and employee pickers share: the toolbar ("btnSelect", "btnAddUnit", "btnClose"), the
// search box "edtCustom" with its grey hint, the class tree "tvClass", the paging bar and the grid
// "gdGrid". Only rows in use are offered; a typed key searches every row in use, whatever class is
// chosen. The caller reads chosen() after choose() returned true.
class PickerDialog : public QDialog
{
    Q_OBJECT

public:
    static inline const QString kHint = QStringLiteral("输入编码、名称、联系人、电话等关键字并按回车键搜索");

    PickerDialog(Session& session, Messenger& messenger, ClassTreeService::Tree tree,
                   QWidget* parent = nullptr);

    // Loads the class tree once (which shows the first page of every row in use); with a non-blank
    // `key` searches for it at once.
    void load(const QString& key = {});
    // Shows modally; true when a row was chosen.
    bool choose();
    bool m_chosen = false;
    // The chosen row, when m_chosen.
    std::optional<db::Row> chosen() const;

    GridView* grid() const { return m_grid; }
    ClassTreeView* classTree() const { return m_tree; }
    QLineEdit* searchEdit() const { return m_edtCustom; }
    int pageIndex() const { return m_pageIndex; }
    int rowCount() const;
    bool isHintShown() const;

public Q_SLOTS:
    void selectClicked();
    void addClicked();
    void previousPage();
    void nextPage();
    void changePageSize();

protected:
    virtual db::Rows fetch(const PickerCondition& condition, int pageIndex, int pageSize) = 0;
    // Adds one record through the edit dialog of the list (modal); returns its code, empty when
    // nothing was stored. The picker then chooses it.
    virtual QString addRecord() = 0;
    virtual QString codeField() const = 0; // the code column of the rows ("CUSCODE", "EMPCODE")
    virtual QString emptyMessage() const = 0; // when choosing from an empty list
    virtual QString errorPrefix() const = 0;  // before the text of a load error
    virtual QString captionTable() const = 0; // whose stored captions the grid takes

    Session& session() const { return m_session; }
    Messenger& messenger() const { return m_messenger; }

    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* addButton(QWidget* bar, const char* name, const QString& caption);
    void loadWith(const PickerCondition& condition);
    void fetchPage();
    void updateLabels();
    void ensureTree();

    Session& m_session;
    Messenger& m_messenger;
    ClassTreeView* m_tree;
    QLineEdit* m_edtCustom;
    GridView* m_grid;
    SearchHint* m_hint = nullptr;
    QLabel* m_lbPage;
    QLabel* m_lbTotal;
    QLabel* m_lbCount;
    PickerCondition m_condition;
    int m_pageIndex = 0;
    bool m_treeLoaded = false;
    bool m_layoutApplied = false;
};

} // namespace qv
