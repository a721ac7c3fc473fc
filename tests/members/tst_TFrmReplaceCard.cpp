/*
 * Tests the card-replacement dialog through its controls, both opened from the member list and
 * opened directly. Each test starts in init with a fresh test database holding three members, a
 * member list and a dialog. It then clicks and types, and checks the prompter's recorded messages,
 * the dialog's visibility and the stored rows. A dialog opened from the list runs modally, so it
 * is inspected and driven inside an onNextModal callback that is registered before the click.
 * snapshot() captures the member, replacement and ledger tables, so a refusal or a failed write
 * can be shown to change none of them.
 */
#include "members/CardReplacement.h"
#include "members/MemberFixture.h"
#include "members/MemberGui.h"
#include "members/TFrmReplaceCard.h"
#include "members/TMemberForm.h"
#include "support/FaultInjection.h"
#include "support/GuiInput.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "widgets/DataGridWidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace MemberFixture;
using namespace MemberGui;

// 补卡 from the member list: administrators only; the dialog shows the
// member, takes the new number with the keyboard (a scanner's Enter) and
// replaces the card once.
class TestTFrmReplaceCard : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void onlyAdministrators_data();
    void onlyAdministrators();
    void emptyListOpensNothing();
    void memberGoneBeforeOpening();
    void replacesWithNumberAndEnter();
    void passwordsOnEnterMovesOn();
    void refusalsKeepTheDialog_data();
    void refusalsKeepTheDialog();
    void failingWriteKeepsTheEntries();
    void doubleClickOnOkReplacesOnce();
    void cancelWritesNothing();

private:
    // Searches only inside `dialog`, the object that openDialog shows. Tests that open the dialog
    // from the list's button search the modal widget handed to their onNextModal callback instead.
    template <typename W> W *find(const char *name) { return FindControl<W>(dialog.get(), name); }
    QLineEdit *box(const char *name) { return find<QLineEdit>(name); }
    // Loads the member into `dialog` and brings it up as the active window without going through
    // the list, so the test can keep typing into it and clicking it directly.
    void openDialog(qint64 member)
    {
        QVERIFY(dialog->ShowMember(member));
        showActive(dialog.get());
    }
    // Each select orders by its key column, so two snapshots compare equal only when the table
    // contents match, whatever the storage order.
    QStringList snapshot()
    {
        return FaultInjection::Snapshot(
            t->db, {QStringLiteral("SELECT * FROM User_Info ORDER BY User_ID"),
                    QStringLiteral("SELECT * FROM TblCardReplace ORDER BY FID"),
                    QStringLiteral("SELECT * FROM TblMemberLedger ORDER BY FID")});
    }
    QString cardOf(qint64 member)
    {
        return t
            ->value(QStringLiteral("SELECT User_Card FROM User_Info WHERE User_ID = ?"), {member})
            .toString();
    }
    int replacements()
    {
        return t->value(QStringLiteral("SELECT COUNT(*) FROM TblCardReplace")).toInt();
    }

    // Owns the database, session, clock and prompter that the list and dialog use through t->ctx,
    // so cleanup destroys it last.
    std::unique_ptr<TestDatabase> t;
    std::unique_ptr<TMemberForm> list;
    std::unique_ptr<TFrmReplaceCard> dialog;
    // Ids returned by addMember, used to address the members in SQL and in ShowMember.
    qint64 wang = 0, li = 0, zhang = 0;
};

// Members are inserted as 1001, 1002, 1003. Because the list shows the newest first, grid row 0 is
// 张伟 (1003) and row 1 is 李秀英 (1002), as the tests assume. 王建国 is built from a MemberRow so that he
// can carry the card password 1111.
void TestTFrmReplaceCard::init()
{
    t = std::make_unique<TestDatabase>();
    t->loginAs();
    MemberRow m;
    m.card = QStringLiteral("1001");
    m.name = QStringLiteral("王建国");
    m.password = QStringLiteral("1111");
    wang = addMember(t->db, m);
    li = addMember(t->db, QStringLiteral("1002"), QStringLiteral("李秀英"), 500);
    zhang = addMember(t->db, QStringLiteral("1003"), QStringLiteral("张伟"), 300);
    list = std::make_unique<TMemberForm>(t->ctx);
    dialog = std::make_unique<TFrmReplaceCard>(t->ctx);
}

// Releases in reverse order of creation, because the dialog and the list were built from t->ctx.
void TestTFrmReplaceCard::cleanup()
{
    dialog.reset();
    list.reset();
    t.reset();
}

// The group text decides permission. A group with blanks around 99 still counts as administrator,
// while a clerk's group or no group at all is refused.
void TestTFrmReplaceCard::onlyAdministrators_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("opens");
    QTest::newRow("administrator") << "99" << true;
    QTest::newRow("administrator, blanks around") << " 99 " << true;
    QTest::newRow("sales clerk") << "1" << false;
    QTest::newRow("no group") << "" << false;
}

// The button is shown to every group, and the permission check happens only on the click. The
// modal hook is registered only when a dialog is expected. Otherwise the refusal must be the only
// message, and no replacement row may exist either way.
void TestTFrmReplaceCard::onlyAdministrators()
{
    QFETCH(QString, group);
    QFETCH(bool, opens);
    t->session.login.MyAdminGroup = group;
    list->show();
    auto *grid = FindControl<DataGridWidget>(list.get(), "DBGrid1");
    ClickRow(grid, 0); // 张伟, the newest card
    auto *button = FindControl<QPushButton>(list.get(), "BtnReplaceCard");
    // Beside 修改, for everyone to see.
    QVERIFY(button->isVisible());
    // Whitespace is simplified and then removed, so a caption laid out with spaces between the
    // characters still compares equal to 补卡.
    QCOMPARE(button->text().simplified().remove(QLatin1Char(' ')), QStringLiteral("补卡"));
    bool opened = false;
    if (opens) {
        onNextModal([&](QWidget *modal) {
            opened = modal == static_cast<QWidget *>(list->replaceDialog());
        });
    }
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(opened, opens);
    QCOMPARE(t->prompter.messages,
             opens ? QStringList() : QStringList{QStringLiteral("你不是管理员，无此权限！")});
    QCOMPARE(replacements(), 0);
}

// With no rows there is no member to replace: the click opens no dialog and shows no message.
void TestTFrmReplaceCard::emptyListOpensNothing()
{
    t->db.exec(QStringLiteral("DELETE FROM User_Info"));
    list->show();
    QTest::mouseClick(FindControl<QPushButton>(list.get(), "BtnReplaceCard"), Qt::LeftButton);
    QVERIFY(!list->replaceDialog()->isVisible());
    QVERIFY(t->prompter.messages.isEmpty());
}

// The click reads the member again instead of trusting the grid row. A member deleted after the
// list was loaded therefore gets the not-found message, and no dialog opens.
void TestTFrmReplaceCard::memberGoneBeforeOpening()
{
    list->show();
    ClickRow(FindControl<DataGridWidget>(list.get(), "DBGrid1"), 0);
    // Another till deleted the member after the list was read.
    DeleteMember(t->db, zhang);
    QTest::mouseClick(FindControl<QPushButton>(list.get(), "BtnReplaceCard"), Qt::LeftButton);
    QCOMPARE(t->prompter.messages, QStringList{QStringLiteral("没有查到此用户！")});
    QVERIFY(!list->replaceDialog()->isVisible());
}

// Row 1 is 李秀英 because the list is sorted newest first.
void TestTFrmReplaceCard::replacesWithNumberAndEnter()
{
    list->show();
    auto *grid = FindControl<DataGridWidget>(list.get(), "DBGrid1");
    ClickRow(grid, 1); // 李秀英
    QStringList shown;
    bool passwordBoxes = true;
    // This callback runs while the modal dialog's event loop is active. It records the labels,
    // checks which boxes are visible and that the new-card box starts with focus, then types like
    // a scanner. Enter alone must complete the replacement and close the dialog, which is why the
    // assertions after the click see the finished result.
    onNextModal([&](QWidget *modal) {
        for (const char *name : {"lbl_Card", "lbl_Name", "lbl_Balance", "lbl_Points"})
            shown << FindControl<QLabel>(modal, name)->text();
        passwordBoxes = FindControl<QLineEdit>(modal, "edt_FirstPwd")->isVisible() ||
                        FindControl<QLineEdit>(modal, "edt_ConfirmPwd")->isVisible();
        auto *newCard = FindControl<QLineEdit>(modal, "edt_NewCard");
        QVERIFY(QTest::qWaitForWindowActive(modal));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(newCard));
        // A scanner: the number, then Enter.
        TypeText(newCard, QStringLiteral("88020001"));
        QTest::keyClick(newCard, Qt::Key_Return);
    });
    QTest::mouseClick(FindControl<QPushButton>(list.get(), "BtnReplaceCard"), Qt::LeftButton);

    // Compared as the labels display them: card, name, balance with two decimals, and points.
    QCOMPARE(shown, QStringList({"1002", "李秀英", "88.50", "120"}));
    QVERIFY(!passwordBoxes);
    QCOMPARE(t->prompter.messages, QStringList{QStringLiteral("补卡成功！新卡号：88020001")});
    QVERIFY(!list->replaceDialog()->isVisible());
    QCOMPARE(cardOf(li), QStringLiteral("88020001"));
    QCOMPARE(replacements(), 1);
    // The list shows the new card on the same row.
    QCOMPARE(grid->value(1, QStringLiteral("卡号")).toString(), QStringLiteral("88020001"));
    QCOMPARE(grid->value(1, QStringLiteral("序号")).toLongLong(), li);
    QCOMPARE(GridColumn(grid, QStringLiteral("卡号")).count(QStringLiteral("1002")), 0);
    QCOMPARE(grid->columnWidth(0), 50);
    QCOMPARE(grid->columnWidth(14), 90);
}

// With FEnabledCard set to 1, each Enter moves focus to the next box: new card, then first
// password, then confirmation. Nothing is written until Enter is pressed on the confirmation box,
// which then replaces the card and stores the password in User_CardPWD.
void TestTFrmReplaceCard::passwordsOnEnterMovesOn()
{
    t->session.settings.FEnabledCard = 1;
    openDialog(wang);
    QVERIFY(box("edt_FirstPwd")->isVisible());
    QVERIFY(box("edt_ConfirmPwd")->isVisible());
    TypeText(box("edt_NewCard"), QStringLiteral("9001"));
    QTest::keyClick(box("edt_NewCard"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(box("edt_FirstPwd")));
    QCOMPARE(replacements(), 0);
    TypeText(box("edt_FirstPwd"), QStringLiteral("2468"));
    QTest::keyClick(box("edt_FirstPwd"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(box("edt_ConfirmPwd")));
    QCOMPARE(replacements(), 0);
    TypeText(box("edt_ConfirmPwd"), QStringLiteral("2468"));
    QTest::keyClick(box("edt_ConfirmPwd"), Qt::Key_Return);
    QCOMPARE(t->prompter.messages, QStringList{CardReplacement::DoneMessage("9001")});
    QVERIFY(dialog->replaced());
    QVERIFY(!dialog->isVisible());
    QCOMPARE(cardOf(wang), QStringLiteral("9001"));
    QCOMPARE(
        t->value(QStringLiteral("SELECT User_CardPWD FROM User_Info WHERE User_ID = ?"), {wang})
            .toString(),
        QStringLiteral("2468"));
}

// `passwords` becomes FEnabledCard, and `focus` names the box that must hold focus after the
// refusal. The rows cover an empty number, 王建国's own 1001, 李秀英's live 1002, and 1003, which 张伟
// gave up in the setup replacement. The last row has matching card input but differing passwords,
// so it must stop at the confirmation box.
void TestTFrmReplaceCard::refusalsKeepTheDialog_data()
{
    QTest::addColumn<int>("passwords");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("nothing typed") << 0 << ""
                                   << ""
                                   << ""
                                   << "新卡号不能为空！"
                                   << "edt_NewCard";
    QTest::newRow("the same card") << 0 << "1001"
                                   << ""
                                   << ""
                                   << "新卡号不能与原卡号相同！"
                                   << "edt_NewCard";
    QTest::newRow("another member's card") << 0 << "1002"
                                           << ""
                                           << ""
                                           << "此卡号已存在！"
                                           << "edt_NewCard";
    QTest::newRow("a lost card's number") << 0 << "1003"
                                          << ""
                                          << "" << ReplacedCardMessage << "edt_NewCard";
    QTest::newRow("passwords differ") << 1 << "9001"
                                      << "12"
                                      << "21"
                                      << "两次输入的卡密码不一致!"
                                      << "edt_ConfirmPwd";
}

// The setup replacement moves 张伟 from 1003 to 3003 through CardReplacement itself, before the
// snapshot is taken, so its rows are already part of `before`. Each refusal must leave the dialog
// open and unreplaced, leave every table unchanged and keep the typed number.
void TestTFrmReplaceCard::refusalsKeepTheDialog()
{
    QFETCH(int, passwords);
    QFETCH(QString, typed);
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    t->session.settings.FEnabledCard = passwords;
    // 张伟 lost card 1003 before.
    CardReplacementRequest lost;
    lost.memberId = zhang;
    lost.shownCard = QStringLiteral("1003");
    lost.newCard = QStringLiteral("3003");
    lost.adminId = 1;
    QVERIFY(!CardReplacement(t->db).Run(lost).refusal);
    const QStringList before = snapshot();

    openDialog(wang);
    TypeText(box("edt_NewCard"), typed);
    if (passwords == 1) {
        TypeText(box("edt_FirstPwd"), password);
        TypeText(box("edt_ConfirmPwd"), confirm);
    }
    QTest::mouseClick(find<QPushButton>("BtnOk"), Qt::LeftButton);
    QCOMPARE(t->prompter.messages, QStringList{message});
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->replaced());
    QCOMPARE(snapshot(), before);
    QCOMPARE(box("edt_NewCard")->text(), typed);
}

// The snapshot is taken after typing but before OK. The armed fault makes the ledger insert fail,
// and the test expects no table to change, so the card update and the replacement row must roll
// back together. Disarm comes before the second click, which must then succeed with the entries
// still in place.
void TestTFrmReplaceCard::failingWriteKeepsTheEntries()
{
    openDialog(wang);
    TypeText(box("edt_NewCard"), QStringLiteral("9001"));
    const QStringList before = snapshot();
    FaultInjection::Arm(t->db, QStringLiteral("BEFORE INSERT ON TblMemberLedger"));
    QTest::mouseClick(find<QPushButton>("BtnOk"), Qt::LeftButton);
    FaultInjection::Disarm(t->db);
    QCOMPARE(t->prompter.messages.size(), 1);
    QVERIFY(t->prompter.messages[0].startsWith(QStringLiteral("错误:")));
    QVERIFY(dialog->isVisible());
    QCOMPARE(snapshot(), before);
    QCOMPARE(box("edt_NewCard")->text(), QStringLiteral("9001"));
    // Pressed again once the database works: replaced.
    QTest::mouseClick(find<QPushButton>("BtnOk"), Qt::LeftButton);
    QCOMPARE(cardOf(wang), QStringLiteral("9001"));
}

// Four presses reach the handler here: the click, the double-click press and its release, and a
// direct BtnOkClick. Exactly one replacement row, one 补卡 ledger row and one success message must
// result. The later attempts write nothing and add no refusal message, even though 9001 by then
// belongs to 王建国.
void TestTFrmReplaceCard::doubleClickOnOkReplacesOnce()
{
    openDialog(wang);
    TypeText(box("edt_NewCard"), QStringLiteral("9001"));
    auto *ok = find<QPushButton>("BtnOk");
    // Press and release, then the double-click press and its release, as
    // the window system delivers a double click.
    QTest::mouseClick(ok, Qt::LeftButton);
    QTest::mouseDClick(ok, Qt::LeftButton);
    QTest::mouseRelease(ok, Qt::LeftButton);
    // And the handler run once more, as a click that got through would.
    dialog->BtnOkClick();
    QCOMPARE(t->prompter.messages, QStringList{CardReplacement::DoneMessage("9001")});
    QCOMPARE(replacements(), 1);
    QCOMPARE(t->value(QStringLiteral("SELECT COUNT(*) FROM TblMemberLedger WHERE FKind = '补卡'"))
                 .toInt(),
             1);
    QCOMPARE(cardOf(wang), QStringLiteral("9001"));
}

// Cancel closes the dialog without writing or prompting. Reopening for 李秀英 must clear the number
// typed for 王建国 and show 李秀英's own card.
void TestTFrmReplaceCard::cancelWritesNothing()
{
    const QStringList before = snapshot();
    openDialog(wang);
    TypeText(box("edt_NewCard"), QStringLiteral("9001"));
    QTest::mouseClick(find<QPushButton>("BtnCancel"), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QVERIFY(!dialog->replaced());
    QCOMPARE(snapshot(), before);
    QVERIFY(t->prompter.messages.isEmpty());
    // Opened again, the boxes are empty.
    openDialog(li);
    QCOMPARE(box("edt_NewCard")->text(), QString());
    QCOMPARE(find<QLabel>("lbl_Card")->text(), QStringLiteral("1002"));
}

MEMBERPOS_TEST_MAIN(TestTFrmReplaceCard)
#include "tst_TFrmReplaceCard.moc"
