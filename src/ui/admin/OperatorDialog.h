#pragma once

// TfrmEditUser: one operator, new or changed.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qv {

class Messenger;
class Session;

// The operator dialog: the operator is chosen from the employees; passwords are typed twice and stored
// hashed. In change mode the password fields start empty and an empty password keeps the stored one
// (a stored password is never shown). Only admin may pick another employee (a new name) in change mode.
class OperatorDialog : public QDialog
{
    Q_OBJECT

public:
    OperatorDialog(Session& session, Messenger& messenger, QWidget* parent = nullptr);

    void setNew();                       // caption "新增操作员"
    void setChange(const QString& code); // caption "修改操作员", fields from the stored row
    bool saved() const { return m_saved; }

    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* passwordEdit() const { return m_password; }
    QLineEdit* passwordAgainEdit() const { return m_again; }
    QComboBox* questionBox() const { return m_question; }
    QLineEdit* answerEdit() const { return m_answer; }
    QComboBox* stateBox() const { return m_state; }
    // The employee picker's choice (tests set it directly).
    void setEmployee(const QString& code, const QString& name);

public Q_SLOTS:
    void save();
    void chooseEmployee();

private:
    void filterPassword(QLineEdit* edit, const QString& before);

    Session& m_session;
    Messenger& m_messenger;
    bool m_new = true;
    bool m_saved = false;
    QString m_code;
    QLineEdit* m_name;
    QLineEdit* m_password;
    QLineEdit* m_again;
    QComboBox* m_question;
    QLineEdit* m_answer;
    QComboBox* m_state;
    QPlainTextEdit* m_note;
};

} // namespace qv
