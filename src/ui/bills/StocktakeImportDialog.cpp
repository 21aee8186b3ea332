/*
 * Keeps a fixed grid of kRows barcode and quantity rows, which the user fills from one or more
 * device text files and then confirms. importTxt checks the separator and asks for a file.
 * importFile parses that file through StocktakeFile into the grid's empty rows and raises the
 * counter. clearGrid empties the grid, and generate validates the rows before setting m_flag and
 * accepting. run() resets m_flag, runs the dialog modally and returns the flag; rows() then reads
 * the grid back and keeps row positions, so gaps stay as empty entries.
 */
#include "ui/bills/StocktakeImportDialog.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/bills/StocktakeFile.h"
#include "services/session/Session.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/widgets/PopupComboBox.h"
#include "ui/widgets/UiFont.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qv {

StocktakeImportDialog::StocktakeImportDialog(Session& session, Messenger& messenger, QWidget* parent)
    : QDialog(parent), m_session(session), m_messenger(messenger), m_grid(new QTableWidget(kRows, 2, this)),
      m_separator(new PopupComboBox(this)), m_count(new QLineEdit(this))
{
    setObjectName(QStringLiteral("frmExportInPD"));
    setWindowTitle(QStringLiteral("盘点机数据导入"));
    setFont(programFont(9));
    resize(620, 560);

    m_grid->setObjectName(QStringLiteral("strGrid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("条形码"), QStringLiteral("数量")});
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->setColumnWidth(1, 120);
    m_grid->verticalHeader()->setDefaultSectionSize(22);

    m_separator->setObjectName(QStringLiteral("ComboBox1"));
    m_separator->addItems({QStringLiteral("逗号"), QStringLiteral("TAB制表符")});
    m_separator->setTypingRefused(true);
    // No separator is preselected, so importTxt and importFile refuse to read until the user picks
    // one.
    m_separator->setCurrentIndex(-1);
    m_count->setObjectName(QStringLiteral("edtCount"));
    // Only importFile and clearGrid write the counter; it is a running total of the rows read, not
    // a recount of the grid.
    m_count->setReadOnly(true);
    m_count->setText(QStringLiteral("0"));
    m_count->setMaximumWidth(90);

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumWidth(100);
        return b;
    };
    QPushButton* btnImport = button("btnImport", QStringLiteral("导入TXT文件"));
    QPushButton* btnMake = button("btnMake", QStringLiteral("生成盘点"));
    QPushButton* btnClear = button("btnClear", QStringLiteral("清空表格"));
    connect(btnImport, &QPushButton::clicked, this, &StocktakeImportDialog::importTxt);
    connect(btnMake, &QPushButton::clicked, this, &StocktakeImportDialog::generate);
    connect(btnClear, &QPushButton::clicked, this, &StocktakeImportDialog::clearGrid);

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("请选择条码与数量的分隔符"), this));
    side->addWidget(m_separator);
    side->addSpacing(8);
    side->addWidget(btnImport);
    side->addWidget(btnMake);
    side->addWidget(btnClear);
    side->addSpacing(8);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("共计行数"), this));
    countRow->addWidget(m_count);
    side->addLayout(countRow);
    side->addSpacing(12);
    for (const QString& text : {QStringLiteral("1.导入TXT文件，分成两列，即条码和数量，单次导入最多1000条"),
                                QStringLiteral("2.导入文件后点生成盘点按钮即可把数据导入到盘点单中"),
                                QStringLiteral("3.导入前请选择好条码与数量之间的分隔符，否则显示不正确")}) {
        auto* l = new QLabel(text, this);
        l->setWordWrap(true);
        l->setStyleSheet(QStringLiteral("color: #1F4E9A;"));
        side->addWidget(l);
    }
    side->addStretch(1);
    auto* sideBox = new QWidget(this);
    sideBox->setLayout(side);
    sideBox->setFixedWidth(200);

    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(8, 8, 8, 8);
    box->addWidget(m_grid, 1);
    box->addWidget(sideBox);
}

bool StocktakeImportDialog::run()
{
    // Reset first, so a dialog closed without 生成盘点 returns false even after an earlier confirmed
    // run.
    m_flag = false;
    exec();
    return m_flag;
}

QString StocktakeImportDialog::cellText(int row, int column) const
{
    const QTableWidgetItem* item = m_grid->item(row, column);
    // Cells that were never set have no item and read as empty; this is how free rows and missing
    // barcodes are detected.
    return item ? item->text().trimmed() : QString();
}

QString StocktakeImportDialog::chooseFile()
{
    return QFileDialog::getOpenFileName(this, QStringLiteral("导入TXT文件"), QString(),
                                        QStringLiteral("txt文本文件 (*.txt)"));
}

void StocktakeImportDialog::importTxt()
{
    if (m_separator->currentIndex() < 0) {
        m_messenger.information(kChooseSeparator);
        m_separator->setFocus();
        m_separator->showPopup();
        return;
    }
    const QString file = chooseFile();
    if (file.trimmed().isEmpty())
        return;
    importFile(file);
}

void StocktakeImportDialog::importFile(const QString& fileName)
{
    if (m_separator->currentIndex() < 0) {
        m_messenger.information(kChooseSeparator);
        return;
    }
    // Any row with an empty barcode counts as free, not just trailing rows; e.g. with rows 0 and 2
    // filled, freeRows is 1, 3, 4, … 999.
    QList<int> freeRows;
    for (int r = 0; r < kRows; ++r)
        if (cellText(r, 0).isEmpty())
            freeRows.append(r);
    const auto separator =
        m_separator->currentIndex() == 0 ? StocktakeFile::Separator::Comma : StocktakeFile::Separator::Tab;
    StocktakeFile::Result result;
    // The free-row count goes to read as its limit, and the loop below indexes freeRows by result
    // row. When guarded reports a thrown error in an error box, the grid is left untouched.
    if (!guarded(m_messenger, sameBox(Notice::Box::Error),
                 [&] { result = StocktakeFile::read(fileName, separator, int(freeRows.size())); }))
        return;
    const QString pattern = m_session.settings().countSet;
    for (qsizetype i = 0; i < result.rows.size(); ++i) {
        const int r = freeRows.at(i);
        m_grid->setItem(r, 0, new QTableWidgetItem(result.rows.at(i).barcode));
        // generate and rows() parse this displayed text back, not the value that was read.
        auto* qty = new QTableWidgetItem(result.rows.at(i).qty.format(pattern));
        qty->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(r, 1, qty);
    }
    // Rows read before an error are still counted and stay in the grid; only then is the error
    // shown.
    m_count->setText(QString::number(m_count->text().toInt() + result.rows.size()));
    if (!result.ok())
        m_messenger.error(result.error);
}

void StocktakeImportDialog::clearGrid()
{
    if (!m_messenger.question(kClearQuestion))
        return;
    // clearContents deletes only the items and keeps all kRows rows and the headers, so every row
    // becomes free again.
    m_grid->clearContents();
    m_count->setText(QStringLiteral("0"));
}

void StocktakeImportDialog::generate()
{
    bool any = false;
    // Only rows with a barcode are checked. The first quantity that does not parse stops the
    // confirm and is reported by its 1-based number; e.g. grid row 4 is reported as 第5行.
    for (int r = 0; r < kRows; ++r) {
        if (cellText(r, 0).isEmpty())
            continue;
        any = true;
        if (!Decimal::tryParse(cellText(r, 1))) {
            m_messenger.information(QStringLiteral("第%1行的数量不是合法的数字").arg(r + 1));
            return;
        }
    }
    if (!any) {
        m_messenger.information(kNothingImported);
        return;
    }
    m_flag = true;
    accept();
}

QList<QPair<QString, Decimal>> StocktakeImportDialog::rows() const
{
    // Rows after the last barcode are dropped; empty rows before it are kept, so entry i matches
    // grid row i.
    int last = -1;
    for (int r = 0; r < kRows; ++r)
        if (!cellText(r, 0).isEmpty())
            last = r;
    QList<QPair<QString, Decimal>> out;
    for (int r = 0; r <= last; ++r) {
        const QString code = cellText(r, 0);
        out.append(
            {code, code.isEmpty() ? Decimal() : Decimal::tryParse(cellText(r, 1)).value_or(Decimal())});
    }
    return out;
}

} // namespace qv
