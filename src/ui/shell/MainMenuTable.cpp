/*
 * Builds the main menu once, as a flat list of items in depth-first order, from a nested literal
 * table, and finds items by name. The literal holds top menus, which have a caption, and nested
 * submenus, whose caption is null and whose name is that of the row opening them. build() walks
 * the top menus in menu bar order. For each it emits a Submenu item with an empty parent, then its
 * rows, and recurses into a nested menu right after any Submenu row of the same name. items()
 * keeps the result in a function-local static, and find() scans it.
 */
#include "ui/shell/MainMenuTable.h"

#include <functional>

namespace qv {

namespace {

using A = MainMenuItem::Action;

// One literal row. The fields left out default to empty strings and 0, so separators and plain
// actions give only name, caption and action.
struct Row
{
    const char* name;
    const char* caption;
    A action;
    const char* formClass = "";
    const char* formCaption = "";
    // Non-zero only on LookupList rows, where it is the list kind later passed to the lookup list
    // editor.
    int listKind = 0;
};

// A block of rows under one name. A null caption marks a nested submenu; it is never emitted at
// top level, only under the Submenu row whose name matches.
struct Menu
{
    const char* name;
    const char* caption;
    QList<Row> rows;
};

// Turns one row into an item under `parent`, converting every literal from UTF-8 so the Chinese
// captions keep their characters.
MainMenuItem item(const Row& r, const QString& parent)
{
    return {QString::fromUtf8(r.name),      QString::fromUtf8(r.caption),     r.action,  parent,
            QString::fromUtf8(r.formClass), QString::fromUtf8(r.formCaption), r.listKind};
}

QList<MainMenuItem> build()
{
    const QList<Menu> menus = {
        {"N38",
         "系统管理",
         {{"mmSysSet", "系统参数设置", A::Modal, "TfrmSysSet", "系统设置"},
          {"mmOperMan", "操作员管理", A::Tab, "TfrmUserManager", "操作员权限管理"},
          {"mmModWenTi", "修改密码提示问题", A::Modal, "TfrmModWenTi", "修改当前操作员的密码提示问题"},
          {"mmModPas", "修改我的登陆密码", A::Modal, "TfrmModPWD", "修改当前用户密码"},
          {"N33", "-", A::Separator},
          {"mmBackup", "备份当前账套", A::Backup, "", "备份当前账套"},
          {"mmRest", "恢复旧的账套", A::Restore, "", "恢复旧的账套"},
          {"N36", "-", A::Separator},
          {"mmSQL", "SQL脚本维护工具", A::Modal, "TfrmSQL", "SQL脚本维护工具"},
          {"mmClean", "清除系统数据", A::Modal, "TfrmInitSys", "系统初始化"},
          {"mmClose", "关闭所有页面", A::CloseAll},
          {"N44", "-", A::Separator},
          {"N9", "重启软件", A::Restart},
          {"mmLock", "锁定系统", A::Modal, "TfrmLockSys", "系统锁定"},
          {"mmOut", "退出系统", A::Exit}}},
        {"N15",
         "基础资料",
         {{"mmSpInfo", "商品资料管理", A::Tab, "TfrmZlSp", "商品资料管理"},
          {"mmCustom", "客户资料管理", A::Tab, "TfrmZlCustom", "往来单位资料管理"},
          {"mmEmp", "员工资料管理", A::Tab, "TfrmZlEmployee", "员工资料管理"},
          {"mmCkInfo", "仓库设置管理", A::Tab, "TfrmZlCkInfo", "仓库设置"},
          {"N1", "-", A::Separator},
          {"mmColor", "商品颜色管理", A::LookupList, "TfrmGroup", "商品颜色管理", 1},
          {"mmPinPai", "商品品牌管理", A::LookupList, "TfrmGroup", "商品品牌管理", 2},
          {"mmSpKG", "规格型号管理", A::LookupList, "TfrmGroup", "规格型号管理", 3},
          {"mmDW", "计量单位管理", A::LookupList, "TfrmGroup", "计量单位管理", 6},
          {"mmMoneyType", "结算方式管理", A::LookupList, "TfrmGroup", "结算方式管理", 7},
          {"N3", "-", A::Separator},
          {"mmOutType", "出库类型管理", A::LookupList, "TfrmGroup", "出库类型管理", 11},
          {"mmInType", "入库类型管理", A::LookupList, "TfrmGroup", "入库类型管理", 10}}},
        {"N7",
         "库存管理",
         {{"mmCKJH", "入库单据管理", A::Tab, "TfrmCKJH", "入库单据管理"},
          {"mmSXCH", "出库单据管理", A::Tab, "TfrmSXCH", "出库单据管理"},
          {"N2", "-", A::Separator},
          {"mmCKPD", "仓库盘点管理", A::Tab, "TfrmKCPD", "仓库盘点管理"},
          {"mmCKDB", "仓库调货管理", A::Tab, "TfrmCKDB", "仓库调货管理"},
          {"N12", "-", A::Separator},
          {"mmViewStock", "查看商品库存", A::Tab, "TfrmViewStock", "库存查看"},
          {"mmJXCSUM", "进出存汇总表", A::Tab, "TfrmInOutSum", "进出存汇总"},
          {"mmJXCDetail", "库存出入明细表", A::Tab, "TfrmInOutDetail", "库存出入明细报表"},
          {"mmInOutDetailByUnit", "往来单位出入明细", A::Tab, "TfrmInOutDetailByUnit",
           "往来单位出入库明细"}}},
        {"N14",
         "明细报表",
         {{"mmSXCHDetail", "出库单明细表", A::Tab, "TfrmSXCHDetail", "出库单明细表"},
          {"mmCKJHDetail", "入库单明细表", A::Tab, "TfrmCKJHDetail", "入库单明细表"},
          {"mmKCPDDetail", "仓库盘点明细表", A::Tab, "TfrmKCPDDetail", "仓库盘点明细表"},
          {"mmCKDBDetail", "仓库调货明细表", A::Tab, "TfrmCKDBDetail", "仓库调货明细表"}}},
        {"N8",
         "统计报表",
         {{"mmCKCount", "入库单据统计", A::Tab, "TfrmCKCount", "入库单统计表"},
          {"mmXSCount", "出库单据统计", A::Tab, "TfrmXSCount", "出库单统计报表"},
          {"N20", "-", A::Separator},
          {"mmYs", "应收款项统计", A::Tab, "TfrmYsGetCount", "应收款统计"},
          {"mmYf", "应付款项统计", A::Tab, "TfrmYfGetCount", "应付款统计"},
          {"N17", "-", A::Separator},
          {"mmSpLR", "出库商品利润明细", A::Tab, "TfrmSpLR", "商品利润明细"},
          {"mmBillLR", "整张出库单利润统计", A::Tab, "TfrmBillLRSum", "整张出库单利润统计"},
          {"N18", "-", A::Separator},
          {"mmDaySaleReport", "每日商品出库统计", A::Submenu},
          {"mmMonthSaleReport", "每月商品出库统计", A::Submenu},
          {"mmYearSaleReport", "年终商品出库统计", A::Submenu},
          {"N16", "-", A::Separator},
          {"mmkhsum", "按往来单位统计出库", A::Tab, "TfrmKhSum", "按往来单位统计出库"},
          {"mmEmpSum", "按经手人统计出库", A::Tab, "TfrmEmpSum", "按经手人统计报表"}}},
        {"mmDaySaleReport",
         nullptr,
         {{"N5", "按整单统计", A::Tab, "TfrmDaySaleBill", "每日商品送货统计"},
          {"N6", "按商品统计", A::Tab, "TfrmDaySale", "每日商品出库统计"}}},
        {"mmMonthSaleReport",
         nullptr,
         {{"N10", "按整单统计", A::Tab, "TfrmMonthSaleBill", "每月商品送货统计"},
          {"N13", "按商品统计", A::Tab, "TfrmMonthSale", "每月商品出库统计"}}},
        {"mmYearSaleReport",
         nullptr,
         {{"N19", "按整单统计", A::Tab, "TfrmYearSaleBill", "年终销售报表"},
          {"N21", "按商品统计", A::Tab, "TfrmYearSale", "年终出库报表"}}},
        {"N57",
         "系统帮助",
         {{"mmHelp", "操作说明", A::Help},
          {"N28", "-", A::Separator},
          {"N11", "联系我们", A::Submenu},
          {"N4", "-", A::Separator},
          {"mmAbout", "关于...", A::About}}},
        {"N11",
         nullptr,
         {{"mmUrl", "访问官方网站", A::WebSite}, {"QQQQ1", "在线QQ咨询(本机需装QQ软件)", A::ChatSupport}}},
    };

    // Top menus come first in menu bar order, each followed by its rows; the rows of a nested submenu
    // are placed right after the submenu's own row so the list stays depth first.
    QList<MainMenuItem> out;
    // The lambda is stored in a std::function so it can call itself for nested menus. Example: row
    // "mmDaySaleReport" of "统计报表" is appended with parent "N8". Then the nested menu of that name
    // emits "N5" and "N6" with parent "mmDaySaleReport", and only after them comes "N16".
    std::function<void(const Menu&)> emitRows = [&](const Menu& menu) {
        for (const Row& r : menu.rows) {
            out.append(item(r, QString::fromUtf8(menu.name)));
            if (r.action != A::Submenu)
                continue;
            // Searches the whole literal for a captionless menu whose name matches the row's.
            // qstrcmp compares the strings by content. A Submenu row with no matching nested menu
            // gets no children.
            for (const Menu& nested : menus)
                if (!nested.caption && qstrcmp(nested.name, r.name) == 0)
                    emitRows(nested);
        }
    };
    for (const Menu& menu : menus) {
        // Skipping captionless menus here keeps nested rows from also appearing as a second,
        // parentless block.
        if (!menu.caption)
            continue; // nested: emitted under its row
        // A menu bar menu gets an empty parent. That is how buildMenu attaches it to the bar and
        // how applyMenuRights recognises the top level.
        out.append({QString::fromUtf8(menu.name), QString::fromUtf8(menu.caption), A::Submenu, QString(),
                    QString(), QString(), 0});
        emitRows(menu);
    }
    return out;
}

} // namespace

const QList<MainMenuItem>& MainMenuTable::items()
{
    // Built on the first call only. Because the list lives for the rest of the program, references
    // and pointers into it, such as those from find(), stay valid.
    static const QList<MainMenuItem> all = build();
    return all;
}

const MainMenuItem* MainMenuTable::find(const QString& name)
{
    // The first item whose name equals `name` exactly, case included; a name not in the table
    // yields null.
    for (const MainMenuItem& i : items())
        if (i.name == name)
            return &i;
    return nullptr;
}

} // namespace qv
