/*
 * Builds the about box on FramedDialog: a logo tile, the program name in large type, and a
 * plain-text block with the program, Qt and Firebird client versions. The version strings come
 * from static helpers, so they can be read without building the dialog. layoutContent places the
 * three labels at absolute positions below the title strip. The constructor sets the size before
 * calling relayout.
 */
#include "ui/shell/AboutDialog.h"

#include "ui/dialogs/DialogTitleStrip.h"
#include "ui/widgets/FlatPanelButton.h"
#include "ui/widgets/FormUtil.h"
#include "ui/shell/HomeIcons.h"
#include "ui/widgets/UiFont.h"

#include <QLabel>
#include <firebird/Interface.h>
#include <ibase.h>

namespace qv {

namespace {

constexpr int kWidth = 460;
constexpr int kHeight = 250;
constexpr int kLogo = 64;

} // namespace

QString AboutDialog::programName()
{
    return QStringLiteral("Quorvane库存管理软件");
}

QString AboutDialog::qtVersionText()
{
    // qVersion reports the Qt library loaded at run time, not the one the headers came from.
    return QString::fromLatin1(qVersion());
}

QString AboutDialog::firebirdClientVersionText()
{
    // The buffer is zero-filled, so the text is terminated even if the client writes nothing into
    // it.
    char text[256] = {};
    isc_get_client_version(text);
    const QString full = QString::fromLatin1(text).trimmed();
    // The release number (major in the high byte); the legacy calls of ibase.h count differently.
    const unsigned version = Firebird::fb_get_master_interface()->getUtilInterface()->getClientVersion();
    // Splits the packed number into major and minor. For example, 1029 gives 1029 >> 8 = 4 and
    // 1029 & 0xff = 5, so the text is "4.5".
    const QString numbers = QStringLiteral("%1.%2").arg(version >> 8).arg(version & 0xff);
    // When the legacy call returned text, that text follows the numbers in full-width brackets;
    // otherwise only the numbers are shown.
    return full.isEmpty() ? numbers : QStringLiteral("%1（%2）").arg(numbers, full);
}

AboutDialog::AboutDialog(QWidget* parent)
    : FramedDialog(parent), m_name(new QLabel(programName(), this)), m_details(new QLabel(this)),
      m_logo(new QLabel(this))
{
    setObjectName(QStringLiteral("TfrmAbout"));
    setWindowTitle(QStringLiteral("关于"));
    titleStrip()->setTitle(QStringLiteral("关于 ") + programName());
    okButton()->setText(QStringLiteral("关闭"));
    cancelButton()->hide();

    m_logo->setObjectName(QStringLiteral("imgLogo"));
    m_logo->setPixmap(HomeIcons::pixmap(HomeIcons::Warehouse, kLogo));
    m_name->setObjectName(QStringLiteral("lbProgram"));
    m_name->setFont(programFont(14));
    m_name->setStyleSheet(QStringLiteral("color: #1f4e79; font-weight: bold;"));
    m_details->setObjectName(QStringLiteral("lbDetails"));
    // Plain text keeps the version strings from being read as markup.
    m_details->setTextFormat(Qt::PlainText);
    m_details->setText(QStringLiteral("程序版本：%1\nQt 版本：%2\nFirebird 客户端版本：%3")
                           .arg(FormUtil::versionText(), qtVersionText(), firebirdClientVersionText()));
    m_details->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_details->setStyleSheet(QStringLiteral("color: #333333;"));

    resize(kWidth, kHeight);
    relayout();
}

void AboutDialog::layoutContent()
{
    // Content starts 24 pixels below the title strip. The name and details begin to the right of
    // the logo at 30 + 64 + 24 = 118 and keep a 20-pixel right margin, so at width 460 both are
    // 322 wide.
    const int top = DialogTitleStrip::Height + 24;
    m_logo->setGeometry(30, top, kLogo, kLogo);
    const int left = 30 + kLogo + 24;
    m_name->setGeometry(left, top, width() - left - 20, 30);
    m_details->setGeometry(left, top + 40, width() - left - 20, 80);
}

} // namespace qv
