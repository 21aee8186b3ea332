/*
 * Shows and edits the attributes of one template node, the one at m_path. rebuild makes a new form
 * with the node's type and name, then page, band or position rows according to the node's role,
 * then rows for memos, barcodes, lines, shapes or pictures. Every control writes back into the
 * TemplateEditor through apply or edit, inside guarded, so a failure reaches the Messenger and a
 * success emits changed. m_applying keeps refresh from rebuilding during the panel's own edit.
 * Controls whose display depends on the new value call rebuild themselves afterwards. Ids from
 * nextMerge let several writes count as one editor step.
 */
#include "ui/printing/designer/PropertyPanel.h"

#include "core/Messenger.h"
#include "services/printing/ReportInput.h"
#include "services/printing/engine/ReportGraphics.h"
#include "ui/dialogs/ErrorReport.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

using print::NodePath;
using print::ReportGraphics;
using print::ReportNode;
using print::TemplateEditor;

namespace {
// Hands out merge ids from a single static counter shared by all panels. The first call returns
// 1048577.
int nextMerge()
{
    static int merge = 1 << 20; // apart from the canvas's drags
    return ++merge;
}

// A spin box with two decimals, ranging from 0 to max. Keyboard tracking is off, so typing 120
// emits valueChanged once when editing ends, instead of for 1, 12 and 120; each emission is a
// separate write.
QDoubleSpinBox* spin(double value, double max = 10000)
{
    auto* s = new QDoubleSpinBox;
    s->setRange(0, max);
    s->setDecimals(2);
    s->setValue(value);
    s->setKeyboardTracking(false);
    return s;
}

// A combo of (shown text, stored value) pairs; an unknown stored value is added as it is.
QComboBox* choice(const QList<QPair<QString, QString>>& items, const QString& current)
{
    auto* c = new QComboBox;
    for (const auto& [text, value] : items)
        c->addItem(text, value);
    // A stored value absent from the pairs is appended as both text and data and then selected, so
    // it stays as it is until the user picks another entry.
    int at = c->findData(current);
    if (at < 0) {
        c->addItem(current, current);
        at = c->count() - 1;
    }
    c->setCurrentIndex(at);
    return c;
}
} // namespace

PropertyPanel::PropertyPanel(TemplateEditor& editor, Messenger& messenger, QWidget* parent)
    : QWidget(parent), m_editor(editor), m_messenger(messenger)
{
    setObjectName(QStringLiteral("propertyPanel"));
    // The color and file dialogs are held in members that can be replaced. An invalid current
    // color, meaning none, opens the dialog on white.
    chooseColor = [](const QColor& current, QWidget* parent) {
        return QColorDialog::getColor(current.isValid() ? current : QColor(Qt::white), parent,
                                      QStringLiteral("选择颜色"));
    };
    choosePictureFile = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("载入图片"), QString(),
                                            QStringLiteral("图片文件 (*.png *.jpg *.jpeg *.bmp *.gif)"));
    };
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new QLabel(QStringLiteral("属性")));
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    outer->addWidget(m_scroll);
    setMinimumWidth(260);
    rebuild();
}

void PropertyPanel::showNode(const NodePath& path)
{
    // Always rebuilds, even for the same path, so the form reflects the node's current attributes.
    m_path = path;
    rebuild();
}

void PropertyPanel::refresh()
{
    // Skipped during the panel's own edit, so the control that made the change is not replaced
    // under its own signal.
    if (!m_applying)
        rebuild();
}

void PropertyPanel::edit(const std::function<void()>& work)
{
    // The panel's own change: it is not rebuilt under the control that made it.
    m_applying = true;
    // changed is emitted only when guarded reports success. A listener that calls refresh
    // meanwhile finds m_applying set, so refresh does nothing.
    if (guarded(m_messenger, QStringLiteral("错误信息："), work))
        Q_EMIT changed();
    m_applying = false;
}

void PropertyPanel::apply(const QString& attr, const QString& value, int merge)
{
    // Captures by reference, which works because the write runs at once inside edit while the
    // arguments still exist.
    edit([&] { m_editor.setAttr(m_path, attr, value, merge); });
}

void PropertyPanel::rebuild()
{
    // A fresh body each time: the scroll area shows it at once, and the old one (whose control may be
    // the sender of the signal that got here) goes when control is back in the event loop.
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("propertyBody"));
    m_form = new QFormLayout(m_body);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    if (QWidget* old = m_scroll->takeWidget())
        old->deleteLater();
    // A missing node or the empty path gets role Other and an empty form, and so does a node of
    // any other role.
    const ReportNode* n = m_editor.node(m_path);
    const print::NodeRole role = n && !m_path.isEmpty() ? print::nodeRole(n->type()) : print::NodeRole::Other;
    if (role == print::NodeRole::Other) {
        m_scroll->setWidget(m_body);
        return;
    }
    const ReportNode node = *n; // a copy: edits below change the document
    const QString type = node.type();
    m_form->addRow(QStringLiteral("类型"), new QLabel(type));

    auto* name = new QLineEdit(node.name());
    name->setObjectName(QStringLiteral("propName"));
    // Reads the node again when editing ends, since the document may have changed since the form
    // was built.
    connect(name, &QLineEdit::editingFinished, this, [this, name] {
        const ReportNode* cur = m_editor.node(m_path);
        if (!cur)
            return;
        const QString v = name->text().trimmed();
        if (v == cur->name())
            return;
        // An empty name, or a name some node already has, puts the current name back instead of
        // writing anything.
        if (v.isEmpty() || !m_editor.pathOf(v).isEmpty()) {
            name->setText(cur->name()); // names are unique in a document
            return;
        }
        apply(QStringLiteral("Name"), v);
    });
    m_form->addRow(QStringLiteral("名称"), name);

    // Pages, bands and all other nodes each get their own basic rows. Memo rows and type-specific
    // rows follow.
    if (role == print::NodeRole::Page)
        addPageRows(node);
    else if (role == print::NodeRole::Band)
        addBandRows(node);
    else
        addGeometryRows(node);

    if (type == QStringLiteral("TfrxMemoView") || type == QStringLiteral("TfrxSysMemoView"))
        addMemoRows(node);
    if (type == QStringLiteral("TfrxBarCodeView")) {
        auto* bar = choice({{QStringLiteral("Code 128"), QStringLiteral("bcCode128")}, {QStringLiteral("EAN-13"), QStringLiteral("bcCodeEAN13")},
                            {QStringLiteral("EAN-8"), QStringLiteral("bcCodeEAN8")}, {QStringLiteral("Code 39"), QStringLiteral("bcCode39")},
                            {QStringLiteral("QR"), QStringLiteral("bcCodeQR")}},
                           node.attr(QStringLiteral("BarType"), QStringLiteral("bcCode128")));
        bar->setObjectName(QStringLiteral("propBarType"));
        // activated fires only when the user picks an entry, not on the setCurrentIndex inside
        // choice, so building the form writes nothing.
        connect(bar, &QComboBox::activated, this, [this, bar] { apply(QStringLiteral("BarType"), bar->currentData().toString()); });
        m_form->addRow(QStringLiteral("条码类型"), bar);
        auto* expr = new QLineEdit(node.attr(QStringLiteral("Expression")));
        expr->setObjectName(QStringLiteral("propExpression"));
        connect(expr, &QLineEdit::editingFinished, this, [this, expr] { apply(QStringLiteral("Expression"), expr->text()); });
        m_form->addRow(QStringLiteral("表达式"), expr);
        auto* show = new QCheckBox(QStringLiteral("显示文字"));
        // ShowText counts as on when the attribute is absent.
        show->setChecked(node.flag(QStringLiteral("ShowText"), true));
        connect(show, &QCheckBox::toggled, this,
                [this](bool on) { apply(QStringLiteral("ShowText"), on ? QStringLiteral("True") : QStringLiteral("False")); });
        m_form->addRow(QString(), show);
    } else if (type == QStringLiteral("TfrxLineView")) {
        auto* diag = new QCheckBox(QStringLiteral("斜线"));
        diag->setChecked(node.flag(QStringLiteral("Diagonal")));
        connect(diag, &QCheckBox::toggled, this,
                [this](bool on) { apply(QStringLiteral("Diagonal"), on ? QStringLiteral("True") : QStringLiteral("False")); });
        m_form->addRow(QString(), diag);
        auto* fw = spin(node.number(QStringLiteral("Frame.Width"), 1), 20);
        // Connected after the spin box got its value, so only later changes are written. Line
        // width is limited to 0–20 and defaults to 1.
        connect(fw, &QDoubleSpinBox::valueChanged, this,
                [this](double w) { apply(QStringLiteral("Frame.Width"), QString::number(w)); });
        m_form->addRow(QStringLiteral("线宽"), fw);
        addColorRow(QStringLiteral("线条颜色"), QStringLiteral("Frame.Color"), node, Qt::black, false, "propFrameColor");
    } else if (type == QStringLiteral("TfrxShapeView")) {
        auto* shape = choice({{QStringLiteral("矩形"), QStringLiteral("skRectangle")}, {QStringLiteral("圆角矩形"), QStringLiteral("skRoundRectangle")},
                              {QStringLiteral("椭圆"), QStringLiteral("skEllipse")}},
                             node.attr(QStringLiteral("Shape"), QStringLiteral("skRectangle")));
        connect(shape, &QComboBox::activated, this, [this, shape] { apply(QStringLiteral("Shape"), shape->currentData().toString()); });
        m_form->addRow(QStringLiteral("形状"), shape);
        // A shape's fill may be none, while its frame color falls back to black.
        addColorRow(QStringLiteral("填充颜色"), QStringLiteral("Color"), node, QColor(), true, "propFillColor");
        addColorRow(QStringLiteral("边框颜色"), QStringLiteral("Frame.Color"), node, Qt::black, false, "propFrameColor");
    } else if (type == QStringLiteral("TfrxPictureView")) {
        // The stored picture data is decoded for a preview of at most 160×100. When it yields no
        // image, the label says so and the clear button is disabled.
        const QImage image = ReportGraphics::picture(node.attr(QStringLiteral("Picture.PropData")));
        auto* preview = new QLabel(image.isNull() ? QStringLiteral("（无图片）") : QString());
        preview->setObjectName(QStringLiteral("propPicturePreview"));
        if (!image.isNull())
            preview->setPixmap(
                QPixmap::fromImage(image.scaled(160, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        m_form->addRow(QStringLiteral("图片"), preview);
        auto* buttons = new QWidget;
        auto* bl = new QHBoxLayout(buttons);
        bl->setContentsMargins(0, 0, 0, 0);
        auto* load = new QPushButton(QStringLiteral("载入图片..."));
        load->setObjectName(QStringLiteral("propPictureLoad"));
        connect(load, &QPushButton::clicked, this, [this] { loadPicture(); });
        bl->addWidget(load);
        auto* clear = new QPushButton(QStringLiteral("清除图片"));
        clear->setObjectName(QStringLiteral("propPictureClear"));
        clear->setEnabled(!image.isNull());
        // Writes empty data, then rebuilds directly, because a refresh during edit does nothing
        // and the preview would otherwise stay.
        connect(clear, &QPushButton::clicked, this, [this] {
            apply(QStringLiteral("Picture.PropData"), QString());
            rebuild();
        });
        bl->addWidget(clear);
        m_form->addRow(QString(), buttons);
    }
    m_scroll->setWidget(m_body);
}

void PropertyPanel::addPageRows(const ReportNode& page)
{
    // Common paper: A4 and A5, and the continuous forms of bill printers (241 mm wide; whole, half and a
    // third of 280 mm long).
    struct Paper
    {
        const char* name;
        double width, height;
    };
    static const Paper papers[]{{"A4 (210×297)", 210, 297},
                                {"A5 (148×210)", 148, 210},
                                {"针式全张 (241×280)", 241, 280},
                                {"针式二等分 (241×140)", 241, 140},
                                {"针式三等分 (241×93)", 241, 93}};
    // Absent sizes count as 210 by 297 mm.
    const double w = page.number(QStringLiteral("PaperWidth"), 210);
    const double h = page.number(QStringLiteral("PaperHeight"), 297);
    auto* paper = new QComboBox;
    paper->setObjectName(QStringLiteral("propPaper"));
    for (const Paper& p : papers)
        paper->addItem(QString::fromUtf8(p.name), QSizeF(p.width, p.height));
    paper->addItem(QStringLiteral("自定义"), QSizeF());
    // Starts on the custom entry, then picks a preset whose size is within 0.01 mm on both sides.
    // For example, 241×140 selects the fourth preset, while 241×141 stays custom. The loop stops
    // before the last entry, which is the custom one.
    int at = paper->count() - 1;
    for (int i = 0; i + 1 < paper->count(); ++i) {
        const QSizeF s = paper->itemData(i).toSizeF();
        if (std::abs(s.width() - w) < 0.01 && std::abs(s.height() - h) < 0.01)
            at = i;
    }
    paper->setCurrentIndex(at);
    connect(paper, &QComboBox::activated, this, [this, paper] {
        const QSizeF size = paper->currentData().toSizeF();
        // The custom entry holds an empty size, so choosing it writes nothing; the sizes are then
        // set in the spin boxes.
        if (size.isEmpty())
            return;
        edit([&] {
            const int merge = nextMerge(); // both numbers are one step
            m_editor.setAttr(m_path, QStringLiteral("PaperWidth"), QString::number(size.width()), merge);
            m_editor.setAttr(m_path, QStringLiteral("PaperHeight"), QString::number(size.height()), merge);
        });
        // Rebuilt so the width and height spin boxes show the new paper.
        rebuild();
    });
    m_form->addRow(QStringLiteral("纸张"), paper);

    const QList<std::tuple<QString, QString, double>> sizes{
        {QStringLiteral("PaperWidth"), QStringLiteral("纸宽(毫米)"), w},
        {QStringLiteral("PaperHeight"), QStringLiteral("纸高(毫米)"), h}};
    for (const auto& [attr, label, value] : sizes) {
        auto* s = spin(value, 2000);
        // Paper sides are kept between 10 and 2000 mm.
        s->setMinimum(10);
        s->setObjectName(QStringLiteral("prop") + attr);
        // The attribute name is copied into the lambda, since the list it comes from is gone when
        // the signal fires.
        connect(s, &QDoubleSpinBox::valueChanged, this, [this, a = attr](double v) { apply(a, QString::number(v)); });
        m_form->addRow(label, s);
    }
    auto* orientation = choice({{QStringLiteral("纵向"), QStringLiteral("poPortrait")},
                                {QStringLiteral("横向"), QStringLiteral("poLandscape")}},
                               page.attr(QStringLiteral("Orientation"), QStringLiteral("poPortrait")));
    orientation->setObjectName(QStringLiteral("propOrientation"));
    connect(orientation, &QComboBox::activated, this,
            [this, orientation] { apply(QStringLiteral("Orientation"), orientation->currentData().toString()); });
    m_form->addRow(QStringLiteral("方向"), orientation);
    const QList<QPair<QString, QString>> margins{{QStringLiteral("LeftMargin"), QStringLiteral("左边距(毫米)")},
                                                 {QStringLiteral("RightMargin"), QStringLiteral("右边距(毫米)")},
                                                 {QStringLiteral("TopMargin"), QStringLiteral("上边距(毫米)")},
                                                 {QStringLiteral("BottomMargin"), QStringLiteral("下边距(毫米)")}};
    for (const auto& [attr, label] : margins) {
        // Margins range from 0 to 200 mm, and each one is written separately.
        auto* s = spin(page.number(attr), 200);
        s->setObjectName(QStringLiteral("prop") + attr);
        connect(s, &QDoubleSpinBox::valueChanged, this, [this, a = attr](double v) { apply(a, QString::number(v)); });
        m_form->addRow(label, s);
    }
}

void PropertyPanel::addBandRows(const ReportNode& node)
{
    // Shown labels paired with band kinds. bandTypeName turns each kind into the type string the
    // combo stores, and the node's own type selects the matching entry, with an unlisted type
    // appended.
    static const QList<QPair<QString, print::BandKind>> kinds{
        {QStringLiteral("报表标题"), print::BandKind::ReportTitle}, {QStringLiteral("页眉"), print::BandKind::PageHeader},
        {QStringLiteral("列头"), print::BandKind::ColumnHeader},    {QStringLiteral("数据头"), print::BandKind::Header},
        {QStringLiteral("主数据"), print::BandKind::MasterData},    {QStringLiteral("明细数据"), print::BandKind::DetailData},
        {QStringLiteral("分组头"), print::BandKind::GroupHeader},   {QStringLiteral("分组脚"), print::BandKind::GroupFooter},
        {QStringLiteral("数据脚"), print::BandKind::Footer},        {QStringLiteral("页脚"), print::BandKind::PageFooter},
        {QStringLiteral("报表汇总"), print::BandKind::ReportSummary}, {QStringLiteral("子区域"), print::BandKind::Child}};
    QList<QPair<QString, QString>> items;
    for (const auto& [text, kind] : kinds)
        items.append({text, print::bandTypeName(kind)});
    auto* kind = choice(items, node.type());
    kind->setObjectName(QStringLiteral("propBandKind"));
    connect(kind, &QComboBox::activated, this, [this, kind] {
        // The kind and the height go through dedicated editor calls rather than setAttr.
        edit([&] { m_editor.setBandKind(m_path, print::bandKind(kind->currentData().toString())); });
    });
    m_form->addRow(QStringLiteral("区域类型"), kind);
    auto* height = spin(node.height());
    height->setObjectName(QStringLiteral("propBandHeight"));
    connect(height, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        edit([&] { m_editor.setBandHeight(m_path, v); });
    });
    m_form->addRow(QStringLiteral("高度"), height);
    // The empty value stands for no dataset and is written as an empty DataSetName.
    auto* ds = choice({{QStringLiteral("（无）"), QString()},
                       {print::ReportInput::kMaster, print::ReportInput::kMaster},
                       {print::ReportInput::kDetail, print::ReportInput::kDetail}},
                      node.attr(QStringLiteral("DataSetName")));
    ds->setObjectName(QStringLiteral("propDataSet"));
    connect(ds, &QComboBox::activated, this,
            [this, ds] { apply(QStringLiteral("DataSetName"), ds->currentData().toString()); });
    m_form->addRow(QStringLiteral("数据集"), ds);
    // StartNewPage and Stretched are stored as the strings True or False, and each is off when
    // absent.
    for (const auto& [attr, label] : {qMakePair(QStringLiteral("StartNewPage"), QStringLiteral("新页开始")),
                                      qMakePair(QStringLiteral("Stretched"), QStringLiteral("自动伸展"))}) {
        auto* box = new QCheckBox(label);
        box->setChecked(node.flag(attr));
        connect(box, &QCheckBox::toggled, this,
                [this, a = attr](bool on) { apply(a, on ? QStringLiteral("True") : QStringLiteral("False")); });
        m_form->addRow(QString(), box);
    }
}

void PropertyPanel::addGeometryRows(const ReportNode& node)
{
    // position and size
    const QStringList geometry{QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Width"), QStringLiteral("Height")};
    const QStringList labels{QStringLiteral("左"), QStringLiteral("上"), QStringLiteral("宽"), QStringLiteral("高")};
    for (int i = 0; i < geometry.size(); ++i) {
        auto* s = spin(node.number(geometry[i]));
        // Left and top may go down to −10000, while width and height stay between 0 and 10000.
        s->setMinimum(i < 2 ? -10000 : 0);
        s->setObjectName(QStringLiteral("prop") + geometry[i]);
        // Starts from the node's current rectangle and changes one value. With (10, 20, 100, 30),
        // setting the width to 50 gives (10, 20, 50, 30), and moving left to 5 keeps the width,
        // giving (5, 20, 100, 30).
        connect(s, &QDoubleSpinBox::valueChanged, this, [this, i](double v) {
            const ReportNode* cur = m_editor.node(m_path);
            QRectF r(cur->left(), cur->top(), cur->width(), cur->height());
            if (i == 0) r.moveLeft(v);
            if (i == 1) r.moveTop(v);
            if (i == 2) r.setWidth(v);
            if (i == 3) r.setHeight(v);
            // The whole rectangle goes to setGeometry in one call.
            edit([&] { m_editor.setGeometry(m_path, r); });
        });
        m_form->addRow(labels[i], s);
    }
}

void PropertyPanel::addMemoRows(const ReportNode& node)
{
    auto* text = new QPlainTextEdit(node.attr(QStringLiteral("Text")));
    text->setObjectName(QStringLiteral("propText"));
    text->setFixedHeight(80);
    // One merge id for this text box. Every keystroke writes the whole text under the same id, so
    // the writes count as one step, like the paper's two writes. The form built by the next
    // rebuild gets a new id.
    const int merge = nextMerge();
    connect(text, &QPlainTextEdit::textChanged, this,
            [this, text, merge] { apply(QStringLiteral("Text"), text->toPlainText(), merge); });
    m_form->addRow(QStringLiteral("文本"), text);

    auto* font = new QFontComboBox;
    font->setObjectName(QStringLiteral("propFontName"));
    font->setEditable(true);
    // The field is editable, so a font name not in the list can be typed. It is written when
    // activated.
    font->setCurrentText(node.attr(QStringLiteral("Font.Name"), QStringLiteral("宋体")));
    connect(font, &QComboBox::activated, this, [this, font] { apply(QStringLiteral("Font.Name"), font->currentText()); });
    m_form->addRow(QStringLiteral("字体"), font);
    // The spin box works in points, from 1 to 400 with one decimal. pointsFor derives the points
    // from the node, and fontHeightFor turns a new value back into the stored Font.Height.
    auto* size = spin(TemplateEditor::pointsFor(node), 400);
    size->setDecimals(1);
    size->setMinimum(1);
    size->setObjectName(QStringLiteral("propFontSize"));
    connect(size, &QDoubleSpinBox::valueChanged, this, [this](double pt) {
        apply(QStringLiteral("Font.Height"), QString::number(TemplateEditor::fontHeightFor(pt)));
    });
    m_form->addRow(QStringLiteral("字号"), size);
    auto* styles = new QWidget;
    auto* sl = new QHBoxLayout(styles);
    sl->setContentsMargins(0, 0, 0, 0);
    // Font.Style bits 0, 1 and 2 belong to the three boxes, in their order.
    const int style = node.integer(QStringLiteral("Font.Style"));
    const QStringList styleNames{QStringLiteral("粗体"), QStringLiteral("斜体"), QStringLiteral("下划线")};
    for (int bit = 0; bit < 3; ++bit) {
        auto* box = new QCheckBox(styleNames[bit]);
        box->setObjectName(QStringLiteral("propFontStyle%1").arg(bit));
        box->setChecked(style & (1 << bit));
        connect(box, &QCheckBox::toggled, this, [this, bit](bool on) {
            // The current style is read from the document, not from the value at build time, so
            // bits changed since then are kept. For example, style 3 with bit 1 cleared gives 3 &
            // ~2 = 1.
            int s = m_editor.node(m_path)->integer(QStringLiteral("Font.Style"));
            s = on ? (s | (1 << bit)) : (s & ~(1 << bit));
            apply(QStringLiteral("Font.Style"), QString::number(s));
        });
        sl->addWidget(box);
    }
    m_form->addRow(QStringLiteral("字形"), styles);
    addColorRow(QStringLiteral("字体颜色"), QStringLiteral("Font.Color"), node, Qt::black, false, "propFontColor");
    addColorRow(QStringLiteral("填充颜色"), QStringLiteral("Color"), node, QColor(), true, "propFillColor");

    auto* h = choice({{QStringLiteral("左对齐"), QStringLiteral("haLeft")}, {QStringLiteral("右对齐"), QStringLiteral("haRight")},
                      {QStringLiteral("居中"), QStringLiteral("haCenter")}, {QStringLiteral("两端对齐"), QStringLiteral("haBlock")}},
                     node.attr(QStringLiteral("HAlign"), QStringLiteral("haLeft")));
    h->setObjectName(QStringLiteral("propHAlign"));
    connect(h, &QComboBox::activated, this, [this, h] { apply(QStringLiteral("HAlign"), h->currentData().toString()); });
    m_form->addRow(QStringLiteral("水平对齐"), h);
    auto* v = choice({{QStringLiteral("顶端"), QStringLiteral("vaTop")}, {QStringLiteral("居中"), QStringLiteral("vaCenter")},
                      {QStringLiteral("底端"), QStringLiteral("vaBottom")}},
                     node.attr(QStringLiteral("VAlign"), QStringLiteral("vaTop")));
    v->setObjectName(QStringLiteral("propVAlign"));
    connect(v, &QComboBox::activated, this, [this, v] { apply(QStringLiteral("VAlign"), v->currentData().toString()); });
    m_form->addRow(QStringLiteral("垂直对齐"), v);

    auto* frame = new QWidget;
    auto* fl = new QHBoxLayout(frame);
    fl->setContentsMargins(0, 0, 0, 0);
    // Frame.Typ has one bit per side, in the order of the boxes: left 1, right 2, top 4, bottom 8.
    // Left and top together give 5.
    const int typ = node.integer(QStringLiteral("Frame.Typ"));
    const QStringList sides{QStringLiteral("左"), QStringLiteral("右"), QStringLiteral("上"), QStringLiteral("下")};
    for (int bit = 0; bit < 4; ++bit) {
        auto* box = new QCheckBox(sides[bit]);
        box->setObjectName(QStringLiteral("propFrame%1").arg(bit));
        box->setChecked(typ & (1 << bit));
        connect(box, &QCheckBox::toggled, this, [this, bit](bool on) {
            // Read from the document when toggled, as with the font style.
            int t = m_editor.node(m_path)->integer(QStringLiteral("Frame.Typ"));
            t = on ? (t | (1 << bit)) : (t & ~(1 << bit));
            apply(QStringLiteral("Frame.Typ"), QString::number(t));
        });
        fl->addWidget(box);
    }
    m_form->addRow(QStringLiteral("边框"), frame);
    auto* fw = spin(node.number(QStringLiteral("Frame.Width"), 1), 20);
    fw->setObjectName(QStringLiteral("propFrameWidth"));
    connect(fw, &QDoubleSpinBox::valueChanged, this,
            [this](double w) { apply(QStringLiteral("Frame.Width"), QString::number(w)); });
    m_form->addRow(QStringLiteral("边框宽度"), fw);
    addColorRow(QStringLiteral("边框颜色"), QStringLiteral("Frame.Color"), node, Qt::black, false, "propFrameColor");

    auto* kind = choice({{QStringLiteral("文本"), QStringLiteral("fkText")}, {QStringLiteral("数值"), QStringLiteral("fkNumeric")},
                         {QStringLiteral("日期时间"), QStringLiteral("fkDateTime")}, {QStringLiteral("逻辑"), QStringLiteral("fkBoolean")}},
                        node.attr(QStringLiteral("DisplayFormat.Kind"), QStringLiteral("fkText")));
    kind->setObjectName(QStringLiteral("propFormatKind"));
    connect(kind, &QComboBox::activated, this,
            [this, kind] { apply(QStringLiteral("DisplayFormat.Kind"), kind->currentData().toString()); });
    m_form->addRow(QStringLiteral("显示格式"), kind);
    auto* fmt = new QComboBox;
    fmt->setObjectName(QStringLiteral("propFormatStr"));
    fmt->setEditable(true);
    // Preset format strings. The field is editable, and both finishing a typed entry and picking a
    // preset write it.
    fmt->addItems({QStringLiteral("%2.2f"), QStringLiteral("%2.4f"), QStringLiteral("%g"), QStringLiteral("#,##0.00"),
                   QStringLiteral("yyyy-mm-dd"), QStringLiteral("yyyy-mm-dd hh:nn")});
    fmt->setCurrentText(node.attr(QStringLiteral("DisplayFormat.FormatStr")));
    connect(fmt->lineEdit(), &QLineEdit::editingFinished, this,
            [this, fmt] { apply(QStringLiteral("DisplayFormat.FormatStr"), fmt->currentText()); });
    connect(fmt, &QComboBox::activated, this,
            [this, fmt] { apply(QStringLiteral("DisplayFormat.FormatStr"), fmt->currentText()); });
    m_form->addRow(QStringLiteral("格式串"), fmt);
    auto* wrap = new QCheckBox(QStringLiteral("自动换行"));
    wrap->setObjectName(QStringLiteral("propWordWrap"));
    // WordWrap counts as on when the attribute is absent.
    wrap->setChecked(node.flag(QStringLiteral("WordWrap"), true));
    connect(wrap, &QCheckBox::toggled, this,
            [this](bool on) { apply(QStringLiteral("WordWrap"), on ? QStringLiteral("True") : QStringLiteral("False")); });
    m_form->addRow(QString(), wrap);
}

void PropertyPanel::addColorRow(const QString& label, const QString& attr, const ReportNode& node,
                                const QColor& fallback, bool canBeNone, const char* objectName)
{
    // The attribute is parsed with the given fallback. An invalid fallback lets the color be none,
    // which is shown as a transparent swatch with the no-color text; a valid color shows as its
    // uppercase hex name.
    const QColor current = ReportGraphics::color(node.attr(attr), fallback);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(objectName));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QPixmap swatch(28, 14);
    swatch.fill(current.isValid() ? current : QColor(Qt::transparent));
    button->setIcon(QIcon(swatch));
    button->setText(current.isValid() ? current.name().toUpper() : QStringLiteral("无"));
    // The click reads the current value again and opens the dialog on it. Afterwards it rebuilds,
    // so the swatch and the text show the new color.
    connect(button, &QToolButton::clicked, this, [this, attr, fallback] {
        const ReportNode* n = m_editor.node(m_path);
        if (!n)
            return;
        const QColor chosen = chooseColor(ReportGraphics::color(n->attr(attr), fallback), this);
        if (!chosen.isValid())
            return; // cancelled
        apply(attr, ReportGraphics::colorValue(chosen));
        rebuild();
    });
    layout->addWidget(button, 1);
    // A color that may be none gets a second button that writes kNoColor. That button is enabled
    // only while a color is set.
    if (canBeNone) {
        auto* none = new QToolButton;
        none->setObjectName(QString::fromLatin1(objectName) + QStringLiteral("None"));
        none->setText(QStringLiteral("无"));
        none->setEnabled(current.isValid());
        connect(none, &QToolButton::clicked, this, [this, attr] {
            apply(attr, ReportGraphics::kNoColor);
            rebuild();
        });
        layout->addWidget(none);
    }
    m_form->addRow(label, row);
}

void PropertyPanel::loadPicture()
{
    // An empty file name means the dialog was cancelled, and nothing changes.
    const QString file = choosePictureFile(this);
    if (file.isEmpty())
        return;
    edit([&] {
        // ReportGraphics turns the file into stored picture data, inside edit like every other
        // write.
        m_editor.setAttr(m_path, QStringLiteral("Picture.PropData"), ReportGraphics::pictureDataFromFile(file));
    });
    // Rebuilt so the preview and the clear button reflect the new picture.
    rebuild();
}

} // namespace qv
