#pragma once

#include "services/basedata/ClassTreeService.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPair>
#include <functional>

#include "services/session/CodeService.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace qv {

class Error;
class GridView;
class Messenger;
class Session;

// Modal edit dialog of one base-data record: the code box "edtCode", the buttons "btnAdd", "btnSave",
// "btnClose" along the bottom, and the mode (new, edit or view). The save click runs
// Validate, then SaveNew or SaveEdit, and reports the result. Enter moves to the next field.
class ClassTreeView;

class RecordDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { New, Edit, View };

    RecordDialog(Session& session, Messenger& messenger, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    QLineEdit* codeEdit() const { return m_edtCode; }

    // The state changes without showing the dialog; AddRecord/EditRecord of the concrete dialogs add
    // their own steps and show it modally.
    void prepareAdd();
    void prepareEdit();
    void prepareView();

    // Opened by a caller that needs one new record (a picker's 新增, a bill's warehouse box): once a
    // record is stored the dialog closes, without the "continue" message, and storedCode() names it.
    void setAddsOne(bool on) { m_addsOne = on; }
    const QString& storedCode() const { return m_storedCode; }

public Q_SLOTS:
    void addClicked();
    void saveClicked();

protected:
    // True when the new record was stored.
    virtual bool SaveNew() { return true; }
    virtual bool SaveEdit() { return true; }
    // Shows its own message and returns false when the input is refused.
    virtual bool Validate() { return true; }

    // Called by SaveNew with the key of what it stored.
    void noteStored(const QString& code) { m_storedCode = code; }

    Session& session() const { return m_session; }
    Messenger& messenger() const { return m_messenger; }
    // The box above the buttons where the concrete dialog puts its fields.
    QVBoxLayout* body() const { return m_body; }

    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The class a new record starts in: the class chosen in the list's tree, else the tree's only class
    // (a new account set has one); empty when neither says.
    QString startingClass(const ClassTreeView* tree, ClassTreeService::Tree kind);

    // The label shows the caption of `field` in the list grid when takeGridCaptions runs.
    void takeCaptionFrom(QLabel* label, const QString& field);
    // Gives the remembered labels the captions the grid shows; does nothing without a grid.
    void takeGridCaptions(const GridView* grid);

    // The drop-down takes no typing: Enter moves on, Tab/Backtab/Escape pass, and with
    // `arrowsPass` Up/Down still step through the items.
    void makeChoiceOnly(QComboBox* box, bool arrowsPass = false);

    // Puts the next automatic code of `kind` into the code box. When there is none (the sequence is
    // broken, said in an information box, or the database failed, said in an error box) the box is left
    // empty and open for typing and the auto-code tick is cleared; returns false then.
    bool proposeCode(AutoCodeKind kind);
    // A step after the record was stored (showing it in the list): a failure is reported as what it is,
    // never as a failed save.
    void followUp(const std::function<void()>& step);
    // Writes SysSet/`key`; a failure is reported (not as a failed save) and false returned.
    bool writeSetting(const QString& key, const QString& value);
    // The auto-code tick was clicked: stores the choice under SysSet/`key` and in `setting`, then
    // proposes a code (on) or empties the code box (off).
    void storeAutoCodeChoice(const QString& key, int& setting, AutoCodeKind kind, bool on);

    // When `tick` is checked, `name` becomes the default under SysSet/`key` and in `setting`; the tick
    // is cleared either way. A settings file that cannot be written is reported on its own.
    void storeDefault(QCheckBox* tick, const QString& key, QString& setting, const QString& name);

    // The warning shown when a store refused the record.
    void warnNotStored(const Error& e);
    // Runs a store's `work`; an error is shown as warnNotStored() shows it. True when `work` ran to its end.
    bool storeGuarded(const std::function<void()>& work);

    // Runs a store's `check` of the input. A refusal (an error naming its field) is shown as a warning
    // and the field gets the focus: false. Anything else goes on to the caller, which reports it.
    bool storeAccepts(const std::function<void()>& check);
    // Puts the focus on the box of a store's field ("code", "name", …); the base knows no boxes.
    virtual void focusField(const QString& field) { Q_UNUSED(field); }

    Mode m_mode = Mode::New;

private:
    Session& m_session;
    Messenger& m_messenger;
    QLineEdit* m_edtCode;
    QPushButton* m_btnAdd;
    QPushButton* m_btnSave;
    QPushButton* m_btnClose;
    QVBoxLayout* m_body;
    QList<QPair<QLabel*, QString>> m_captionLabels; // label and the grid field whose caption it takes
    QHash<QObject*, bool> m_choiceBoxes;            // box and whether Up/Down pass
    bool m_addsOne = false;
    QString m_storedCode;
};

} // namespace qv
