#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class Messenger;

// "服务器配置程序": where the LAN server is. The dialog shows the server address ("edtServerIP") under the
// only choice "局域网服务器" ("rbLan"); "更多(&M)..." ("btnMore") makes it tall enough for the port
// ("edtPort", digits only), the database user ("edtUser") and the masked password ("edtPassword").
// The fields are filled from SysSet.ini when the dialog is made: a missing ServerPort proposes "9296",
// a missing LoginNetName "sa", a missing PWD the default account-set password.
// "保存(&Y)" ("btnSave") checks the fields and writes ServerIP, ServerPort, LoginNetName and PWD (Base64
// of the trimmed password) to [Servercfg]; the program must be restarted to use them. "取消(&C)"
// ("btnCancel") and Escape close without writing.
class LanServerDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int DialogWidth = 430;
    static constexpr int CompactHeight = 285;
    static constexpr int ExpandedHeight = 446;
    static inline const QString kProposedPort = QStringLiteral("9296");

    LanServerDialog(Messenger& messenger, const QString& programFolder, QWidget* parent = nullptr);

    bool isExpanded() const { return height() == ExpandedHeight; }

public Q_SLOTS:
    void save();
    // "更多(&M)...": switches between the compact and the expanded height.
    void toggleMore();

private:
    void loadValues();
    void setExpanded(bool expanded);
    void refuse(const QString& message, QLineEdit* field);

    Messenger& m_msg;
    QString m_folder;
    QRadioButton* m_lan;
    QLineEdit* m_ip;
    QLineEdit* m_port;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QPushButton* m_save;
    QPushButton* m_cancel;
    QPushButton* m_more;
};

} // namespace qv
