// Hostile text typed into every free-text box of the base-data edit dialogs (products, partners,
// employees, warehouses, lookup entries and class names), saved with the dialog's own button on the
// offscreen platform: the record is kept with the text as typed (trimmed), or the dialog refuses it with a
// clear message and keeps what was typed. Nothing crashes and no other table changes.
#include "../../reliability/HostileText.h"
#include "UiFixture.h"

#include "core/Error.h"
#include "services/basedata/ClassTreeService.h"
#include "services/basedata/EmployeeStore.h"
#include "services/basedata/LookupStore.h"
#include "services/basedata/PartnerStore.h"
#include "services/basedata/ProductStore.h"
#include "services/basedata/WarehouseStore.h"
#include "ui/basedata/ClassDialog.h"
#include "ui/basedata/EmployeeDialog.h"
#include "ui/basedata/LookupEntryDialog.h"
#include "ui/basedata/PartnerDialog.h"
#include "ui/basedata/ProductDialog.h"
#include "ui/basedata/WarehouseDialog.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace qv;
using qvtest::child;
using qvtest::clearMessage;
using qvtest::storedForm;

namespace {

// Replaces the class chooser behind the btnCls button: pickClass returns whatever the test put in
// classAnswer, which must be set before the button is clicked.
class ProductDialogWithClass : public ProductDialog
{
public:
    using ProductDialog::ProductDialog;
    // A class reference in the "id)name" form, for example "3)水果" when the class id is 3.
    QString classAnswer;

protected:
    // Returns classAnswer unchanged, so an empty value means no class was picked.
    QString pickClass() override { return classAnswer; }
};

// The boxes a user types free text into: enabled, writable, not for numbers.
QList<QLineEdit*> textBoxes(QWidget* dialog, const QStringList& skip)
{
    // A box counts only if it is enabled, writable, named, not one of Qt's own inner editors
    // (these are named with a qt_ prefix) and not listed in skip.
    QList<QLineEdit*> out;
    for (QLineEdit* e : dialog->findChildren<QLineEdit*>())
        if (e->isEnabled() && !e->isReadOnly() && !e->objectName().isEmpty() &&
            !e->objectName().startsWith(QLatin1String("qt_")) && !skip.contains(e->objectName()))
            out << e;
    // The boxes are returned in findChildren order, and the callers fill every one of them with
    // the same text.
    return out;
}

} // namespace

// Each data row of texts() runs one hostile text through all six dialogs in turn against the one
// session opened in initTestCase, so records from earlier rows stay in the tables.
class TestHostileDialogs : public QObject, public qvtest::SessionFixture
{
    Q_OBJECT

    qint64 productClass = 0;
    // The class ids are made once in initTestCase and typed as "id)name" references into the
    // partner and employee dialogs.
    qint64 partnerClass = 0;
    qint64 employeeClass = 0;
    // Incremented once per data row, so each row gets its own codes (U1, K1, E1 for the first row,
    // U2, K2, E2 for the next) and never collides with an earlier row's records.
    int serial = 0;

    // Counts the rows of a whole table. The callers take this count before and after a save to
    // prove that a dialog touched no table other than its own.
    qint64 count(const char* table)
    {
        return con()
            .queryOne(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table))
            ->at(0)
            .toInteger();
    }

    // After a save: either kept, or refused with a clear message and the typed text still in the boxes.
    bool keptOrRefused(const qvtest::HostileText& h, const QList<QLineEdit*>& boxes, bool stored)
    {
        // A saved record is only acceptable if the text was neither too long nor unstorable.
        // Returning true tells the caller to compare the stored fields.
        if (stored) {
            // QVERIFY2 returns from the function it sits in, and this function returns bool.
            // Wrapping the check in a void lambda lets a failure be recorded while the function
            // still returns a value.
            [&] {
                QVERIFY2(!h.tooLong && qvtest::storable(h.text), "text the database cannot keep was saved");
            }();
            return true;
        }
        // On refusal, at least one warning or error shown during the save must pass clearMessage.
        // Information messages do not count.
        bool clear = false;
        for (const auto& s : m_messenger.shown)
            clear = clear || ((s.kind == QLatin1String("warning") || s.kind == QLatin1String("error")) &&
                              clearMessage(s.message));
        // On failure the last message shown is added to the report, so the unclear text can be
        // seen in the test log.
        [&] { QVERIFY2(clear, qPrintable(QStringLiteral("no clear refusal: ") + m_messenger.last())); }();
        // Only the first ten characters are compared. A box that holds a shortened or otherwise
        // altered tail of the text still passes, but a box that was emptied or reset does not.
        for (QLineEdit* e : boxes)
            [&] { QVERIFY2(e->text().startsWith(h.text.left(10)), qPrintable(e->objectName())); }();
        // False means nothing was stored, so the caller skips the field comparison and goes
        // straight to the table-count checks.
        return false;
    }

    // Opens a partner or employee dialog for a new record and types `text` into every free-text box but the
    // code, then the code and the class; the one question after the save ("continue?") is answered no.
    // Returns the boxes that hold `text`.
    template <class Dialog>
    QList<QLineEdit*> typeNew(Dialog& dialog, const QString& text, const QString& code,
                              const QString& classRef)
    {
        // Clears both the shown messages and any queued answers, so messages and answers left over
        // from the previous dialog cannot decide this one.
        m_messenger.clear();
        m_messenger.answers.clear();
        // The dialog is put into add mode before it is shown and before its boxes are collected.
        dialog.prepareAddRecord();
        dialog.show();
        // The code box is taken out so it gets the unique code rather than the hostile text, which
        // keeps the lookup by code after the save possible.
        QList<QLineEdit*> boxes = textBoxes(&dialog, {});
        boxes.removeAll(dialog.codeEdit());
        for (QLineEdit* e : boxes)
            e->setText(text);
        dialog.codeEdit()->setText(code);
        // edtClass is set directly with the "id)name" reference rather than through a chooser.
        child<QLineEdit>(&dialog, "edtClass")->setText(classRef);
        // Queued before the save so the single yes/no question asked after a successful save gets
        // "no" instead of waiting for a user.
        m_messenger.answers.enqueue(false);
        return boxes;
    }

    // Clicks the dialog's save button; an exception must never come out of a button's handler.
    static void save(QWidget& dialog)
    {
        // QFAIL inside the catch returns only from save. Every caller therefore checks
        // QTest::currentTestFailed() right after calling it and stops the row.
        try {
            child<QPushButton>(&dialog, "btnSave")->click();
        } catch (const std::exception& e) {
            QFAIL(qPrintable(QStringLiteral("an exception left the save button of %1: %2")
                                 .arg(dialog.objectName(), QString::fromUtf8(e.what()))));
        }
    }

private Q_SLOTS:
    // Runs once before all rows. It logs in as admin, creates one top-level class in each of the
    // product, partner and employee trees, and sets the three auto-code settings to 0 before any
    // dialog is opened.
    void initTestCase()
    {
        openSession();
        actAs(QStringLiteral("admin"));
        productClass =
            ClassTreeService(con()).addClass(ClassTreeService::Tree::Product, 0, QStringLiteral("水果"));
        partnerClass =
            ClassTreeService(con()).addClass(ClassTreeService::Tree::Partner, 0, QStringLiteral("客户"));
        employeeClass =
            ClassTreeService(con()).addClass(ClassTreeService::Tree::Employee, 0, QStringLiteral("门店"));
        m_session->settings().autoSpCode = 0;
        m_session->settings().autoCusCode = 0;
        m_session->settings().autoEmpCode = 0;
    }

    // Each hostile text becomes one data row named by its tag. Only its index is passed, and the
    // row fetches the text again from hostileTexts().
    void texts_data()
    {
        QTest::addColumn<int>("index");
        const auto texts = qvtest::hostileTexts();
        for (int i = 0; i < texts.size(); ++i)
            QTest::newRow(texts[i].tag) << i;
    }

    // Every block first records the count of some other table, then saves through the dialog, then
    // checks either the stored fields or the refusal, and finally checks that the other table's
    // count did not change.
    void texts()
    {
        QFETCH(int, index);
        const qvtest::HostileText h = qvtest::hostileTexts().at(index);
        // n is appended to every code and to the warehouse name, so each row's records are new
        // ones.
        const QString n = QString::number(++serial);

        // Products.
        {
            m_messenger.clear();
            m_messenger.answers.clear();
            const qint64 warehouses = count("ZLCKINFO");
            ProductDialogWithClass dialog(*m_session, m_messenger);
            dialog.prepareAddRecord();
            dialog.show();
            // Set after show() and before the click, because the click is what reads classAnswer
            // into the dialog.
            dialog.classAnswer = QStringLiteral("%1)水果").arg(productClass);
            child<QToolButton>(&dialog, "btnCls")->click();
            const QString code = QStringLiteral("U") + n;
            dialog.codeEdit()->setText(code);
            // The code box and the price and limit boxes take numbers, so they are left out. Every
            // other free-text box gets the hostile text.
            const QList<QLineEdit*> boxes = textBoxes(
                &dialog, {QStringLiteral("edtCode"), QStringLiteral("edtInPrice"),
                          QStringLiteral("edtOutPrice"), QStringLiteral("edtHi"), QStringLiteral("edtLow")});
            // The product dialog shows at least six free-text boxes. Fewer found would mean the
            // filter above dropped real boxes.
            QVERIFY(boxes.size() >= 6);
            for (QLineEdit* e : boxes)
                e->setText(h.text);
            m_messenger.answers.enqueue(false); // no further record
            save(dialog);
            if (QTest::currentTestFailed())
                return;
            // The record is looked up by the unique code. Finding it is what decides between the
            // "kept" and "refused" checks.
            const std::optional<Product> back = ProductStore(con()).find(code);
            if (keptOrRefused(h, boxes, back.has_value())) {
                // Each of the seven text fields must equal storedForm of the typed text, which is
                // the form the helper expects a kept text to take.
                for (const QString& v : {back->name, back->model, back->unit, back->brand, back->color,
                                         back->barcode, back->note})
                    QCOMPARE(v, storedForm(h.text));
            }
            QCOMPARE(count("ZLCKINFO"), warehouses);
        }

        // Partners: every contact and bank box.
        {
            const qint64 products = count("ZLSPINFO");
            PartnerDialog dialog(*m_session, m_messenger);
            const QString code = QStringLiteral("K") + n;
            const QList<QLineEdit*> boxes =
                typeNew(dialog, h.text, code, QStringLiteral("%1)客户").arg(partnerClass));
            // At least eleven boxes must be found, the same number as the partner fields compared
            // below.
            QVERIFY(boxes.size() >= 11);
            save(dialog);
            if (QTest::currentTestFailed())
                return;
            const std::optional<Partner> back = PartnerStore(con()).find(code);
            if (keptOrRefused(h, boxes, back.has_value())) {
                for (const QString& v :
                     {back->name, back->contact, back->phone, back->addr, back->fax, back->email, back->url,
                      back->bank, back->accNo, back->taxNo, back->note})
                    QCOMPARE(v, storedForm(h.text));
            }
            QCOMPARE(count("ZLSPINFO"), products);
        }

        // Employees: the boxes and the remark.
        {
            const qint64 partners = count("ZLCUSTOM");
            EmployeeDialog dialog(*m_session, m_messenger);
            const QString code = QStringLiteral("E") + n;
            const QList<QLineEdit*> boxes =
                typeNew(dialog, h.text, code, QStringLiteral("%1)门店").arg(employeeClass));
            QVERIFY(boxes.size() >= 3);
            // The note box is a QPlainTextEdit, which textBoxes does not collect, so it is filled
            // separately.
            child<QPlainTextEdit>(&dialog, "mmNote")->setPlainText(h.text);
            // the remark box keeps line breaks in its own form ("\r\n" and "\r" become "\n")
            const QString note = child<QPlainTextEdit>(&dialog, "mmNote")->toPlainText();
            save(dialog);
            if (QTest::currentTestFailed())
                return;
            const std::optional<Employee> back = EmployeeStore(con()).find(code);
            if (keptOrRefused(h, boxes, back.has_value())) {
                for (const QString& v : {back->name, back->phone, back->addr})
                    QCOMPARE(v, storedForm(h.text));
                QCOMPARE(back->note, storedForm(note));
            }
            QCOMPARE(count("ZLCUSTOM"), partners);
        }

        // Lookup entries (stock-in types): one box.
        {
            m_messenger.clear();
            m_messenger.answers.clear();
            const qint64 before = count("ZLTYPE");
            LookupEntryDialog dialog(*m_session, m_messenger, nullptr);
            // 10 selects the kind of lookup entry this dialog edits, and the same value is passed
            // to list(10) below.
            dialog.entryKind = 10;
            dialog.prepareAddRecord();
            dialog.show();
            dialog.nameEdit()->setText(h.text);
            m_messenger.answers.enqueue(false);
            save(dialog);
            if (QTest::currentTestFailed())
                return;
            bool found = false;
            // The stored name is trimmed before comparison, so surrounding spaces in the column do
            // not matter.
            for (const LookupEntry& e : LookupStore(con()).list(10))
                found = found || e.name.trimmed() == storedForm(h.text);
            // A new row and a stored name that matches must come together. Either both happen or
            // neither does.
            QCOMPARE(count("ZLTYPE") == before + 1, found);
            // The bool result is ignored here because the name comparison has already been done
            // above. The call is made for its stored-or-refused checks.
            keptOrRefused(h, {dialog.nameEdit()}, found);
        }

        // Classes: the name comes from the dialog's input box.
        {
            m_messenger.clear();
            m_messenger.answers.clear();
            // ClassDialog reads the new class name from the messenger's input queue rather than
            // from a box.
            m_messenger.inputs.enqueue(h.text);
            // Class names are kept as typed or trimmed; the column holds 500 characters.
            const bool fits = qvtest::storable(h.text) && h.text.size() <= 500;
            // Matches either the text exactly as typed or its stored form, because a class name
            // may be kept in either form.
            const auto countNamed = [&] {
                return con()
                    .queryOne(
                        QStringLiteral("SELECT COUNT(*) FROM ZLSPCLASS WHERE CLASSNAME=? OR CLASSNAME=?"),
                        {h.text, storedForm(h.text)})
                    ->at(0)
                    .toInteger();
            };
            const qint64 classes = count("ZLSPCLASS");
            // The baseline is queried only when the text fits. Otherwise no matching name can
            // exist, and 0 is used.
            const qint64 named = fits ? countNamed() : 0;
            ClassDialog dialog(*m_session, m_messenger);
            // Loads the product class tree. The new class is then added below the selected root.
            dialog.load(QStringLiteral("ZlSpClass"));
            try {
                dialog.addBelowClicked(); // the root is selected
            } catch (const std::exception& e) {
                QFAIL(e.what());
            }
            // Success is judged by the class table growing by exactly one row, since a class is
            // not looked up by a code.
            const bool added = count("ZLSPCLASS") == classes + 1;
            if (added) {
                QVERIFY2(fits, "a class name the database cannot keep was saved");
                QCOMPARE(countNamed(), named + 1);
            } else {
                // The same clear-refusal rule as in keptOrRefused, but without the box check
                // because the name never sat in a box.
                bool clear = false;
                for (const auto& m : m_messenger.shown)
                    clear =
                        clear || ((m.kind == QLatin1String("warning") || m.kind == QLatin1String("error")) &&
                                  clearMessage(m.message));
                QVERIFY2(clear, qPrintable(QStringLiteral("no clear refusal: ") + m_messenger.last()));
            }
        }

        // Warehouses: the name is the key, one per row.
        {
            m_messenger.clear();
            m_messenger.answers.clear();
            const qint64 products = count("ZLSPINFO");
            const qint64 warehouses = count("ZLCKINFO");
            WarehouseDialog dialog(*m_session, m_messenger);
            dialog.prepareAddRecord();
            dialog.show();
            const QList<QLineEdit*> boxes = textBoxes(&dialog, {});
            QVERIFY(!boxes.isEmpty());
            for (QLineEdit* e : boxes)
                e->setText(e == dialog.codeEdit() ? h.text + n : h.text);
            m_messenger.answers.enqueue(false);
            save(dialog);
            if (QTest::currentTestFailed())
                return;
            const bool added = count("ZLCKINFO") == warehouses + 1;
            // A lookup is made only when a row was added, so back is empty whenever the table did
            // not grow.
            const std::optional<Warehouse> back =
                added ? WarehouseStore(con()).find(storedForm(h.text + n)) : std::nullopt;
            // A new row that cannot be found by its stored name fails here, before the field
            // comparison.
            QCOMPARE(back.has_value(), added);
            if (keptOrRefused(h, boxes, back.has_value())) {
                for (const QString& v : {back->addr, back->keeper, back->phone, back->note})
                    QCOMPARE(v, storedForm(h.text));
            }
            // Saving a warehouse must leave the product table untouched.
            QCOMPARE(count("ZLSPINFO"), products);
        }
    }
};

QTEST_MAIN(TestHostileDialogs)
#include "tst_hostile_dialogs.moc"
