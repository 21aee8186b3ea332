/*
 * A console for typing or loading SQL and running it through SqlConsole, either as a query whose
 * rows fill the grid or as an update. Each execute reads the editor text and the mode radio
 * afresh. It builds a new SqlConsole from the session's connection and rights, and wraps the call
 * in guarded so a thrown error becomes a warning box with a prefix. loadFile and chooseFile only
 * fill the editor; nothing runs until execute.
 */
#include "ui/admin/SqlConsoleDialog.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/admin/SqlConsole.h"
#include "services/session/Session.h"
#include "ui/dialogs/ErrorReport.h"

#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qv {

SqlConsoleDialog::SqlConsoleDialog(Session& session, Messenger& messenger, QWidget* parent)
    : QDialog(parent), m_session(session), m_messenger(messenger),
      m_query(new QRadioButton(QStringLiteral("查询命令"), this)),
      m_update(new QRadioButton(QStringLiteral("更新命令"), this)), m_editor(new QPlainTextEdit(this)),
      m_grid(new QTableWidget(this))
{
    setObjectName(QStringLiteral("TfrmSQL"));
    setWindowTitle(QStringLiteral("SQL脚本维护工具"));
    m_query->setObjectName(QStringLiteral("rbQuery"));
    m_update->setObjectName(QStringLiteral("rbUpdate"));
    // Update mode starts checked. The two radios share a parent and are auto-exclusive, so query
    // mode starts off.
    m_update->setChecked(true);
    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    QPushButton* run = button("btnExec", QStringLiteral("执行"));
    QPushButton* load = button("btnLoad", QStringLiteral("载入SQL文件"));
    QPushButton* clear = button("btnClear", QStringLiteral("清空命令"));
    QPushButton* close = button("btnClose", QStringLiteral("退出"));
    connect(run, &QPushButton::clicked, this, &SqlConsoleDialog::execute);
    connect(load, &QPushButton::clicked, this, &SqlConsoleDialog::chooseFile);
    connect(clear, &QPushButton::clicked, this, &SqlConsoleDialog::clearText);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    m_editor->setObjectName(QStringLiteral("mmSQL"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The list names Courier New first, with the system's fixed font as the fallback.
    mono.setFamilies({QStringLiteral("Courier New"), mono.family()});
    mono.setPixelSize(12);
    m_editor->setFont(mono);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* top = new QHBoxLayout;
    top->addWidget(m_query);
    top->addWidget(m_update);
    top->addStretch();
    for (QPushButton* b : {run, load, clear, close})
        top->addWidget(b);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_editor);
    split->addWidget(m_grid);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    resize(820, 560);
}

// Text that is empty or only whitespace is refused before any SqlConsole is built. Otherwise the
// untrimmed text is passed on.
void SqlConsoleDialog::execute()
{
    if (m_editor->toPlainText().trimmed().isEmpty()) {
        m_messenger.warning(SqlConsole::kEmpty, QStringLiteral("系统警告"));
        m_editor->setFocus();
        return;
    }
    SqlConsole console(m_session.connection(), m_session.rights);
    if (m_query->isChecked()) {
        guarded(m_messenger, sameBox(Notice::Box::Warning, QStringLiteral("查询失败：")), [&] {
            const db::Rows rows = console.query(m_editor->toPlainText());
            m_grid->clear();
            // Column names come from the first row. An empty result leaves the grid with zero
            // columns and zero rows.
            const QStringList names = rows.isEmpty() ? QStringList() : rows.first().names();
            m_grid->setColumnCount(int(names.size()));
            m_grid->setHorizontalHeaderLabels(names);
            m_grid->setRowCount(int(rows.size()));
            // Each row is read by index up to the first row's column count.
            for (int r = 0; r < rows.size(); ++r)
                for (int c = 0; c < names.size(); ++c)
                    m_grid->setItem(r, c, new QTableWidgetItem(rows.at(r).at(c).toText()));
            m_grid->resizeColumnsToContents();
            // Adds 20 pixels after fitting each column to its content; for example, a column
            // fitted to 80 becomes 100.
            for (int c = 0; c < m_grid->columnCount(); ++c)
                m_grid->setColumnWidth(c, m_grid->columnWidth(c) + 20);
        });
        return;
    }
    // The success box appears only if update returns. A thrown error shows as a warning prefixed
    // "更新失败：".
    guarded(m_messenger, sameBox(Notice::Box::Warning, QStringLiteral("更新失败：")), [&] {
        console.update(m_editor->toPlainText());
        m_messenger.information(QStringLiteral("更新成功。"));
    });
}

// Replaces the editor text with the whole file, read as UTF-8, with Text mode converting line
// endings. If the file cannot be opened, an error naming the path is shown and the editor keeps
// its text.
void SqlConsoleDialog::loadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_messenger.error(QStringLiteral("不能读取文件：") + path);
        return;
    }
    m_editor->setPlainText(QString::fromUtf8(f.readAll()));
}

void SqlConsoleDialog::chooseFile()
{
    // The filter string gives two entries, *.txt first. A cancelled dialog returns an empty path,
    // which loads nothing.
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("载入SQL文件"), QString(),
                                                      QStringLiteral("*.txt;;*.sql"));
    if (!path.isEmpty())
        loadFile(path);
}

void SqlConsoleDialog::clearText()
{
    m_editor->clear();
    m_editor->setFocus();
}

} // namespace qv
