// The About box: title and version lines; the contact lines only with a greeting.

#include "app/TAboutUS.h"
#include "context/AppInfo.h"
#include "support/TestRunner.h"

#include <QLabel>
#include <QtTest>

class TestTAboutUS : public QObject
{
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
};

void TestTAboutUS::lines_data()
{
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<bool>("contacts");
    QTest::newRow("the program's greeting") << AppInfo::StatusText << true;
    // An empty status text stands for no greeting: ShowInfo must then hide the contact labels,
    // although their text stays set.
    QTest::newRow("no greeting") << "" << false;
}

void TestTAboutUS::lines()
{
    QFETCH(QString, statusText);
    QFETCH(bool, contacts);
    TAboutUS about;
    about.show();
    QCOMPARE(about.windowTitle(), QString("关于我们"));
    QCOMPARE(about.Label1->text(), AppInfo::AppTitle);
    QCOMPARE(about.Label2->text(), AppInfo::VersionText);
    QVERIFY(!about.Label3->text().isEmpty());
    // This is checked before ShowInfo, so a hidden Label4 afterwards can only come from ShowInfo
    // and not from how the form starts.
    QVERIFY(about.Label4->isVisible());
    about.ShowInfo(statusText);
    for (QLabel *l : {about.Label4, about.Label5, about.Label6}) {
        QCOMPARE(l->isVisible(), contacts);
        QVERIFY(!l->text().isEmpty());
    }
    // Label3 is not one of the contact lines and stays shown in both rows.
    QVERIFY(about.Label3->isVisible());
}

MEMBERPOS_TEST_MAIN(TestTAboutUS)
#include "tst_TAboutUS.moc"
