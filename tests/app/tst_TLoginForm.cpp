/*
 * Drives the program's start from the splash screen through TLoginForm::StartUp to the login
 * dialog, against a TestDatabase whose ctx the forms receive and whose session and prompter show
 * the results. The StartUp tests close the test connection and switch the process's working folder
 * before calling it, because StartUp has to find and open the database from that folder by itself.
 * Each StartUp test restores the previous folder before checking anything else. A failed start is
 * read from quitRequested, whose first argument is the exit code, and from the last message the
 * prompter recorded. The login rows type into the real widgets and click the buttons, so the field
 * clearing and focus are checked as a user meets them.
 */
#include "app/TLoginForm.h"
#include "app/TSplashForm.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// The start of the program: splash, settings load and the login dialog.
class TestLoginForm : public QObject
{
    Q_OBJECT
private slots:
    void splashHandsOverAfterItsTime();
    void missingDatabaseEndsTheProgram();
    void newerDatabaseEndsTheProgramSayingWhy();
    void startLoadsSettingsFromTheWorkingFolder();
    void loginThroughTheDialog_data();
    void loginThroughTheDialog();
    void exitAndTitleBarCloseEndTheProgram();
};

void TestLoginForm::splashHandsOverAfterItsTime()
{
    TSplashForm splash;
    QSignalSpy finished(&splash, &TSplashForm::finished);
    splash.show();
    QCOMPARE(splash.Timer1->interval(), 1800);
    QCOMPARE(splash.size(), QSize(580, 432));
    // 1000 ms is well inside the 1800 ms interval checked above, so finished must not have fired
    // yet and the splash must still be showing.
    QTest::qWait(1000);
    QCOMPARE(finished.count(), 0);
    QVERIFY(splash.isVisible());
    // Polls for up to 2000 ms while the timer has about 800 ms left; once it signals, the splash
    // must also have hidden itself.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 2000);
    QVERIFY(!splash.isVisible());
}

void TestLoginForm::missingDatabaseEndsTheProgram()
{
    TestDatabase t;
    // The connection is closed so StartUp has to open a database on its own, and the empty
    // temporary folder gives it none to find.
    t.db.close();
    QTemporaryDir empty;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(empty.path());
    TLoginForm login(t.ctx);
    QSignalSpy quit(&login, &TLoginForm::quitRequested);
    QVERIFY(!login.StartUp());
    // The folder goes back at once so the remaining checks and later tests run in the original
    // working folder.
    QDir::setCurrent(previous);
    QCOMPARE(quit.count(), 1);
    // The exit code travels as the signal's first argument: 1 for this failed start, against 0 for
    // a plain exit in exitAndTitleBarCloseEndTheProgram.
    QCOMPARE(quit.first().first().toInt(), 1);
    QVERIFY(t.prompter.last().startsWith(
        QStringLiteral("程序出现错误，错误号0503，请与百纳软件联系。")));
    // Nothing was created in the working folder.
    QVERIFY(!QFile::exists(QDir(empty.path()).filePath(QStringLiteral("BNA_Member.dll"))));
}

void TestLoginForm::newerDatabaseEndsTheProgramSayingWhy()
{
    TestDatabase t;
    // SQLite's user_version is set to 999 so the file reports a schema version that StartUp must
    // refuse, quoting that number back in its message.
    t.db.exec(QStringLiteral("PRAGMA user_version = 999"));
    t.db.close();
    const QString previous = QDir::currentPath();
    QDir::setCurrent(t.folder());
    TLoginForm login(t.ctx);
    QSignalSpy quit(&login, &TLoginForm::quitRequested);
    QVERIFY(!login.StartUp());
    QDir::setCurrent(previous);
    QCOMPARE(quit.count(), 1);
    // After refusing the file, StartUp leaves the connection closed as well as asking to quit.
    QVERIFY(!t.db.isOpen());
    QVERIFY(t.prompter.last().startsWith(
        QStringLiteral("程序出现错误，错误号0503，请与百纳软件联系。")));
    QVERIFY2(t.prompter.last().contains(QStringLiteral("（999）比本程序新")),
             qPrintable(t.prompter.last()));
}

void TestLoginForm::startLoadsSettingsFromTheWorkingFolder()
{
    TestDatabase t;
    // FFloatNum 1 must come back as -1 and SaoMaYes '1 ' as '1' without its trailing blank, so
    // StartUp converts and trims what it loads rather than copying the columns into the session.
    t.db.exec(QStringLiteral("UPDATE DataSeting SET FFloatNum = 1, SaoMaYes = '1 '"));
    t.db.close();
    const QString previous = QDir::currentPath();
    QDir::setCurrent(t.folder());
    TLoginForm login(t.ctx);
    QSignalSpy quit(&login, &TLoginForm::quitRequested);
    QVERIFY(login.StartUp());
    QDir::setCurrent(previous);
    QCOMPARE(quit.count(), 0);
    QVERIFY(t.db.isOpen());
    QCOMPARE(t.session.settings.FFloatNum, -1);
    QCOMPARE(t.session.settings.SaoMaYes, QStringLiteral("1"));
    QCOMPARE(t.session.login.MyDianMianID, QStringLiteral("0"));
    QCOMPARE(login.Label1->text(), QStringLiteral("百纳餐饮会员管理系统"));
}

// nameLeft is what the name field holds after the click, and focus is the object name of the
// widget that has focus after a refused login.
void TestLoginForm::loginThroughTheDialog_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("admitted");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("nameLeft");
    QTest::addColumn<QString>("focus");
    QTest::newRow("right") << "admin"
                           << "admin" << true << ""
                           << ""
                           << "edtUserName";
    // Leading blanks in the name are not trimmed away: the login still succeeds and MyAdminName
    // keeps the blanks exactly as typed.
    QTest::newRow("leading blanks kept") << "  admin"
                                         << "admin" << true << ""
                                         << ""
                                         << "edtUserName";
    // A wrong password clears both fields and puts focus on the name, whereas an empty password
    // keeps the name and puts focus on the password field.
    QTest::newRow("wrong password empties both")
        << "admin"
        << "x" << false << "操作员或密码输入不正确，请重试！"
        << ""
        << "edtUserName";
    QTest::newRow("empty password keeps the name") << "admin"
                                                   << "" << false << "密码不能为空！"
                                                   << "admin"
                                                   << "edtUserPWD";
}

void TestLoginForm::loginThroughTheDialog()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, admitted);
    QFETCH(QString, message);
    QFETCH(QString, nameLeft);
    QFETCH(QString, focus);
    TestDatabase t;
    TLoginForm login(t.ctx);
    QSignalSpy loggedIn(&login, &TLoginForm::loggedIn);
    login.show();
    // Typing and the focus check only work on a window that is actually shown, so the test waits
    // until it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    QTest::keyClicks(login.edtUserName, name);
    QTest::keyClicks(login.edtUserPWD, password);
    QTest::mouseClick(login.BitBtn1, Qt::LeftButton);
    QCOMPARE(loggedIn.count(), admitted ? 1 : 0);
    // An admitted login hides the dialog; a refused one leaves it open for another try.
    QCOMPARE(login.isVisible(), !admitted);
    QCOMPARE(login.edtUserName->text(), nameLeft);
    if (admitted) {
        QCOMPARE(t.session.login.MyAdminName, name);
        QCOMPARE(t.session.login.MyAdminGroup, QStringLiteral("99"));
        QVERIFY(t.prompter.messages.isEmpty());
    } else {
        QCOMPARE(t.prompter.last(), message);
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    }
}

void TestLoginForm::exitAndTitleBarCloseEndTheProgram()
{
    TestDatabase t;
    TLoginForm login(t.ctx);
    QSignalSpy quit(&login, &TLoginForm::quitRequested);
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    // Both the exit button and a title-bar close must ask the program to quit, one emission each.
    QTest::mouseClick(login.BitBtn2, Qt::LeftButton);
    QCOMPARE(quit.count(), 1);
    // Shown again so that close() acts on a visible window, as the title bar's close button would.
    login.show();
    login.close();
    QCOMPARE(quit.count(), 2);
    // Only the last emission's code is read: the title-bar close must end the program normally,
    // with 0.
    QCOMPARE(quit.last().first().toInt(), 0);
}

MEMBERPOS_TEST_MAIN(TestLoginForm)
#include "tst_TLoginForm.moc"
