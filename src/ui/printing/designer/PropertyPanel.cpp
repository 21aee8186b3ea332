#include "ui/printing/designer/PropertyPanel.h"

#include "services/printing/ReportInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qv {

using print::NodePath;
using print::ReportNode;
using print::TemplateEditor;

namespace {
int nextMerge()
{
    static int merge = 1 << 20; // apart from the canvas's drags
    return ++merge;
}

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
    int at = c->findData(current);
    if (at < 0) {
        c->addItem(current, current);
        at = c->count() - 1;
    }
    c->setCurrentIndex(at);
    return c;
}
} // namespace

PropertyPanel::PropertyPanel(TemplateEditor& editor, QWidget* parent) : QWidget(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("propertyPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new QLabel(QStringLiteral("属性")));
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    m_body = new QWidget;
    m_form = new QFormLayout(m_body);
    scroll->setWidget(m_body);
    outer->addWidget(scroll);
    setMinimumWidth(260);
}

void PropertyPanel::showNode(const NodePath& path)
{
    m_path = path;
    rebuild();
}

void PropertyPanel::refresh()
{
    if (!m_applying)
        rebuild();
}

void PropertyPanel::apply(const QString& attr, const QString& value, int merge)
{
    m_applying = true;
    m_editor.setAttr(m_path, attr, value, merge);
    Q_EMIT changed();
    m_applying = false;
}

void PropertyPanel::rebuild()
{
    while (m_form->rowCount() > 0)
        m_form->removeRow(0);
    const ReportNode* n = m_editor.node(m_path);
    if (!n || m_path.isEmpty())
        return;
    const ReportNode node = *n; // a copy: edits below change the document
    const print::NodeRole role = print::nodeRole(node.type());
    const QString type = node.type();
    m_form->addRow(QStringLiteral("类型"), new QLabel(type));

    auto* name = new QLineEdit(node.name());
    name->setObjectName(QStringLiteral("propName"));
    connect(name, &QLineEdit::editingFinished, this, [this, name] {
        const QString v = name->text().trimmed();
        if (v.isEmpty() || (v != m_editor.node(m_path)->name() && !m_editor.pathOf(v).isEmpty())) {
            name->setText(m_editor.node(m_path)->name()); // names are unique in a document
            return;
        }
        apply(QStringLiteral("Name"), v);
    });
    m_form->addRow(QStringLiteral("名称"), name);

    if (role == print::NodeRole::Band) {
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
        auto* kind = choice(items, type);
        kind->setObjectName(QStringLiteral("propBandKind"));
        connect(kind, &QComboBox::activated, this, [this, kind] {
            m_applying = true;
            m_editor.setBandKind(m_path, print::bandKind(kind->currentData().toString()));
            Q_EMIT changed();
            m_applying = false;
        });
        m_form->addRow(QStringLiteral("区域类型"), kind);
        auto* height = spin(node.height());
        height->setObjectName(QStringLiteral("propBandHeight"));
        connect(height, &QDoubleSpinBox::valueChanged, this, [this](double v) {
            m_applying = true;
            m_editor.setBandHeight(m_path, v);
            Q_EMIT changed();
            m_applying = false;
        });
        m_form->addRow(QStringLiteral("高度"), height);
        auto* ds = choice({{QStringLiteral("（无）"), QString()},
                           {print::ReportInput::kMaster, print::ReportInput::kMaster},
                           {print::ReportInput::kDetail, print::ReportInput::kDetail}},
                          node.attr(QStringLiteral("DataSetName")));
        ds->setObjectName(QStringLiteral("propDataSet"));
        connect(ds, &QComboBox::activated, this,
                [this, ds] { apply(QStringLiteral("DataSetName"), ds->currentData().toString()); });
        m_form->addRow(QStringLiteral("数据集"), ds);
        for (const auto& [attr, label] : {qMakePair(QStringLiteral("StartNewPage"), QStringLiteral("新页开始")),
                                          qMakePair(QStringLiteral("Stretched"), QStringLiteral("自动伸展"))}) {
            auto* box = new QCheckBox(label);
            box->setChecked(node.flag(attr));
            connect(box, &QCheckBox::toggled, this,
                    [this, a = attr](bool on) { apply(a, on ? QStringLiteral("True") : QStringLiteral("False")); });
            m_form->addRow(QString(), box);
        }
        return;
    }
    if (role != print::NodeRole::Object)
        return;

    // position and size
    const QStringList geometry{QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Width"), QStringLiteral("Height")};
    const QStringList labels{QStringLiteral("左"), QStringLiteral("上"), QStringLiteral("宽"), QStringLiteral("高")};
    for (int i = 0; i < geometry.size(); ++i) {
        auto* s = spin(node.number(geometry[i]));
        s->setMinimum(i < 2 ? -10000 : 0);
        s->setObjectName(QStringLiteral("prop") + geometry[i]);
        connect(s, &QDoubleSpinBox::valueChanged, this, [this, i](double v) {
            const ReportNode* cur = m_editor.node(m_path);
            QRectF r(cur->left(), cur->top(), cur->width(), cur->height());
            if (i == 0) r.moveLeft(v);
            if (i == 1) r.moveTop(v);
            if (i == 2) r.setWidth(v);
            if (i == 3) r.setHeight(v);
            m_applying = true;
            m_editor.setGeometry(m_path, r);
            Q_EMIT changed();
            m_applying = false;
        });
        m_form->addRow(labels[i], s);
    }

    if (type == QStringLiteral("TfrxMemoView") || type == QStringLiteral("TfrxSysMemoView")) {
        auto* text = new QPlainTextEdit(node.attr(QStringLiteral("Text")));
        text->setObjectName(QStringLiteral("propText"));
        text->setFixedHeight(80);
        const int merge = nextMerge();
        connect(text, &QPlainTextEdit::textChanged, this,
                [this, text, merge] { apply(QStringLiteral("Text"), text->toPlainText(), merge); });
        m_form->addRow(QStringLiteral("文本"), text);

        auto* font = new QFontComboBox;
        font->setObjectName(QStringLiteral("propFontName"));
        font->setEditable(true);
        font->setCurrentText(node.attr(QStringLiteral("Font.Name"), QStringLiteral("宋体")));
        connect(font, &QComboBox::activated, this, [this, font] { apply(QStringLiteral("Font.Name"), font->currentText()); });
        m_form->addRow(QStringLiteral("字体"), font);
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
        const int style = node.integer(QStringLiteral("Font.Style"));
        const QStringList styleNames{QStringLiteral("粗体"), QStringLiteral("斜体"), QStringLiteral("下划线")};
        for (int bit = 0; bit < 3; ++bit) {
            auto* box = new QCheckBox(styleNames[bit]);
            box->setObjectName(QStringLiteral("propFontStyle%1").arg(bit));
            box->setChecked(style & (1 << bit));
            connect(box, &QCheckBox::toggled, this, [this, bit](bool on) {
                int s = m_editor.node(m_path)->integer(QStringLiteral("Font.Style"));
                s = on ? (s | (1 << bit)) : (s & ~(1 << bit));
                apply(QStringLiteral("Font.Style"), QString::number(s));
            });
            sl->addWidget(box);
        }
        m_form->addRow(QStringLiteral("字形"), styles);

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
        const int typ = node.integer(QStringLiteral("Frame.Typ"));
        const QStringList sides{QStringLiteral("左"), QStringLiteral("右"), QStringLiteral("上"), QStringLiteral("下")};
        for (int bit = 0; bit < 4; ++bit) {
            auto* box = new QCheckBox(sides[bit]);
            box->setObjectName(QStringLiteral("propFrame%1").arg(bit));
            box->setChecked(typ & (1 << bit));
            connect(box, &QCheckBox::toggled, this, [this, bit](bool on) {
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
        wrap->setChecked(node.flag(QStringLiteral("WordWrap"), true));
        connect(wrap, &QCheckBox::toggled, this,
                [this](bool on) { apply(QStringLiteral("WordWrap"), on ? QStringLiteral("True") : QStringLiteral("False")); });
        m_form->addRow(QString(), wrap);
    } else if (type == QStringLiteral("TfrxBarCodeView")) {
        auto* bar = choice({{QStringLiteral("Code 128"), QStringLiteral("bcCode128")}, {QStringLiteral("EAN-13"), QStringLiteral("bcCodeEAN13")},
                            {QStringLiteral("EAN-8"), QStringLiteral("bcCodeEAN8")}, {QStringLiteral("Code 39"), QStringLiteral("bcCode39")},
                            {QStringLiteral("QR"), QStringLiteral("bcCodeQR")}},
                           node.attr(QStringLiteral("BarType"), QStringLiteral("bcCode128")));
        bar->setObjectName(QStringLiteral("propBarType"));
        connect(bar, &QComboBox::activated, this, [this, bar] { apply(QStringLiteral("BarType"), bar->currentData().toString()); });
        m_form->addRow(QStringLiteral("条码类型"), bar);
        auto* expr = new QLineEdit(node.attr(QStringLiteral("Expression")));
        expr->setObjectName(QStringLiteral("propExpression"));
        connect(expr, &QLineEdit::editingFinished, this, [this, expr] { apply(QStringLiteral("Expression"), expr->text()); });
        m_form->addRow(QStringLiteral("表达式"), expr);
        auto* show = new QCheckBox(QStringLiteral("显示文字"));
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
        connect(fw, &QDoubleSpinBox::valueChanged, this,
                [this](double w) { apply(QStringLiteral("Frame.Width"), QString::number(w)); });
        m_form->addRow(QStringLiteral("线宽"), fw);
    } else if (type == QStringLiteral("TfrxShapeView")) {
        auto* shape = choice({{QStringLiteral("矩形"), QStringLiteral("skRectangle")}, {QStringLiteral("圆角矩形"), QStringLiteral("skRoundRectangle")},
                              {QStringLiteral("椭圆"), QStringLiteral("skEllipse")}},
                             node.attr(QStringLiteral("Shape"), QStringLiteral("skRectangle")));
        connect(shape, &QComboBox::activated, this, [this, shape] { apply(QStringLiteral("Shape"), shape->currentData().toString()); });
        m_form->addRow(QStringLiteral("形状"), shape);
    }
}

} // namespace qv
