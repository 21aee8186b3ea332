/*
 * Places the LAN server fields by absolute geometry on a dialog whose height decides what can be
 * seen. The port, user and password fields lie below CompactHeight and show only at
 * ExpandedHeight. loadValues fills the fields from the settings file without creating it. save
 * checks the fields in screen order, and refuse expands the dialog when the field at fault is out
 * of sight. The values are written to [Servercfg] in one guarded block, so a failure shows an
 * error box and the dialog stays open.
 */
#include "ui/login/LanServerDialog.h"

#include "ui/login/SetupBanner.h"
#include "ui/widgets/UiFont.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/session/IniFile.h"
#include "services/session/Settings.h"
#include "ui/dialogs/ErrorReport.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace qv {

namespace {

const QString kSection = QStringLiteral("Servercfg");
constexpr int kLeft = 36;
// 430 - 2 * 36 = 358 pixels, the width of the full-width fields.
constexpr int kFieldWidth = LanServerDialog::DialogWidth - 2 * kLeft;
constexpr int kButtonWidth = 86;
constexpr int kButtonHeight = 28;

// There is no layout, so each label gets its position and width by hand and a fixed height of 24.
QLabel* addLabel(QWidget* parent, const QString& text, int x, int y, int width)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, width, 24);
    return label;
}

} // namespace

LanServerDialog::LanServerDialog(Messenger& messenger, const QString& programFolder, QWidget* parent)
    : QDialog(parent), m_msg(messenger), m_folder(programFolder),
      m_lan(new QRadioButton(QStringLiteral("局域网服务器"), this)), m_ip(new QLineEdit(this)),
      m_port(new QLineEdit(this)), m_user(new QLineEdit(this)), m_password(new QLineEdit(this)),
      m_save(new QPushButton(QStringLiteral("保存(&Y)"), this)),
      m_cancel(new QPushButton(QStringLiteral("取消(&C)"), this)),
      m_more(new QPushButton(QStringLiteral("更多(&M)..."), this))
{
    setObjectName(QStringLiteral("TfrmNetConfig"));
    setWindowTitle(QStringLiteral("服务器配置程序"));
    setFont(programFont(9));
    setModal(true);

    auto* banner = new SetupBanner(QStringLiteral("局域网服务器设置"), this);
    // The banner spans the full width at the top. The controls below it start at y 86.
    banner->setGeometry(0, 0, DialogWidth, SetupBanner::Height);

    m_lan->setObjectName(QStringLiteral("rbLan"));
    m_lan->setChecked(true);
    m_lan->setGeometry(kLeft, 86, kFieldWidth, 24);

    addLabel(this, QStringLiteral("请输入服务器端电脑的IP地址或计算机名称"), kLeft, 120, kFieldWidth);
    m_ip->setObjectName(QStringLiteral("edtServerIP"));
    m_ip->setGeometry(kLeft, 146, kFieldWidth, 26);

    // Right-aligns the three buttons with 8-pixel gaps: 430 - 36 - 3 * 86 - 16 = 120. The buttons
    // sit at x 120, 214 and 308, and the last ends at 394, the right edge of the fields.
    int x = DialogWidth - kLeft - 3 * kButtonWidth - 2 * 8;
    for (QPushButton* b : {m_save, m_cancel, m_more}) {
        b->setGeometry(x, 214, kButtonWidth, kButtonHeight);
        // With auto-default off on all three, only btnSave, the default, answers Enter, whichever
        // button has the focus.
        b->setAutoDefault(false);
        x += kButtonWidth + 8;
    }
    m_save->setObjectName(QStringLiteral("btnSave"));
    m_save->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_more->setObjectName(QStringLiteral("btnMore"));

    // The expanded part, below the buttons: out of sight until "更多(&M)..." makes the dialog taller.
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    // y = 285 - 8 = 277. The edits below start at y 299, past CompactHeight, so they are cut off
    // until the dialog grows to 446.
    rule->setGeometry(kLeft, CompactHeight - 8, kFieldWidth, 2);
    const int labelWidth = 100;
    // editLeft = 36 + 100 + 6 = 142 and editWidth = 358 - 106 = 252, so these edits also end at x
    // 394.
    const int editLeft = kLeft + labelWidth + 6;
    const int editWidth = kFieldWidth - labelWidth - 6;
    addLabel(this, QStringLiteral("服务器端口号："), kLeft, 300, labelWidth);
    addLabel(this, QStringLiteral("数据库用户名："), kLeft, 340, labelWidth);
    addLabel(this, QStringLiteral("SA用户密码："), kLeft, 380, labelWidth);
    m_port->setObjectName(QStringLiteral("edtPort"));
    m_port->setGeometry(editLeft, 299, editWidth, 26);
    // At most five characters, digits only. The validator also accepts an empty text, which save
    // refuses.
    m_port->setMaxLength(5);
    m_port->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_port));
    m_user->setObjectName(QStringLiteral("edtUser"));
    m_user->setGeometry(editLeft, 339, editWidth, 26);
    m_password->setObjectName(QStringLiteral("edtPassword"));
    m_password->setGeometry(editLeft, 379, editWidth, 26);
    m_password->setEchoMode(QLineEdit::Password);

    // Tab goes from the address through the three buttons, then on to the expanded fields.
    setTabOrder(m_ip, m_save);
    setTabOrder(m_save, m_cancel);
    setTabOrder(m_cancel, m_more);
    setTabOrder(m_more, m_port);
    setTabOrder(m_port, m_user);
    setTabOrder(m_user, m_password);

    connect(m_save, &QPushButton::clicked, this, &LanServerDialog::save);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_more, &QPushButton::clicked, this, &LanServerDialog::toggleMore);

    // Starts compact. Since setExpanded fixes the size, the user cannot drag the dialog taller to
    // reveal the fields.
    setExpanded(false);
    loadValues();
    m_ip->setFocus();
}

void LanServerDialog::loadValues()
{
    // Settings::load() would create a missing file; this dialog only writes when told to save.
    Settings s;
    // Without a file these defaults stay, with the password set to the default database password.
    s.pwd = s.defaultDBPassword;
    const QString file = Settings::fileName(m_folder);
    IniFile ini;
    // Both the parsed Settings and the raw ini are read. The raw ini only tells whether ServerPort
    // is present at all.
    if (QFile::exists(file)) {
        try {
            s = Settings::load(m_folder);
        } catch (const Error&) {
            // An unreadable file leaves the defaults in the fields.
        }
        // The raw file is read even when Settings::load threw, so the port check still sees the
        // file's keys.
        ini.load(file);
    }
    m_ip->setText(s.serverIP);
    // The proposed port is used only when the key is absent from [Servercfg]. Otherwise the loaded
    // value is shown as it is.
    m_port->setText(ini.contains(kSection, QStringLiteral("ServerPort")) ? s.serverPort : kProposedPort);
    m_user->setText(s.loginNetName);
    m_password->setText(s.pwd);
}

void LanServerDialog::setExpanded(bool expanded)
{
    // isExpanded reads the height back, so it depends on the size being set only here.
    setFixedSize(DialogWidth, expanded ? ExpandedHeight : CompactHeight);
}

void LanServerDialog::toggleMore()
{
    setExpanded(!isExpanded());
}

void LanServerDialog::refuse(const QString& message, QLineEdit* field)
{
    m_msg.warning(message);
    // Only the address is in sight at the compact height. Any other field needs the dialog
    // expanded before it can take the focus.
    if (field != m_ip)
        setExpanded(true); // the field must be in sight to be mended
    field->setFocus();
}

void LanServerDialog::save()
{
    // Nothing is written unless the LAN choice is checked.
    if (!m_lan->isChecked())
        return;
    // The checks follow screen order and stop at the first field that is blank after trimming.
    if (m_ip->text().trimmed().isEmpty()) {
        refuse(QStringLiteral("服务器名或IP地址不能为空。"), m_ip);
        return;
    }
    if (m_port->text().trimmed().isEmpty()) {
        refuse(QStringLiteral("请输入服务器端口号。"), m_port);
        return;
    }
    if (m_user->text().trimmed().isEmpty()) {
        refuse(QStringLiteral("数据库用户名不能为空。默认为：SYSDBA"), m_user);
        return;
    }
    // The keys are written one after another. A throw stops at the failing key, and keys written
    // before it stay in the file.
    if (!guarded(m_msg, sameBox(Notice::Box::Error), [&] {
            Settings::writeValue(m_folder, kSection, QStringLiteral("ServerIP"), m_ip->text().trimmed());
            Settings::writeValue(m_folder, kSection, QStringLiteral("ServerPort"), m_port->text().trimmed());
            Settings::writeValue(m_folder, kSection, QStringLiteral("LoginNetName"),
                                 m_user->text().trimmed());
            // Base64 of the UTF-8 bytes of the trimmed password; for example, "abc" is stored as
            // "YWJj". Base64 output is plain ASCII, so fromLatin1 keeps it unchanged.
            const QByteArray encoded = m_password->text().trimmed().toUtf8().toBase64();
            Settings::writeValue(m_folder, kSection, QStringLiteral("PWD"), QString::fromLatin1(encoded));
        }))
        return;
    // Reached only when all four writes succeeded.
    m_msg.information(QStringLiteral("服务器配置信息保存成功，请重新启动本软件。"));
    accept();
}

} // namespace qv
