/*
 * Edits the cloud access key kept under [Servercfg] UKEY in the settings file. The constructor
 * reads the stored value straight from the ini file into the memo. save refuses a blank memo and
 * turns every line break into CR LF. It then passes the text to
 * RemoteAccountSets::normalizeCloudKey and writes the result through Settings::writeValue inside
 * guarded. A failed write therefore shows an error box and keeps the dialog open.
 */
#include "ui/login/CloudKeyDialog.h"

#include "ui/login/SetupBanner.h"
#include "ui/widgets/UiFont.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/accountsets/RemoteAccountSets.h"
#include "services/session/IniFile.h"
#include "services/session/Settings.h"
#include "ui/dialogs/ErrorReport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

const QString kSection = QStringLiteral("Servercfg");
const QString kKey = QStringLiteral("UKEY");

} // namespace

CloudKeyDialog::CloudKeyDialog(Messenger& messenger, const QString& programFolder, QWidget* parent)
    : QDialog(parent), m_msg(messenger), m_folder(programFolder), m_key(new QPlainTextEdit(this)),
      m_save(new QPushButton(QStringLiteral("保存配置"), this))
{
    setObjectName(QStringLiteral("TfrmYunConfig"));
    setWindowTitle(QStringLiteral("云端服务器配置"));
    setFont(programFont(9));
    setModal(true);

    auto* label = new QLabel(QStringLiteral("请输入Quorvane软件云端身份验证密匙："), this);
    label->setObjectName(QStringLiteral("lbKey"));
    m_key->setObjectName(QStringLiteral("memKey"));
    m_key->setWordWrapMode(QTextOption::WrapAnywhere);
    // Tab moves the focus on to the button instead of putting a tab character into the key.
    m_key->setTabChangesFocus(true);
    m_save->setObjectName(QStringLiteral("btnSave"));
    // Not auto-default, so the button does not become the dialog's default when it takes the
    // focus.
    m_save->setAutoDefault(false);
    m_save->setFixedSize(96, 28);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 14, 20, 16);
    body->setSpacing(8);
    body->addWidget(label);
    body->addWidget(m_key, 1);
    body->addLayout(buttons);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new SetupBanner(QStringLiteral("云端服务器设置"), this));
    page->addLayout(body, 1);

    IniFile ini;
    ini.load(Settings::fileName(programFolder)); // a missing file leaves the memo empty
    m_key->setPlainText(ini.value(kSection, kKey));

    connect(m_save, &QPushButton::clicked, this, &CloudKeyDialog::save);
    setFixedSize(460, 300);
    m_key->setFocus();
}

void CloudKeyDialog::save()
{
    // The memo hands out its line breaks as LF; the key is stored without the CR LF pairs a paste brings.
    QString typed = m_key->toPlainText();
    // A memo holding only spaces or line breaks counts as empty. Nothing is written, and the focus
    // goes back to the memo.
    if (typed.trimmed().isEmpty()) {
        m_msg.information(QStringLiteral("请输入密匙。"));
        m_key->setFocus();
        return;
    }
    // Two steps, so existing pairs are not doubled: CR LF first becomes LF, then every LF becomes
    // CR LF. Example: "ab\r\ncd\nef" becomes "ab\ncd\nef", then "ab\r\ncd\r\nef".
    typed.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    typed.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // normalizeCloudKey always receives CR LF breaks, and whatever it returns is the value stored.
    const QString key = RemoteAccountSets::normalizeCloudKey(typed);
    // guarded returns false when the write throws. The error box has then been shown, and the
    // dialog stays open for another try.
    if (!guarded(m_msg, sameBox(Notice::Box::Error),
                 [&] { Settings::writeValue(m_folder, kSection, kKey, key); }))
        return;
    m_msg.information(QStringLiteral("服务器配置信息保存成功，请重新启动本软件。"));
    accept();
}

} // namespace qv
