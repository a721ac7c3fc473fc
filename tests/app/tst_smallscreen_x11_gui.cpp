#include "app/TMain.h"
#include "countcards/TFrmCardCountStatics.h"
#include "members/TViewForm.h"
#include "support/TestDatabase.h"
#include "support/XvfbSession.h"
#include "widgets/FormWidget.h"
#include "widgets/ScreenFit.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// The widest windows on the smallest screen a shop uses, 1024x768 (Xvfb,
// no window manager): 查询 and 计次统计 lie inside the screen with their
// controls at full size, and the main tool bar shows its last button,
// 退出, without the overflow arrow.

namespace
{

// True when `form` lies inside the screen's free area and its layout was
// not squeezed below what it needs.
bool FitsTheScreen(const QWidget &form, const char *what)
{
    const QRect area = form.screen()->availableGeometry();
    const bool inside = area.contains(form.frameGeometry());
    const bool whole = form.width() >= form.minimumSizeHint().width() &&
                       form.height() >= form.minimumSizeHint().height();
    if (!inside || !whole)
        qWarning("%s: %dx%d at %d,%d on %dx%d (it needs %dx%d)", what, form.width(), form.height(),
                 form.x(), form.y(), area.width(), area.height(), form.minimumSizeHint().width(),
                 form.minimumSizeHint().height());
    return inside && whole;
}

// True when `control` is shown and lies wholly inside `form`.
bool ShownWhole(const QWidget &form, const QWidget *control)
{
    if (!control->isVisible())
        return false;
    const QRect at(control->mapTo(&form, QPoint(0, 0)), control->size());
    return form.rect().contains(at);
}

int RunOnDisplay(int argc, char *argv[])
{
    QApplication app(argc, argv);
    UseProgramFont();
    TestDatabase t(TestDatabase::Content::Demo);
    t.loginAs();
    XvfbSession::Checks checks;
    const QSize screen = app.primaryScreen()->size();
    checks.expect(screen == QSize(1024, 768), "the display is not 1024x768");

    TViewForm query(t.ctx);
    query.show();
    CenterOnScreen(&query);
    checks.expect(QTest::qWaitForWindowExposed(&query), "查询 was not shown");
    checks.expect(FitsTheScreen(query, "查询"), "查询 does not fit 1024x768");
    for (const char *name : {"btnClose", "btnExcel", "btnModify"})
        checks.expect(ShownWhole(query, query.findChild<QPushButton *>(QLatin1String(name))), name);
    query.close();

    TFrmCardCountStatics counts(t.ctx);
    counts.show();
    CenterOnScreen(&counts);
    checks.expect(QTest::qWaitForWindowExposed(&counts), "计次统计 was not shown");
    checks.expect(FitsTheScreen(counts, "计次统计"), "计次统计 does not fit 1024x768");
    for (const char *name : {"btnClose", "btnStatics", "BitBtn1"})
        checks.expect(ShownWhole(counts, counts.findChild<QPushButton *>(QLatin1String(name))),
                      name);
    counts.close();

    TMain main(t.ctx);
    main.ShowMain();
    checks.expect(QTest::qWaitForWindowExposed(&main), "the main window was not shown");
    checks.expect(main.width() <= 1024, "the main window is wider than the screen");
    QTest::qWait(100);
    checks.expect(ShownWhole(main, main.BtnExit), "退出 is not shown on the tool bar");
    const auto *bar = main.findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    for (const QToolButton *arrow : bar->findChildren<QToolButton *>())
        checks.expect(arrow->objectName() != QLatin1String("qt_toolbar_ext_button") ||
                          !arrow->isVisible(),
                      "the tool bar hides buttons behind its arrow");
    // The menu's 【退出】 too, without the menu bar's arrow.
    QMenuBar *menu = main.menuBar();
    const auto *exit = main.findChild<QAction *>(QStringLiteral("MnuExit"));
    checks.expect(exit && menu->actionGeometry(const_cast<QAction *>(exit)).right() < menu->width(),
                  "【退出】 lies beyond the menu bar");
    for (const QToolButton *arrow : menu->findChildren<QToolButton *>())
        checks.expect(!arrow->isVisible(), "the menu bar hides items behind its arrow");
    main.hide();
    return checks.result();
}

} // namespace

class TestSmallScreenX11 : public QObject
{
    Q_OBJECT
private slots:
    void widestWindowsFit();
};

void TestSmallScreenX11::widestWindowsFit()
{
    XvfbSession::Run(260, 60000);
}

XVFB_TEST_MAIN(TestSmallScreenX11, RunOnDisplay)

#include "tst_smallscreen_x11_gui.moc"
