/*
 * Provides the "employee" command group. `add` builds an Employee from options plus one positional
 * name and stores it through EmployeeStore. `list` reads one filtered, paged set of employees and
 * writes it as a csv or json table. Both open a BaseDataSession from the context first and take
 * their options from the command arguments before reading the positional words.
 */
#include "BaseDataSession.h"
#include "CommandRegistry.h"
#include "Commands.h"
#include "RecordTable.h"
#include "UsageError.h"

#include "services/basedata/EmployeeStore.h"

namespace qv::kc {

namespace {

const QString kGroup = QStringLiteral("employee");
const QString kCommon = QStringLiteral(" [--accountset NAME] [--operator NAME]");

// An absent option gives a default, null QDate. Present text is trimmed and must be an ISO
// YYYY-MM-DD date. Otherwise the usage error quotes the text as the user typed it.
QDate takeDate(CommandArguments& args, const QString& name)
{
    const std::optional<QString> text = args.takeOption(name);
    if (!text)
        return {};
    const QDate d = QDate::fromString(text->trimmed(), Qt::ISODate);
    if (!d.isValid())
        throw UsageError(QStringLiteral("选项 --%1 需要 YYYY-MM-DD 格式的日期：%2").arg(name, *text), kGroup);
    return d;
}

int add(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    CommandArguments& args = context.arguments();
    Employee e;
    const std::optional<QString> code = args.takeOption(QStringLiteral("code"));
    const bool autoCode = takeYesNo(args, QStringLiteral("auto-code"));
    e.code = code.value_or(QString());
    e.sex = args.takeOption(QStringLiteral("sex")).value_or(QString());
    e.phone = args.takeOption(QStringLiteral("phone")).value_or(QString());
    e.addr = args.takeOption(QStringLiteral("addr")).value_or(QString());
    e.note = args.takeOption(QStringLiteral("note")).value_or(QString());
    e.inDate = takeDate(args, QStringLiteral("in-date"));
    // -1 is the "absent" default. Only a positive id is stored, so --class 0 or a negative value
    // leaves classId unset.
    const qint64 cls = takeInteger(args, QStringLiteral("class"), -1);
    if (cls > 0)
        e.classId = cls;
    // The default is in-service. Choosing left is the only way to store inService false.
    e.inService =
        args.takeChoice(QStringLiteral("state"), {QStringLiteral("in-service"), QStringLiteral("left")},
                        QStringLiteral("in-service")) == QLatin1String("in-service");
    e.name = args.positionals(1, 1).first();
    // Exactly one source of the code is required. Giving both --code and --auto-code yes, or
    // neither, makes has_value() equal autoCode, and the command is rejected.
    if (code.has_value() == autoCode)
        throw UsageError(QStringLiteral("请指定 --code CODE 或 --auto-code yes（二者择一）。"), kGroup);
    // The message prints the code of the returned record, not e.code, because with auto-code the
    // input code is empty.
    const Employee stored = EmployeeStore(base.session->connection()).add(e, base.operatorName, autoCode);
    context.print(QStringLiteral("员工资料已保存：%1").arg(stored.code));
    return 0;
}

int list(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    CommandArguments& args = context.arguments();
    // Without --field the search runs on the EMPNAME column. The default page size comes from the
    // session settings' iPageSize.
    const ListOptions o =
        takeListOptions(args, QStringLiteral("EMPNAME"), base.session->settings().iPageSize, kGroup);
    EmployeeFilter f;
    f.field = o.field;
    f.value = o.value;
    f.exact = o.exact;
    f.classId = o.classId;
    f.onlyInService = takeYesNo(args, QStringLiteral("in-service-only"));
    args.positionals(0, 0);
    const QString format = o.format;
    const EmployeePage rows = EmployeeStore(base.session->connection()).list(f, o.pageIndex, o.pageSize);
    // The header order must match the order of the values in addRow. A missing class shows as an
    // empty cell, and so does a null in-date, because toString of an invalid QDate is empty.
    RecordTable table(
        {"code", "name", "sex", "phone", "addr", "class", "in_date", "in_service", "imcode", "note"});
    for (const Employee& e : rows.rows)
        table.addRow({e.code, e.name, e.sex, e.phone, e.addr,
                      e.classId ? QString::number(*e.classId) : QString(), e.inDate.toString(Qt::ISODate),
                      e.inService ? QStringLiteral("true") : QStringLiteral("false"), e.imCode, e.note});
    context.write(table.format(format));
    return 0;
}

} // namespace

void addEmployeeCommands(CommandRegistry& registry)
{
    registry.add(
        {kGroup, QStringLiteral("add"),
         QStringLiteral("employee add NAME (--code CODE | --auto-code yes) --class ID --sex 男性|女性 "
                        "[--phone P] [--addr A] [--in-date YYYY-MM-DD] [--note T] "
                        "[--state in-service|left]") +
             kCommon,
         QStringLiteral("新增员工资料"), add});
    registry.add({kGroup, QStringLiteral("list"),
                  QStringLiteral("employee list [--field COLUMN] [--search TEXT] [--match contains|equals] "
                                 "[--class ID] [--in-service-only yes|no] [--page N] [--page-size N] "
                                 "[--format csv|json]") +
                      kCommon,
                  QStringLiteral("列出员工资料（按工号排序，一次一页）"), list});
}

} // namespace qv::kc
