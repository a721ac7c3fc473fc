#include "countcards/TFrmAddCardCount.h"
#include "countcards/TopUpFixture.h"
#include "platform/qt/QtPrompter.h"
#include "support/TestDatabase.h"
#include "support/XvfbSession.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <memory>

// The count top-up window on a real X display (Xvfb, no window manager),
// used with the keyboard only: a card that is not on file (the message box
// closed with Enter), then the right card, Enter, Tab to the item, Down,
// the count and the amount with Enter between, Tab to 确定 and Enter, Enter
// in the confirmation; then a second customer at once, the item still
// chosen. The keys must reach the controls the window puts the focus in,
// also after a message box; the offscreen platform cannot show that.

using namespace TopUpFixture;

namespace
{

using XvfbSession::Key;
using XvfbSession::Type;
using XvfbSession::WaitFor;
using XvfbSession::Xdotool;

// Presses Enter in the next message box once it has the keyboard; its
// text goes to `seen` when given.
void CloseWithEnter(QString *seen = nullptr)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, seen] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || !box->isActiveWindow())
            return;
        if (auto *message = qobject_cast<QMessageBox *>(box); message && seen)
            *seen = message->text();
        Key(QStringLiteral("Return"));
        timer->stop();
        timer->deleteLater();
    });
    timer->start(50);
}

// Runs inside the X session (QT_QPA_PLATFORM=xcb): exit code 0 when the
// top-up was made with the keyboard alone.
int RunOnDisplay(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TestDatabase t;
    t.loginAs();
    const Ids ids = Fill(t.db);
    QtPrompter prompter;
    AppContext ctx(t.db, t.session, prompter, t.clock, t.files, t.urls);
    TFrmAddCardCount form(ctx);
    if (!XvfbSession::ShowActive(form, "the window"))
        return 3;
    auto *card = form.findChild<QLineEdit *>(QStringLiteral("edtUserCard"));
    auto *items = form.findChild<QComboBox *>(QStringLiteral("cbServiceName"));
    auto *count = form.findChild<QLineEdit *>(QStringLiteral("edtAddCount"));
    auto *ok = form.findChild<QPushButton *>(QStringLiteral("btnOk"));

    // A card not on file: the message, then the card box again with its
    // text selected, so the next card typed replaces it.
    Type(QStringLiteral("9999"));
    CloseWithEnter();
    Key(QStringLiteral("Return"));
    if (!WaitFor([&] { return !QApplication::activeModalWidget() && card->hasFocus(); })) {
        qWarning("the card box did not get the keyboard back after the message");
        return 1;
    }
    QTest::qWait(200);
    Type(QStringLiteral("1001"));
    Key(QStringLiteral("Return"));
    if (!WaitFor([&] { return card->text() == QLatin1String("1001"); })) {
        qWarning("the card box holds '%s'", qPrintable(card->text()));
        return 1;
    }
    Key(QStringLiteral("Tab"), 3);
    if (!WaitFor([&] { return items->hasFocus(); })) {
        qWarning("Tab did not reach the item list");
        return 1;
    }
    // The second item, 按摩.
    Key(QStringLiteral("Down"), 2);
    Key(QStringLiteral("Tab"));
    if (!WaitFor([&] { return count->hasFocus() && items->currentIndex() == 1; })) {
        qWarning("the item was not chosen");
        return 1;
    }
    // Enter goes from count to amount to points to the remark, and tops up
    // from there; Tab reaches 确定 too.
    Type(QStringLiteral("5"));
    Key(QStringLiteral("Return"));
    Type(QStringLiteral("40"));
    Key(QStringLiteral("Return"), 2);
    if (!WaitFor(
            [&] { return form.findChild<QLineEdit *>(QStringLiteral("edtMemo"))->hasFocus(); })) {
        qWarning("Enter did not reach the remark");
        return 1;
    }
    Key(QStringLiteral("Tab"));
    if (!WaitFor([&] { return ok->hasFocus(); })) {
        qWarning("Tab did not reach 确定");
        return 1;
    }
    // 确定, and Enter closes the confirmation.
    QString confirmed;
    CloseWithEnter(&confirmed);
    Key(QStringLiteral("Return"));
    const auto uses = [&](qint64 member) {
        return t
            .value(QStringLiteral("SELECT FEnabledCount FROM TblAddCardCount WHERE FUserID = ? "
                                  "AND FServiceID = ?"),
                   {member, ids.massage})
            .toInt();
    };
    if (!WaitFor([&] {
            return uses(ids.wang) == 5 && !QApplication::activeModalWidget() && card->hasFocus();
        })) {
        qWarning("the top-up did not go through: %d uses", uses(ids.wang));
        return 1;
    }
    CountTopUpResult stored;
    stored.uses = {0, 5};
    if (confirmed != CountTopUp::DoneMessage(QStringLiteral("按摩"), stored)) {
        qWarning("the confirmation read '%s'", qPrintable(confirmed));
        return 1;
    }
    // At once the next customer: card, Enter, Tab to the item - still
    // 按摩 - on to the count; Enter from box to box and in the remark.
    QTest::qWait(200);
    Type(QStringLiteral("1002"));
    Key(QStringLiteral("Return"));
    Key(QStringLiteral("Tab"), 4);
    if (!WaitFor([&] { return count->hasFocus(); })) {
        qWarning("Tab did not reach the count box");
        return 1;
    }
    Type(QStringLiteral("2"));
    Key(QStringLiteral("Return"));
    Type(QStringLiteral("20"));
    Key(QStringLiteral("Return"), 2);
    CloseWithEnter(&confirmed);
    Key(QStringLiteral("Return"));
    if (!WaitFor([&] { return uses(ids.li) == 2 && !QApplication::activeModalWidget(); })) {
        qWarning("the second top-up did not go through: %d uses", uses(ids.li));
        return 1;
    }
    stored.uses = {0, 2};
    if (items->currentText() != QStringLiteral("按摩") ||
        confirmed != CountTopUp::DoneMessage(QStringLiteral("按摩"), stored)) {
        qWarning("after the second top-up: item %s, confirmation '%s'",
                 qPrintable(items->currentText()), qPrintable(confirmed));
        return 1;
    }
    return 0;
}

} // namespace

class TestCountTopUpX11 : public QObject
{
    Q_OBJECT
private slots:
    void keyboardOnly();
};

void TestCountTopUpX11::keyboardOnly()
{
    XvfbSession::Run(150, 60000);
}

XVFB_TEST_MAIN(TestCountTopUpX11, RunOnDisplay)

#include "tst_counttopup_x11_gui.moc"
