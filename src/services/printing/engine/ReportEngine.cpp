/*
 * Turns a parsed report template plus its datasets into finished pages of positioned items.
 * ReportEngine::prepare runs the local Run class twice: the first pass only counts pages, so the
 * second can supply the total page count. Run sorts each template page's bands into PageBands and
 * Chains (a data band with its header, footer, group bands and one nested detail chain). It then
 * walks the chains row by row, evaluating memo expressions through its ExpressionContext overrides
 * and placing bands with page breaks, reprinted headers and page footers. buildBand turns one
 * band's objects into PreparedItems; aggregate calls are registered by expression node and fed as
 * rows print.
 */
#include "services/printing/engine/ReportEngine.h"

#include "core/Error.h"
#include "services/printing/ReportExpression.h"
#include "services/printing/engine/Barcode.h"
#include "services/printing/engine/ReportGraphics.h"
#include "services/printing/engine/SearchableFont.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <map>

namespace qv::print {

namespace {

// startPage throws an Overflow error once the output already holds this many pages, which also
// stops a layout that keeps breaking.
constexpr int kMaxPages = 20000;
// Nesting limit for variables whose expressions use other variables; reaching it is reported as a
// variable referring to itself.
constexpr int kMaxVariableDepth = 32;

QColor delphiColor(const QString& text, QColor fallback)
{
    return ReportGraphics::color(text, fallback);
}

// A memo's own settings that do not change from row to row.
struct MemoStyle
{
    QString family;
    double points = 10;
    bool bold = false, italic = false, underline = false, strikeOut = false;
    QColor color = Qt::black;
};

// Font.Height is read as 96-per-inch pixels of either sign and converted by 72/96, so -16 or 16
// gives 12 pt; a zero height falls back to Font.Size in points (default 10). The result is clamped
// to 1–400 pt, and the Font.Style bits are 1 bold, 2 italic, 4 underline, 8 strike-out.
MemoStyle memoStyle(const ReportNode& n)
{
    MemoStyle s;
    // The name goes through resolveFamily, so a face that is not installed is swapped for an
    // installed CJK face before any measuring.
    s.family = ReportEngine::resolveFamily(n.attr(QStringLiteral("Font.Name"), QStringLiteral("宋体")));
    const double height = n.number(QStringLiteral("Font.Height"), 0);
    if (height < 0)
        s.points = -height * 72.0 / 96.0;
    else if (height > 0)
        s.points = height * 72.0 / 96.0;
    else
        s.points = n.number(QStringLiteral("Font.Size"), 10);
    s.points = std::clamp(s.points, 1.0, 400.0);
    const int style = n.integer(QStringLiteral("Font.Style"), 0);
    s.bold = style & 1;
    s.italic = style & 2;
    s.underline = style & 4;
    s.strikeOut = style & 8;
    s.color = delphiColor(n.attr(QStringLiteral("Font.Color"), QStringLiteral("0")), Qt::black);
    return s;
}

// Built with the fallback list from fontFamilies, so measuring here uses the same faces as that
// list.
QFont fontFor(const PreparedItem& item)
{
    QFont f(item.fontFamily);
    f.setFamilies(ReportEngine::fontFamilies(item.fontFamily));
    f.setPointSizeF(item.fontPoints);
    f.setBold(item.bold);
    f.setItalic(item.italic);
    f.setUnderline(item.underline);
    f.setStrikeOut(item.strikeOut);
    return f;
}

// Text measured as it will print: laid out with the painter's wrapping on a 96-dpi device, so that points
// and the format's units agree.
double textHeight(const PreparedItem& item)
{
    // 3780 dots per metre is about 96 per inch, so one point of font measures 96/72 format units.
    // The image is created once and shared by every call.
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        return img;
    }();
    // The usable width excludes both horizontal gaps and is kept at least 1 unit, so a zero-width
    // or tiny rect never gives a zero or negative line width.
    const double w = std::max(1.0, item.rect.width() - 2 * item.gapX);
    // An empty text is laid out as one space, so an empty memo still measures one line of its
    // font.
    QTextLayout layout(item.text.isEmpty() ? QStringLiteral(" ") : item.text, fontFor(item), &device);
    QTextOption option;
    option.setWrapMode(item.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    double h = 0;
    layout.beginLayout();
    // Lines are added until the layout runs out of text, with a 10000-line cap on the work. The
    // height is the sum of line heights plus gapY above and below.
    for (int lines = 0; lines < 10000; ++lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(w);
        h += line.height();
    }
    layout.endLayout();
    return h + 2 * item.gapY;
}

// The same 96-dpi image used for QFontMetricsF, so the widths from textFits and oneLineWidth are
// in the format's units.
const QImage& measureDevice()
{
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        return img;
    }();
    return device;
}

// Accepts an optional sign, currency sign, thousands commas, decimal point and trailing percent.
// "-¥1,234.50" and "12.5%" match; "1.2.3" and "abc" do not, and neither does "100." because digits
// must follow a point.
bool isNumberText(const QString& trimmed)
{
    static const QRegularExpression number(QStringLiteral("^[-+]?[¥￥$]?[-+]?(\\d[\\d,]*)?\\.?\\d+%?$"));
    return number.match(trimmed).hasMatch();
}

// Whether a text fits its object at its present size: a text that may not wrap on one line (each of its
// lines), a wrapping text with every word on a line and the lines within the height.
bool textFits(const PreparedItem& item)
{
    // A little room for the difference between the 96-dpi measure and a printer's hinting.
    const double width = std::max(1.0, item.rect.width() - 2 * item.gapX) * 0.97;
    // Half a unit of slack on the height plays the same role as the 3% on the width.
    const double height = item.rect.height() + 0.5;
    QFontMetricsF metrics(fontFor(item), &measureDevice());
    double widest = 0;
    // Each explicit line is measured on its own; only the widest matters for the width test.
    for (const QString& line : item.text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // A text that may not wrap fits when its widest line fits; its height is not measured.
    if (!item.wordWrap)
        return widest <= width;
    // Returns at once when every explicit line fits the width. Otherwise each whitespace-separated
    // word is checked. Single characters and words starting at U+2E80 or above, where the CJK
    // blocks begin, are skipped there, since the layout can break those between characters.
    if (widest <= width)
        return true;
    // Wrapped: every word must fit a line, and the lines the box.
    for (const QString& word :
         item.text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        if (word.size() > 1 && word.at(0).unicode() < 0x2E80 && metrics.horizontalAdvance(word) > width)
            return false;
    // Last test: the full wrapped height from textHeight against the box height.
    return textHeight(item) <= height;
}

// The width a text needs to stand on one line (its widest line) at its present size.
double oneLineWidth(const PreparedItem& item)
{
    QFontMetricsF metrics(fontFor(item), &measureDevice());
    double widest = 0;
    for (const QString& line : item.text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest / 0.97 + 2 * item.gapX + 1;
}

// A text that does not fit its object is drawn smaller rather than cut: a number stays on one line and
// shrinks until it fits the width; any other text shrinks until its widest unbroken line fits the width and,
// when it needs several lines, until they fit the height. Printed digits are never lost to the clip.
// (widenToFit runs first: a text grows into free room beside it before it shrinks.)
void fitText(PreparedItem& item)
{
    // A blank text has nothing to shrink.
    const QString trimmed = item.text.trimmed();
    if (trimmed.isEmpty())
        return;
    // A number is forced onto one line, so shrinking rather than wrapping keeps its digits
    // together.
    if (isNumberText(trimmed))
        item.wordWrap = false;
    // Each step sets the size to 94% of the previous, never below 3 pt, for at most 60 steps. From
    // 10 pt the floor is reached after about 20 steps.
    constexpr double smallest = 3.0;
    for (int i = 0; i < 60 && item.fontPoints > smallest && !textFits(item); ++i)
        item.fontPoints = std::max(smallest, item.fontPoints * 0.94);
}

// A text too wide for its object takes the room beside it before it is wrapped or shrunk: free width of
// its band (up to `bandWidth`, 0 for none) and empty neighbouring cells of the same row, which it absorbs
// (their place and their outer rule become its own; `absorbed` collects them for removal). A number grows
// away from the side it is aligned to (a right-aligned amount to the left first), any other text to the
// right first. It grows only as far as it needs to stand on one line.
void widenToFit(QList<PreparedItem>& items, qsizetype first, qsizetype index, double bandWidth,
                QList<qsizetype>& absorbed)
{
    // The reference stays valid for the whole call: items is not resized here, and absorbed cells
    // are only recorded, then removed later by buildBand.
    PreparedItem& item = items[index];
    const QString trimmed = item.text.trimmed();
    if (trimmed.isEmpty() || item.rotation != 0)
        return;
    // Set before measuring, so textFits and oneLineWidth see the number on one line, as fitText
    // will treat it.
    if (isNumberText(trimmed))
        item.wordWrap = false;
    if (textFits(item))
        return;
    // The target is the width for one line. Shrinking is left to fitText, which buildBand runs
    // after every widening.
    const double need = oneLineWidth(item);
    if (need <= item.rect.width())
        return; // it fits one line but not its height: widening does not help
    // Another object is on the same row when it overlaps this one vertically by more than half a
    // unit; objects that only touch at an edge do not count.
    auto sameRow = [&](const PreparedItem& o) {
        return o.rect.top() < item.rect.bottom() - 0.5 && o.rect.bottom() > item.rect.top() + 0.5;
    };
    // A cell can be absorbed when it is a blank, unrotated text with a transparent fill or the
    // same fill as this item. Its top and bottom must also match within half a unit.
    auto emptyCell = [&](const PreparedItem& o) {
        return o.kind == PreparedItem::Kind::Text && o.text.trimmed().isEmpty() && o.rotation == 0 &&
               (!o.fill.isValid() || o.fill.alpha() == 0 || o.fill == item.fill) &&
               std::abs(o.rect.top() - item.rect.top()) < 0.5 &&
               std::abs(o.rect.bottom() - item.rect.bottom()) < 0.5;
    };
    // Grows one side by up to `want` units; returns what it took.
    auto grow = [&](bool right, double want) {
        // Each pass either takes free room up to the nearest wall or absorbs the neighbour
        // standing at the edge. It stops when nothing more can be taken.
        double taken = 0;
        while (taken < want - 0.01) {
            const double edge = right ? item.rect.right() : item.rect.left();
            // the nearest other object of the row on that side, and free room up to it
            qsizetype nearest = -1;
            // Starting wall: to the right, the band's width (or the edge if the item already
            // reaches past it); to the left, the band's left side at 0. Without a band width the
            // wall is the edge itself, so there is no free room, only neighbours.
            double wall =
                right ? (bandWidth > 0 ? std::max(bandWidth, edge) : edge) : (bandWidth > 0 ? 0.0 : edge);
            // Only items from `first` on belong to this band, so objects of earlier bands never
            // block or get absorbed.
            for (qsizetype j = first; j < items.size(); ++j) {
                const PreparedItem& o = items[j];
                if (j == index || absorbed.contains(j) || !sameRow(o))
                    continue;
                // Keeps the neighbour whose left side is nearest the edge. The wall never moves
                // behind the edge, so an overlapping neighbour leaves zero room.
                if (right && o.rect.right() > edge + 0.5 && o.rect.left() <= wall) {
                    if (o.rect.left() < wall || nearest < 0) {
                        wall = std::max(o.rect.left(), edge);
                        nearest = j;
                    }
                } else if (!right && o.rect.left() < edge - 0.5 && o.rect.right() >= wall) {
                    if (o.rect.right() > wall || nearest < 0) {
                        wall = std::min(o.rect.right(), edge);
                        nearest = j;
                    }
                }
            }
            // Free room is used first, up to what is still missing. Example: right edge 100,
            // neighbour at 150, 80 missing: step 50. The next pass finds no room and tries to
            // absorb that neighbour.
            const double room = std::abs(wall - edge);
            if (room > 0.5) {
                const double step = std::min(room, want - taken);
                if (right)
                    item.rect.setRight(edge + step);
                else
                    item.rect.setLeft(edge - step);
                taken += step;
                continue;
            }
            // No room and no neighbour: the band's limit was reached.
            if (nearest < 0)
                break;
            PreparedItem& o = items[nearest];
            // The neighbour must start within half a unit of the edge; a gap means there is no
            // empty room left to bridge.
            const bool adjoining = right ? o.rect.left() >= edge - 0.5 : o.rect.right() <= edge + 0.5;
            if (!adjoining || !emptyCell(o))
                break;
            // the empty cell becomes part of this one, with its outer rule
            const int outer = right ? 2 : 1;
            item.frameSides = (item.frameSides & ~outer) | (o.frameSides & outer);
            if (right) {
                // The whole cell is taken even when that exceeds what was wanted, so `taken` can
                // pass `want` and end the loop.
                taken += o.rect.right() - edge;
                item.rect.setRight(o.rect.right());
            } else {
                taken += edge - o.rect.left();
                item.rect.setLeft(o.rect.left());
            }
            // Recorded so later scans and later widenToFit calls skip it; buildBand removes it
            // afterwards.
            absorbed << nearest;
        }
        return taken;
    };
    // Only right-aligned text (hAlign 1) grows to the left first; left, centred and block text
    // grow to the right first. The other side is tried only for what is still missing.
    const bool rightFirst = item.hAlign != 1;
    double missing = need - item.rect.width();
    missing -= grow(rightFirst, missing);
    if (missing > 0.01)
        grow(!rightFirst, missing);
}

QImage pictureFrom(const QString& propData)
{
    return ReportGraphics::picture(propData);
}

// One data band and the bands around it. groupFooters[0] closes the last (innermost) group header,
// and detail, when present, runs once for every row of this data band.
struct Chain
{
    const ReportNode* data = nullptr;
    const ReportNode* header = nullptr;
    const ReportNode* footer = nullptr;
    QList<const ReportNode*> groupHeaders; // outermost first
    QList<const ReportNode*> groupFooters; // innermost first
    std::unique_ptr<Chain> detail;
};

// The bands of one template page. Single-use kinds keep the first band found from the top; byName
// serves Child lookups, and chains are in top-to-bottom order.
struct PageBands
{
    const ReportNode* page = nullptr;
    const ReportNode* title = nullptr;
    const ReportNode* pageHeader = nullptr;
    const ReportNode* columnHeader = nullptr;
    const ReportNode* pageFooter = nullptr;
    const ReportNode* summary = nullptr;
    QHash<QString, const ReportNode*> byName;
    std::vector<std::unique_ptr<Chain>> chains;
};

// One per aggregate call node in the template. An empty band name makes it count rows of the
// page's first data band; min and max stay empty until the first value arrives.
struct Accumulator
{
    QString band;         // the data band whose rows it counts
    bool perPage = false; // held by the page footer: a row counts on the page it printed on
    Decimal sum;
    qint64 count = 0;
    std::optional<Decimal> min, max;
};

class Run : public ExpressionContext
{
public:
    // Variables whose names start with a space are left out. Keys are upper-cased so lookups
    // ignore case, and the time is read once so every DATE and TIME in one run agrees.
    Run(const ReportDocument& doc, const ReportInput& input, int totalPages)
        : m_doc(doc), m_input(input), m_totalPages(totalPages)
    {
        for (const auto& v : input.variables)
            if (!v.name.startsWith(QLatin1Char(' ')))
                m_variables.insert(v.name.toUpper(), v.expression);
        m_now = QDateTime::currentDateTime();
    }

    // Every template page appends to the same output, and page numbers continue across template
    // pages. The output is moved out, so a Run is used for one run only.
    PreparedReport run()
    {
        for (const ReportNode* page : m_doc.pages())
            runPage(*page);
        for (int i = 0; i < m_out.pages.size(); ++i)
            if (m_out.pages[i].items.isEmpty())
                m_out.warnings << QStringLiteral("第 %1 页上没有任何内容。").arg(i + 1);
        return std::move(m_out);
    }

    // ExpressionContext
    std::optional<ReportValue> field(const QString& dataset, const QString& name) override
    {
        // An unknown dataset or column gives nullopt, leaving the name to other lookups. An empty
        // dataset or a cursor past its end gives an empty value. The row is the dataset's cursor
        // in m_current, 0 before runChain sets it.
        const db::Rows* rows = m_input.dataset(dataset);
        if (!rows)
            return std::nullopt;
        const int at = m_current.value(dataset, 0);
        if (rows->isEmpty() || at >= rows->size()) {
            return ReportValue();
        }
        const db::Row& row = rows->at(at);
        const int i = row.indexOf(name);
        if (i < 0)
            return std::nullopt;
        return ReportValue::fromDb(row.at(i));
    }

    std::optional<ReportValue> variable(const QString& name) override
    {
        // Built-in names are checked first, so a template variable named PAGE, DATE and so on is
        // never reached.
        const QString key = name.toUpper();
        if (key == QStringLiteral("PAGE#") || key == QStringLiteral("PAGE"))
            return ReportValue::fromNumber(Decimal::fromInt(m_pageNo));
        if (key == QStringLiteral("TOTALPAGES#") || key == QStringLiteral("TOTALPAGES"))
            return ReportValue::fromNumber(Decimal::fromInt(m_totalPages));
        if (key == QStringLiteral("LINE#") || key == QStringLiteral("LINE"))
            return ReportValue::fromNumber(Decimal::fromInt(m_line));
        if (key == QStringLiteral("DATE"))
            return ReportValue::fromDate(m_now.date());
        if (key == QStringLiteral("TIME"))
            return ReportValue::fromText(m_now.time().toString(QStringLiteral("hh:mm:ss")));
        const auto it = m_variables.constFind(key);
        if (it == m_variables.cend())
            return std::nullopt;
        if (m_variableDepth >= kMaxVariableDepth)
            throw Error(QStringLiteral("变量 %1 引用了自己").arg(name), Error::Kind::Parse);
        // Parsed trees are cached by upper-cased name. A blank expression evaluates to empty text
        // and is not cached.
        auto parsed = m_parsedVariables.value(key);
        if (!parsed) {
            parsed = it.value().trimmed().isEmpty() ? nullptr : ReportExpression::parse(it.value());
            if (!parsed)
                return ReportValue::fromText(QString());
            m_parsedVariables.insert(key, parsed);
        }
        // The Leave guard lowers the depth again even when evaluation throws.
        ++m_variableDepth;
        struct Leave
        {
            int& d;
            ~Leave() { --d; }
        } leave{m_variableDepth};
        return ReportExpression::evaluate(*parsed, *this);
    }

    std::optional<ReportValue> function(const QString& name, const QList<ReportValue>& args) override
    {
        const auto it = m_input.functions.constFind(name.toUpper());
        if (it == m_input.functions.cend())
            return std::nullopt;
        return it->call(args);
    }

    ReportValue aggregate(const ExprNode& call) override
    {
        // Looked up by node address. Only nodes registered from memo templates in collect are
        // found; memo() caches those templates, so the same nodes are evaluated later. Aggregates
        // in barcode expressions or group conditions are parsed separately and give 0.
        const auto it = m_acc.constFind(&call);
        const QString fn = call.text.toUpper();
        if (it == m_acc.cend())
            return ReportValue::fromNumber(Decimal());
        const Accumulator& a = *it;
        if (fn == QStringLiteral("COUNT"))
            return ReportValue::fromNumber(Decimal::fromInt(a.count));
        // AVG divides with half-even rounding; with no rows counted it is 0.
        if (fn == QStringLiteral("AVG"))
            return ReportValue::fromNumber(
                a.count ? a.sum.div(Decimal::fromInt(a.count), Decimal::Rounding::HalfEven) : Decimal());
        if (fn == QStringLiteral("MIN"))
            return ReportValue::fromNumber(a.min.value_or(Decimal()));
        if (fn == QStringLiteral("MAX"))
            return ReportValue::fromNumber(a.max.value_or(Decimal()));
        // Any other aggregate name gets the sum.
        return ReportValue::fromNumber(a.sum);
    }

private:
    // ---- structure -------------------------------------------------------------------------------
    void collect(const ReportNode& page, PageBands& pb)
    {
        // Visible bands are sorted by their top; the stable sort keeps document order for bands at
        // the same height. Headers and group headers wait in pending until the next data band
        // claims them.
        pb.page = &page;
        QList<const ReportNode*> bands;
        for (const auto& c : page.children())
            if (bandKind(c.type()) != BandKind::None && c.flag(QStringLiteral("Visible"), true))
                bands << &c;
        std::stable_sort(bands.begin(), bands.end(), [](auto a, auto b) { return a->top() < b->top(); });
        const ReportNode* pendingHeader = nullptr;
        QList<const ReportNode*> pendingGroups;
        Chain* lastMaster = nullptr;
        Chain* lastData = nullptr;
        for (const ReportNode* b : bands) {
            pb.byName.insert(b->name(), b);
            switch (bandKind(b->type())) {
            case BandKind::ReportTitle:
                if (!pb.title)
                    pb.title = b;
                break;
            case BandKind::PageHeader:
                if (!pb.pageHeader)
                    pb.pageHeader = b;
                break;
            case BandKind::ColumnHeader:
                if (!pb.columnHeader)
                    pb.columnHeader = b;
                break;
            case BandKind::PageFooter:
                if (!pb.pageFooter)
                    pb.pageFooter = b;
                break;
            case BandKind::ReportSummary:
                if (!pb.summary)
                    pb.summary = b;
                break;
            case BandKind::Header:
                pendingHeader = b;
                break;
            case BandKind::GroupHeader:
                pendingGroups << b;
                break;
            // A master data band starts a new chain and takes the pending header and group
            // headers; the next detail or footer attaches to it.
            case BandKind::MasterData: {
                auto chain = std::make_unique<Chain>();
                chain->data = b;
                chain->header = pendingHeader;
                chain->groupHeaders = pendingGroups;
                pendingHeader = nullptr;
                pendingGroups.clear();
                lastMaster = lastData = chain.get();
                pb.chains.push_back(std::move(chain));
                break;
            }
            // Only the first detail band after a master is used. A later one is skipped, and
            // whatever is pending waits for the next data band.
            case BandKind::DetailData:
                if (lastMaster && !lastMaster->detail) {
                    lastMaster->detail = std::make_unique<Chain>();
                    lastMaster->detail->data = b;
                    lastMaster->detail->header = pendingHeader;
                    lastMaster->detail->groupHeaders = pendingGroups;
                    pendingHeader = nullptr;
                    pendingGroups.clear();
                    lastData = lastMaster->detail.get();
                }
                break;
            // A footer and group footers go to the most recent data band, master or detail, up to
            // one footer and as many group footers as it has group headers.
            case BandKind::Footer:
                if (lastData && !lastData->footer)
                    lastData->footer = b;
                break;
            case BandKind::GroupFooter:
                if (lastData && lastData->groupFooters.size() < lastData->groupHeaders.size())
                    lastData->groupFooters << b;
                break;
            case BandKind::Child:
            case BandKind::None:
                break;
            }
        }
        // aggregates of every band of the page
        for (const ReportNode* b : bands)
            for (const auto& obj : b->children())
                if (obj.type() == QStringLiteral("TfrxMemoView") ||
                    obj.type() == QStringLiteral("TfrxSysMemoView"))
                    for (const auto& piece : memo(obj).pieces())
                        if (piece.expression)
                            registerAggregates(*piece.expression, *b);
    }

    // A call's band argument is its second argument, or the only argument of COUNT. It must be a
    // bare name; otherwise the band stays empty and the first data band is counted. Calls held by
    // the page footer count per page, and m_accByBand lets the holding band reset them after it
    // prints.
    void registerAggregates(const ExprNode& expr, const ReportNode& band)
    {
        QList<const ExprNode*> calls;
        ReportExpression::collectAggregates(expr, calls);
        for (const ExprNode* c : calls) {
            Accumulator a;
            // SUM(expr, Band): the band's rows; a COUNT(Band) has the band only
            const ExprNode* bandArg = nullptr;
            if (c->args.size() >= 2)
                bandArg = c->args[1].get();
            else if (c->args.size() == 1 &&
                     c->text.compare(QStringLiteral("COUNT"), Qt::CaseInsensitive) == 0)
                bandArg = c->args[0].get();
            if (bandArg && bandArg->type == ExprNode::Type::Name)
                a.band = bandArg->text;
            a.perPage = bandKind(band.type()) == BandKind::PageFooter;
            m_acc.insert(c, a);
            m_accByBand[band.name()] << c;
        }
    }

    // Templates are cached per object; std::map keeps each MemoTemplate at a fixed address, so
    // registered expression nodes stay valid. A memo with empty Text and a DataField gets the
    // expression [DataSet."Field"]. With AllowExpressions off, the template is built from an empty
    // string and the raw Text is kept for memoText to return as is.
    const MemoTemplate& memo(const ReportNode& obj)
    {
        auto it = m_memos.find(&obj);
        if (it == m_memos.end()) {
            QString text = obj.attr(QStringLiteral("Text"));
            const QString field = obj.attr(QStringLiteral("DataField"));
            if (text.isEmpty() && !field.isEmpty())
                text = QStringLiteral("[%1.\"%2\"]").arg(obj.attr(QStringLiteral("DataSetName")), field);
            it = m_memos
                     .emplace(
                         &obj,
                         MemoTemplate(obj.flag(QStringLiteral("AllowExpressions"), true) ? text : QString()))
                     .first;
            if (!obj.flag(QStringLiteral("AllowExpressions"), true))
                m_literalMemos.insert(&obj, obj.attr(QStringLiteral("Text")));
        }
        return it->second;
    }

    // ---- evaluation of objects ------------------------------------------------------------------
    QString memoText(const ReportNode& obj)
    {
        if (m_literalMemos.contains(&obj))
            return m_literalMemos.value(&obj);
        const MemoTemplate& t = memo(obj);
        // Display format settings apply to each evaluated piece; literal pieces are copied
        // unchanged.
        const QString kind = obj.attr(QStringLiteral("DisplayFormat.Kind"), QStringLiteral("fkText"));
        const QString format = obj.attr(QStringLiteral("DisplayFormat.FormatStr"));
        const bool hideZeros = obj.flag(QStringLiteral("HideZeros"), false);
        QString out;
        for (const auto& piece : t.pieces()) {
            if (!piece.expression) {
                out += piece.literal;
                continue;
            }
            ReportValue v;
            try {
                v = ReportExpression::evaluate(*piece.expression, *this);
            } catch (const Error& e) {
                // The error names the object and the bracketed source, so the message points into
                // the template.
                throw Error(QStringLiteral("%1：[%2] %3").arg(obj.name(), piece.source, e.message()),
                            e.kind());
            }
            // With HideZeros, a zero number adds nothing, while the literal text around it still
            // prints.
            if (v.isNumber() && hideZeros && v.number.isZero())
                continue;
            if (v.isNumber() && kind == QStringLiteral("fkNumeric") && !format.isEmpty()) {
                QString pattern = format.trimmed();
                // A printf-like pattern becomes a number pattern. The digits between the point and
                // the last letter give the decimals, clamped to 0–4 (2 when there is no point),
                // and 'n' or 'm' add grouping. Example: "%2.2n" gives "#,##0.00", and "%.0f" gives
                // "0".
                if (pattern.startsWith(QLatin1Char('%'))) {
                    const int dot = pattern.indexOf(QLatin1Char('.'));
                    int decimals = dot >= 0 ? pattern.mid(dot + 1, pattern.size() - dot - 2).toInt() : 2;
                    decimals = std::clamp(decimals, 0, 4);
                    const QChar k = pattern.back().toLower();
                    pattern = decimals ? QStringLiteral("0.") + QString(decimals, QLatin1Char('0'))
                                       : QStringLiteral("0");
                    if (k == QLatin1Char('n') || k == QLatin1Char('m'))
                        pattern.prepend(QStringLiteral("#,##"));
                }
                try {
                    out += v.number.format(pattern);
                } catch (const Error&) {
                    // A pattern the number formatter refuses falls back to the value's plain text.
                    out += v.toText();
                }
            } else if ((v.kind == ReportValue::Kind::Date || v.kind == ReportValue::Kind::DateTime) &&
                       kind == QStringLiteral("fkDateTime") && !format.isEmpty()) {
                // Months first, then minutes, in that order so the new "mm" is not turned into
                // months. Example: "yyyy-mm-dd hh:nn" becomes "yyyy-MM-dd hh:mm".
                QString f = format;
                f.replace(QStringLiteral("mm"), QStringLiteral("MM"))
                    .replace(QStringLiteral("nn"), QStringLiteral("mm"));
                out += v.dateTime.toString(f);
            } else {
                out += v.toText();
            }
        }
        return out;
    }

    ReportValue evalPlain(const ReportNode& obj, const QString& expression)
    {
        // One pair of outer brackets is stripped, so "[x]" and "x" share a cache entry. Parsed
        // trees are cached by trimmed text for all objects.
        QString e = expression.trimmed();
        if (e.startsWith(QLatin1Char('[')) && e.endsWith(QLatin1Char(']')))
            e = e.mid(1, e.size() - 2);
        auto parsed = m_plain.value(e);
        if (!parsed) {
            parsed = ReportExpression::parse(e);
            m_plain.insert(e, parsed);
        }
        try {
            return ReportExpression::evaluate(*parsed, *this);
        } catch (const Error& err) {
            throw Error(QStringLiteral("%1：[%2] %3").arg(obj.name(), e, err.message()), err.kind());
        }
    }

    void frameOf(const ReportNode& obj, PreparedItem& item)
    {
        // The low four bits of Frame.Typ are taken in PreparedItem's side layout. Width is clamped
        // to 0.1–50. Styles other than dash, dot and dash-dot stay solid.
        item.frameSides = obj.integer(QStringLiteral("Frame.Typ"), 0) & 15;
        item.frameWidth = std::clamp(obj.number(QStringLiteral("Frame.Width"), 1), 0.1, 50.0);
        item.frameColor =
            delphiColor(obj.attr(QStringLiteral("Frame.Color"), QStringLiteral("0")), Qt::black);
        const QString style = obj.attr(QStringLiteral("Frame.Style"));
        if (style == QStringLiteral("fsDash"))
            item.frameStyle = Qt::DashLine;
        else if (style == QStringLiteral("fsDot"))
            item.frameStyle = Qt::DotLine;
        else if (style == QStringLiteral("fsDashDot"))
            item.frameStyle = Qt::DashDotLine;
    }

    // The band's objects with their final text, relative to the band's top left; returns the band height.
    double buildBand(const ReportNode& band, QList<PreparedItem>& items)
    {
        // `first` marks where this band's items start in a list that may already hold others;
        // widening, removal and shrinking touch only that range.
        const qsizetype first = items.size();
        double height = band.height();
        // The band stretches when it is marked Stretched or when any memo on it stretches.
        bool stretchBand = band.flag(QStringLiteral("Stretched"), false);
        QList<int> maxHeightItems;
        for (const auto& obj : band.children()) {
            if (!isDrawnObject(obj.type()) && obj.type() != QStringLiteral("TfrxBarcode2DView"))
                continue;
            if (!obj.flag(QStringLiteral("Visible"), true))
                continue;
            PreparedItem item;
            item.rect = QRectF(obj.left(), obj.top(), obj.width(), obj.height());
            const QString& type = obj.type();
            if (type == QStringLiteral("TfrxMemoView") || type == QStringLiteral("TfrxSysMemoView")) {
                item.kind = PreparedItem::Kind::Text;
                item.text = memoText(obj);
                const MemoStyle s = memoStyle(obj);
                item.fontFamily = s.family;
                item.fontPoints = s.points;
                item.bold = s.bold;
                item.italic = s.italic;
                item.underline = s.underline;
                item.strikeOut = s.strikeOut;
                item.textColor = s.color;
                // The default colour string is read with an invalid fallback, which PreparedItem
                // treats as transparent.
                item.fill =
                    delphiColor(obj.attr(QStringLiteral("Color"), QStringLiteral("536870911")), QColor());
                const QString h = obj.attr(QStringLiteral("HAlign"));
                item.hAlign = h == QStringLiteral("haRight")    ? 1
                              : h == QStringLiteral("haCenter") ? 2
                              : h == QStringLiteral("haBlock")  ? 3
                                                                : 0;
                const QString v = obj.attr(QStringLiteral("VAlign"));
                item.vAlign = v == QStringLiteral("vaCenter") ? 1 : v == QStringLiteral("vaBottom") ? 2 : 0;
                item.wordWrap = obj.flag(QStringLiteral("WordWrap"), true);
                item.gapX = obj.number(QStringLiteral("GapX"), 2);
                item.gapY = obj.number(QStringLiteral("GapY"), 1);
                item.rotation = obj.integer(QStringLiteral("Rotation"), 0);
                frameOf(obj, item);
                const QString stretch =
                    obj.attr(QStringLiteral("StretchMode"), QStringLiteral("smDontStretch"));
                // smActualHeight sets the height to exactly what the text needs and may shrink it;
                // the other stretch modes only let it grow.
                if (stretch != QStringLiteral("smDontStretch") ||
                    (stretchBand && obj.flag(QStringLiteral("Stretched"), false))) {
                    stretchBand = true;
                    const double needed = textHeight(item);
                    if (stretch == QStringLiteral("smActualHeight") || needed > item.rect.height())
                        item.rect.setHeight(std::max(
                            needed, stretch == QStringLiteral("smActualHeight") ? 0.0 : item.rect.height()));
                    // The index is taken before the append, so it points at this item in `items`.
                    if (stretch == QStringLiteral("smMaxHeight"))
                        maxHeightItems << items.size();
                }
            } else if (type == QStringLiteral("TfrxLineView")) {
                item.kind = PreparedItem::Kind::Line;
                frameOf(obj, item);
                item.diagonal = obj.flag(QStringLiteral("Diagonal"), false);
            } else if (type == QStringLiteral("TfrxShapeView")) {
                item.kind = PreparedItem::Kind::Shape;
                frameOf(obj, item);
                item.frameSides = 15;
                item.fill =
                    delphiColor(obj.attr(QStringLiteral("Color"), QStringLiteral("536870911")), QColor());
                const QString shape = obj.attr(QStringLiteral("Shape"));
                item.shape = shape == QStringLiteral("skRoundRectangle") ? 1
                             : shape == QStringLiteral("skEllipse")      ? 2
                                                                         : 0;
            } else if (type == QStringLiteral("TfrxPictureView")) {
                item.kind = PreparedItem::Kind::Picture;
                item.picture = pictureFrom(obj.attr(QStringLiteral("Picture.PropData")));
                // A picture that cannot be decoded is dropped, with no warning.
                if (item.picture.isNull())
                    continue;
            } else { // barcodes
                item.kind = PreparedItem::Kind::Barcode;
                // Code128 is the default type. The encoded text comes from the Expression when
                // set, else from the object's memo text.
                item.symbology =
                    Barcode::symbologyFor(obj.attr(QStringLiteral("BarType"), QStringLiteral("bcCode128")));
                const QString expression = obj.attr(QStringLiteral("Expression"));
                item.text =
                    expression.trimmed().isEmpty() ? memoText(obj) : evalPlain(obj, expression).toText();
                item.showText = obj.flag(QStringLiteral("ShowText"), true);
                item.fontFamily = memoStyle(obj).family;
                // The warnings are exclusive: an unknown type, else data the symbology refuses,
                // else bars narrower than two dots at 300 dpi. The barcode item is added in every
                // case.
                const QString problem = Barcode::check(item.symbology, item.text);
                if (item.symbology == 0)
                    m_out.warnings << QStringLiteral("%1：不支持的条码类型 %2")
                                          .arg(obj.name(), obj.attr(QStringLiteral("BarType")));
                else if (!problem.isEmpty())
                    m_out.warnings << QStringLiteral("%1：%2（%3）").arg(obj.name(), problem, item.text);
                else if (const double bar =
                             Barcode::narrowestBarMm(item.symbology, item.text, item.rect.width());
                         bar > 0 && bar < Barcode::kNarrowestPrintableMm - 1e-9)
                    m_out.warnings << QStringLiteral(
                                          "%1：条码太窄，扫描不出来（最细的条 %2 mm，至少要 %3 mm）："
                                          "请加宽条码或换用更紧凑的条码类型（%4）")
                                          .arg(obj.name())
                                          .arg(bar, 0, 'f', 2)
                                          .arg(Barcode::kNarrowestPrintableMm, 0, 'f', 2)
                                          .arg(item.text);
            }
            // The band grows to the lowest object bottom, including objects that stretched.
            height = std::max(height, item.rect.bottom());
            items << item;
        }
        // smMaxHeight memos reach down to the stretched band's bottom. An unstretched band keeps
        // its designed height, even when an object reaches below it.
        if (stretchBand)
            for (int i : maxHeightItems)
                items[i].rect.setHeight(height - items[i].rect.top());
        else
            height = band.height();
        // A text too wide for its place widens into free room first, then wraps, and only then shrinks.
        QList<qsizetype> absorbed;
        // Widening runs before shrinking, so a text takes free room beside it before its font gets
        // smaller.
        for (qsizetype i = first; i < items.size(); ++i)
            if (items[i].kind == PreparedItem::Kind::Text && !absorbed.contains(i))
                widenToFit(items, first, i, band.width(), absorbed);
        // Removed from the highest index down, so earlier indices stay valid during removal.
        std::sort(absorbed.begin(), absorbed.end(), std::greater<>());
        for (qsizetype i : absorbed)
            items.removeAt(i);
        for (qsizetype i = first; i < items.size(); ++i)
            if (items[i].kind == PreparedItem::Kind::Text)
                fitText(items[i]);
        return height;
    }

    // ---- pages ----------------------------------------------------------------------------------
    void startPage()
    {
        // Checked before adding, so the report holds at most kMaxPages pages.
        if (m_out.pages.size() >= kMaxPages)
            throw Error(QStringLiteral("报表超过 %1 页。").arg(kMaxPages), Error::Kind::Overflow);
        PreparedPage p;
        p.widthMm = m_paperW;
        p.heightMm = m_paperH;
        m_out.pages << p;
        // m_pageNo continues across template pages and feeds PAGE#. m_pageInReport restarts in
        // runPage and decides where the title goes.
        ++m_pageNo;
        ++m_pageInReport;
        m_y = m_top;
        m_bandsOnPage = 0;
        // Objects placed on the page outside any band print on every page, behind the bands.
        QList<PreparedItem> pageItems;
        // The page node's own drawn objects are built like a band and placed at the top margin,
        // before the bands, on every page.
        buildBand(*m_bands->page, pageItems);
        place(pageItems, m_top);
        // The title prints on the first page of each template page. The page header prints there
        // unless PrintOnFirstPage is false, the column header prints on every page, and reprinted
        // headers only on later pages.
        const bool first = m_pageInReport == 1;
        if (first && m_bands->title)
            emitBand(*m_bands->title, false);
        if (m_bands->pageHeader &&
            (!first || m_bands->pageHeader->flag(QStringLiteral("PrintOnFirstPage"), true)))
            emitBand(*m_bands->pageHeader, false);
        if (m_bands->columnHeader)
            emitBand(*m_bands->columnHeader, false);
        if (!first)
            for (const ReportNode* h : m_reprint)
                emitBand(*h, false);
        // Nothing placed by startPage counts, so a band that does not fit right after them prints
        // clipped instead of breaking the page again.
        m_bandsOnPage = 0;
    }

    void endPage()
    {
        // Built when the page ends, so PAGE# and per-page totals are those of this page. Its
        // bottom sits on the bottom margin, and its totals reset after it prints.
        if (const ReportNode* f = m_bands->pageFooter) {
            QList<PreparedItem> items;
            const double h = buildBand(*f, items);
            place(items, m_paperHUnits - m_bottom - h);
            resetAggregates(*f);
        }
    }

    // Band-relative rects are moved by the left margin and the given y, then moved into the
    // current page.
    void place(QList<PreparedItem>& items, double y)
    {
        PreparedPage& page = m_out.pages.last();
        for (auto& item : items) {
            item.rect.translate(m_left, y);
            page.items << std::move(item);
        }
    }

    // A band's bottom may reach this; the designed footer height is kept free, not the height a
    // stretched footer may need.
    double limit() const
    {
        double footer = 0;
        if (m_bands->pageFooter)
            footer = m_bands->pageFooter->height();
        return m_paperHUnits - m_bottom - footer;
    }

    // Places a band at the current position, breaking the page first when it does not fit (a band taller
    // than an empty page prints clipped rather than breaking forever).
    void emitBand(const ReportNode& band, bool counts = true)
    {
        // StartNewPage only breaks when a counted band is already on the page, so it never leaves
        // an empty page.
        if (band.flag(QStringLiteral("StartNewPage"), false) && m_bandsOnPage > 0) {
            endPage();
            startPage();
        }
        QList<PreparedItem> items;
        // The band is built first so its height is known. After a break it is built again, because
        // values such as PAGE# change with the page.
        double h = buildBand(band, items);
        if (m_y + h > limit() + 0.01 && m_bandsOnPage > 0) {
            endPage();
            startPage();
            items.clear();
            h = buildBand(band, items);
        }
        place(items, m_y);
        m_y += h;
        if (counts)
            ++m_bandsOnPage;
        // Resetting after placement lets the footer print its totals first.
        resetAggregates(band);
        const QString child = band.attr(QStringLiteral("Child"));
        // A Child band is found by name and printed right after its parent. The depth cap of 16
        // stops chains that lead back to themselves.
        if (!child.isEmpty() && m_childDepth < 16) {
            if (const ReportNode* c = m_bands->byName.value(child)) {
                ++m_childDepth;
                emitBand(*c, counts);
                --m_childDepth;
            }
        }
    }

    void resetAggregates(const ReportNode& band)
    {
        // footers' values start over after they printed; data bands show running values
        const BandKind k = bandKind(band.type());
        // Data bands show running values, so their totals are not reset.
        if (k == BandKind::MasterData || k == BandKind::DetailData)
            return;
        for (const ExprNode* c : m_accByBand.value(band.name())) {
            Accumulator& a = m_acc[c];
            a.sum = Decimal();
            a.count = 0;
            a.min.reset();
            a.max.reset();
        }
    }

    // Adds the current row to the aggregates over `dataBand`: before the row prints for running values and
    // footers, after it printed for the page footer's (so a row counts on the page it landed on).
    void accumulate(const ReportNode& dataBand, bool afterPrint)
    {
        // Each accumulator takes only the rows meant for it. Page-footer ones are fed after the
        // row prints (afterPrint), all others before. A named band must match case-insensitively,
        // and an unnamed one counts only the page's first data band.
        for (auto it = m_acc.begin(); it != m_acc.end(); ++it) {
            Accumulator& a = it.value();
            if (a.perPage != afterPrint)
                continue;
            if (!a.band.isEmpty() && a.band.compare(dataBand.name(), Qt::CaseInsensitive) != 0)
                continue;
            if (a.band.isEmpty() && &dataBand != m_firstDataBand)
                continue;
            const ExprNode* call = it.key();
            // COUNT, and any call without arguments, only counts. Otherwise the first argument is
            // evaluated on the current row. Example: SUM of amounts 5 then 7 in a footer shows 12,
            // then starts again at 0.
            ++a.count;
            if (call->text.compare(QStringLiteral("COUNT"), Qt::CaseInsensitive) == 0 || call->args.empty())
                continue;
            Decimal v;
            try {
                v = ReportExpression::evaluate(*call->args[0], *this).toNumber();
            } catch (const Error& e) {
                throw Error(QStringLiteral("%1：%2").arg(dataBand.name(), e.message()), e.kind());
            }
            a.sum += v;
            a.min = a.min ? std::min(*a.min, v) : v;
            a.max = a.max ? std::max(*a.max, v) : v;
        }
    }

    // With a dataset the band runs once per row. Without one it runs RowCount times, clamped to
    // 0–100000.
    int rowCount(const ReportNode& band) const
    {
        const QString ds = band.attr(QStringLiteral("DataSetName")).trimmed();
        if (const db::Rows* rows = m_input.dataset(ds))
            return rows->size();
        return std::clamp(band.integer(QStringLiteral("RowCount"), 0), 0, 100000);
    }

    void runChain(const Chain& chain)
    {
        const ReportNode& data = *chain.data;
        const QString ds = data.attr(QStringLiteral("DataSetName")).trimmed();
        const int rows = rowCount(data);
        // With no rows, the chain is skipped only when it has no header, no footer and no
        // PrintIfDetailEmpty. Otherwise its header and footer still print.
        if (rows == 0 && !data.flag(QStringLiteral("PrintIfDetailEmpty"), false) && !chain.header &&
            !chain.footer)
            return;
        if (chain.header) {
            emitBand(*chain.header);
            // A header that reprints is added to m_reprint, so startPage repeats it on later pages
            // until the chain ends.
            if (chain.header->flag(QStringLiteral("ReprintOnNewPage"), false))
                m_reprint << chain.header;
        }
        QStringList groupValues;
        const int groups = chain.groupHeaders.size();
        // A group's value is its Condition evaluated on the current row and compared as text.
        auto groupValue = [&](int g) {
            return evalPlain(*chain.groupHeaders[g], chain.groupHeaders[g]->attr(QStringLiteral("Condition")))
                .toText();
        };
        // Groups close from the innermost outward. groups-1-g maps the innermost header to
        // groupFooters[0]. Example: 3 groups closing from 1 print footer 0 for g=2, then footer 1
        // for g=1.
        auto closeGroups = [&](int from) {
            for (int g = groups - 1; g >= from; --g) {
                const int footer = groups - 1 - g;
                if (footer < chain.groupFooters.size())
                    emitBand(*chain.groupFooters[footer]);
                if (chain.groupHeaders[g]->flag(QStringLiteral("ReprintOnNewPage"), false))
                    m_reprint.removeOne(chain.groupHeaders[g]);
            }
        };
        for (int r = 0; r < rows; ++r) {
            // Each dataset has its own cursor, so a nested detail chain moves its own dataset
            // without disturbing the master's.
            if (!ds.isEmpty())
                m_current[ds] = r;
            if (groups) {
                QStringList values;
                for (int g = 0; g < groups; ++g)
                    values << groupValue(g);
                // On the first row every group header prints (changed = 0). Later, the first level
                // whose value differs closes and reopens it and all inner levels. Example: [A,X]
                // then [A,Y] closes and reopens level 1 only.
                int changed = groupValues.isEmpty() ? 0 : groups;
                for (int g = 0; g < groups && !groupValues.isEmpty(); ++g)
                    if (values[g] != groupValues[g]) {
                        changed = g;
                        break;
                    }
                if (!groupValues.isEmpty() && changed < groups) {
                    // footers see the last row of the closed group
                    if (!ds.isEmpty())
                        m_current[ds] = r - 1;
                    closeGroups(changed);
                    if (!ds.isEmpty())
                        m_current[ds] = r;
                }
                for (int g = changed; g < groups; ++g) {
                    emitBand(*chain.groupHeaders[g]);
                    if (chain.groupHeaders[g]->flag(QStringLiteral("ReprintOnNewPage"), false))
                        m_reprint << chain.groupHeaders[g];
                }
                groupValues = values;
            }
            // LINE# counts rows of this chain from 1. It is restored after the detail chain, so
            // the master's later bands see their own number.
            m_line = r + 1;
            // Fed before printing, so the data band and footers include this row. Fed again after
            // printing, for page-footer totals, so the row counts on the page it actually landed
            // on.
            accumulate(data, false);
            emitBand(data);
            accumulate(data, true);
            if (chain.detail) {
                const int saveLine = m_line;
                runChain(*chain.detail);
                m_line = saveLine;
            }
        }
        // The last groups close with the cursor still on the last row.
        if (groups && rows > 0)
            closeGroups(0);
        // a footer that moves to a new page takes the data header with it
        if (chain.footer)
            emitBand(*chain.footer);
        // The header stops reprinting only after the footer has printed.
        if (chain.header)
            m_reprint.removeOne(chain.header);
    }

    void runPage(const ReportNode& page)
    {
        // PageBands lives only for this template page; m_bands is cleared at the end so nothing
        // keeps pointing at it.
        PageBands pb;
        m_bands = &pb;
        collect(page, pb);
        const bool landscape = page.attr(QStringLiteral("Orientation")) == QStringLiteral("poLandscape");
        double w = std::clamp(page.number(QStringLiteral("PaperWidth"), 210), 10.0, 5000.0);
        double h = std::clamp(page.number(QStringLiteral("PaperHeight"), 297), 10.0, 5000.0);
        // Landscape makes the width the longer side. Sizes are clamped to 10–5000 mm, and each
        // margin to half the paper.
        if (landscape && w < h)
            std::swap(w, h);
        m_paperW = w;
        m_paperH = h;
        m_paperHUnits = h * kUnitsPerMm;
        m_left = std::clamp(page.number(QStringLiteral("LeftMargin"), 10), 0.0, w / 2) * kUnitsPerMm;
        m_top = std::clamp(page.number(QStringLiteral("TopMargin"), 10), 0.0, h / 2) * kUnitsPerMm;
        m_bottom = std::clamp(page.number(QStringLiteral("BottomMargin"), 10), 0.0, h / 2) * kUnitsPerMm;
        // Reset so the title prints again for each template page; m_pageNo keeps counting.
        m_pageInReport = 0;
        m_reprint.clear();
        // Aggregates without a band argument count rows of this page's first chain.
        m_firstDataBand = pb.chains.empty() ? nullptr : pb.chains.front()->data;
        startPage();
        for (const auto& chain : pb.chains)
            runChain(*chain);
        if (pb.summary)
            emitBand(*pb.summary);
        endPage();
        m_bands = nullptr;
    }

    const ReportDocument& m_doc;
    const ReportInput& m_input;
    int m_totalPages;
    QDateTime m_now;
    QHash<QString, QString> m_variables;
    QHash<QString, std::shared_ptr<ExprNode>> m_parsedVariables;
    QHash<QString, std::shared_ptr<ExprNode>> m_plain;
    std::map<const ReportNode*, MemoTemplate> m_memos;
    QHash<const ReportNode*, QString> m_literalMemos;
    QHash<const ExprNode*, Accumulator> m_acc;
    QHash<QString, QList<const ExprNode*>> m_accByBand;
    QHash<QString, int> m_current;
    QList<const ReportNode*> m_reprint;
    const ReportNode* m_firstDataBand = nullptr;
    PageBands* m_bands = nullptr;
    PreparedReport m_out;
    int m_variableDepth = 0;
    int m_childDepth = 0;
    int m_pageNo = 0;
    int m_pageInReport = 0;
    int m_line = 0;
    int m_bandsOnPage = 0;
    double m_paperW = 210, m_paperH = 297, m_paperHUnits = 0;
    double m_left = 0, m_top = 0, m_bottom = 0, m_y = 0;
};

} // namespace

QString ReportEngine::resolveFamily(const QString& name)
{
    // The family list is read once for the whole process, so fonts installed later are not seen.
    static const QStringList families = QFontDatabase::families();
    const QString n = name.trimmed();
    // An installed face is returned as written, matched without regard to case.
    if (!n.isEmpty() && families.contains(n, Qt::CaseInsensitive))
        return n;
    static const QStringList serif{QStringLiteral("宋体"),   QStringLiteral("SimSun"),
                                   QStringLiteral("新宋体"), QStringLiteral("NSimSun"),
                                   QStringLiteral("仿宋"),   QStringLiteral("FangSong")};
    // Song and FangSong names map to the serif CJK face when it is installed. Anything else falls
    // back to the sans CJK face, which is not checked for here.
    if (serif.contains(n, Qt::CaseInsensitive) && families.contains(QStringLiteral("Noto Serif CJK SC")))
        return QStringLiteral("Noto Serif CJK SC");
    return QStringLiteral("Noto Sans CJK SC");
}

QStringList ReportEngine::fontFamilies(const QString& family)
{
    static const QStringList families = QFontDatabase::families();
    // For a CJK face, an installed DejaVu face of matching style comes first, so Latin text is
    // drawn from it. Example: "Noto Serif CJK SC" gives DejaVu Serif, Noto Serif CJK SC, Noto Sans
    // CJK SC. Each name then passes through SearchableFont::familyFor.
    const bool cjk = family.contains(QStringLiteral("CJK"));
    const QString latin = family.contains(QStringLiteral("Serif")) ? QStringLiteral("DejaVu Serif")
                                                                   : QStringLiteral("DejaVu Sans");
    QStringList out;
    if (cjk && families.contains(latin))
        out << latin;
    out << family;
    // The sans CJK face is added as a last fallback unless it is already the family.
    if (family != QStringLiteral("Noto Sans CJK SC"))
        out << QStringLiteral("Noto Sans CJK SC");
    // Faces whose PDF text layer reads back as printed; the same list for measuring and for drawing.
    for (QString& f : out)
        f = SearchableFont::familyFor(f);
    return out;
}

PreparedReport ReportEngine::prepare(const ReportDocument& document, const ReportInput& input)
{
    // The first pass runs with a total of 0 and keeps only its page count. Expressions and user
    // functions are evaluated in both passes, and only the second pass's pages are returned.
    int total = 0;
    {
        Run first(document, input, 0);
        total = first.run().pages.size();
    }
    Run second(document, input, total);
    return second.run();
}

} // namespace qv::print
