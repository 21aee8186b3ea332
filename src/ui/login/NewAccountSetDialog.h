#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qv {

class LocalAccountSets;
class Messenger;

// "新建账套": name ("edtDBName") and description ("memNote") of a new local account set, made from the
// template by LocalAccountSets::create(). Enter moves from the name to the description and on to
// "确定(&Y)" ("btnOK"); Ctrl+Enter starts a new line in the description. A refused name keeps the
// dialog open with the name focused (empty) or selected (otherwise); success, a failed copy and any
// other error show their message and close the dialog.
class NewAccountSetDialog : public QDialog
{
    Q_OBJECT

public:
    NewAccountSetDialog(Messenger& messenger, LocalAccountSets& accountSets, QWidget* parent = nullptr);

    // The trimmed name of the account set made by this dialog; empty when none was made.
    const QString& createdName() const { return m_created; }

    QLineEdit* nameEdit() const { return m_name; }
    QPlainTextEdit* noteEdit() const { return m_note; }

public Q_SLOTS:
    // "确定(&Y)".
    void save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Messenger& m_msg;
    LocalAccountSets& m_sets;
    QLineEdit* m_name;
    QPlainTextEdit* m_note;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QString m_created;
};

} // namespace qv
