#include "platform/qt/QtPrompter.h"
#include "support/TestDatabase.h"
#include "support/XvfbSession.h"
#include "wallet/TAddMoney_Frm.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QtTest>
#include <memory>

// The recharge window on a real X display (Xvfb, no window manager), used
// with the keyboard only, as a shop would trip over it: a barcode with
// letters and a quote scanned into the amount box, another till (the
// sqlite3 shell, a process of its own) writing the same file between the
// lookup and the confirmation, the large amount's question answered with
// Escape (No) and Enter (Yes), and the message boxes closed with Enter.

namespace
{

using XvfbSession::Key;
using XvfbSession::Type;
using XvfbSession::WaitFor;

// The message box that has the keyboard now, when there is one.
QMessageBox *ActiveBox()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    return box && box->isActiveWindow() ? box : nullptr;
}

// Answers the next message boxes, one key each (an xdotool key name), once
// each box has the keyboard, and keeps their texts. A box runs its own
// event loop: the answers come from a timer.
std::shared_ptr<QStringList> Answer(const QStringList &keys)
{
    auto texts = std::make_shared<QStringList>();
    auto *timer = new QTimer;
    auto left = std::make_shared<QStringList>(keys);
    auto last = std::make_shared<QPointer<QWidget>>();
    QObject::connect(timer, &QTimer::timeout, [timer, left, last, texts] {
        QMessageBox *box = ActiveBox();
        if (!box || box == *last)
            return;
        *last = box;
        *texts << box->text();
        Key(left->takeFirst());
        if (left->isEmpty()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(50);
    return texts;
}

// Waits until `count` boxes were answered and none is open any more.
bool Answered(const std::shared_ptr<QStringList> &texts, int count)
{
    return WaitFor([&] { return texts->size() == count && !ActiveBox(); });
}

QVariant Value(TestDatabase &t, const char *sql)
{
    return t.value(QString::fromUtf8(sql));
}

// Runs inside the X session (QT_QPA_PLATFORM=xcb).
int RunOnDisplay(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TestDatabase t(TestDatabase::Content::Demo);
    t.loginAs();
    QtPrompter prompter;
    AppContext ctx(t.db, t.session, prompter, t.clock, t.files, t.urls);
    TAddMoney_Frm form(ctx);
    if (!XvfbSession::ShowActive(form, "the window"))
        return 3;
    auto *card = form.findChild<QLineEdit *>(QStringLiteral("edt_CardNo"));
    auto *amount = form.findChild<QLineEdit *>(QStringLiteral("edt_AddMoney"));
    XvfbSession::Checks check;

    Type(QStringLiteral("1001"));
    Key(QStringLiteral("Return"));
    if (!WaitFor([&] { return amount->hasFocus(); })) {
        qWarning("Enter in the card box did not look the card up");
        return 1;
    }
    // Letters and the quote are not taken; of the digits, nine.
    Type(QStringLiteral("ab'c9999999999999"));
    check.expect(WaitFor([&] { return amount->text() == QStringLiteral("999999999"); }),
                 "the amount box did not keep nine digits");

    // Another till recharges the member meanwhile, on the same file.
    QProcess other;
    other.start(
        QStringLiteral("sqlite3"),
        {t.file(), QStringLiteral("PRAGMA busy_timeout = 5000; BEGIN IMMEDIATE; "
                                  "UPDATE User_Info SET User_ChuZhi = User_ChuZhi + 100 WHERE "
                                  "User_Card = '1001'; INSERT INTO TblAddMoney (FBillNo, UserID, "
                                  "FStoreID, FAddMoney, FBeforeMoney, FAfterMoney, FDate) VALUES "
                                  "('202403058', 1, 1, 100, 500, 600, '2024-03-05 09:07:00'); "
                                  "COMMIT;")});
    check.expect(other.waitForFinished(10000) && other.exitCode() == 0,
                 "the second till's write failed");
    const int records = Value(t, "SELECT COUNT(*) FROM TblAddMoney").toInt();

    // Enter: the large amount is asked about; Escape answers No.
    auto boxes = Answer({QStringLiteral("Escape")});
    Key(QStringLiteral("Return"));
    check.expect(Answered(boxes, 1), "no question came");
    check.expect(boxes->value(0) == QStringLiteral("金额 ¥999,999,999.00 较大，是否继续?"),
                 qPrintable(QStringLiteral("asked: ") + boxes->value(0)));
    check.expect(WaitFor([&] { return amount->hasFocus(); }),
                 "No did not send the operator back to the amount");
    check.expect(amount->selectedText() == QStringLiteral("999999999"),
                 "the amount is not selected for typing over");
    check.expect(Value(t, "SELECT COUNT(*) FROM TblAddMoney").toInt() == records,
                 "No wrote a recharge");

    // Typed over: 100, no question; the message names what was stored.
    boxes = Answer({QStringLiteral("Return")});
    Type(QStringLiteral("100"));
    Key(QStringLiteral("Return"));
    check.expect(Answered(boxes, 1), "no success message");
    check.expect(boxes->value(0) ==
                     QStringLiteral("充值成功!\n单据号：202403059\n充值前金额：600.00\n"
                                    "充值金额：100.00\n充值后金额：700.00"),
                 qPrintable(QStringLiteral("success message: ") + boxes->value(0)));
    check.expect(WaitFor([&] { return card->hasFocus(); }),
                 "the card box did not get the keyboard back");

    // A large amount answered Yes with Enter, then the success box with Enter.
    QTest::qWait(300);
    Type(QStringLiteral("1001"));
    Key(QStringLiteral("Return"));
    check.expect(WaitFor([&] { return amount->hasFocus(); }), "second lookup");
    boxes = Answer({QStringLiteral("Return"), QStringLiteral("Return")});
    Type(QStringLiteral("10000"));
    Key(QStringLiteral("Return"));
    check.expect(Answered(boxes, 2), "not asked and told");
    check.expect(boxes->value(0) == QStringLiteral("金额 ¥10,000.00 较大，是否继续?"),
                 qPrintable(QStringLiteral("asked: ") + boxes->value(0)));
    check.expect(boxes->value(1).startsWith(QStringLiteral("充值成功!\n单据号：2024030510")),
                 qPrintable(QStringLiteral("second message: ") + boxes->value(1)));
    check.expect(WaitFor([&] { return card->hasFocus(); }),
                 "the card box did not get the keyboard back after Yes");
    check.expect(
        Value(t, "SELECT User_ChuZhi FROM User_Info WHERE User_Card = '1001'").toDouble() ==
            10700.0,
        "the balance is not 10700");
    return check.result();
}

} // namespace

class TestLargeAmountX11 : public QObject
{
    Q_OBJECT
private slots:
    void keyboardOnly();
};

void TestLargeAmountX11::keyboardOnly()
{
    XvfbSession::Run(140, 60000);
}

XVFB_TEST_MAIN(TestLargeAmountX11, RunOnDisplay)

#include "tst_largeamount_x11_gui.moc"
