#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace qv::print {

// One element of a report document: its class name ("TfrxMemoView"), its attributes in the order they
// were read or set, and its child elements. Attributes and children the engine does not know are kept
// as they are, so that a document read and written back changes only where it was edited.
class ReportNode
{
public:
    ReportNode() = default;
    explicit ReportNode(QString type) : m_type(std::move(type)) {}

    const QString& type() const { return m_type; }
    void setType(const QString& type) { m_type = type; }

    // Attributes.
    bool has(const QString& name) const;
    QString attr(const QString& name, const QString& fallback = QString()) const;
    double number(const QString& name, double fallback = 0) const; // "12.5"; bad text gives the fallback
    int integer(const QString& name, int fallback = 0) const;
    bool flag(const QString& name, bool fallback = false) const; // "True"/"False" (also 1/0)
    void setAttr(const QString& name, const QString& value);     // keeps the position of an existing one
    void setNumber(const QString& name, double value);           // written with up to 5 decimals
    void setFlag(const QString& name, bool value);
    void removeAttr(const QString& name);
    const QList<QPair<QString, QString>>& attributes() const { return m_attrs; }

    // The object's name ("Memo1").
    QString name() const { return attr(QStringLiteral("Name")); }

    // Geometry in the format's units (96 per inch).
    double left() const { return number(QStringLiteral("Left")); }
    double top() const { return number(QStringLiteral("Top")); }
    double width() const { return number(QStringLiteral("Width")); }
    double height() const { return number(QStringLiteral("Height")); }

    // Children.
    QList<ReportNode>& children() { return m_children; }
    const QList<ReportNode>& children() const { return m_children; }
    ReportNode& append(const ReportNode& child);
    // The first child of that class, or nullptr.
    const ReportNode* child(const QString& type) const;
    ReportNode* child(const QString& type);
    // Every node below (depth first) whose Name is `name`.
    ReportNode* find(const QString& name);

    bool operator==(const ReportNode& other) const = default;

private:
    QString m_type;
    QList<QPair<QString, QString>> m_attrs;
    QList<ReportNode> m_children;
};

// What a node is to the engine.
enum class NodeRole { Page, Band, Object, Other };

// The band kinds the engine lays out.
enum class BandKind {
    None,
    ReportTitle,
    PageHeader,
    ColumnHeader,
    Header, // header of a data band (TfrxHeader)
    MasterData,
    DetailData,
    GroupHeader,
    GroupFooter,
    Footer, // footer of a data band (TfrxFooter)
    PageFooter,
    ReportSummary,
    Child
};

BandKind bandKind(const QString& type);
QString bandTypeName(BandKind kind);
NodeRole nodeRole(const QString& type);
// The object classes the engine draws (others are kept and skipped).
bool isDrawnObject(const QString& type);

// A whole ".fr3" document: the root element TfrxReport with its pages (TfrxReportPage), each page with
// its bands, each band with its objects; everything else (datasets, variables, the data page, scripts,
// styles) stays in the tree untouched. The script text is kept but never executed.
class ReportDocument
{
public:
    ReportDocument();
    explicit ReportDocument(ReportNode root) : m_root(std::move(root)) {}

    ReportNode& root() { return m_root; }
    const ReportNode& root() const { return m_root; }

    // The report pages (TfrxReportPage children of the root), in order.
    QList<ReportNode*> pages();
    QList<const ReportNode*> pages() const;
    // Adds a page of `paperWidthMm` × `paperHeightMm` with 10 mm margins and returns it.
    ReportNode& addPage(const QString& name, double paperWidthMm, double paperHeightMm,
                        bool landscape = false);

    // A band of a page; `top` is its position on the design canvas, which orders bands of one kind.
    static ReportNode& addBand(ReportNode& page, BandKind kind, const QString& name, double top,
                               double height);
    // Objects of a band.
    static ReportNode& addMemo(ReportNode& band, const QString& name, double left, double top, double width,
                               double height, const QString& text);
    static ReportNode& addLine(ReportNode& band, const QString& name, double left, double top, double width,
                               double height);
    static ReportNode& addBarcode(ReportNode& band, const QString& name, double left, double top,
                                  double width, double height, const QString& barType,
                                  const QString& expression);

    bool operator==(const ReportDocument& other) const = default;

private:
    ReportNode m_root;
};

// Units of the format: 96 per inch; paper sizes and margins are in millimetres.
constexpr double kUnitsPerMm = 96.0 / 25.4;

} // namespace qv::print
