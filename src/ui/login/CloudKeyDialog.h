#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace qv {

class Messenger;

// "云端服务器配置": the cloud access key. The memo ("memKey") starts with the stored UKEY; "保存配置"
// ("btnSave") joins a key pasted over several lines into one line, writes it to [Servercfg] UKEY and asks
// for a restart. Escape closes without writing.
class CloudKeyDialog : public QDialog
{
    Q_OBJECT

public:
    CloudKeyDialog(Messenger& messenger, const QString& programFolder, QWidget* parent = nullptr);

    QPlainTextEdit* keyEdit() const { return m_key; }

public Q_SLOTS:
    void save();

private:
    Messenger& m_msg;
    QString m_folder;
    QPlainTextEdit* m_key;
    QPushButton* m_save;
};

} // namespace qv
