/*
 * Builds, once, the flat catalogue of modules that rights are granted on: each top menu, then each
 * of its items, then the buttons of that item's form. Menus and items are hand-written tables, and
 * each item names a button set that buttonsOf expands into button names and captions. A single
 * counter numbers every entry in this depth-first order. Each entry records its parent's key, so a
 * module's buttons follow it directly and point back to it.
 */
#include "data/ModuleCatalogue.h"

namespace qv::db {

namespace {

struct Menu
{
    const char* name;
    const char* caption;
    // Holds a Buttons value; the switch in buttonsOf reads it as an int.
    int buttons; // which button set the module form has
};

// None is 0, so items without a form get no button entries.
enum Buttons { None = 0, BaseList, BaseListWithClass, BaseListImport, BillList, Report, UserManager };

struct ButtonDef
{
    const char* name;
    const char* caption;
};

// Gives the buttons of one set in the order they become children of the module; any value without
// a case, None included, gives an empty list. One component name can carry different captions in
// different sets, as btnPrint does in the import and bill sets.
QList<ButtonDef> buttonsOf(int kind)
{
    switch (kind) {
    case BaseList:
        return {{"btnAdd", "新增"}, {"btnMod", "修改"}, {"btnDel", "删除"}, {"btnExcel", "导出"}};
    case BaseListWithClass:
        return {{"btnAdd", "新增"},   {"btnMod", "修改"},   {"btnDel", "删除"},
                {"btnExcel", "导出"}, {"btnClass", "分类操作"}};
    case BaseListImport:
        return {{"btnAdd", "新增"},   {"btnMod", "修改"},   {"btnDel", "删除"},
                {"btnExcel", "导出"}, {"btnClass", "分类操作"}, {"btnPrint", "导入"}};
    case BillList:
        return {{"btnAdd", "新建"},   {"btnMod", "修改"},  {"btnDel", "删除"},  {"btnView", "查看"},
                {"btnExcel", "导出"}, {"btnPrint", "打印"}, {"btnSh", "审核"}, {"btnNoSh", "去审"}};
    case Report:
        return {{"btnView", "查看"}, {"btnExcel", "导出"}, {"btnPrint", "打印"}};
    default:
        return {};
    }
}

struct TopMenu
{
    const char* name;
    const char* caption;
    QList<Menu> items;
};

QList<ModuleEntry> build()
{
    // The main menu, second level only: rights are applied to these items by name.
    const QList<TopMenu> menus = {
        {"N38",
         "系统管理",
         {{"mmSysSet", "系统参数设置", None},
          {"mmOperMan", "操作员管理", None},
          {"mmModWenTi", "修改密码提示问题", None},
          {"mmModPas", "修改我的登陆密码", None},
          {"mmBackup", "备份当前账套", None},
          {"mmRest", "恢复旧的账套", None},
          {"mmSQL", "SQL脚本维护工具", None},
          {"mmClean", "清除系统数据", None},
          {"mmClose", "关闭所有页面", None},
          {"N9", "重启软件", None},
          {"mmLock", "锁定系统", None},
          {"mmOut", "退出系统", None}}},
        {"N15",
         "基础资料",
         {{"mmSpInfo", "商品资料管理", BaseListImport},
          {"mmCustom", "客户资料管理", BaseListImport},
          {"mmEmp", "员工资料管理", BaseListImport},
          {"mmCkInfo", "仓库设置管理", BaseList},
          {"mmColor", "商品颜色管理", None},
          {"mmPinPai", "商品品牌管理", None},
          {"mmSpKG", "规格型号管理", None},
          {"mmDW", "计量单位管理", None},
          {"mmMoneyType", "结算方式管理", None},
          {"mmOutType", "出库类型管理", None},
          {"mmInType", "入库类型管理", None}}},
        {"N7",
         "库存管理",
         {{"mmCKJH", "入库单据管理", BillList},
          {"mmSXCH", "出库单据管理", BillList},
          {"mmCKPD", "仓库盘点管理", BillList},
          {"mmCKDB", "仓库调货管理", BillList},
          {"mmViewStock", "查看商品库存", Report},
          {"mmJXCSUM", "进出存汇总表", Report},
          {"mmJXCDetail", "库存出入明细表", Report},
          {"mmInOutDetailByUnit", "往来单位出入明细", Report}}},
        {"N14",
         "明细报表",
         {{"mmSXCHDetail", "出库单明细表", Report},
          {"mmCKJHDetail", "入库单明细表", Report},
          {"mmKCPDDetail", "仓库盘点明细表", Report},
          {"mmCKDBDetail", "仓库调货明细表", Report}}},
        {"N8",
         "统计报表",
         {{"mmCKCount", "入库单据统计", Report},
          {"mmXSCount", "出库单据统计", Report},
          {"mmYs", "应收款项统计", Report},
          {"mmYf", "应付款项统计", Report},
          {"mmSpLR", "出库商品利润明细", Report},
          {"mmBillLR", "整张出库单利润统计", Report},
          {"mmDaySaleReport", "每日商品出库统计", Report},
          {"mmMonthSaleReport", "每月商品出库统计", Report},
          {"mmYearSaleReport", "年终商品出库统计", Report},
          {"mmkhsum", "按往来单位统计出库", Report},
          {"mmEmpSum", "按经手人统计出库", Report}}},
        {"N57",
         "系统帮助",
         {{"mmHelp", "操作说明", None}, {"N11", "联系我们", None}, {"mmAbout", "关于...", None}}},
    };

    QList<ModuleEntry> out;
    // One counter serves all three levels, so each key is unique across the whole catalogue. It is
    // incremented before use, so keys start at 1 and 0 stays free to mean no parent. For example,
    // N38 gets 1 and its twelve items get 2 to 13. N15 gets 14, mmSpInfo 15, its six import-set
    // buttons 16 to 21, and mmCustom 22.
    int key = 0;
    for (const TopMenu& top : menus) {
        const int topKey = ++key;
        // Top menus have no parent (upKey 0) and count as form entries (ifForm 1).
        out.append({topKey, 0, QString::fromUtf8(top.name), QString::fromUtf8(top.caption), 1});
        for (const Menu& m : top.items) {
            const int itemKey = ++key;
            out.append({itemKey, topKey, QString::fromUtf8(m.name), QString::fromUtf8(m.caption), 1});
            // Buttons are appended right after their item, with the item's key as parent and
            // ifForm 0, before the next item takes a key.
            for (const ButtonDef& b : buttonsOf(m.buttons))
                out.append({++key, itemKey, QString::fromUtf8(b.name), QString::fromUtf8(b.caption), 0});
        }
    }
    return out;
}

} // namespace

const QList<ModuleEntry>& ModuleCatalogue::entries()
{
    // Built on the first call only; later calls return the same list, so the keys stay stable for
    // the program's run.
    static const QList<ModuleEntry> all = build();
    return all;
}

} // namespace qv::db
