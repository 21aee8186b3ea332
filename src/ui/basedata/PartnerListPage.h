#pragma once

#include "ui/basedata/SearchableListPage.h"

namespace qv {

// The partner list "往来单位资料管理" (module mmCustom) with the search bar and the class tree of
// ZlCustomClass. Adding and changing go through PartnerDialog; the rows it stores show in this list
// without a refresh. Partners not in use are drawn in grey.
class PartnerListPage : public SearchableListPage
{
    Q_OBJECT

public:
    static inline const QString kEmptyEdit = QStringLiteral("当前没有往来单位资料记录。");
    static inline const QString kEmptyDelete = QStringLiteral("当前没有记录。");
    static inline const QString kEmptyQuickCodes = QStringLiteral("当前没有往来单位记录。");
    static inline const QString kDeleteQuestion = QStringLiteral("是否真的要删除当前选中的信息。");
    static inline const QString kQuickCodesDone = QStringLiteral("生成拼音简码成功。刷新后可看到效果");

    PartnerListPage(Session& session, Messenger& messenger, QWidget* parent = nullptr);

    QString moduleMenuName() const override { return QStringLiteral("mmCustom"); }

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void FillComboBoxField() override;

    // "生成拼音简码": the quick codes of the rows of the page shown.
    void makeQuickCodes();

protected:
    QString captionTable() const override { return QStringLiteral("ZLCUSTOM"); }
    // The class dialog on ZlCustomClass for maintenance; the tree is reloaded afterwards.
    virtual void openClassDialog();
    // The partner import, modal.
    virtual void openImport();

private:
    void openDialog(bool adding);
};

} // namespace qv
