/*
 * Drives the main window's toolbar buttons against a test database that holds one member, 1001.
 * The first test clicks 建卡, 查询 and 会员 in turn. It checks that each one opens its window, that a
 * repeat click reuses the window already made, and that CloseMemberForms hides them. The second
 * test opens the list first, then edits the member from the query window, and checks that the
 * reopened list shows the new name in its single instance.
 */
#include "app/TMain.h"
#include "members/MemberFixture.h"
#include "members/MemberGui.h"
#include "members/TCreateCard.h"
#include "members/TMemberForm.h"
#include "members/TViewForm.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "widgets/DataGridWidget.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace MemberFixture;
using namespace MemberGui;

// The main window's 建卡, 查询 and 会员 open the member windows, each made
// once and kept for the run.
class TestMembersFromMain : public QObject
{
    Q_OBJECT
private slots:
    void commandsOpenMemberWindows();
    void editedFromQueryShowsInList();
};

void TestMembersFromMain::commandsOpenMemberWindows()
{
    TestDatabase t;
    t.loginAs();
    addMember(t.db, QStringLiteral("1001"), QStringLiteral("王建国"));
    TMain main(t.ctx);
    main.show();

    QTest::mouseClick(main.findChild<QToolButton *>(QStringLiteral("BtnCreateMemCard")),
                      Qt::LeftButton);
    auto *create = main.findChild<TCreateCard *>();
    QVERIFY(create);
    QVERIFY(create->isVisible());
    QTest::mouseClick(main.findChild<QToolButton *>(QStringLiteral("BtnCreateMemCard")),
                      Qt::LeftButton);
    // findChildren counts every TCreateCard under main, so 1 proves the second click brought back
    // the first window instead of adding another.
    QCOMPARE(main.findChildren<TCreateCard *>().size(), 1);

    QTest::mouseClick(main.findChild<QToolButton *>(QStringLiteral("BtnQuery")), Qt::LeftButton);
    auto *query = main.findChild<TViewForm *>();
    QVERIFY(query);
    QVERIFY(query->isVisible());

    // Starts at -1, so the comparison below fails if the modal handler never runs.
    int listed = -1;
    // Queued before the click because the list opens modally, and the click returns only after
    // this handler has read the grid and closed the window.
    onNextModal([&](QWidget *modal) {
        QCOMPARE(modal->objectName(), QStringLiteral("TMemberForm"));
        listed = modal->findChild<DataGridWidget *>(QStringLiteral("DBGrid1"))->rowCount();
        modal->close();
    });
    QTest::mouseClick(main.findChild<QToolButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    QCOMPARE(listed, 1);

    // The two windows are still children of main after this, so the checks look only at whether
    // they are visible.
    main.CloseMemberForms();
    QVERIFY(!create->isVisible());
    QVERIFY(!query->isVisible());
    QVERIFY(t.prompter.messages.isEmpty());
}

void TestMembersFromMain::editedFromQueryShowsInList()
{
    TestDatabase t;
    t.loginAs();
    addMember(t.db, QStringLiteral("1001"), QStringLiteral("王建国"));
    TMain main(t.ctx);
    main.show();
    // The list is made first, then the query window edits with the same dialog.
    onNextModal([](QWidget *modal) { modal->close(); });
    QTest::mouseClick(main.findChild<QToolButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    QTest::mouseClick(main.findChild<QToolButton *>(QStringLiteral("BtnQuery")), Qt::LeftButton);
    auto *query = main.findChild<TViewForm *>();
    query->ShowForCard(QStringLiteral("1001"));
    onNextModal([](QWidget *modal) {
        auto *name = modal->findChild<QLineEdit *>(QStringLiteral("Edit2"));
        name->clear();
        TypeText(name, QStringLiteral("Wang"));
        QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("BtnOk")), Qt::LeftButton);
    });
    // Opens the edit dialog modally; the handler queued above clears the name, types the new one
    // and confirms with BtnOk.
    QTest::mouseClick(query->findChild<QPushButton *>(QStringLiteral("btnModify")), Qt::LeftButton);
    QCOMPARE(t.prompter.messages, QStringList{MemberText::Saved});

    QString shown;
    onNextModal([&](QWidget *modal) {
        shown = modal->findChild<DataGridWidget *>(QStringLiteral("DBGrid1"))
                    ->value(0, QStringLiteral("姓名"))
                    .toString();
        modal->close();
    });
    QTest::mouseClick(main.findChild<QToolButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    QCOMPARE(shown, QStringLiteral("Wang"));
    // Still one list: the second 会员 click showed the window made before the edit, and it now shows
    // the saved name.
    QCOMPARE(main.findChildren<TMemberForm *>().size(), 1);
}

MEMBERPOS_TEST_MAIN(TestMembersFromMain)
#include "tst_members_main_gui.moc"
