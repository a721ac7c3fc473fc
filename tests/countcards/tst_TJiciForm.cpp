/*
 * Checks the count-card launcher by showing it and reading its children: the visible tool buttons
 * in left-to-right order with their object names, captions and sizes, the one hidden button, and
 * two status labels. The other two cases spy on windowRequested while clicking buttons. Each of
 * the seven launching buttons must emit its own object name, in click order, while the form stays
 * open. BitBtn9 must hide the form and emit nothing.
 */
#include "countcards/TJiciForm.h"
#include "support/GuiInput.h"
#include "support/TestRunner.h"

#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

// The count-card launcher: its buttons in their order, the hidden refund
// button, what each asks for, and 退出计次.
class TestJiciForm : public QObject
{
    Q_OBJECT
private slots:
    void buttonsInOrder();
    void buttonsAskForTheirWindows();
    void quitClosesOnlyTheLauncher();
};

void TestJiciForm::buttonsInOrder()
{
    TJiciForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("计次卡"));
    QList<QToolButton *> shown;
    // Only visible buttons are collected; BitBtn3 exists but is hidden, so it drops out here and
    // is checked on its own below.
    for (QToolButton *b : form.findChildren<QToolButton *>()) {
        if (b->isVisible())
            shown << b;
    }
    // findChildren gives no layout order, so sorting by x turns the list into the left-to-right
    // order a user sees.
    std::sort(shown.begin(), shown.end(),
              [](QToolButton *a, QToolButton *b) { return a->x() < b->x(); });
    QStringList captions;
    for (QToolButton *b : shown) {
        captions << b->objectName() + QLatin1Char('=') + b->text();
        QCOMPARE(b->size(), QSize(62, 66));
    }
    QCOMPARE(captions, (QStringList{"BitBtn1=建卡", "BitBtn2=计次消费", "BitBtn4=计次查询",
                                    "BitBtn5=会员", "BitBtn6=充次", "BitBtn7=计次项目",
                                    "BitBtn8=计次统计", "BitBtn9=退出计次"}));
    QVERIFY(!FindControl<QToolButton>(&form, "BitBtn3")->isVisible());
    QCOMPARE(FindControl<QToolButton>(&form, "BitBtn3")->text(), QStringLiteral("计次退货"));
    QCOMPARE(shown.first()->x(), 8);
    QCOMPARE(FindControl<QLabel>(&form, "StatusPanel2")->text(), QStringLiteral(" 计次卡"));
    QCOMPARE(FindControl<QLabel>(&form, "StatusPanel3")->text(),
             QStringLiteral(" 百纳会员管理软件"));
}

void TestJiciForm::buttonsAskForTheirWindows()
{
    TJiciForm form;
    form.show();
    // The spy is attached after show(), so it records only the clicks below.
    QSignalSpy asked(&form, &TJiciForm::windowRequested);
    const QStringList names = {"BitBtn1", "BitBtn2", "BitBtn4", "BitBtn5",
                               "BitBtn6", "BitBtn7", "BitBtn8"};
    for (const QString &name : names)
        QTest::mouseClick(FindControl<QToolButton>(&form, qPrintable(name)), Qt::LeftButton);
    QStringList got;
    for (const QList<QVariant> &signal : asked)
        got << signal.at(0).toString();
    QCOMPARE(got, names);
    QVERIFY(form.isVisible()); // the launcher stays open
}

void TestJiciForm::quitClosesOnlyTheLauncher()
{
    TJiciForm form;
    form.show();
    QSignalSpy asked(&form, &TJiciForm::windowRequested);
    QTest::mouseClick(FindControl<QToolButton>(&form, "BitBtn9"), Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QCOMPARE(asked.count(), 0);
}

MEMBERPOS_TEST_MAIN(TestJiciForm)
#include "tst_TJiciForm.moc"
