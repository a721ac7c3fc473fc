#include "members/TFrmReplaceCard.h"
#include "members/TMemberForm.h"
#include "platform/qt/QtPrompter.h"
#include "support/GuiInput.h"
#include "support/TestDatabase.h"
#include "support/XvfbSession.h"
#include "widgets/DataGridWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

// 补卡 on a real X display (Xvfb, no window manager), the way a card
// scanner uses it: the member list's 补卡 opens the dialog with the focus in
// the new card box, the scanner types the number and Enter, Enter closes
// the success box, and the list shows the new card.

namespace
{

using XvfbSession::Key;
using XvfbSession::Type;
using XvfbSession::WaitFor;
using XvfbSession::Xdotool;

// Runs inside the X session: exit code 0 when the card was replaced with
// the keyboard alone.
int RunOnDisplay(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TestDatabase t(TestDatabase::Content::Demo);
    t.loginAs();
    QtPrompter prompter;
    AppContext ctx(t.db, t.session, prompter, t.clock, t.files, t.urls);
    TMemberForm list(ctx);
    if (!XvfbSession::ShowActive(list, "the member list"))
        return 3;
    auto *grid = list.findChild<DataGridWidget *>(QStringLiteral("DBGrid1"));
    ClickRow(grid, 0); // the newest card, 1008 黄磊
    const qint64 member = grid->currentValue(QStringLiteral("序号")).toLongLong();
    TFrmReplaceCard *dialog = list.replaceDialog();
    auto *newCard = dialog->findChild<QLineEdit *>(QStringLiteral("edt_NewCard"));

    // The scanner's keys once the dialog has the keyboard; then Enter in
    // the success box.
    bool scanned = false;
    bool successBox = false;
    QTimer keys;
    QObject::connect(&keys, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!scanned && modal == dialog && dialog->isActiveWindow() && newCard->hasFocus()) {
            scanned = true;
            Type(QStringLiteral("99080001"));
            Key(QStringLiteral("Return"));
        } else if (scanned && modal && modal != dialog && modal->isActiveWindow() && !successBox) {
            successBox = modal;
            Key(QStringLiteral("Return"));
        }
    });
    keys.start(50);
    QTimer::singleShot(0, &list, [&] {
        list.findChild<QPushButton *>(QStringLiteral("BtnReplaceCard"))->click();
    });

    const auto card = [&] {
        return t
            .value(QStringLiteral("SELECT User_Card FROM User_Info WHERE User_ID = ?"), {member})
            .toString();
    };
    if (!WaitFor([&] { return card() == QLatin1String("99080001") && !dialog->isVisible(); })) {
        qWarning("the card was not replaced: card '%s', box '%s', dialog shown %d",
                 qPrintable(card()), qPrintable(newCard->text()), int(dialog->isVisible()));
        return 1;
    }
    keys.stop();
    XvfbSession::Checks checks;
    checks.expect(successBox, "no success box was shown");
    checks.expect(grid->value(0, QStringLiteral("卡号")).toString() == QLatin1String("99080001"),
                  "the list does not show the new card");
    checks.expect(t.value(QStringLiteral("SELECT COUNT(*) FROM TblCardReplace")).toInt() == 1,
                  "not exactly one replacement");
    return checks.result();
}

} // namespace

class TestReplaceCardX11 : public QObject
{
    Q_OBJECT
private slots:
    void scannerReplacesCard();
};

void TestReplaceCardX11::scannerReplacesCard()
{
    XvfbSession::Run(210, 60000);
}

XVFB_TEST_MAIN(TestReplaceCardX11, RunOnDisplay)

#include "tst_replacecard_x11_gui.moc"
