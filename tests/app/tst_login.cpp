/*
 * Qt Test cases check the login and main-window rules without opening any windows. LogIn is
 * checked against a TestDatabase, SaleScreenFor turns a sale-mode string into a screen,
 * ProductsRefusal reads DataSeting.SaoMaYes, and SettingsRefusal judges a LoginValues group. Each
 * `_data` slot adds columns and rows, and QTest feeds them one row at a time to the slot of the
 * same name, which reads them back with QFETCH. A Check that tests true is a refusal and carries
 * `message` and `focus`; an empty Check means the action is allowed. Each case builds its own
 * TestDatabase, so no state passes from one row to the next.
 */
#include "app/Login.h"
#include "app/MainRules.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QtTest>

// The operator login and the main window's rules, without windows.
class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void logIn_data();
    void logIn();
    // A duplicate admin row must not change who logs in: LogIn has to take the first matching row.
    void firstMatchingRowWins();
    void saleScreenChoice_data();
    void saleScreenChoice();
    void productsRuleReadsTheDatabase();
    void settingsRule_data();
    void settingsRule();
};

void TestLogin::logIn_data()
{
    // `message` and `focus` are the refusal's text and the object name of the field to focus;
    // `group` is only compared when the login succeeds.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message"); // empty: logged in
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("group");
    QTest::newRow("administrator") << "admin"
                                   << "admin"
                                   << ""
                                   << ""
                                   << "99";
    // The non-ASCII name must match as stored; this row passes only if the demo content holds this
    // operator with password 1234 and group 1.
    QTest::newRow("clerk") << "收银员"
                           << "1234"
                           << ""
                           << ""
                           << "1";
    QTest::newRow("empty name") << ""
                                << "admin"
                                << "操作员不能为空！"
                                << "edtUserName"
                                << "";
    // The name is trimmed before the emptiness test, so three blanks get the same refusal and
    // focus as an empty name.
    QTest::newRow("blank name") << "   "
                                << "admin"
                                << "操作员不能为空！"
                                << "edtUserName"
                                << "";
    QTest::newRow("empty password") << "admin"
                                    << ""
                                    << "密码不能为空！"
                                    << "edtUserPWD"
                                    << "";
    QTest::newRow("blank password") << "admin"
                                    << "  "
                                    << "密码不能为空！"
                                    << "edtUserPWD"
                                    << "";
    // A wrong password and an unknown operator get the same text and the same focus on the name
    // field, so the message does not tell which of the two was wrong.
    QTest::newRow("wrong password") << "admin"
                                    << "nimda"
                                    << "操作员或密码输入不正确，请重试！"
                                    << "edtUserName"
                                    << "";
    QTest::newRow("unknown operator") << "nobody"
                                      << "admin"
                                      << "操作员或密码输入不正确，请重试！"
                                      << "edtUserName"
                                      << "";
    // Blanks around both name and password are ignored when matching, yet logIn still expects
    // MyAdminName to keep them as typed.
    QTest::newRow("leading blanks") << "  admin"
                                    << "admin "
                                    << ""
                                    << ""
                                    << "99";
    // Passwords are compared with their case, so ADMIN does not match admin.
    QTest::newRow("case of the password counts") << "admin"
                                                 << "ADMIN"
                                                 << "操作员或密码输入不正确，请重试！"
                                                 << "edtUserName"
                                                 << "";
    // The typed ASCII quote must match the row inserted in logIn, which holds U+2019 in its place
    // in both name and password.
    QTest::newRow("quote is sanitised") << "O'Neil"
                                        << "p'w"
                                        << ""
                                        << ""
                                        << "1";
    // The whole string is matched as literal text, finds no operator and gets the ordinary
    // refusal.
    QTest::newRow("injection text is only a name") << "x' or '1'='1"
                                                   << "x' or '1'='1"
                                                   << "操作员或密码输入不正确，请重试！"
                                                   << "edtUserName"
                                                   << "";
}

void TestLogin::logIn()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QString, group);
    // Demo content supplies the administrator and clerk rows the data rows expect.
    TestDatabase t(TestDatabase::Content::Demo);
    // Stored as the settings grid stores typed text: with ’ for '.
    t.db.exec(QStringLiteral("INSERT INTO admin (Admin_Name, Admin_Pwd, Admin_Group) "
                             "VALUES (?, ?, '1')"),
              {QStringLiteral("O’Neil"), QStringLiteral("p’w")});
    LoginValues values;
    // A sentinel value lets the refusal branch prove that a failed login leaves `values`
    // untouched.
    values.MyAdminName = QStringLiteral("before");
    const Check refusal = LogIn(t.db, name, password, values);
    if (message.isEmpty()) {
        QVERIFY2(!refusal, refusal ? qPrintable(refusal->message) : "");
        // The name is kept exactly as typed, blanks included.
        QCOMPARE(values.MyAdminName, name);
        QCOMPARE(values.MyAdminGroup, group);
        // The expected ID is looked up the way LogIn has to match: trimmed, with ' changed to
        // U+2019. For "  admin" the query uses "admin"; for O'Neil it uses O’Neil.
        QCOMPARE(values.MyAdminID,
                 t.value(QStringLiteral("SELECT Admin_ID FROM admin WHERE Admin_Name = ?"),
                         {name.trimmed().replace(QLatin1Char('\''), QChar(0x2019))})
                     .toLongLong());
    } else {
        QVERIFY(refusal);
        QCOMPARE(refusal->message, message);
        QCOMPARE(refusal->focus, focus);
        QCOMPARE(values.MyAdminName, QStringLiteral("before"));
    }
}

void TestLogin::firstMatchingRowWins()
{
    // The default content is expected to hold an admin/admin row with Admin_ID 1 and group 99
    // already. The inserted duplicate has group 1, so group 99 proves the first row won.
    TestDatabase t;
    t.db.exec(QStringLiteral("INSERT INTO admin (Admin_Name, Admin_Pwd, Admin_Group) "
                             "VALUES ('admin', 'admin', '1')"));
    LoginValues values;
    QVERIFY(!LogIn(t.db, QStringLiteral("admin"), QStringLiteral("admin"), values));
    QCOMPARE(values.MyAdminID, qint64(1));
    QCOMPARE(values.MyAdminGroup, QStringLiteral("99"));
}

void TestLogin::saleScreenChoice_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("screen");
    QTest::newRow("standard") << "0" << int(SaleScreen::Standard);
    QTest::newRow("scan") << "1" << int(SaleScreen::Scan);
    QTest::newRow("retail") << "2" << int(SaleScreen::Retail);
    QTest::newRow("external") << "3" << int(SaleScreen::External);
    // Any mode other than 1 to 3 falls back to Standard; for example "" and "7" both give
    // Standard.
    QTest::newRow("empty") << "" << int(SaleScreen::Standard);
    QTest::newRow("unknown") << "7" << int(SaleScreen::Standard);
}

void TestLogin::saleScreenChoice()
{
    QFETCH(QString, mode);
    QFETCH(int, screen);
    // The enum is compared as int because the data column is declared as int.
    QCOMPARE(int(SaleScreenFor(mode)), screen);
}

void TestLogin::productsRuleReadsTheDatabase()
{
    TestDatabase t;
    // The default settings refuse. Setting ' 1 ' allows, which shows the value is trimmed, and '2'
    // refuses again, so the row is read on every call rather than kept.
    const Check refused = ProductsRefusal(t.db);
    QVERIFY(refused);
    QCOMPARE(refused->message,
             QStringLiteral("对不起,此功能只能在系统支持扫码并做为独立软件时才可以使用!"));
    t.db.exec(QStringLiteral("UPDATE DataSeting SET SaoMaYes = ' 1 '"));
    QVERIFY(!ProductsRefusal(t.db));
    t.db.exec(QStringLiteral("UPDATE DataSeting SET SaoMaYes = '2'"));
    QVERIFY(ProductsRefusal(t.db));
}

void TestLogin::settingsRule_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("administrator") << "99" << true;
    QTest::newRow("clerk") << "1" << false;
    // The group is trimmed and then compared whole: " 99 " passes, while "990" and "" fail.
    QTest::newRow("blanks around") << " 99 " << true;
    QTest::newRow("other digits") << "990" << false;
    QTest::newRow("empty") << "" << false;
}

void TestLogin::settingsRule()
{
    QFETCH(QString, group);
    QFETCH(bool, allowed);
    LoginValues login;
    login.MyAdminGroup = group;
    const Check refusal = SettingsRefusal(login);
    // A null Check means allowed, so `!refusal` must equal the expected permission.
    QCOMPARE(!refusal, allowed);
    if (refusal)
        QCOMPARE(refusal->message, QStringLiteral("你不是管理员，无此权限！"));
}

MEMBERPOS_TEST_GUILESS_MAIN(TestLogin)
#include "tst_login.moc"
