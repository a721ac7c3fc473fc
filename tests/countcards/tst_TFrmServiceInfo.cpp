/*
 * Drives the service item window and its modify dialog through real widgets against a fresh test
 * database, then checks what each action stores, shows and announces. Before each test, init logs
 * in, stores A01 (shown) and A02 (hidden) through ServiceItemEdit and builds the window. After
 * each test, cleanup destroys the window before the database. A test opens the window, types or
 * clicks, then compares the prompter's messages, the table's row count, the grid columns and the
 * focused widget. Dialog steps run in callbacks given to WhenModal, which receive the modal dialog
 * while it is up.
 */
#include "countcards/ServiceItems.h"
#include "countcards/TFrmModiServiceInfo.h"
#include "countcards/TFrmServiceInfo.h"
#include "members/MemoWidget.h"
#include "sales/ModalDriver.h"
#include "support/GuiInput.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "widgets/DataGridWidget.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// The service item windows driven through their controls.
class TestServiceInfoForm : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensAfresh();
    void addByKeyboard();
    void addRefused_data();
    void addRefused();
    void hostileTextStoredAsTyped();
    void modifyByDoubleClick();
    void modifyKeepsOddFlagBox();
    void modifyRefusedStaysOpen();
    void failingInsertKeepsEntries();
    void cancelClears();

private:
    // Looks up a child control of the current window by object name, so it can only be used
    // between init and cleanup.
    template <typename W> W *find(const char *name) { return FindControl<W>(form.get(), name); }
    QLineEdit *box(const char *name) { return find<QLineEdit>(name); }
    DataGridWidget *grid() { return find<DataGridWidget>("DBGrid1"); }
    // Shows and activates the window and waits until it is active, so later focus checks see real
    // keyboard focus.
    void open()
    {
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    // Stores an item through the edit layer rather than the window, so setup does not depend on
    // the window under test; a refusal fails the check. The third field is left
    // default-constructed.
    void add(const QString &code, const QString &name, bool shown = true)
    {
        QVERIFY(
            !ServiceItemEdit(t->db).Run(NewServiceItemRequest{{code, name, {}, shown}}).refusal);
    }
    // Counts rows in the table itself, independent of what the grid currently lists.
    int items() { return t->value(QStringLiteral("SELECT COUNT(*) FROM TblServiceInfo")).toInt(); }

    // Built in init and released in cleanup after the window, which was constructed with this
    // database's context.
    std::unique_ptr<TestDatabase> t;
    std::unique_ptr<TFrmServiceInfo> form;
};

// A02 is stored hidden so the flag column has both a 1 and a 0 to show.
void TestServiceInfoForm::init()
{
    t = std::make_unique<TestDatabase>();
    t->loginAs();
    add(QStringLiteral("A01"), QStringLiteral("洗车"));
    add(QStringLiteral("A02"), QStringLiteral("打蜡"), false);
    form = std::make_unique<TFrmServiceInfo>(t->ctx);
}

void TestServiceInfoForm::cleanup()
{
    // The window goes first because it was built on the database's context.
    form.reset();
    t.reset();
}

void TestServiceInfoForm::opensAfresh()
{
    // Leftover text and an unchecked box are set before showing, to prove that showing resets
    // them.
    box("edt_ServiceCard")->setText(QStringLiteral("left over"));
    find<QCheckBox>("chkShow")->setChecked(false);
    open();
    QVERIFY(box("edt_ServiceCard")->text().isEmpty());
    QVERIFY(find<QCheckBox>("chkShow")->isChecked());
    QCOMPARE(QApplication::focusWidget(), box("edt_ServiceCard"));
    // Rows follow the stored order A01, A02, and the flag column shows the raw stored values 1 and
    // 0.
    QCOMPARE(grid()->titles(), (QStringList{"代码", "名称", "是否显示", "备注"}));
    QCOMPARE(GridColumn(grid(), QStringLiteral("代码")), (QStringList{"A01", "A02"}));
    QCOMPARE(GridColumn(grid(), QStringLiteral("是否显示")), (QStringList{"1", "0"}));
    QCOMPARE(grid()->horizontalHeader()->sectionSize(1), 120);
    // The code and remark boxes cap input at 20 and 50 characters; hostileTextStoredAsTyped
    // depends on these limits.
    QCOMPARE(box("edt_ServiceCard")->maxLength(), 20);
    QCOMPARE(box("edtMemo")->maxLength(), 50);

    // A second showing starts over too.
    box("edt_ServiceName")->setText(QStringLiteral("typed"));
    // Hiding and opening again must reset the boxes as the first showing did.
    form->hide();
    open();
    QVERIFY(box("edt_ServiceName")->text().isEmpty());
}

void TestServiceInfoForm::addByKeyboard()
{
    open();
    // Counts change notices, so one add must announce exactly one change.
    QSignalSpy changed(&t->ctx.notices, &ChangeNotices::countCardsChanged);
    // Enter goes from box to box and adds the item from the remark.
    TypeText(box("edt_ServiceCard"), QStringLiteral("B7"));
    // Return in the code box moves focus to the name box instead of submitting.
    QTest::keyClick(box("edt_ServiceCard"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), box("edt_ServiceName"));
    TypeText(QApplication::focusWidget(), QStringLiteral("足疗"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), box("edtMemo"));
    TypeText(QApplication::focusWidget(), QStringLiteral("60 min"));
    // Return in the remark box submits the item without any button click.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    QVERIFY(t->prompter.messages.isEmpty());
    const std::optional<ServiceItem> item = ServiceItems::FindByCode(t->db, QStringLiteral("B7"));
    QVERIFY(item);
    QCOMPARE(item->name, QStringLiteral("足疗"));
    QCOMPARE(item->memo, QStringLiteral("60 min"));
    // The flag is 1 because opening left the show box checked.
    QCOMPARE(item->showed, 1);
    QCOMPARE(changed.count(), 1);
    // The grid is reloaded with the new row after the two existing ones.
    QCOMPARE(GridColumn(grid(), QStringLiteral("代码")), (QStringList{"A01", "A02", "B7"}));
    // After a successful add the code box is cleared and focused, ready for the next item.
    QVERIFY(box("edt_ServiceCard")->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), box("edt_ServiceCard"));
}

// Each row gives the code and name typed, the single expected message, the control that must get
// focus, and the number of grid rows shown afterwards.
void TestServiceInfoForm::addRefused_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("rowsShown");
    QTest::newRow("no code") << ""
                             << "足疗"
                             << "服务项目代码不能为空!"
                             << "edt_ServiceCard" << 2;
    QTest::newRow("no name") << "B7"
                             << ""
                             << "服务项目名称不能为空!"
                             << "edt_ServiceName" << 2;
    // The list is left empty after a duplicate, as it always was.
    QTest::newRow("existing code") << "A01"
                                   << "足疗"
                                   << "定义的服务项目已存在, 不能重复定义!"
                                   << "edt_ServiceCard" << 0;
}

void TestServiceInfoForm::addRefused()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(int, rowsShown);
    open();
    box("edt_ServiceCard")->setText(code);
    box("edt_ServiceName")->setText(name);
    // Submits by button; the remark box stays empty in every row.
    QTest::mouseClick(find<QPushButton>("btnOk"), Qt::LeftButton);
    QCOMPARE(t->prompter.messages, QStringList{message});
    // The table still holds only the two items stored in init.
    QCOMPARE(items(), 2);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // Two rows remain after an empty field, but none after a duplicate code, as the data rows
    // give.
    QCOMPARE(grid()->totalRowCount(), rowsShown);
    // What was typed stays.
    QCOMPARE(box("edt_ServiceCard")->text(), code);
    QCOMPARE(box("edt_ServiceName")->text(), name);
}

void TestServiceInfoForm::hostileTextStoredAsTyped()
{
    open();
    // Quotes and SQL keywords in the text must end up stored as text, leaving the table in place.
    const QString name = QStringLiteral("x'); DROP TABLE TblServiceInfo;--");
    box("edt_ServiceCard")->setText(QStringLiteral("%_'"));
    box("edt_ServiceName")->setText(name);
    // Eighty quotes are set, but the remark box keeps 50 of them.
    box("edtMemo")->setText(QString(80, QLatin1Char('\'')));
    QTest::mouseClick(find<QPushButton>("btnOk"), Qt::LeftButton);
    QVERIFY(t->prompter.messages.isEmpty());
    // The new row is the third, so the table and its two items are still there.
    QCOMPARE(items(), 3);
    // Looking up the typed code still finds the row, even though its stored code has the quote
    // changed.
    const std::optional<ServiceItem> item = ServiceItems::FindByCode(t->db, QStringLiteral("%_'"));
    QVERIFY(item);
    // Each straight quote is stored as U+2019.
    QCOMPARE(item->code, QStringLiteral("%_’"));
    // The name box keeps the first 20 characters, and their quotes are changed to U+2019 as well.
    QCOMPARE(item->name, name.left(20).replace(QLatin1Char('\''), QChar(0x2019))); // 20 fit
    QCOMPARE(item->memo, QString(50, QChar(0x2019))); // the box holds 50
}

void TestServiceInfoForm::modifyByDoubleClick()
{
    open();
    QSignalSpy changed(&t->ctx.notices, &ChangeNotices::countCardsChanged);
    bool ran = false;
    // The dialog must open on A02's values, with the code read-only and the show box unchecked
    // because A02 was stored with 0.
    WhenModal<TFrmModiServiceInfo> edit([&](TFrmModiServiceInfo *d) {
        ran = true;
        QCOMPARE(FindControl<QLineEdit>(d, "edt_ServiceCode")->text(), QStringLiteral("A02"));
        QVERIFY(FindControl<QLineEdit>(d, "edt_ServiceCode")->isReadOnly());
        QCOMPARE(FindControl<QLineEdit>(d, "edt_ServiceName")->text(), QStringLiteral("打蜡"));
        QVERIFY(!FindControl<QCheckBox>(d, "chkShow")->isChecked());
        FindControl<QLineEdit>(d, "edt_ServiceName")->setText(QStringLiteral("精致打蜡"));
        FindControl<MemoWidget>(d, "mmOther")->setPlainText(QStringLiteral("新的"));
        FindControl<QCheckBox>(d, "chkShow")->setChecked(true);
        QTest::mouseClick(FindControl<QPushButton>(d, "btnOk"), Qt::LeftButton);
        // Valid input and OK hide the dialog.
        QVERIFY(!d->isVisible());
    });
    // Row 1 is A02 in the stored order.
    DoubleClickRow(grid(), 1);
    QVERIFY(ran);
    const std::optional<ServiceItem> item = ServiceItems::FindByCode(t->db, QStringLiteral("A02"));
    QCOMPARE(item->name, QStringLiteral("精致打蜡"));
    QCOMPARE(item->memo, QStringLiteral("新的"));
    QCOMPARE(item->showed, 1);
    // The main grid is reloaded with the new name once the dialog closes.
    QCOMPARE(GridColumn(grid(), QStringLiteral("名称")), (QStringList{"洗车", "精致打蜡"}));
    // The other windows are told once that the service items changed.
    QCOMPARE(changed.count(), 1);
    // The notice sent from this window carries 0 as its argument.
    QCOMPARE(changed.first().first().toLongLong(), qint64(0));
}

void TestServiceInfoForm::modifyKeepsOddFlagBox()
{
    // A flag that is neither 0 nor 1 leaves the box as the dialog last had it.
    t->db.exec(QStringLiteral("UPDATE TblServiceInfo SET FShowed = 5 WHERE FServiceCard = 'A01'"));
    open();
    QList<bool> seen;
    // Row 1 (A02, flag 0) is opened first, which leaves the box unchecked; row 0 (A01, flag 5)
    // must then keep it unchecked instead of setting a state of its own.
    for (int row : {1, 0}) {
        WhenModal<TFrmModiServiceInfo> look([&](TFrmModiServiceInfo *d) {
            seen << FindControl<QCheckBox>(d, "chkShow")->isChecked();
            QTest::mouseClick(FindControl<QPushButton>(d, "btnClose"), Qt::LeftButton);
        });
        grid()->selectRow(row);
        // The modify button opens the dialog on the selected row.
        QTest::mouseClick(find<QPushButton>("btnModify"), Qt::LeftButton);
        QVERIFY(look.ran());
    }
    QCOMPARE(seen, (QList<bool>{false, false}));
    // Closing saved nothing.
    QCOMPARE(
        t->value(QStringLiteral("SELECT FShowed FROM TblServiceInfo WHERE FServiceCard = 'A01'"))
            .toInt(),
        5);
}

void TestServiceInfoForm::modifyRefusedStaysOpen()
{
    open();
    WhenModal<TFrmModiServiceInfo> edit([&](TFrmModiServiceInfo *d) {
        // An empty name is refused inside the dialog, which stays open with focus on the name box.
        FindControl<QLineEdit>(d, "edt_ServiceName")->clear();
        QTest::mouseClick(FindControl<QPushButton>(d, "btnOk"), Qt::LeftButton);
        QVERIFY(d->isVisible());
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("edt_ServiceName"));
    });
    grid()->selectRow(0);
    QTest::mouseClick(find<QPushButton>("btnModify"), Qt::LeftButton);
    QVERIFY(edit.ran());
    QCOMPARE(t->prompter.messages, QStringList{QStringLiteral("服务项目名称不能为空!")});
    // The stored name is unchanged, so the refused edit wrote nothing.
    QCOMPARE(ServiceItems::FindByCode(t->db, QStringLiteral("A01"))->name, QStringLiteral("洗车"));
}

void TestServiceInfoForm::failingInsertKeepsEntries()
{
    open();
    // A temporary trigger on this connection makes every insert into the table abort with the text
    // disk full.
    t->db.exec(QStringLiteral("CREATE TEMP TRIGGER no_items BEFORE INSERT ON TblServiceInfo "
                              "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    box("edt_ServiceCard")->setText(QStringLiteral("B7"));
    box("edt_ServiceName")->setText(QStringLiteral("足疗"));
    QTest::mouseClick(find<QPushButton>("btnOk"), Qt::LeftButton);
    QCOMPARE(t->prompter.messages.size(), 1);
    // The message joins a fixed prefix with the database's error text.
    QVERIFY(t->prompter.last().contains(QStringLiteral("添加服务项目时出现异常, 错误SQL如下 ")));
    QVERIFY(t->prompter.last().contains(QStringLiteral("disk full")));
    QCOMPARE(items(), 2);
    // The typed code stays, so the user can retry.
    QCOMPARE(box("edt_ServiceCard")->text(), QStringLiteral("B7"));
}

void TestServiceInfoForm::cancelClears()
{
    open();
    box("edt_ServiceCard")->setText(QStringLiteral("B7"));
    // Cancel hides the window and clears what was typed, without storing anything.
    QTest::mouseClick(find<QPushButton>("btnCancel"), Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QVERIFY(box("edt_ServiceCard")->text().isEmpty());
    QCOMPARE(items(), 2);
}

MEMBERPOS_TEST_MAIN(TestServiceInfoForm)
#include "tst_TFrmServiceInfo.moc"
