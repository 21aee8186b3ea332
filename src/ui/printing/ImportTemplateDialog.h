#pragma once
// TfrmImPortReport: "导入报表格式".

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace qv {

class Messenger;

// Asks for the name and the file of a template to import. "导入" checks, in order, the name, the file,
// that no template has that name, and that the file still exists; then the dialog closes with
// FisSelect set.
class ImportTemplateDialog : public QDialog
{
    Q_OBJECT

public:
    ImportTemplateDialog(Messenger& messenger, std::function<bool(const QString&)> nameTaken,
                         QWidget* parent = nullptr);

    bool FisSelect = false;
    QString templateName() const;
    QString fileName() const;
    void setTemplateName(const QString& name);
    void setFileName(const QString& path); // what the file dialog fills in
    void importClicked();

private:
    Messenger& m_messenger;
    std::function<bool(const QString&)> m_nameTaken;
    QLineEdit* m_name;
    QLineEdit* m_file;
};

} // namespace qv
