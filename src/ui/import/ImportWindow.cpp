/*
 * Builds and runs the base-data import dialog for products, partners or employees. A load button
 * asks for a workbook, opens a WorkbookReader kept in m_reader, fills the sheet drop-down and
 * reads the chosen sheet into the SheetTableModel. proposeColumns then fills the column
 * drop-downs, which are held in m_boxes by field key. m_iType records the load mode, which picks
 * the error prefix and decides whether cells are flattened to text. choices() gathers the
 * drop-downs into ImportChoices, and importClicked() passes them with the model's table to
 * BaseDataImport.
 */
#include "ui/import/ImportWindow.h"

#include "services/basedata/ClassTreeService.h"

#include "core/Messenger.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"
#include "ui/basedata/ClassDialog.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/dialogs/WaitWindow.h"
#include "ui/import/SheetTableModel.h"
#include "ui/widgets/PopupComboBox.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QUrl>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this helper sits at global scope.
// ensureTemplate calls it before copying from the bundled resources.
static void initTemplateResources()
{
    Q_INIT_RESOURCE(templates);
}

namespace qv {

namespace {

const QStringList& templateFiles()
{
    // templateName indexes this list by int(kind), and ensureTemplate copies resource
    // template<i>.xls to the i-th name. A name's position therefore ties it both to a kind and to
    // a resource file.
    static const QStringList files{QStringLiteral("商品资料模板.xls"), QStringLiteral("往来单位模板.xls"),
                                   QStringLiteral("职员模版.xls")};
    return files;
}

QLabel* fieldLabel(const ImportField& f, QWidget* parent)
{
    auto* label = new QLabel(f.label, parent);
    // The label's object name reuses the control name minus its first three characters; for
    // example, a control named "cbbName" gives a label named "lbName".
    label->setObjectName(QStringLiteral("lb") + f.control.mid(3));
    if (f.required)
        label->setStyleSheet(QStringLiteral("color: red;"));
    return label;
}

} // namespace

// Employees breaks out to the return after the switch, which also covers any value outside the
// enum, so every path returns a title.
QString ImportWindow::titleOf(ImportKind kind)
{
    switch (kind) {
    case ImportKind::Products:
        return QStringLiteral("从EXCEL中导入商品信息");
    case ImportKind::Partners:
        return QStringLiteral("往来单位信息导入");
    case ImportKind::Employees:
        break;
    }
    return QStringLiteral("职员信息导入");
}

QString ImportWindow::objectNameOf(ImportKind kind)
{
    switch (kind) {
    case ImportKind::Products:
        return QStringLiteral("TfrmExcelToSp2");
    case ImportKind::Partners:
        return QStringLiteral("TfrmExcelToCustom2");
    case ImportKind::Employees:
        break;
    }
    return QStringLiteral("TfrmExcelToEmp2");
}

QString ImportWindow::templateName(ImportKind kind)
{
    // at() needs int(kind) to be 0, 1 or 2, the three entries of templateFiles().
    return templateFiles().at(int(kind));
}

QString ImportWindow::ensureTemplate(ImportKind kind, const QString& programFolder)
{
    initTemplateResources();
    const QString folder = QDir(programFolder).filePath(QStringLiteral("Excel"));
    QDir().mkpath(folder);
    // Every kind's template is written, not only the one asked for.
    for (int i = 0; i < templateFiles().size(); ++i) {
        const QString target = QDir(folder).filePath(templateFiles().at(i));
        // Files that already exist are left untouched, so a template the user has edited is never
        // overwritten.
        if (!QFile::exists(target)) {
            QFile::copy(QStringLiteral(":/Excel/template%1.xls").arg(i), target);
            // A file copied out of Qt resources keeps the resource's read-only permissions; this
            // makes the template writable by its owner and readable by others. A failed copy
            // leaves the file missing, and openTemplateClicked warns about that.
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
    }
    return QDir(folder).filePath(templateName(kind));
}

ImportWindow::ImportWindow(ImportKind kind, Session& session, Messenger& messenger, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_session(session), m_messenger(messenger)
{
    setObjectName(objectNameOf(kind));
    setWindowTitle(titleOf(kind));
    resize(960, 640);

    auto* top = new QVBoxLayout(this);

    // Step one.
    auto* step1 = new QGridLayout;
    auto* caption1 = new QLabel(QStringLiteral("第一步：点击载入Excel文件"), this);
    caption1->setObjectName(QStringLiteral("Label1"));
    QFont bold = caption1->font();
    bold.setBold(true);
    caption1->setFont(bold);
    step1->addWidget(caption1, 0, 0, 1, 4);
    step1->addWidget(new QLabel(QStringLiteral("Excel工作表"), this), 1, 0);
    m_cbbSheet = new PopupComboBox(this);
    m_cbbSheet->setObjectName(QStringLiteral("cbbSheet"));
    m_cbbSheet->setTypingRefused(true);
    m_cbbSheet->setMinimumWidth(180);
    step1->addWidget(m_cbbSheet, 1, 1);
    auto* load1 = new QPushButton(QStringLiteral("载入Excel文件（高速模式）"), this);
    load1->setObjectName(QStringLiteral("btnLoadExcel1"));
    auto* load2 = new QPushButton(QStringLiteral("载入Excel文件（兼容模式）"), this);
    load2->setObjectName(QStringLiteral("btnLoadExcel2"));
    step1->addWidget(load1, 1, 2);
    step1->addWidget(load2, 1, 3);
    auto* note1 = new QLabel(
        QStringLiteral("高速模式：适合大多数情况下使用（推荐），如果载入文件提示出错，可以选择兼容模式"), this);
    auto* note2 = new QLabel(
        QStringLiteral("兼容模式：相对高速模式，载入速度较慢，但是兼容性好，几乎兼容所有微软Excel和Wps"), this);
    note1->setObjectName(QStringLiteral("Label2"));
    note2->setObjectName(QStringLiteral("Label3"));
    step1->addWidget(note1, 2, 0, 1, 4);
    step1->addWidget(note2, 3, 0, 1, 4);
    // Column 4 holds no widgets and takes the spare width, so the four used columns keep their
    // natural widths.
    step1->setColumnStretch(4, 1);
    top->addLayout(step1);

    // The loaded table.
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid"));
    m_model = new SheetTableModel(this);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Sizing columns to their contents looks at no more than 200 rows, which limits the cost of
    // widenColumns on large sheets.
    m_grid->horizontalHeader()->setResizeContentsPrecision(200);
    top->addWidget(m_grid, 1);

    // Step two.
    auto* caption2 = new QLabel(QStringLiteral("第二步：选择EXCEL字段对应软件中的字段（红色字段为必选）"), this);
    caption2->setObjectName(QStringLiteral("Label4"));
    caption2->setFont(bold);
    top->addWidget(caption2);
    auto* step2 = new QGridLayout;
    int i = 0;
    // Fields are laid out four to a row, each using a label column and a box column. Field i goes
    // to row i/4, columns (i%4)*2 and (i%4)*2+1; for example, field 5 lands at row 1, columns 2
    // and 3.
    for (const ImportField& f : BaseDataImport::fields(kind)) {
        auto* box = new PopupComboBox(this);
        box->setObjectName(f.control);
        box->setTypingRefused(true);
        box->setMinimumWidth(140);
        switch (f.source) {
        case ImportField::Source::Column:
            // A column box is refilled from the currently loaded worksheet each time its list is
            // about to open, so it always offers that sheet's columns.
            connect(box, &PopupComboBox::aboutToShowPopup, this, [this, box] { fillColumnBox(box); });
            break;
        case ImportField::Source::Class:
            // A class box opens the class dialog instead of a list. pickClass returns an empty
            // string when the dialog closes without a choice, and that empty string clears the
            // box.
            box->setPicker([this, box] {
                guarded(m_messenger, QString(), [&] { box->setEditText(pickClass()); });
            });
            break;
        case ImportField::Source::State:
            box->addItems(BaseDataImport::stateItems(kind));
            box->setCurrentIndex(0);
            break;
        case ImportField::Source::Sex:
            box->addItems(BaseDataImport::sexItems());
            box->setCurrentIndex(0);
            break;
        }
        // Column and class boxes start blank instead of on their first item, while state and sex
        // boxes start on their first entry.
        if (f.source == ImportField::Source::Column || f.source == ImportField::Source::Class)
            box->setEditText(QString());
        if (f.source == ImportField::Source::Class) {
            // The only class of a new account set is taken for the imported rows unless another is picked.
            const ClassTreeService::Tree tree = kind == ImportKind::Products   ? ClassTreeService::Tree::Product
                                                : kind == ImportKind::Partners ? ClassTreeService::Tree::Partner
                                                                               : ClassTreeService::Tree::Employee;
            guarded(m_messenger, {}, [&] {
                box->setEditText(ClassTreeService(m_session.connection()).soleClassReference(tree));
            });
        }
        // proposeColumns, choices() and fieldBox() all find the boxes through this key.
        m_boxes.insert(f.key, box);
        step2->addWidget(fieldLabel(f, this), i / 4, (i % 4) * 2);
        step2->addWidget(box, i / 4, (i % 4) * 2 + 1);
        ++i;
    }
    // The box columns 1, 3, 5 and 7 share any extra width, and the label columns stay narrow.
    for (int c = 1; c < 8; c += 2)
        step2->setColumnStretch(c, 1);
    top->addLayout(step2);

    auto* buttons = new QHBoxLayout;
    m_autoCode = new QCheckBox(QStringLiteral("编码为空时使用自动编码"), this);
    m_autoCode->setObjectName(QStringLiteral("chkAutoCode"));
    buttons->addWidget(m_autoCode);
    buttons->addStretch(1);
    m_btnYes = new QPushButton(QStringLiteral("开始导入"), this);
    m_btnYes->setObjectName(QStringLiteral("btnYes"));
    m_btnMB = new QPushButton(QStringLiteral("打开模板"), this);
    m_btnMB->setObjectName(QStringLiteral("btnMB"));
    m_btnClose = new QPushButton(QStringLiteral("关闭"), this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton* b : {m_btnYes, m_btnMB, m_btnClose}) {
        // With autoDefault off, a button does not become the default just because it has focus, so
        // Enter does not press whichever of these was last focused.
        b->setAutoDefault(false);
        b->setMinimumWidth(100);
        buttons->addWidget(b);
    }
    top->addLayout(buttons);

    // This runs after every drop-down exists, the sheet box included, so each one that has a line
    // edit gets the filter. eventFilter finds the box as the line edit's parent.
    for (PopupComboBox* box : findChildren<PopupComboBox*>())
        if (box->lineEdit())
            box->lineEdit()->installEventFilter(this);

    connect(load1, &QPushButton::clicked, this, &ImportWindow::loadHighSpeed);
    connect(load2, &QPushButton::clicked, this, &ImportWindow::loadCompatibility);
    connect(m_cbbSheet, &QComboBox::currentIndexChanged, this, &ImportWindow::sheetChanged);
    connect(m_btnYes, &QPushButton::clicked, this, &ImportWindow::importClicked);
    connect(m_btnMB, &QPushButton::clicked, this, &ImportWindow::openTemplateClicked);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

ImportWindow::~ImportWindow() = default;

bool ImportWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        if (auto* box = qobject_cast<PopupComboBox*>(watched->parent())) {
            box->showPopup();
            // The press is consumed, so the line edit never receives it.
            return true;
        }
    return QDialog::eventFilter(watched, event);
}

QComboBox* ImportWindow::sheetBox() const
{
    return m_cbbSheet;
}

QString ImportWindow::chooseWorkbook()
{
    return QFileDialog::getOpenFileName(this, QStringLiteral("打开"), QString(),
                                        QStringLiteral("EXCEL文件 (*.xls *.xlsx)"));
}

QString ImportWindow::pickClass()
{
    ClassDialog dialog(m_session, m_messenger, this);
    return dialog.ShowMe(BaseDataImport::classTable(m_kind));
}

bool ImportWindow::openFile(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void ImportWindow::loadHighSpeed()
{
    load(1);
}

void ImportWindow::loadCompatibility()
{
    load(2);
}

void ImportWindow::load(int mode)
{
    // m_iType is set before the file dialog opens, so it changes even when the choice is
    // cancelled. loadSheet reads it again on later sheet changes.
    m_iType = mode;
    const QString file = chooseWorkbook().trimmed();
    if (file.isEmpty())
        return;
    m_strExcel = file;
    // Mode 1 uses the prefix that suggests trying compatibility mode; any other mode uses the
    // compatibility prefix.
    const QString prefix = mode == 1 ? kHighSpeedError : kCompatibilityError;
    guarded(m_messenger, QString(), [&] {
        if (!guarded(m_messenger, sameBox(Notice::Box::Error, prefix), [&] {
                // The old reader, table and sheet list are dropped first, so a failed open leaves
                // an empty grid and an empty sheet list rather than the previous workbook.
                m_reader.reset();
                m_model->setTable({});
                // Blocking signals keeps the clear and refill from firing sheetChanged; the sheet
                // is read once, below, instead.
                const QSignalBlocker block(m_cbbSheet);
                m_cbbSheet->clear();
                m_reader = WorkbookReader::open(m_strExcel);
                m_cbbSheet->addItems(m_reader->sheetNames());
                if (m_cbbSheet->count() > 0)
                    m_cbbSheet->setCurrentIndex(0);
            }))
            return;
        loadSheet();
    });
}

void ImportWindow::sheetChanged(int)
{
    guarded(m_messenger, QString(), [&] { loadSheet(); });
}

void ImportWindow::loadSheet()
{
    // Without a reader, or with no sheet selected (as in a workbook with no sheets), there is
    // nothing to show.
    if (!m_reader || m_cbbSheet->currentIndex() < 0)
        return;
    const QString prefix = m_iType == 1 ? kHighSpeedError : kCompatibilityError;
    try {
        WaitGuard wait;
        SheetTable table = m_reader->read(m_cbbSheet->currentIndex());
        // Compatibility mode marks every non-empty cell as text, so the model no longer
        // right-aligns the cells that were numbers.
        if (m_iType == 2)
            for (QList<SheetCell>& row : table.rows)
                for (SheetCell& cell : row)
                    if (cell.kind != SheetCell::Kind::Empty)
                        cell.kind = SheetCell::Kind::Text;
        m_model->setTable(std::move(table));
        // A non-empty sheet gets its first cell as the current index.
        if (m_model->rowCount() > 0)
            m_grid->setCurrentIndex(m_model->index(0, 0));
        proposeColumns();
    } catch (const Error& e) {
        // Stays a catch: the table is emptied and the columns widened before the box.
        m_model->setTable({});
        widenColumns();
        m_messenger.error(prefix + e.message());
        return;
    }
    // Columns are widened both after a successful read and after a failure, each time once the
    // model holds its new table.
    widenColumns();
}

void ImportWindow::widenColumns()
{
    m_grid->resizeColumnsToContents();
    // Every column gets 20 pixels beyond its content width; for example, an 80-pixel column
    // becomes 100.
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_grid->setColumnWidth(c, m_grid->columnWidth(c) + 20);
}

void ImportWindow::proposeColumns()
{
    const QStringList& columns = m_model->table().columns;
    const QHash<QString, QString> matched = BaseDataImport::matchColumns(m_kind, columns);
    for (const ImportField& f : BaseDataImport::fields(m_kind)) {
        PopupComboBox* box = m_boxes.value(f.key);
        if (f.source != ImportField::Source::Column || !box)
            continue;
        // A box keeps its text while that text still names a column of the new sheet. Otherwise it
        // is refilled and set to the match, or left blank when matchColumns proposed nothing for
        // that key.
        const QString current = box->currentText().trimmed();
        if (!current.isEmpty() && columns.contains(current))
            continue; // a choice that still fits the new worksheet stays
        fillColumnBox(box);
        box->setEditText(matched.value(f.key));
    }
}

void ImportWindow::fillColumnBox(PopupComboBox* box)
{
    // The current text is saved and put back after the list is rebuilt, so refilling keeps the
    // user's choice even when that column is no longer in the list.
    const QString current = box->currentText();
    const QSignalBlocker block(box);
    box->clear();
    box->addItem(QString()); // a blank entry leaves the field unmapped
    for (const QString& c : m_model->table().columns)
        if (!c.isEmpty()) // a column without a name cannot be chosen
            box->addItem(c);
    box->setEditText(current);
}

ImportChoices ImportWindow::choices() const
{
    ImportChoices c;
    c.autoCode = m_autoCode->isChecked();
    for (const ImportField& f : BaseDataImport::fields(m_kind)) {
        // Texts are trimmed, and a blank column box reaches BaseDataImport as an empty column name
        // for that field.
        const QString text = m_boxes.value(f.key)->currentText().trimmed();
        switch (f.source) {
        case ImportField::Source::Column:
            c.columns.insert(f.key, text);
            break;
        case ImportField::Source::Class:
            // Column fields are stored per key. For class, state and sex, the last field of that
            // source wins.
            c.classText = text;
            break;
        case ImportField::Source::State:
            c.state = text;
            break;
        case ImportField::Source::Sex:
            c.sex = text;
            break;
        }
    }
    return c;
}

void ImportWindow::importClicked()
{
    guarded(m_messenger, BaseDataImport::kFailed, [&] {
        const ImportChoices chosen = choices();
        BaseDataImport::Options o;
        o.operatorName = m_session.curUserName;
        o.priceFormat = m_session.settings().priceSet;
        o.countFormat = m_session.settings().countSet;
        // The progress callback ignores its counts and only processes pending non-input events, so
        // windows keep painting during a long run.
        o.progress = [](int, int) { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
        int count = 0;
        try {
            // The choices are checked before the wait guard exists, so a refusal from the check is
            // raised before any wait window appears.
            BaseDataImport::checkChoices(m_kind, chosen);
            // The guard lives only inside the try block and is destroyed during unwinding, so the
            // wait window is gone before any of the message boxes below.
            WaitGuard wait(QStringLiteral("正在导入，请稍后......"));
            count = BaseDataImport(m_session.connection()).run(m_kind, m_model->table(), chosen, o);
        } catch (const ImportRefusal& r) {
            // Stays a catch: the refusal names its own box and opens the column box it is about.
            switch (r.box()) {
            case ImportRefusal::Box::Warning:
                m_messenger.warning(r.message());
                // fieldKey() names the field whose column box opens for the user to choose from. A
                // key with no box gives null, and then no list opens.
                if (PopupComboBox* box = m_boxes.value(r.fieldKey()))
                    box->showPopup();
                break;
            case ImportRefusal::Box::Information:
                m_messenger.information(r.message());
                break;
            case ImportRefusal::Box::Error:
                m_messenger.error(r.message());
                break;
            }
            return;
        }
        // Only a completed run gets here: the number of imported rows is reported, and accept()
        // closes the dialog.
        m_messenger.information(BaseDataImport::doneMessage(count));
        accept();
    });
}

void ImportWindow::openTemplateClicked()
{
    guarded(m_messenger, QString(), [&] {
        // The template is opened from the "Excel" folder under the program folder. Either a
        // missing file or a failed launch gives the same warning, with the path in native
        // separators.
        const QString path = ensureTemplate(m_kind, m_session.programFolder());
        if (!QFile::exists(path) || !openFile(path))
            m_messenger.warning(QStringLiteral("无法打开模板文件：") + QDir::toNativeSeparators(path));
    });
}

} // namespace qv
