/*
 * Stacks a table view over a GridModel with a footer row beneath it, and lays a grey label over
 * the table's viewport that shows only while the model has no rows. Header resizes are written
 * back into the model's columns, so the widths the model holds are the ones a saved layout stores.
 * A model reset clears the sort indicator and shows or hides the empty label again. Layouts flow
 * through GridLayoutStore: columnLayout reads the header in display order, applyColumnLayout moves
 * and sizes sections to match, and restoreLayout combines the two.
 */
#include "ui/widgets/GridView.h"

#include "services/session/Settings.h"
#include "ui/widgets/GridFooter.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/UiFont.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

namespace {
// sampleWidth adds this twice, once for each side; a sample 100 pixels wide gives a 116-pixel
// column.
constexpr int kCellPadding = 8; // each side of a cell's text, with the grid line
}

GridView::GridView(QWidget* parent)
    : QWidget(parent), m_table(new QTableView(this)), m_model(new GridModel(this)),
      m_footer(new GridFooter(m_table, m_model, this)),
      m_emptyText(new QLabel(kEmptyText, m_table->viewport()))
{
    setObjectName(QStringLiteral("DBGrid"));
    m_table->setObjectName(QStringLiteral("gridTable"));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setAlternatingRowColors(false); // the model paints the alternate rows
    m_table->setWordWrap(false);
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setMinimumSectionSize(kRowHeight);
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionsMovable(true);
    header->setHighlightSections(false);
    // Clearing the indicator before enabling sorting means sorting starts with no column chosen,
    // rather than with the header's default section.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    m_table->setSortingEnabled(true);

    m_emptyText->setObjectName(QStringLiteral("lblEmpty"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    // The label covers the whole viewport, so without this it would swallow clicks and the context
    // menu request meant for the table.
    m_emptyText->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_emptyText->setStyleSheet(QStringLiteral("color: #808080;"));
    // The filter keeps the label sized to the viewport; see eventFilter.
    m_table->viewport()->installEventFilter(this);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_table, 1);
    box->addWidget(m_footer);

    connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // Hiding a section reports a resize to 0; skipping it keeps the last real width in the
        // model, so showing the column again or saving the layout uses that width.
        if (size > 0)
            m_model->setColumnWidth(logical, size);
    });
    connect(m_model, &GridModel::columnsReset, this, &GridView::columnsChanged);
    // setRows resets the model, and the new rows are not locally sorted, so a leftover indicator
    // would be wrong.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // a new page arrives in the select's order
        m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        updateEmptyText();
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &GridView::updateEmptyText);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &GridView::updateEmptyText);
    // The default size holds until applySettings brings the user's.
    setFontSize(Settings{}.fontSize);
    updateEmptyText();
}

void GridView::applySettings(const Settings& settings)
{
    m_model->setFormats(settings);
    setFontSize(settings.fontSize);
}

void GridView::setFontSize(int pointSize)
{
    // A point size of zero or below falls back to the settings default.
    const QFont font = programFont(pointSize > 0 ? pointSize : Settings{}.fontSize);
    m_table->setFont(font);
    m_table->horizontalHeader()->setFont(font);
    m_footer->setFont(font);
    m_emptyText->setFont(font);
}

void GridView::setColumnVisible(int modelColumn, bool visible)
{
    // gridColumn is null for the tick column and for bad indices, so neither can be hidden through
    // this.
    if (!m_model->gridColumn(modelColumn))
        return;
    m_model->setColumnVisible(modelColumn, visible);
    m_table->setColumnHidden(modelColumn, !visible);
}

bool GridView::isColumnVisible(int modelColumn) const
{
    return m_model->gridColumn(modelColumn) && !m_table->isColumnHidden(modelColumn);
}

QList<ColumnLayout> GridView::columnLayout() const
{
    QList<ColumnLayout> layout;
    const QHeaderView* header = m_table->horizontalHeader();
    // Walking visual positions and mapping each to its logical section makes the list follow the
    // order the user has dragged the columns into.
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        const GridColumn* column = m_model->gridColumn(logical);
        if (!column)
            continue;
        const bool hidden = header->isSectionHidden(logical);
        // A hidden section has size 0, so its stored width comes from the model instead.
        layout.append({column->field, hidden ? column->width : header->sectionSize(logical), !hidden});
    }
    return layout;
}

void GridView::applyColumnLayout(const QList<ColumnLayout>& layout)
{
    QHeaderView* header = m_table->horizontalHeader();
    // Placement starts after the tick column, so that column stays first.
    int target = m_model->isCheckable() ? 1 : 0;
    for (const ColumnLayout& entry : layout) {
        const int logical = m_model->columnOfField(entry.field);
        if (logical < 0)
            continue;
        if (header->visualIndex(logical) != target)
            header->moveSection(header->visualIndex(logical), target);
        ++target;
        m_model->setColumnWidth(logical, entry.width);
        m_table->setColumnWidth(logical, entry.width);
        setColumnVisible(logical, entry.visible);
    }
}

void GridView::restoreLayout(const QString& programFolder, const QString& formName)
{
    const auto saved = GridLayoutStore::load(programFolder, formName);
    applyColumnLayout(GridLayoutStore::applyRestoreRule(columnLayout(), saved));
    if (saved)
        return; // the user's own widths
    for (int logical = 0; logical < m_model->columnCount(); ++logical)
        if (const GridColumn* column = m_model->gridColumn(logical)) {
            // With nothing saved, each column is widened to fit its sample and never narrowed.
            const int width = qMax(m_table->columnWidth(logical), sampleWidth(*column));
            m_model->setColumnWidth(logical, width);
            m_table->setColumnWidth(logical, width);
        }
}

int GridView::sampleWidth(const GridColumn& column) const
{
    const QString sample = column.sampleText();
    return sample.isEmpty() ? 0 : m_table->fontMetrics().horizontalAdvance(sample) + 2 * kCellPadding;
}

void GridView::saveLayout(const QString& programFolder, const QString& formName) const
{
    GridLayoutStore::save(programFolder, formName, columnLayout());
}

void GridView::resetWidths(int width)
{
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (isColumnVisible(c)) {
            m_model->setColumnWidth(c, width);
            m_table->setColumnWidth(c, width);
        }
}

bool GridView::isEmptyTextShown() const
{
    return !m_emptyText->isHidden();
}

bool GridView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        m_emptyText->setGeometry(m_table->viewport()->rect());
    return QWidget::eventFilter(watched, event);
}

void GridView::columnsChanged()
{
    QHeaderView* header = m_table->horizontalHeader();
    // Runs after setColumns or setCheckable, when the header's sections may have all changed.
    for (int logical = 0; logical < m_model->columnCount(); ++logical) {
        const GridColumn* column = m_model->gridColumn(logical);
        if (!column) {
            header->setSectionResizeMode(logical, QHeaderView::Fixed);
            // The tick column is the only one without a grid column; it gets a fixed 40-pixel
            // width.
            m_table->setColumnWidth(logical, 40);
            continue;
        }
        header->setSectionResizeMode(logical, QHeaderView::Interactive);
        // The model's width, but never narrower than the sample needs.
        m_table->setColumnWidth(logical, qMax(column->width, sampleWidth(*column)));
        m_table->setColumnHidden(logical, !column->visible);
    }
    updateEmptyText();
}

void GridView::updateEmptyText()
{
    // The geometry is set again here because the viewport may have changed size while the label
    // was hidden.
    m_emptyText->setGeometry(m_table->viewport()->rect());
    m_emptyText->setVisible(m_model->rowCount() == 0);
}

} // namespace qv
