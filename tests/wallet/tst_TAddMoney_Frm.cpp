/*
 * Drives the recharge window TAddMoney_Frm through its controls, found by object name, on a fresh
 * demo database for each test. The tests cover card lookup, amount keys and pasting, confirming by
 * Enter, keypad Enter or the OK button, the withdrawal question, the store list per operator,
 * export and cancel. init builds the TestDatabase, logs in, constructs the form on its context and
 * shows it; cleanup destroys the form before the database. No dialog is shown: messages, titles
 * and answers pass through t->prompter and file choices through t->files, so an answer must be
 * queued before the step that asks for it. After each refused step, snapshot() is compared with
 * its earlier value to show nothing was written.
 */
#include "members/MemberPanelWidget.h"
#include "support/FaultInjection.h"
#include "support/GuiInput.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "wallet/Recharge.h"
#include "wallet/TAddMoney_Frm.h"
#include "widgets/DataGridWidget.h"

#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// The recharge window driven through its controls on the demo database
// (5 March 2024, 09:07:02; seven recharge records; 1001 王建国 holds 500,
// 1007 赵敏 holds 20).
class TestAddMoneyFrm : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensAfresh();
    void twelveRecordsOnFile();
    void lookupRefused_data();
    void lookupRefused();
    void lookupByEnterShowsMember();
    void pointsShownWhole_data();
    void pointsShownWhole();
    void amountKeys_data();
    void amountKeys();
    void pastedJunkIsThrownAway();
    void rechargeByKeyboard();
    void withdrawal_data();
    void withdrawal();
    void confirmRefused_data();
    void confirmRefused();
    void lengthCheckedOnLeaving_data();
    void lengthCheckedOnLeaving();
    void operatorStore_data();
    void operatorStore();
    void memberDeletedMeanwhile();
    void failingWriteKeepsEntries();
    void exportWritesGridRows();
    void cancelClosesAndResets();
    void secondTillBetweenLookupAndConfirm();

private:
    // The success message naming what was stored.
    static QString done(const char *bill, const char *before, const char *amount, const char *after)
    {
        // The four fields appear in the order bill number, amount before, amount added, amount
        // after. Callers pass amounts already written with two decimals.
        return QStringLiteral("充值成功!\n单据号：%1\n充值前金额：%2\n充值金额：%3\n充值后金额：%4")
            .arg(QLatin1String(bill), QLatin1String(before), QLatin1String(amount),
                 QLatin1String(after));
    }
    // All the helpers below reach controls through this lookup by object name.
    template <typename W> W *find(const char *name) { return FindControl<W>(form.get(), name); }
    QLineEdit *box(const char *name) { return find<QLineEdit>(name); }
    DataGridWidget *grid() { return find<DataGridWidget>("DBGrid1"); }
    // Waits until the form is the active window, so key clicks reach the focused box. Tests call
    // it again after closing the form.
    void open()
    {
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    // Return in the card box is what triggers the lookup.
    void lookUp(const QString &card)
    {
        TypeText(box("edt_CardNo"), card);
        QTest::keyClick(box("edt_CardNo"), Qt::Key_Return);
    }
    // Types what the keys can type; anything else arrives as if pasted.
    // The box keeps nine characters.
    void enterAmount(const QString &text)
    {
        // Text with two or more points is always set directly, because typed keys drop any second
        // point.
        if (Recharge::IsAmountText(text) && text.count(QLatin1Char('.')) < 2)
            TypeText(box("edt_AddMoney"), text);
        else
            box("edt_AddMoney")->setText(text);
        // Both paths must end with the first MaxAmountLength characters, so a longer pasted text
        // is cut by the box rather than refused.
        QCOMPARE(box("edt_AddMoney")->text(), text.left(Recharge::MaxAmountLength));
    }
    QStringList snapshot()
    {
        // Every row of the recharge table and of the members, ordered by id, so equal snapshots
        // mean no row was added, changed or removed.
        return FaultInjection::Snapshot(
            t->db, {QStringLiteral("SELECT * FROM TblAddMoney ORDER BY FID"),
                    QStringLiteral("SELECT * FROM User_Info ORDER BY User_ID")});
    }
    double balance(const QString &card)
    {
        return t
            ->value(QStringLiteral("SELECT User_ChuZhi FROM User_Info WHERE User_Card = ?"), {card})
            .toDouble();
    }
    int records() { return t->value(QStringLiteral("SELECT COUNT(*) FROM TblAddMoney")).toInt(); }

    std::unique_ptr<TestDatabase> t;
    std::unique_ptr<TAddMoney_Frm> form;
};

void TestAddMoneyFrm::init()
{
    // Each test starts from the demo content described above the class.
    t = std::make_unique<TestDatabase>(TestDatabase::Content::Demo);
    // Records written later carry this operator's name and id, admin and 1.
    t->loginAs();
    form = std::make_unique<TAddMoney_Frm>(t->ctx);
    open();
}

void TestAddMoneyFrm::cleanup()
{
    // The form goes first because it was built on t->ctx and must not outlive the database.
    form.reset();
    t.reset();
}

void TestAddMoneyFrm::opensAfresh()
{
    QCOMPARE(form->windowTitle(), QStringLiteral("充值单"));
    // The number of a fresh bill: seven records on file give a number ending in 8, one above the
    // count.
    QCOMPARE(find<QLabel>("lbl_BillNo")->text(), QStringLiteral("202403058"));
    auto *stores = find<QComboBox>("cbStore");
    // Both stores are listed, and the first one is chosen.
    QCOMPARE(stores->count(), 2);
    QCOMPARE(stores->itemText(0), QStringLiteral("总店"));
    QCOMPARE(stores->itemText(1), QStringLiteral("二分店"));
    QCOMPARE(stores->currentIndex(), 0);
    QCOMPARE(grid()->titles(), (QStringList{"单据号", "卡号", "姓名", "充值金额", "充值前金额",
                                            "充值后金额", "充值日期", "门店", "操作人"}));
    // Each column is at least as wide as listed; the date column is at least 120.
    QVERIFY(HasLeastWidths(grid(), {80, 80, 80, 80, 80, 80, 120, 80, 80}));
    // With no card looked up, the grid shows all seven demo records.
    QCOMPARE(grid()->totalRowCount(), 7);
    QVERIFY(box("edt_CardNo")->isEnabled());
    QVERIFY(box("edt_CardNo")->hasFocus());
    QVERIFY(!box("edt_AddMoney")->isEnabled());
    QVERIFY(find<QPushButton>("BtnCard")->isEnabled());
    // The member fields are read-only and stay empty until a lookup.
    for (const char *name : {"edt_Card", "edt_UserName", "edt_CardMoney", "edt_memo"}) {
        QVERIFY(box(name)->isReadOnly());
        QCOMPARE(box(name)->text(), QString());
    }
    QCOMPARE(form->findChildren<QLineEdit *>().size(), 14); // card, amount, twelve boxes
    QVERIFY(t->prompter.messages.isEmpty());

    // Confirming before any lookup.
    QTest::mouseClick(find<QPushButton>("BtnOk"), Qt::LeftButton);
    // Confirming without a member gives one message, writes nothing, and puts focus back in the
    // card box.
    QCOMPARE(t->prompter.messages, QStringList{"请先刷卡!"});
    QVERIFY(box("edt_CardNo")->hasFocus());
}

void TestAddMoneyFrm::twelveRecordsOnFile()
{
    // Closed and reopened so the form reads the record count again after the inserts.
    form->close();
    // Five filler records for member id 2 raise the count from seven to twelve.
    for (int i = 0; i < 5; ++i)
        t->db.exec(QStringLiteral("INSERT INTO TblAddMoney (FBillNo, UserID, FStoreID, FAddMoney, "
                                  "FDate) VALUES ('x', 2, 1, 1, '2024-02-01 08:00:00')"));
    open();
    // Twelve records give a number ending in 13, one digit longer than before: the count is not
    // padded.
    QCOMPARE(find<QLabel>("lbl_BillNo")->text(), QStringLiteral("2024030513"));
    lookUp(QStringLiteral("1001"));
    TypeText(box("edt_AddMoney"), QStringLiteral("10"));
    QTest::keyClick(box("edt_AddMoney"), Qt::Key_Return);
    // Return in the amount box confirms and uses the number the window showed.
    QCOMPARE(t->prompter.messages, QStringList{done("2024030513", "500.00", "10.00", "510.00")});
    QCOMPARE(t->value(QStringLiteral("SELECT FBillNo FROM TblAddMoney ORDER BY FID DESC")),
             QVariant(QStringLiteral("2024030513")));
    // After storing, the label moves on to 14, again one above the new count.
    QCOMPARE(find<QLabel>("lbl_BillNo")->text(), QStringLiteral("2024030514"));
}

void TestAddMoneyFrm::lookupRefused_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    const QString missing = QStringLiteral("录入的卡号不正确或不存在，请重新录入!");
    QTest::newRow("empty") << ""
                           << ""
                           << "卡号不能为空,请输入卡号!";
    QTest::newRow("blanks") << ""
                            << "   "
                            << "卡号不能为空,请输入卡号!";
    QTest::newRow("unknown") << ""
                             << "9999" << missing;
    // The quoted condition is treated as a card number that nobody holds.
    QTest::newRow("quote") << ""
                           << "1001' OR '1'='1" << missing;
    // A card of two members belongs to neither.
    QTest::newRow("held by two members")
        << "INSERT INTO User_Info (User_Card, User_Name) VALUES ('1002', '李二')"
        << "1002" << SharedCardMessage;
}

void TestAddMoneyFrm::lookupRefused()
{
    QFETCH(QString, setup);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    // The setup runs before the lookup; only the shared-card row has one.
    if (!setup.isEmpty())
        t->db.exec(setup);
    lookUp(typed);
    QCOMPARE(t->prompter.messages, QStringList{message});
    QVERIFY(box("edt_CardNo")->isEnabled());
    QVERIFY(box("edt_CardNo")->hasFocus());
    QVERIFY(!box("edt_AddMoney")->isEnabled());
    QVERIFY(!form->member());
    QCOMPARE(box("edt_Card")->text(), QString());
    QCOMPARE(grid()->totalRowCount(), 7);
    // Empty or blank input gives only the message. Refused real input also empties the box and
    // disables OK and Cancel.
    if (!typed.trimmed().isEmpty()) {
        // A card typed and refused: the box is emptied for the next one.
        QCOMPARE(box("edt_CardNo")->text(), QString());
        QVERIFY(!find<QPushButton>("BtnOk")->isEnabled());
        QVERIFY(!find<QPushButton>("BtnCancel")->isEnabled());
        // A good card afterwards opens the way again.
        t->prompter.clear();
        // A good card after a refusal must enable OK and Cancel again.
        lookUp(QStringLiteral("1001"));
        QVERIFY(t->prompter.messages.isEmpty());
        QVERIFY(find<QPushButton>("BtnOk")->isEnabled());
        QVERIFY(find<QPushButton>("BtnCancel")->isEnabled());
    }
}

void TestAddMoneyFrm::lookupByEnterShowsMember()
{
    // These extra fields give every shown box a non-empty value to compare.
    t->db.exec(
        QStringLiteral("UPDATE User_Info SET User_Tel = '0571-88', User_Wenhua = '大专', "
                       "User_Other = '老顾客', User_MoneyAll = 64.5 WHERE User_Card = '1001'"));
    // The blanks around the card are trimmed before the lookup.
    lookUp(QStringLiteral(" 1001 "));
    QVERIFY(t->prompter.messages.isEmpty());
    // Money is shown with two decimals, so the consumption of 64.5 appears as 64.50; points are
    // shown whole.
    const QList<QPair<const char *, QString>> shown = {
        {"edt_Card", "1001"},
        {"edt_UserName", "王建国"},
        {"edt_Gender", "男"},
        {"edt_Birthday", "2024-01-05 09:07:02"}, // the card's input date
        {"edt_Score", "120"},
        {"edt_CardMoney", "500.00"},
        {"edt_ConsumeMoney", "64.50"},
        {"edt_xueli", "大专"},
        {"edt_tel", "0571-88"},
        {"edt_mobi", "13800000001"},
        {"edt_address", "本市中山路"},
        {"edt_memo", "老顾客"},
    };
    for (const auto &[name, text] : shown)
        QCOMPARE(box(name)->text(), text);
    // Once a member is found, the card box is locked and focus moves to the amount box.
    QVERIFY(!box("edt_CardNo")->isEnabled());
    QVERIFY(box("edt_AddMoney")->isEnabled());
    QVERIFY(box("edt_AddMoney")->hasFocus());
    QVERIFY(find<QPushButton>("BtnOk")->isVisible());
    QVERIFY(find<QPushButton>("BtnCancel")->isVisible());
    QCOMPARE(form->member()->card, QStringLiteral("1001"));
    // The grid shows that card's history only.
    QCOMPARE(GridColumn(grid(), QStringLiteral("卡号")), QStringList{"1001"});
    // The card reaches the grid's query as a bound value, not as part of the SQL text.
    QCOMPARE(grid()->source().binds, QVariantList{QStringLiteral("1001")});
    // The date column keeps its width of at least 120 after the grid reloads.
    QVERIFY(HasLeastWidth(grid(), 6, 120));
}

void TestAddMoneyFrm::pointsShownWhole_data()
{
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole") << 860.0 << "860";
    // Points round half to even: 8.5 shows 8, 9.5 shows 10, and 3.75 shows 4.
    QTest::newRow("half to even, down") << 8.5 << "8";
    QTest::newRow("half to even, up") << 9.5 << "10";
    QTest::newRow("above half") << 3.75 << "4";
}

void TestAddMoneyFrm::pointsShownWhole()
{
    QFETCH(double, points);
    QFETCH(QString, shown);
    // The points are bound as a double, so fractions such as 8.5 are really stored.
    t->db.exec(QStringLiteral("UPDATE User_Info SET User_Num = ? WHERE User_Card = '1002'"),
               {points});
    lookUp(QStringLiteral("1002"));
    QCOMPARE(box("edt_Score")->text(), shown);
}

void TestAddMoneyFrm::amountKeys_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::newRow("letters ignored") << "1a2b"
                                     << "12";
    QTest::newRow("second point ignored") << "1..5."
                                          << "1.5";
    // The keys accept a minus anywhere and more than once. confirmRefused shows that such text is
    // refused later.
    QTest::newRow("minus anywhere, more than once") << "-5-"
                                                    << "-5-";
    QTest::newRow("plus, blank, quote, percent") << "+1 '%2"
                                                 << "12";
    // \b in the key string stands for Backspace, as amountKeys translates it.
    QTest::newRow("backspace") << "12\b3"
                               << "13";
}

void TestAddMoneyFrm::amountKeys()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    lookUp(QStringLiteral("1001"));
    for (const QChar c : keys) {
        if (c == QLatin1Char('\b'))
            QTest::keyClick(box("edt_AddMoney"), Qt::Key_Backspace);
        else
            QTest::keyClick(box("edt_AddMoney"), char(c.unicode()));
    }
    QCOMPARE(box("edt_AddMoney")->text(), text);
}

void TestAddMoneyFrm::pastedJunkIsThrownAway()
{
    lookUp(QStringLiteral("1001"));
    TypeText(box("edt_AddMoney"), QStringLiteral("5"));
    // A pasted text that is no amount empties the box, including the 5 typed before it, and focus
    // stays there.
    QGuiApplication::clipboard()->setText(QStringLiteral("0 OR 1"));
    QTest::keyClick(box("edt_AddMoney"), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box("edt_AddMoney")->text(), QString());
    QVERIFY(box("edt_AddMoney")->hasFocus());
    // A valid amount is pasted in whole.
    QGuiApplication::clipboard()->setText(QStringLiteral("66.6"));
    QTest::keyClick(box("edt_AddMoney"), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box("edt_AddMoney")->text(), QStringLiteral("66.6"));
}

void TestAddMoneyFrm::rechargeByKeyboard()
{
    // memberChanged should fire once per stored recharge, carrying the member id.
    QSignalSpy changed(&t->ctx.notices, &ChangeNotices::memberChanged);
    // A balance of 100 makes the sums easy to follow: 100 + 20.5 = 120.5.
    t->db.exec(QStringLiteral("UPDATE User_Info SET User_ChuZhi = 100 WHERE User_Card = '1001'"));
    // The second store is chosen before the lookup, and its id 2 ends up in the record.
    find<QComboBox>("cbStore")->setCurrentIndex(1);
    lookUp(QStringLiteral("1001"));
    TypeText(box("edt_AddMoney"), QStringLiteral("20.5"));
    QTest::keyClick(box("edt_AddMoney"), Qt::Key_Return);

    // The window's first record takes the number it showed, ending in 8.
    QCOMPARE(t->prompter.messages, QStringList{done("202403058", "100.00", "20.50", "120.50")});
    QCOMPARE(balance(QStringLiteral("1001")), 120.5);
    // The newest record by FID is the one just stored.
    QSqlQuery q = t->db.exec(QStringLiteral(
        "SELECT FBillNo, UserID, FStoreID, FAddMoney, FBeforeMoney, FAfterMoney, FDate, FMaker, "
        "FAdminID FROM TblAddMoney ORDER BY FID DESC LIMIT 1"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("202403058"));
    QCOMPARE(q.value(1).toInt(), 1);
    QCOMPARE(q.value(2).toInt(), 2); // 二分店
    QCOMPARE(q.value(3).toDouble(), 20.5);
    QCOMPARE(q.value(4).toDouble(), 100.0);
    QCOMPARE(q.value(5).toDouble(), 120.5);
    QCOMPARE(q.value(6).toString(), QStringLiteral("2024-03-05 09:07:02"));
    // The operator's name and id come from the login in init.
    QCOMPARE(q.value(7).toString(), QStringLiteral("admin"));
    QCOMPARE(q.value(8).toInt(), 1);
    // One notice, for member id 1.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toInt(), 1);

    // Ready for the next member: new number, whole history with the record on top.
    QCOMPARE(find<QLabel>("lbl_BillNo")->text(), QStringLiteral("202403059"));
    QVERIFY(box("edt_CardNo")->isEnabled());
    QVERIFY(box("edt_CardNo")->hasFocus());
    QCOMPARE(box("edt_CardNo")->text(), QString());
    QCOMPARE(box("edt_AddMoney")->text(), QString());
    QVERIFY(!box("edt_AddMoney")->isEnabled());
    QCOMPARE(box("edt_Card")->text(), QString());
    QVERIFY(!form->member());
    // The full history again: eight rows, with the new record first.
    QCOMPARE(grid()->totalRowCount(), 8);
    QCOMPARE(grid()->value(0, QStringLiteral("单据号")).toString(), QStringLiteral("202403058"));
    QCOMPARE(grid()->value(0, QStringLiteral("充值后金额")).toDouble(), 120.5);
    QCOMPARE(grid()->value(0, QStringLiteral("门店")).toString(), QStringLiteral("二分店"));

    // The next member straight away, by keyboard only.
    lookUp(QStringLiteral("1002"));
    TypeText(box("edt_AddMoney"), QStringLiteral("1"));
    // Keypad Enter confirms just as Return does.
    QTest::keyClick(box("edt_AddMoney"), Qt::Key_Enter);
    // 1002's balance rises by 1 to 1201.
    QCOMPARE(balance(QStringLiteral("1002")), 1201.0);
    QCOMPARE(t->value(QStringLiteral("SELECT FBillNo FROM TblAddMoney ORDER BY FID DESC")),
             QVariant(QStringLiteral("202403059")));
    // The second recharge sends the second notice.
    QCOMPARE(changed.size(), 2);
}

void TestAddMoneyFrm::withdrawal_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("cancel") << false;
}

void TestAddMoneyFrm::withdrawal()
{
    QFETCH(bool, ok);
    const QStringList before = snapshot();
    lookUp(QStringLiteral("1007"));
    TypeText(box("edt_AddMoney"), QStringLiteral("-50"));
    // The answer is queued before Return, because the question comes up during the confirm.
    t->prompter.answers.enqueue(ok);
    QTest::keyClick(box("edt_AddMoney"), Qt::Key_Return);
    const QString question = QStringLiteral("充值金额为负数, 此操作相当于提现, 是否继续操作?");
    // Only one question is asked, under the program's title.
    QCOMPARE(t->prompter.titles, QStringList{"百纳会员软件"});
    if (ok) {
        QCOMPARE(t->prompter.messages,
                 (QStringList{question, done("202403058", "20.00", "-50.00", "-30.00")}));
        // No check against the balance: it goes below zero.
        QCOMPARE(balance(QStringLiteral("1007")), -30.0);
        // The stored amounts are joined into one text: an addition of -50 to 20 leaves -30.
        QCOMPARE(t->value(QStringLiteral("SELECT FAddMoney || '|' || FBeforeMoney || '|' || "
                                         "FAfterMoney FROM TblAddMoney ORDER BY FID DESC")),
                 QVariant(QStringLiteral("-50.0|20.0|-30.0")));
    } else {
        QCOMPARE(t->prompter.messages, QStringList{question});
        // Answering no to the question writes nothing.
        QCOMPARE(snapshot(), before);
        // The entries stay for another try.
        QCOMPARE(box("edt_AddMoney")->text(), QStringLiteral("-50"));
        QCOMPARE(form->member()->card, QStringLiteral("1007"));
    }
}

void TestAddMoneyFrm::confirmRefused_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    const QString notANumber = QStringLiteral("充值金额只能为数字!");
    QTest::newRow("empty") << ""
                           << "请输入充值金额!";
    QTest::newRow("zero") << "0"
                          << "充值金额不能为零!";
    // -0.00 counts as zero, not as a negative amount that would start a withdrawal.
    QTest::newRow("zero with decimals") << "-0.00"
                                        << "充值金额不能为零!";
    QTest::newRow("lone minus") << "-" << notANumber;
    QTest::newRow("minus inside") << "1-2" << notANumber;
    QTest::newRow("two minus") << "--5" << notANumber;
    QTest::newRow("two points, pasted") << "1.2.3" << notANumber;
    QTest::newRow("letters, pasted") << "abc" << notANumber;
    QTest::newRow("quote, pasted") << "5'" << notANumber;
    // The box keeps the first nine characters of what is pasted.
    QTest::newRow("statement, pasted") << "1'; DROP TABLE TblAddMoney; --" << notANumber;
    // Five decimals pass the character rules but fall outside what Money takes, so Money's own
    // range message is expected.
    QTest::newRow("fifth decimal")
        << "1.23456" << Money::OutOfRangeMessage(QStringLiteral("充值金额"));
}

void TestAddMoneyFrm::confirmRefused()
{
    QFETCH(QString, amount);
    QFETCH(QString, message);
    lookUp(QStringLiteral("1001"));
    enterAmount(amount);
    // Taken after the amount is entered, so only the confirm step is compared.
    const QStringList before = snapshot();
    QTest::keyClick(box("edt_AddMoney"), Qt::Key_Return);
    QCOMPARE(t->prompter.messages, QStringList{message});
    QCOMPARE(snapshot(), before);
    QVERIFY(box("edt_AddMoney")->hasFocus());
    // After a refusal the whole amount is selected, so the next key replaces it.
    QCOMPARE(box("edt_AddMoney")->selectedText(), box("edt_AddMoney")->text());
    QCOMPARE(form->member()->card, QStringLiteral("1001"));
    // Mending the amount goes through.
    t->prompter.clear();
    // The box is cleared first, because the selection alone would not survive the typed 1 in every
    // case; then OK is clicked instead of pressing Return.
    box("edt_AddMoney")->clear();
    TypeText(box("edt_AddMoney"), QStringLiteral("1"));
    QTest::mouseClick(find<QPushButton>("BtnOk"), Qt::LeftButton);
    // The number still ends in 8, because the refused attempt took none.
    QCOMPARE(t->prompter.messages, QStringList{done("202403058", "500.00", "1.00", "501.00")});
    QCOMPARE(balance(QStringLiteral("1001")), 501.0);
}

void TestAddMoneyFrm::lengthCheckedOnLeaving_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("kept");
    // Nine characters, the minus included, fill the box exactly.
    QTest::newRow("nine characters") << "-12345678"
                                     << "-12345678";
    // A tenth key is not taken: nothing to refuse on leaving.
    QTest::newRow("ten characters") << "1234567890"
                                    << "123456789";
}

void TestAddMoneyFrm::lengthCheckedOnLeaving()
{
    QFETCH(QString, amount);
    QFETCH(QString, kept);
    lookUp(QStringLiteral("1001"));
    TypeText(box("edt_AddMoney"), amount);
    QCOMPARE(box("edt_AddMoney")->text(), kept);
    // Tab leaves the box, and processEvents lets any check on leaving run before asserting that no
    // message appeared and focus reached the store box.
    QTest::keyClick(box("edt_AddMoney"), Qt::Key_Tab);
    QCoreApplication::processEvents();
    QVERIFY(t->prompter.messages.isEmpty());
    QVERIFY(find<QComboBox>("cbStore")->hasFocus());
}

void TestAddMoneyFrm::operatorStore_data()
{
    // The operator's own store id; the row with 0 lists every store.
    QTest::addColumn<QString>("dianMian");
    QTest::addColumn<QStringList>("stores");
    QTest::addColumn<int>("storeId"); // of the record written; 0: refused
    QTest::newRow("every store") << "0" << QStringList{"总店", "二分店"} << 1;
    QTest::newRow("own store") << "2" << QStringList{"二分店"} << 2;
    // Store 3 does not exist, so the list is empty and confirming is refused with the store
    // message.
    QTest::newRow("no such store") << "3" << QStringList{} << 0;
}

void TestAddMoneyFrm::operatorStore()
{
    QFETCH(QString, dianMian);
    QFETCH(QStringList, stores);
    QFETCH(int, storeId);
    // Closed, changed and reopened so the store list is filled again for this operator.
    form->close();
    t->session.login.MyDianMianID = dianMian;
    open();
    QStringList shown;
    for (int i = 0; i < find<QComboBox>("cbStore")->count(); ++i)
        shown << find<QComboBox>("cbStore")->itemText(i);
    QCOMPARE(shown, stores);
    const QStringList before = snapshot();
    // Messages from opening are cleared so that only the confirm's messages are compared.
    t->prompter.clear();
    lookUp(QStringLiteral("1001"));
    TypeText(box("edt_AddMoney"), QStringLiteral("8"));
    QTest::keyClick(box("edt_AddMoney"), Qt::Key_Return);
    if (storeId == 0) {
        QCOMPARE(t->prompter.messages, QStringList{"请指定门店!"});
        QCOMPARE(snapshot(), before);
    } else {
        QCOMPARE(t->prompter.messages, QStringList{done("202403058", "500.00", "8.00", "508.00")});
        QCOMPARE(
            t->value(QStringLiteral("SELECT FStoreID FROM TblAddMoney ORDER BY FID DESC")).toInt(),
            storeId);
    }
}

void TestAddMoneyFrm::memberDeletedMeanwhile()
{
    lookUp(QStringLiteral("1001"));
    TypeText(box("edt_AddMoney"), QStringLiteral("30"));
    // Deleted through the test's own connection after the lookup, so the form still holds the
    // member.
    t->db.exec(QStringLiteral("DELETE FROM User_Info WHERE User_Card = '1001'"));
    const QStringList before = snapshot();
    QTest::keyClick(box("edt_AddMoney"), Qt::Key_Return);
    // Refused, and the window goes back to card entry with nothing written.
    QCOMPARE(t->prompter.messages, QStringList{"该会员已不存在（可能已被删除），不能充值！"});
    QCOMPARE(snapshot(), before);
    QVERIFY(!form->member());
    QVERIFY(box("edt_CardNo")->isEnabled());
    QVERIFY(box("edt_CardNo")->hasFocus());
    QCOMPARE(box("edt_Card")->text(), QString());
}

void TestAddMoneyFrm::failingWriteKeepsEntries()
{
    lookUp(QStringLiteral("1001"));
    TypeText(box("edt_AddMoney"), QStringLiteral("30"));
    const QStringList before = snapshot();
    // The fault makes the recharge fail at the balance update. The equal snapshot below shows that
    // no part of it stayed, including the recharge row.
    FaultInjection::Arm(t->db, QStringLiteral("BEFORE UPDATE OF User_ChuZhi ON User_Info"));
    QTest::keyClick(box("edt_AddMoney"), Qt::Key_Return);
    // Disarmed right away, so the retry below runs without the fault.
    FaultInjection::Disarm(t->db);
    QCOMPARE(t->prompter.messages.size(), 1);
    QVERIFY(t->prompter.messages.first().startsWith(QStringLiteral("错误:")));
    QVERIFY(!t->prompter.messages.first().contains(QStringLiteral("成功")));
    QCOMPARE(snapshot(), before);
    // Nothing is lost: the same entries go through once the fault is gone.
    QCOMPARE(box("edt_AddMoney")->text(), QStringLiteral("30"));
    t->prompter.clear();
    QTest::keyClick(box("edt_AddMoney"), Qt::Key_Return);
    // The number is unchanged because the failed attempt took none.
    QCOMPARE(t->prompter.messages, QStringList{done("202403058", "500.00", "30.00", "530.00")});
    QCOMPARE(balance(QStringLiteral("1001")), 530.0);
}

void TestAddMoneyFrm::exportWritesGridRows()
{
    // One recharge of 5, then a new lookup of 1001: its history is the demo's one record plus this
    // one, two rows.
    lookUp(QStringLiteral("1001"));
    TypeText(box("edt_AddMoney"), QStringLiteral("5"));
    QTest::keyClick(box("edt_AddMoney"), Qt::Key_Return);
    lookUp(QStringLiteral("1001"));
    QCOMPARE(grid()->totalRowCount(), 2);

    // One card's history: its two rows.
    t->prompter.clear();
    const QString mine = t->folder() + QStringLiteral("/wang");
    // The file dialog's answer is queued before the click, and the export adds .xls to it.
    t->files.saveAnswers.enqueue(mine);
    QTest::mouseClick(find<QPushButton>("btnExcel"), Qt::LeftButton);
    QCOMPARE(t->files.titles, QStringList{"导出Excel"});
    QCOMPARE(t->prompter.messages, QStringList{"成功导出2条数据!"});
    QVERIFY(QFileInfo(mine + QStringLiteral(".xls")).size() > 0);

    // After cancelling, the whole history.
    t->prompter.clear();
    // Cancel closes the window and drops the card filter, so after reopening the export covers all
    // eight records.
    QTest::mouseClick(find<QPushButton>("BtnCancel"), Qt::LeftButton);
    open();
    const QString all = t->folder() + QStringLiteral("/all");
    t->files.saveAnswers.enqueue(all);
    QTest::mouseClick(find<QPushButton>("btnExcel"), Qt::LeftButton);
    QCOMPARE(t->prompter.messages, QStringList{"成功导出8条数据!"});
    QVERIFY(QFileInfo::exists(all + QStringLiteral(".xls")));
}

void TestAddMoneyFrm::cancelClosesAndResets()
{
    const QStringList before = snapshot();
    lookUp(QStringLiteral("1003"));
    TypeText(box("edt_AddMoney"), QStringLiteral("99"));
    QTest::mouseClick(find<QPushButton>("BtnCancel"), Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QVERIFY(t->prompter.messages.isEmpty());
    QCOMPARE(snapshot(), before);
    open();
    QCOMPARE(box("edt_CardNo")->text(), QString());
    QVERIFY(box("edt_CardNo")->isEnabled());
    QCOMPARE(box("edt_AddMoney")->text(), QString());
    QVERIFY(!box("edt_AddMoney")->isEnabled());
    QCOMPARE(box("edt_UserName")->text(), QString());
    // Still seven rows, because the typed 99 was never stored.
    QCOMPARE(grid()->totalRowCount(), 7);
    QVERIFY(!form->member());
}

void TestAddMoneyFrm::secondTillBetweenLookupAndConfirm()
{
    lookUp(QStringLiteral("1001"));
    QCOMPARE(find<QLabel>("lbl_BillNo")->text(), QStringLiteral("202403058"));
    QCOMPARE(box("edt_CardMoney")->text().toDouble(), 500.0);
    TypeText(box("edt_AddMoney"), QStringLiteral("100"));
    {
        // Another till recharges the same member on the same file meanwhile,
        // taking the bill number this window showed.
        Database other(QStringLiteral("second-till"));
        // A second connection on the same file stands in for another till.
        other.open(t->file());
        RechargeRequest r;
        r.memberId = form->member()->id;
        r.storeId = 1;
        // parse returns an optional value that is dereferenced here; 50 always parses.
        r.amount = *Money::parse(QStringLiteral("50"));
        r.maker = QStringLiteral("收银员");
        r.adminId = 2;
        // The same clock, so both tills draw bill numbers from the same sequence.
        r.now = t->clock.now();
        const RechargeResult there = Recharge(other).Run(r);
        QVERIFY(!there.refusal);
        // The other till takes the number ending in 8, the one this window showed.
        QCOMPARE(there.billNo, QStringLiteral("202403058"));
    }
    QTest::keyClick(box("edt_AddMoney"), Qt::Key_Return);
    // The message names what this recharge stored, not what the window showed.
    QCOMPARE(t->prompter.messages, QStringList{done("202403059", "550.00", "100.00", "650.00")});
    // This recharge stores the next free number, ending in 59, and starts from the 550 the other
    // till left: 550 + 100 = 650.
    QCOMPARE(t->value(QStringLiteral("SELECT FBillNo || '|' || FBeforeMoney || '|' || "
                                     "FAfterMoney FROM TblAddMoney ORDER BY FID DESC"))
                 .toString(),
             QStringLiteral("202403059|550.0|650.0"));
    QCOMPARE(balance(QStringLiteral("1001")), 650.0);
    // The history shows the two records with the bill number and balances stored.
    QCOMPARE(GridColumn(grid(), QStringLiteral("单据号")).mid(0, 2),
             (QStringList{"202403059", "202403058"}));
    // The grid shows the stored amounts after, newest first, not the 500 the window showed.
    QCOMPARE(GridColumn(grid(), QStringLiteral("充值后金额")).mid(0, 2),
             (QStringList{"650", "550"}));
    // Nine records are now on file, so the label shows a number ending in 10.
    QCOMPARE(find<QLabel>("lbl_BillNo")->text(), QStringLiteral("2024030510"));
}

MEMBERPOS_TEST_MAIN(TestAddMoneyFrm)
#include "tst_TAddMoney_Frm.moc"
