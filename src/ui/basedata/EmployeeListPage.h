#pragma once

#include "ui/basedata/SearchableListPage.h"

namespace qv {

// The employee list "员工资料管理" (module mmEmp) with the search bar and the department tree of
// ZlEmployeeClass. Adding and changing go through EmployeeDialog; the rows it stores show in this list
// without a refresh. Employees who have left are drawn in grey.
class EmployeeListPage : public SearchableListPage
{
    Q_OBJECT

public:
    static inline const QString kEmpty = QStringLiteral("当前没有员工记录。");
    static inline const QString kEmptyQuickCodes = QStringLiteral("当前没有职员记录。");
    static inline const QString kDeleteQuestion = QStringLiteral("是否真的要删除该员工资料。");
    static inline const QString kQuickCodesDone = QStringLiteral("生成拼音简码成功。刷新数据后可看到效果");

    EmployeeListPage(Session& session, Messenger& messenger, QWidget* parent = nullptr);

    QString moduleMenuName() const override { return QStringLiteral("mmEmp"); }

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void FillComboBoxField() override;

    // "生成拼音简码": the quick codes of the rows of the page shown.
    void makeQuickCodes();

protected:
    QString captionTable() const override { return QStringLiteral("ZLEMPLOYEE"); }
    // The class dialog on ZlEmployeeClass for maintenance; the tree is reloaded afterwards.
    virtual void openClassDialog();
    // The employee import, modal.
    virtual void openImport();

private:
    void openDialog(bool adding);
};

} // namespace qv
