/*
 * Keeps a report document as a generic tree of ReportNode elements, each with ordered name–text
 * attribute pairs and typed getters and setters that parse and format numbers and flags. Free
 * functions map element class names to band kinds and roles, so layout code can tell pages, bands
 * and drawn objects apart by class name alone. ReportDocument builds new trees. The constructor
 * makes the root and addPage appends pages to it. The static addBand, addMemo, addLine and
 * addBarcode append to a page or band already in the tree and return references into it.
 */
#include "services/printing/ReportDocument.h"

#include <QHash>
#include <cmath>

namespace qv::print {

// Names are matched case-insensitively by a linear scan, and the first match wins; attr, setAttr
// and removeAttr follow the same rule.
bool ReportNode::has(const QString& name) const
{
    for (const auto& a : m_attrs)
        if (a.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString ReportNode::attr(const QString& name, const QString& fallback) const
{
    for (const auto& a : m_attrs)
        if (a.first.compare(name, Qt::CaseInsensitive) == 0)
            return a.second;
    return fallback;
}

// Blank text gives the fallback. "12,5" fails the first parse and is retried as "12.5". "1,234.5"
// becomes "1.234.5", fails again and gives the fallback, as do infinities and NaN.
double ReportNode::number(const QString& name, double fallback) const
{
    const QString text = attr(name).trimmed();
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    double v = text.toDouble(&ok);
    if (!ok) // some writers use a decimal comma
        v = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && std::isfinite(v) ? v : fallback;
}

// There is no decimal-comma retry here, and "12.5" does not parse as an int, so it gives the
// fallback.
int ReportNode::integer(const QString& name, int fallback) const
{
    bool ok = false;
    const int v = attr(name).trimmed().toInt(&ok);
    return ok ? v : fallback;
}

// Any text other than True/False in any case, or exactly 1/0, gives the fallback; "yes" and "2"
// are examples.
bool ReportNode::flag(const QString& name, bool fallback) const
{
    const QString text = attr(name).trimmed();
    if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 || text == QStringLiteral("1"))
        return true;
    if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0 || text == QStringLiteral("0"))
        return false;
    return fallback;
}

// An existing attribute keeps its position and its first spelling of the name, so a document
// written back keeps its order; a new attribute goes last.
void ReportNode::setAttr(const QString& name, const QString& value)
{
    for (auto& a : m_attrs)
        if (a.first.compare(name, Qt::CaseInsensitive) == 0) {
            a.second = value;
            return;
        }
    m_attrs.append({name, value});
}

void ReportNode::setNumber(const QString& name, double value)
{
    QString text = QString::number(value, 'f', 5);
    while (text.contains(QLatin1Char('.')) &&
           (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    setAttr(name, text);
}

void ReportNode::setFlag(const QString& name, bool value)
{
    setAttr(name, value ? QStringLiteral("True") : QStringLiteral("False"));
}

// Only the first matching attribute is removed.
void ReportNode::removeAttr(const QString& name)
{
    for (int i = 0; i < m_attrs.size(); ++i)
        if (m_attrs[i].first.compare(name, Qt::CaseInsensitive) == 0) {
            m_attrs.removeAt(i);
            return;
        }
}

// The returned reference points into m_children, so it holds only until that list next changes,
// for instance by another append to the same node.
ReportNode& ReportNode::append(const ReportNode& child)
{
    m_children.append(child);
    return m_children.last();
}

// Class names are compared exactly and case-sensitively, unlike attribute names.
const ReportNode* ReportNode::child(const QString& type) const
{
    for (const auto& c : m_children)
        if (c.type() == type)
            return &c;
    return nullptr;
}

ReportNode* ReportNode::child(const QString& type)
{
    for (auto& c : m_children)
        if (c.type() == type)
            return &c;
    return nullptr;
}

// Searches the children depth first in document order, but never the node itself, and returns the
// first match or nullptr; names compare case-sensitively.
ReportNode* ReportNode::find(const QString& name)
{
    for (auto& c : m_children) {
        if (c.name() == name)
            return &c;
        if (ReportNode* n = c.find(name))
            return n;
    }
    return nullptr;
}

namespace {
// The table is built once, on first use. Each band class maps to its own kind, so the reverse
// search in bandTypeName has one answer per kind.
const QHash<QString, BandKind>& bandNames()
{
    static const QHash<QString, BandKind> names{
        {QStringLiteral("TfrxReportTitle"), BandKind::ReportTitle},
        {QStringLiteral("TfrxPageHeader"), BandKind::PageHeader},
        {QStringLiteral("TfrxColumnHeader"), BandKind::ColumnHeader},
        {QStringLiteral("TfrxHeader"), BandKind::Header},
        {QStringLiteral("TfrxMasterData"), BandKind::MasterData},
        {QStringLiteral("TfrxDetailData"), BandKind::DetailData},
        {QStringLiteral("TfrxGroupHeader"), BandKind::GroupHeader},
        {QStringLiteral("TfrxGroupFooter"), BandKind::GroupFooter},
        {QStringLiteral("TfrxFooter"), BandKind::Footer},
        {QStringLiteral("TfrxPageFooter"), BandKind::PageFooter},
        {QStringLiteral("TfrxReportSummary"), BandKind::ReportSummary},
        {QStringLiteral("TfrxChild"), BandKind::Child},
    };
    return names;
}
} // namespace

// Classes not in the table, pages and objects among them, give BandKind::None.
BandKind bandKind(const QString& type)
{
    return bandNames().value(type, BandKind::None);
}

// Searches the table backwards from kind to class name. BandKind::None has no entry and gives an
// empty string.
QString bandTypeName(BandKind kind)
{
    const auto& names = bandNames();
    for (auto it = names.begin(); it != names.end(); ++it)
        if (it.value() == kind)
            return it.key();
    return QString();
}

bool isDrawnObject(const QString& type)
{
    static const QStringList drawn{QStringLiteral("TfrxMemoView"),    QStringLiteral("TfrxSysMemoView"),
                                   QStringLiteral("TfrxLineView"),    QStringLiteral("TfrxShapeView"),
                                   QStringLiteral("TfrxPictureView"), QStringLiteral("TfrxBarCodeView")};
    return drawn.contains(type);
}

// Checks run in the order page, band, drawn object. Datasets, variables and the like come out as
// Other.
NodeRole nodeRole(const QString& type)
{
    if (type == QStringLiteral("TfrxReportPage"))
        return NodeRole::Page;
    if (bandKind(type) != BandKind::None)
        return NodeRole::Band;
    if (isDrawnObject(type))
        return NodeRole::Object;
    return NodeRole::Other;
}

// A fresh document has a root with only these two attributes and no pages.
ReportDocument::ReportDocument() : m_root(QStringLiteral("TfrxReport"))
{
    m_root.setAttr(QStringLiteral("Version"), QStringLiteral("4.0"));
    m_root.setAttr(QStringLiteral("ScriptLanguage"), QStringLiteral("PascalScript"));
}

// Only direct children of the root count; the pointers hold until the root's child list changes.
QList<ReportNode*> ReportDocument::pages()
{
    QList<ReportNode*> out;
    for (auto& c : m_root.children())
        if (c.type() == QStringLiteral("TfrxReportPage"))
            out << &c;
    return out;
}

QList<const ReportNode*> ReportDocument::pages() const
{
    QList<const ReportNode*> out;
    for (const auto& c : m_root.children())
        if (c.type() == QStringLiteral("TfrxReportPage"))
            out << &c;
    return out;
}

// Paper sizes and the 10 mm margins are stored in millimetres, while band and object geometry is
// in format units.
ReportNode& ReportDocument::addPage(const QString& name, double paperWidthMm, double paperHeightMm,
                                    bool landscape)
{
    ReportNode page(QStringLiteral("TfrxReportPage"));
    page.setAttr(QStringLiteral("Name"), name);
    page.setNumber(QStringLiteral("PaperWidth"), paperWidthMm);
    page.setNumber(QStringLiteral("PaperHeight"), paperHeightMm);
    page.setAttr(QStringLiteral("Orientation"),
                 landscape ? QStringLiteral("poLandscape") : QStringLiteral("poPortrait"));
    for (const char* m : {"LeftMargin", "RightMargin", "TopMargin", "BottomMargin"})
        page.setNumber(QString::fromLatin1(m), 10);
    return m_root.append(page);
}

ReportNode& ReportDocument::addBand(ReportNode& page, BandKind kind, const QString& name, double top,
                                    double height)
{
    // BandKind::None has no class name, so it yields a node with an empty type, which nodeRole
    // classes as Other.
    ReportNode band(bandTypeName(kind));
    band.setAttr(QStringLiteral("Name"), name);
    band.setNumber(QStringLiteral("Height"), height);
    band.setNumber(QStringLiteral("Left"), 0);
    band.setNumber(QStringLiteral("Top"), top);
    // A missing paper size falls back to 210 × 297 mm, and missing margins to 0. The width is the
    // printable width in units: portrait 210 × 297 gives (210 − 10 − 10) × 96 / 25.4, written as
    // 718.11024. Landscape takes the longer side, (297 − 20) mm, written as 1046.92913.
    const double paperW = page.number(QStringLiteral("PaperWidth"), 210);
    const double paperH = page.number(QStringLiteral("PaperHeight"), 297);
    const bool landscape = page.attr(QStringLiteral("Orientation")) == QStringLiteral("poLandscape");
    const double w = (landscape ? std::max(paperW, paperH) : paperW) -
                     page.number(QStringLiteral("LeftMargin")) - page.number(QStringLiteral("RightMargin"));
    band.setNumber(QStringLiteral("Width"), w * kUnitsPerMm);
    return page.append(band);
}

namespace {
// Geometry is stored in format units exactly as passed, with no conversion. Attributes are written
// in the order Name, Left, Top, Width, Height.
ReportNode& addObject(ReportNode& band, const QString& type, const QString& name, double left, double top,
                      double width, double height)
{
    ReportNode obj(type);
    obj.setAttr(QStringLiteral("Name"), name);
    obj.setNumber(QStringLiteral("Left"), left);
    obj.setNumber(QStringLiteral("Top"), top);
    obj.setNumber(QStringLiteral("Width"), width);
    obj.setNumber(QStringLiteral("Height"), height);
    return band.append(obj);
}
} // namespace

ReportNode& ReportDocument::addMemo(ReportNode& band, const QString& name, double left, double top,
                                    double width, double height, const QString& text)
{
    ReportNode& m = addObject(band, QStringLiteral("TfrxMemoView"), name, left, top, width, height);
    m.setAttr(QStringLiteral("Text"), text);
    return m;
}

ReportNode& ReportDocument::addLine(ReportNode& band, const QString& name, double left, double top,
                                    double width, double height)
{
    ReportNode& l = addObject(band, QStringLiteral("TfrxLineView"), name, left, top, width, height);
    l.setAttr(QStringLiteral("Frame.Typ"), QStringLiteral("4"));
    return l;
}

// BarType and Expression are stored as passed, unchecked, and Text always gets the same fixed
// digits whatever expression is given.
ReportNode& ReportDocument::addBarcode(ReportNode& band, const QString& name, double left, double top,
                                       double width, double height, const QString& barType,
                                       const QString& expression)
{
    ReportNode& b = addObject(band, QStringLiteral("TfrxBarCodeView"), name, left, top, width, height);
    b.setAttr(QStringLiteral("BarType"), barType);
    b.setAttr(QStringLiteral("Expression"), expression);
    b.setAttr(QStringLiteral("Text"), QStringLiteral("12345678"));
    return b;
}

} // namespace qv::print
