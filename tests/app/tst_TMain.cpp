/*
 * Checks TMain, the main window, from the outside: which tool buttons and menu entries it shows,
 * which commands it refuses with a message, which windows each command opens and whether they are
 * modal, and how the program ends. Each test logs in on a TestDatabase first, and most call
 * ShowMain. Commands are then driven by clicking a QToolButton or triggering a QAction found by
 * object name, so the names in the data tables must match the form. A modal window blocks the
 * click that opens it, so it is inspected or closed from a timer queued before that click, which
 * then fires inside the modal event loop. Messages meant for the user are read from t.prompter.
 */
#include "app/TMain.h"
#include "backup/DatabaseBackup.h"
#include "backup/TFrmRestoreDatabase.h"
#include "members/TViewForm.h"
#include "printing/EscPos.h"
#include "sales/TRetailScreen.h"
#include "sales/TSaleScreen.h"
#include "support/FakePrinter.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "tools/DatabaseInitializer.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// The main window: its commands, the rules it applies itself, and the end.
class TestMain : public QObject
{
    Q_OBJECT
private slots:
    void toolBarAndMenu();
    void refusals_data();
    void refusals();
    void webPagesOpenInTheBrowser();
    void openDrawerFromTheMenu_data();
    void openDrawerFromTheMenu();
    void commandsOpenTheirWindows_data();
    void commandsOpenTheirWindows();
    void consumptionHistoryFromTheSaleScreens_data();
    void consumptionHistoryFromTheSaleScreens();
    void retailScreensOpenModal_data();
    void retailScreensOpenModal();
    void countCardLauncherOpensWindows_data();
    void countCardLauncherOpensWindows();
    void restoreClosesWindowsAndAsksForLogin();
    void closingEndsTheProgram_data();
    void closingEndsTheProgram();
};

void TestMain::toolBarAndMenu()
{
    TestDatabase t;
    t.loginAs();
    TMain main(t.ctx);
    main.ShowMain();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QCOMPARE(main.windowTitle(), QStringLiteral("百纳餐饮会员管理系统"));
    QCOMPARE(main.StatusPanel2->text().isEmpty(), false);

    // Only the visible buttons are collected, in tool bar order, so this list pins down both the
    // order and which buttons stay hidden.
    const QStringList expected = {"建卡", "消费",     "退货",   "查询", "会员", "充值",
                                  "兑分", "产品",     "统计",   "交班", "设置", "备份",
                                  "恢复", "修改密码", "计次卡", "关于", "退出"};
    QStringList shown;
    auto *bar = main.findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    QVERIFY(bar);
    for (QAction *a : bar->actions()) {
        // qobject_cast gives null for widgets that are not tool buttons, such as separators, so
        // those are skipped along with the hidden actions.
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a));
        if (button && a->isVisible())
            shown << button->text();
    }
    QCOMPARE(shown, expected);
    // 发布信息 has no command and is hidden, so 关于 and 退出 close the row.
    QVERIFY(!main.BtnPublish->isVisible());

    QStringList menus;
    for (QAction *a : main.menuBar()->actions())
        menus << a->text();
    // The menu bar has its own order and set: 计次卡 comes right after 兑分, 开钱箱 appears only here, and
    // 备份 and 恢复 appear only on the tool bar.
    QCOMPARE(menus,
             (QStringList{"【建卡】", "【消费】", "【退货】", "【查询】", "【会员】", "【充值】",
                          "【兑分】", "【计次卡】", "【产品】", "【统计】", "【交班】", "【设置】",
                          "【开钱箱】", "【修改密码】", "【关于】", "【退出】"}));
    QStringList countItems;
    // Separators are skipped and each item is recorded as objectName=text, which ties the names N7
    // to N14 used in commandsOpenTheirWindows to their captions.
    for (QAction *a : main.findChild<QMenu *>(QStringLiteral("N6"))->actions()) {
        if (!a->isSeparator())
            countItems << a->objectName() + QLatin1Char('=') + a->text();
    }
    QCOMPARE(countItems, (QStringList{"N7=计次项目定义", "N8=计次卡充次", "N9=计次卡消费",
                                      "N11=计次信息查询", "N12=计次信息统计", "N14=计次卡退次"}));
}

// group is the operator's group passed to loginAs, and mode is the SaoMaYes value written into
// DataSeting before TMain is built.
void TestMain::refusals_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    QTest::newRow("settings for a clerk") << "1"
                                          << "0"
                                          << "BtnSetting"
                                          << "你不是管理员，无此权限！";
    QTest::newRow("settings menu for a clerk") << "1"
                                               << "0"
                                               << "MnuSetting"
                                               << "你不是管理员，无此权限！";
    QTest::newRow("cash drawer for a clerk") << "1"
                                             << "0"
                                             << "MnuOpenDrawer"
                                             << "你不是管理员，无此权限！";
    QTest::newRow("restore for a clerk") << "1"
                                         << "0"
                                         << "btnRestore"
                                         << "你不是管理员，无此权限！";
    // With group 99 the refusal comes from the mode: both 0 and 2 get the same products message.
    QTest::newRow("products in mode 0")
        << "99"
        << "0"
        << "BtnProducts"
        << "对不起,此功能只能在系统支持扫码并做为独立软件时才可以使用!";
    QTest::newRow("products menu in mode 2")
        << "99"
        << "2"
        << "MnuProducts"
        << "对不起,此功能只能在系统支持扫码并做为独立软件时才可以使用!";
}

void TestMain::refusals()
{
    QFETCH(QString, group);
    QFETCH(QString, mode);
    QFETCH(QString, button);
    QFETCH(QString, message);
    TestDatabase t;
    t.loginAs(QStringLiteral("admin"), 1, group);
    t.db.exec(QStringLiteral("UPDATE DataSeting SET SaoMaYes = ?"), {mode});
    TMain main(t.ctx);
    main.ShowMain();
    // A name that matches no tool button is treated as a menu action, so one table covers buttons
    // and menus alike.
    if (auto *b = main.findChild<QToolButton *>(button))
        QTest::mouseClick(b, Qt::LeftButton);
    else
        main.findChild<QAction *>(button)->trigger();
    QCOMPARE(t.prompter.messages, QStringList{message});
    // Apart from the single message, no top-level window other than TMain may be visible, so the
    // refused command opened nothing.
    const QWidgetList windows = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(windows.begin(), windows.end(),
                           [](QWidget *w) { return w->isVisible() && w->objectName() != "TMain"; }),
             0);
}

void TestMain::openDrawerFromTheMenu_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QString>("message");
    // An empty message marks success. The other messages are only prefixes, because the port and
    // the error text follow them.
    QTest::newRow("network printer") << int(ReceiptTarget::Network) << true << QString();
    QTest::newRow("printer off") << int(ReceiptTarget::Network) << false
                                 << "打开钱箱错误，请查看小票打印机设置！\n无法连接到 127.0.0.1:";
    QTest::newRow("system printing")
        << int(ReceiptTarget::System) << true
        << "打开钱箱错误，请查看小票打印机设置！\n系统打印机不能打开钱箱，请在设置中选择网络打印机"
           "或本地端口。";
}

// 【开钱箱】 sends the drawer kick alone to the receipt printer.
void TestMain::openDrawerFromTheMenu()
{
    QFETCH(int, target);
    QFETCH(bool, listening);
    QFETCH(QString, message);
    TestDatabase t;
    t.loginAs();
    FakePrinter printer;
    t.session.settings.Printer.target = ReceiptTarget(target);
    t.session.settings.Printer.host = QStringLiteral("127.0.0.1");
    // In the printer-off row the port comes from FakePrinter::closedPort, and the expected message
    // is a failure to connect to 127.0.0.1.
    t.session.settings.Printer.port = listening ? printer.port() : FakePrinter::closedPort();
    TMain main(t.ctx);
    main.ShowMain();
    main.findChild<QAction *>(QStringLiteral("MnuOpenDrawer"))->trigger();
    if (message.isEmpty()) {
        QCOMPARE(t.prompter.messages, QStringList());
        // The fake printer must have received exactly one job, and that job holds nothing but
        // EscPos::DrawerOnly().
        QCOMPARE(printer.jobs(1), QList<QByteArray>{EscPos::DrawerOnly()});
    } else {
        QCOMPARE(t.prompter.messages.size(), 1);
        QVERIFY2(t.prompter.messages.first().startsWith(message),
                 qPrintable(t.prompter.messages.first()));
        // On failure no bytes may reach the fake printer, even in the system-printing row where it
        // is listening on its port.
        QCOMPARE(printer.jobs(0, 0), QList<QByteArray>());
    }
}

void TestMain::commandsOpenTheirWindows_data()
{
    QTest::addColumn<QString>("command"); // a tool button or a menu action
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("modal");
    // The same command can open its window differently from the button and from the menu: 充值 is
    // modal from BtnAdd but modeless from N1.
    QTest::newRow("退货 button") << "btnSaleReturn"
                                 << "TFrmSaleReturn" << false;
    QTest::newRow("退货 menu") << "v1"
                               << "TFrmSaleReturn" << false;
    QTest::newRow("充值 button") << "BtnAdd"
                                 << "TAddMoney_Frm" << true;
    QTest::newRow("充值 menu") << "N1"
                               << "TAddMoney_Frm" << false;
    QTest::newRow("兑分 button") << "BtnDuiFen"
                                 << "TCashForm" << false;
    QTest::newRow("兑分 menu") << "MnuDuiFen"
                               << "TCashForm" << false;
    QTest::newRow("统计 button") << "BtnStatistics"
                                 << "TFTongji" << true;
    QTest::newRow("统计 menu") << "MnuStatistics"
                               << "TFTongji" << true;
    QTest::newRow("交班 button") << "BtnClosing"
                                 << "TFrmTillClosing" << true;
    QTest::newRow("交班 menu") << "MnuClosing"
                               << "TFrmTillClosing" << true;
    QTest::newRow("计次项目定义 menu") << "N7"
                                       << "TFrmServiceInfo" << false;
    QTest::newRow("计次卡充次 menu") << "N8"
                                     << "TFrmAddCardCount" << false;
    QTest::newRow("计次卡消费 menu") << "N9"
                                     << "TFrmCountCardSale" << false;
    QTest::newRow("计次信息查询 menu") << "N11"
                                       << "TFrmServiceInfoQuery" << false;
    QTest::newRow("计次信息统计 menu") << "N12"
                                       << "TFrmCardCountStatics" << false;
    QTest::newRow("计次卡退次 menu") << "N14"
                                     << "TFrmCardCountReturn" << false;
    QTest::newRow("计次卡 button") << "BtnLocked"
                                   << "TJiciForm" << false;
}

void TestMain::commandsOpenTheirWindows()
{
    QFETCH(QString, command);
    QFETCH(QString, window);
    QFETCH(bool, modal);
    TestDatabase t(TestDatabase::Content::Demo);
    t.loginAs();
    TMain main(t.ctx);
    main.ShowMain();
    QString modalSeen;
    // A modal window runs its own event loop inside the click. A timer started before the click
    // fires in that loop, records the active modal widget's name and closes it, which lets the
    // click return.
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            modalSeen = w->objectName();
            w->close();
        }
    });
    timer.start(50);
    if (auto *b = main.findChild<QToolButton *>(command))
        QTest::mouseClick(b, Qt::LeftButton);
    else
        main.findChild<QAction *>(command)->trigger();
    if (modal) {
        QCOMPARE(modalSeen, window);
    } else {
        // For modeless rows the click has already returned, so the timer is stopped before it
        // could close some unrelated modal dialog.
        timer.stop();
        // The window is looked up among main's children, so TMain must parent the windows it opens
        // to itself.
        auto *opened = main.findChild<QWidget *>(window);
        QVERIFY(opened);
        QVERIFY(opened->isVisible());
        QVERIFY(!opened->isModal());
        opened->close();
    }
    // No row may leave a message, so each command opened its window without a refusal or an error.
    QVERIFY(t.prompter.messages.isEmpty());
}

void TestMain::restoreClosesWindowsAndAsksForLogin()
{
    TestDatabase t(TestDatabase::Content::Demo);
    t.loginAs();
    QTemporaryDir dir;
    // The backup is taken first and a row is added afterwards, so whether that row is gone after
    // the restore shows whether the backup replaced the live data.
    QVERIFY(DatabaseBackup::BackUp(t.db, dir.path(), QStringLiteral("backup.db")));
    t.db.exec("INSERT INTO SL_Store (StoreName) VALUES ('备份之后')");
    TMain main(t.ctx);
    main.ShowMain();
    // A window whose grid reads the database through a connection of its own.
    main.ShowMemberList(false);
    // QPointer turns null when the widget is deleted, which is how the test sees the restore
    // destroy the member list.
    QPointer<QWidget> list = main.findChild<QWidget *>(QStringLiteral("TMemberForm"));
    QVERIFY(list && list->isVisible());
    QSignalSpy login(&main, &TMain::loginRequested);
    // The file service answers the next open request with the backup's path, so BtnBrowse picks it
    // without a real file dialog.
    t.files.openAnswers.enqueue(dir.filePath(QStringLiteral("backup.db")));
    // btnRestore->click() blocks in the restore dialog's modal loop, so the dialog is driven from
    // a zero-delay timer queued before the click.
    QTimer::singleShot(0, &main, [&] {
        auto *dialog = qobject_cast<TFrmRestoreDatabase *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QTest::mouseClick(dialog->BtnBrowse, Qt::LeftButton);
        QVERIFY(dialog->btnOk->isEnabled());
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
        // If OK did not close the dialog, it is rejected so that the click can return and the
        // checks below report what went wrong.
        if (dialog->isVisible())
            dialog->reject();
    });
    main.btnRestore->click();
    QVERIFY2(t.prompter.last().startsWith(QStringLiteral("数据恢复成功!")),
             qPrintable(t.prompter.messages.join('|')));
    QVERIFY(list.isNull()); // made again on next use, from the restored data
    // The row inserted after the backup is gone, so the restore replaced the data that TMain's
    // connection reads.
    QCOMPARE(t.value("SELECT COUNT(*) FROM SL_Store WHERE StoreName = '备份之后'").toInt(), 0);
    QCOMPARE(login.count(), 1);
    QVERIFY(!main.isVisible());
    // A successful restore also logs the operator out: it clears the login values, hides the main
    // window and emits loginRequested once.
    QVERIFY(t.session.login.MyAdminName.isEmpty());
    // The windows open again after the next login.
    t.loginAs();
    main.ShowMain();
    main.ShowMemberList(false);
    QVERIFY(main.findChild<QWidget *>(QStringLiteral("TMemberForm")));
}

void TestMain::webPagesOpenInTheBrowser()
{
    TestDatabase t;
    t.loginAs();
    TMain main(t.ctx);
    // TMain is never shown here. Both actions must still hand an address starting with http to
    // t.urls, and the two addresses must differ.
    main.findChild<QAction *>(QStringLiteral("N2"))->trigger();
    main.findChild<QAction *>(QStringLiteral("N3"))->trigger();
    QCOMPARE(t.urls.opened.size(), 2);
    QVERIFY(t.urls.opened[0].startsWith(QLatin1String("http")));
    QVERIFY(t.urls.opened[0] != t.urls.opened[1]);
}

void TestMain::retailScreensOpenModal_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("window");
    QTest::newRow("零售录单") << "2"
                              << "TFrmRetailInputBill";
    QTest::newRow("销售") << "3"
                          << "TFrmThirdModel";
}

void TestMain::retailScreensOpenModal()
{
    QFETCH(QString, mode);
    QFETCH(QString, window);
    TestDatabase t(TestDatabase::Content::Demo);
    t.loginAs();
    // Mode 2 makes the 消费 button open TFrmRetailInputBill and mode 3 makes it open TFrmThirdModel,
    // both as modal screens.
    t.session.settings.SaoMaYes = mode;
    // The demo's host database, made where the test can reach it.
    const QString host = QDir(t.folder()).filePath(DatabaseInitializer::HostDemoFileName);
    DatabaseInitializer::createHostDemoFile(host);
    // HostDbPath is set in the session so the screens TMain opens use the host file just created
    // in the test folder.
    t.session.settings.HostDbPath = host;
    TMain main(t.ctx);
    main.ShowMain();
    bool checked = false;
    // The screen is modal, so it is driven from a zero-delay timer. If the timer never runs inside
    // the modal loop, checked stays false and the check after the click fails.
    QTimer::singleShot(0, &main, [&] {
        auto *screen = qobject_cast<TRetailScreen *>(QApplication::activeModalWidget());
        QVERIFY(screen);
        QCOMPARE(screen->objectName(), window);
        // The member's consumption history over the modal screen.
        screen->edt_CardNo->setText(QStringLiteral("1001"));
        // The card is confirmed first so that the history view has a member to show.
        screen->btnokClick();
        screen->BtnViewClick();
        auto *view = main.findChild<TViewForm *>();
        // The view is looked up among main's children and must be modal, or it could not be used
        // over the modal retail screen.
        QVERIFY(view && view->isVisible() && view->isModal());
        QCOMPARE(view->LUserName->text().trimmed(), QStringLiteral("王建国"));
        view->close();
        screen->close();
        checked = true;
    });
    QTest::mouseClick(main.BtnConsume, Qt::LeftButton);
    QVERIFY(checked);
    QVERIFY2(t.prompter.messages.isEmpty(), qPrintable(t.prompter.messages.join('\n')));
}

void TestMain::consumptionHistoryFromTheSaleScreens_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("modal");
    // Mode 0 opens the sale screen modeless and mode 1 opens it modal, which decides both how the
    // test reaches the screen and whether the history view is modal.
    QTest::newRow("standard screen, modeless") << "0" << false;
    QTest::newRow("scan screen, modal") << "1" << true;
}

void TestMain::consumptionHistoryFromTheSaleScreens()
{
    QFETCH(QString, mode);
    QFETCH(bool, modal);
    TestDatabase t(TestDatabase::Content::Demo);
    t.loginAs();
    t.session.settings.SaoMaYes = mode;
    TMain main(t.ctx);
    main.ShowMain();
    bool checked = false;
    const auto lookAtHistory = [&] {
        auto *screen = main.findChild<TSaleScreen *>();
        QVERIFY(screen && screen->isVisible());
        QCOMPARE(screen->isModal(), modal);
        screen->UserCard->setText(QStringLiteral("1001"));
        screen->CardCheck();
        screen->ShowHistory();
        auto *view = main.findChild<TViewForm *>();
        QVERIFY(view && view->isVisible());
        // Over a modal screen the query is modal too, so it can be used.
        QCOMPARE(view->isModal(), modal);
        QCOMPARE(view->LUserName->text().trimmed(), QStringLiteral("王建国"));
        view->close();
        screen->close();
        checked = true;
    };
    // Only the modal screen blocks the click, so its check is queued before the click. The
    // modeless screen is checked after the click returns.
    if (modal)
        QTimer::singleShot(0, &main, lookAtHistory);
    QTest::mouseClick(main.BtnConsume, Qt::LeftButton);
    if (!modal)
        lookAtHistory();
    QVERIFY(checked);
    // Opened from the main window afterwards, the query is modeless again.
    QTest::mouseClick(main.BtnQuery, Qt::LeftButton);
    QVERIFY(!main.findChild<TViewForm *>()->isModal());
}

void TestMain::countCardLauncherOpensWindows_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::newRow("建卡") << "BitBtn1"
                          << "TCreateCard";
    QTest::newRow("计次消费") << "BitBtn2"
                              << "TFrmCountCardSale";
    QTest::newRow("计次查询") << "BitBtn4"
                              << "TFrmServiceInfoQuery";
    QTest::newRow("计次统计") << "BitBtn8"
                              << "TFrmCardCountStatics";
    QTest::newRow("会员") << "BitBtn5"
                          << "TMemberForm";
    QTest::newRow("充次") << "BitBtn6"
                          << "TFrmAddCardCount";
    QTest::newRow("计次项目") << "BitBtn7"
                              << "TFrmServiceInfo";
}

void TestMain::countCardLauncherOpensWindows()
{
    QFETCH(QString, button);
    QFETCH(QString, window);
    TestDatabase t(TestDatabase::Content::Demo);
    t.loginAs();
    TMain main(t.ctx);
    main.ShowMain();
    // BtnLocked opens the TJiciForm launcher modeless, so the test can go on clicking the
    // launcher's buttons.
    QTest::mouseClick(main.findChild<QToolButton *>(QStringLiteral("BtnLocked")), Qt::LeftButton);
    auto *launcher = main.findChild<QWidget *>(QStringLiteral("TJiciForm"));
    QVERIFY(launcher && launcher->isVisible());
    // Twice: the second press brings the same window to the front.
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(launcher->findChild<QToolButton *>(button), Qt::LeftButton);
    // Searching main finds every window of that name that the launcher opened, so the windows must
    // be children of main and only one may exist.
    const QList<QWidget *> opened = main.findChildren<QWidget *>(window);
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened.first()->isVisible());
    QVERIFY(!opened.first()->isModal());
    // The launcher stays open after starting a window.
    QVERIFY(launcher->isVisible());
    QVERIFY(t.prompter.messages.isEmpty());
    // The tool bar's 会员 still waits for the member list.
    if (window == QLatin1String("TMemberForm")) {
        QString modalSeen;
        // The member list opened from the tool bar must come up modal even though a modeless one
        // from the launcher is already open. The timer records its name and closes it so the click
        // can return.
        QTimer::singleShot(50, [&] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                modalSeen = w->objectName();
                w->close();
            }
        });
        QTest::mouseClick(main.findChild<QToolButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        QCOMPARE(modalSeen, window);
    }
    opened.first()->close();
}

void TestMain::closingEndsTheProgram_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("exit button") << "BtnExit";
    QTest::newRow("exit menu") << "MnuExit";
    // main.close() stands for the title bar's close button.
    QTest::newRow("title bar") << "close";
}

void TestMain::closingEndsTheProgram()
{
    QFETCH(QString, how);
    TestDatabase t;
    t.loginAs();
    TMain main(t.ctx);
    QSignalSpy quit(&main, &TMain::quitRequested);
    main.ShowMain();
    if (how == QLatin1String("BtnExit"))
        QTest::mouseClick(main.BtnExit, Qt::LeftButton);
    else if (how == QLatin1String("MnuExit"))
        main.findChild<QAction *>(how)->trigger();
    else
        main.close();
    QCOMPARE(quit.count(), 1);
    // All three ways end with exit code 0 and without any prompter message.
    QCOMPARE(quit.first().first().toInt(), 0);
    QVERIFY(t.prompter.messages.isEmpty());
}

MEMBERPOS_TEST_MAIN(TestMain)
#include "tst_TMain.moc"
