#include "countcards/ConsumptionFixture.h"
#include "countcards/TFrmCountCardSale.h"
#include "platform/qt/QtPrompter.h"
#include "support/TestDatabase.h"
#include "support/XvfbSession.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QtTest>
#include <functional>
#include <memory>

// The count consumption window on a real X display (Xvfb, no window
// manager), used with the keyboard only: card, Enter, a scanner's code,
// Enter, Enter to confirm, and Enter in each message box. The keys must
// reach the boxes the window puts the focus in, also after a message box;
// the offscreen platform cannot show that.

namespace
{

using XvfbSession::Key;
using XvfbSession::Type;
using XvfbSession::WaitFor;
using XvfbSession::Xdotool;

// Presses Enter in each of the next `boxes` message boxes, once the box
// has the keyboard.
void CloseWithEnter(int boxes)
{
    auto *timer = new QTimer;
    auto left = std::make_shared<int>(boxes);
    auto last = std::make_shared<QPointer<QWidget>>();
    QObject::connect(timer, &QTimer::timeout, [timer, left, last] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || box == *last || !box->isActiveWindow())
            return;
        *last = box;
        Key(QStringLiteral("Return"));
        if (--*left == 0) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(50);
}

// Runs inside the X session (QT_QPA_PLATFORM=xcb): exit code 0 when both
// consumptions were made with the keyboard alone.
int RunOnDisplay(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TestDatabase t;
    t.loginAs();
    ConsumptionFixture f(t.db);
    QtPrompter prompter;
    AppContext ctx(t.db, t.session, prompter, t.clock, t.files, t.urls);
    TFrmCountCardSale form(ctx);
    if (!XvfbSession::ShowActive(form, "the window"))
        return 3;
    auto *code = form.findChild<QLineEdit *>(QStringLiteral("edtServiceCard"));
    auto *count = form.findChild<QLineEdit *>(QStringLiteral("edtSaleCount"));
    auto *person = form.findChild<QComboBox *>(QStringLiteral("cbSalePerson"));
    auto *store = form.findChild<QComboBox *>(QStringLiteral("cbStore"));
    const auto left = [&] { return ConsumptionFixture::left(t.db, f.lin, f.wash); };

    Type(QStringLiteral("2001"));
    Key(QStringLiteral("Return"));
    if (!WaitFor([&] { return code->hasFocus(); })) {
        qWarning("Enter in the card box did not load the member");
        return 1;
    }
    Type(QStringLiteral("X01"));
    Key(QStringLiteral("Return"));
    if (!WaitFor(
            [&] { return count->hasFocus() && count->selectedText() == QLatin1String("1"); })) {
        qWarning("Enter in the code box did not scan the item");
        return 1;
    }
    // Nobody chosen yet: the messages send the keyboard to the two lists.
    CloseWithEnter(1);
    Key(QStringLiteral("Return"));
    if (!WaitFor([&] { return person->hasFocus(); })) {
        qWarning("the shop assistant list did not get the keyboard");
        return 1;
    }
    Key(QStringLiteral("Down"));
    Key(QStringLiteral("shift+Tab"));
    CloseWithEnter(1);
    Key(QStringLiteral("Return"));
    if (!WaitFor([&] { return store->hasFocus() && person->currentIndex() == 0; })) {
        qWarning("the store list did not get the keyboard");
        return 1;
    }
    Key(QStringLiteral("Down"));
    Key(QStringLiteral("shift+Tab"));
    Key(QStringLiteral("shift+Tab"));
    if (!WaitFor([&] { return count->hasFocus() && store->currentIndex() == 0; })) {
        qWarning("shift+Tab did not lead back to the count box");
        return 1;
    }
    // Enter confirms; Enter answers 是 to going on.
    CloseWithEnter(1);
    Key(QStringLiteral("Return"));
    if (!WaitFor([&] { return left() == 2 && code->hasFocus(); }, 8000)) {
        qWarning("the first consumption did not go through: %d left", left());
        return 1;
    }
    // The next round: code, Enter, count, Enter, and 是 again.
    QTest::qWait(300);
    Type(QStringLiteral("X01"));
    Key(QStringLiteral("Return"));
    if (!WaitFor(
            [&] { return count->hasFocus() && count->selectedText() == QLatin1String("1"); })) {
        qWarning("keys typed after the question were lost: code box '%s'",
                 qPrintable(code->text()));
        return 1;
    }
    Type(QStringLiteral("2"));
    CloseWithEnter(1);
    Key(QStringLiteral("Return"));
    if (!WaitFor([&] { return left() == 0 && code->hasFocus(); }, 8000)) {
        qWarning("the second consumption did not go through: %d left", left());
        return 1;
    }
    // Closed (Escape) and opened again: the shop assistant and store of
    // this till are still chosen, so card, Enter, code, Enter, Enter books
    // at once, and 否 closes the question.
    Key(QStringLiteral("Escape"));
    if (!WaitFor([&] { return !form.isVisible(); })) {
        qWarning("Escape did not close the window");
        return 1;
    }
    if (!XvfbSession::ShowActive(form, "the window shown again"))
        return 3;
    if (person->currentIndex() != 0 || store->currentIndex() != 0) {
        qWarning("the choices were forgotten: %d, %d", person->currentIndex(),
                 store->currentIndex());
        return 1;
    }
    QTest::qWait(200);
    Type(QStringLiteral("2003"));
    Key(QStringLiteral("Return"));
    if (!WaitFor([&] { return code->hasFocus(); })) {
        qWarning("Enter in the card box did not load the member after reopening");
        return 1;
    }
    Type(QStringLiteral("X02"));
    Key(QStringLiteral("Return"));
    if (!WaitFor([&] { return count->hasFocus(); })) {
        qWarning("Enter in the code box did not scan the item after reopening");
        return 1;
    }
    CloseWithEnter(1);
    Key(QStringLiteral("Return"));
    if (!WaitFor([&] { return ConsumptionFixture::left(t.db, f.zhou2, f.massage) == 3; }, 8000)) {
        qWarning("the consumption after reopening was refused");
        return 1;
    }
    return 0;
}

} // namespace

class TestCountCardSaleX11 : public QObject
{
    Q_OBJECT
private slots:
    void keyboardOnly();
};

void TestCountCardSaleX11::keyboardOnly()
{
    XvfbSession::Run(170, 60000);
}

XVFB_TEST_MAIN(TestCountCardSaleX11, RunOnDisplay)

#include "tst_countcardsale_x11_gui.moc"
