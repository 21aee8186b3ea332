/*
 * Collects a template name and an existing file path, then closes with FisSelect set only when
 * every check in importClicked passes. The file field is read-only, so a path can only come from
 * the browse button or from setFileName. The import button runs importClicked through guarded,
 * which turns an exception into a message with an import-failed prefix. Whether a name is already
 * taken is decided by the nameTaken callback that the caller supplies.
 */
#include "ui/printing/ImportTemplateDialog.h"

#include "core/Messenger.h"
#include "ui/dialogs/ErrorReport.h"

#include <QBoxLayout>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

ImportTemplateDialog::ImportTemplateDialog(Messenger& messenger,
                                           std::function<bool(const QString&)> nameTaken, QWidget* parent)
    : QDialog(parent), m_messenger(messenger), m_nameTaken(std::move(nameTaken))
{
    setObjectName(QStringLiteral("frmImPortReport"));
    setWindowTitle(QStringLiteral("导入报表格式"));
    setFixedSize(460, 170);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edtName"));
    form->addRow(QStringLiteral("输入格式名称"), m_name);
    auto* fileRow = new QHBoxLayout;
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("edtFile"));
    m_file->setReadOnly(true);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("btnFile"));
    browse->setFixedWidth(32);
    fileRow->addWidget(m_file);
    fileRow->addWidget(browse);
    form->addRow(QStringLiteral("选择格式文件"), fileRow);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* import = new QPushButton(QStringLiteral("导入"), this);
    import->setObjectName(QStringLiteral("btnImport"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(import);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(browse, &QPushButton::clicked, this, [this] {
        // Cancelling the file dialog returns an empty path, and the field then keeps its previous
        // value.
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("选择格式文件"), QString(),
                                                          QStringLiteral("报表格式文件 (*.fr3)"));
        if (!path.isEmpty())
            setFileName(path);
    });
    connect(import, &QPushButton::clicked, this,
            [this] { guarded(m_messenger, QStringLiteral("导入失败："), [this] { importClicked(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

QString ImportTemplateDialog::templateName() const
{
    return m_name->text().trimmed();
}

QString ImportTemplateDialog::fileName() const
{
    return m_file->text();
}

void ImportTemplateDialog::setTemplateName(const QString& name)
{
    m_name->setText(name);
}

void ImportTemplateDialog::setFileName(const QString& path)
{
    m_file->setText(path);
}

void ImportTemplateDialog::importClicked()
{
    // The name is trimmed by templateName, so a name of only spaces counts as empty and focus goes
    // back to the name field.
    if (templateName().isEmpty()) {
        m_messenger.information(QStringLiteral("请输入报表格式名称。"));
        m_name->setFocus();
        return;
    }
    if (fileName().trimmed().isEmpty()) {
        m_messenger.information(QStringLiteral("请选择格式文件。"));
        return;
    }
    // A missing callback skips the duplicate-name check entirely.
    if (m_nameTaken && m_nameTaken(templateName())) {
        m_messenger.information(QStringLiteral("已存在该格式名称，请重新输入另外一个名称。"));
        m_name->setFocus();
        return;
    }
    // The file is checked last, because it may have been removed since it was chosen. isFile also
    // rejects a path that now names a directory.
    if (!QFileInfo(fileName()).isFile()) {
        m_messenger.information(QStringLiteral("选择的格式文件已不存在，请重新选择。"));
        return;
    }
    // The caller reads FisSelect instead of the dialog's result, so closing the dialog by any
    // other route leaves it false.
    FisSelect = true;
    accept();
}

} // namespace qv
