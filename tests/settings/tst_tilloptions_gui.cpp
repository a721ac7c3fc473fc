// The settings dialog of a till: on a server the till's own settings (its
// store, sale mode, receipt printer and drawer) are marked as such and
// saved in its memberpos.ini; on the file the page is as it always was.
// The window tests run on the file; run this one with
// MEMBERPOS_TEST_ENGINE=postgres to see the server's form (and with
// MEMBERPOS_TEST_GRAB=<folder> to keep pictures of the pages).

#include "settings/TOptionForm.h"
#include "settings/TillSettings.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

namespace
{

// Keeps a picture of `w` when MEMBERPOS_TEST_GRAB names a folder.
void Grab(QWidget *w, const QString &name)
{
    const QString folder = qEnvironmentVariable("MEMBERPOS_TEST_GRAB");
    if (!folder.isEmpty())
        w->grab().save(QDir(folder).filePath(name + ".png"));
}

// Makes `folder` the working folder for the life of the object.
struct WorkingFolder {
    QString previous = QDir::currentPath();
    explicit WorkingFolder(const QString &folder) { QDir::setCurrent(folder); }
    ~WorkingFolder() { QDir::setCurrent(previous); }
};

} // namespace

class TestTillOptions : public QObject
{
    Q_OBJECT
private slots:
    void tillSettingsOnTheirPages();
};

void TestTillOptions::tillSettingsOnTheirPages()
{
    TestDatabase t(TestDatabase::Content::Demo);
    t.loginAs();
    WorkingFolder here(t.folder());
    const QString ini = t.folder() + "/memberpos.ini";
    const qint64 store =
        t.value("SELECT MAX(StoreID) FROM SL_Store WHERE StoreShow = '1'").toLongLong();
    QVERIFY(store > 0);

    TOptionForm form(t.ctx);
    form.resize(760, 620);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const bool server = t.onServer();
    // Shown or hidden with its page.
    QCOMPARE(!form.gbTill->isHidden(), server);
    QCOMPARE(!form.lblTillPrinter->isHidden(), server);
    form.PageControl1->setCurrentWidget(form.gbTill->parentWidget());
    if (!server) {
        form.BitBtn1->click();
        QCOMPARE(t.prompter.last(), QString("设置成功!"));
        QVERIFY(!QFile::exists(ini));
        return;
    }
    // The stores, "none" first; the till's store chosen and saved.
    QCOMPARE(form.cbTillStore->itemData(0).toInt(), 0);
    const int index = form.cbTillStore->findData(int(store));
    QVERIFY(index > 0);
    form.cbTillStore->setCurrentIndex(index);
    Grab(&form, "settings-basic-server");
    form.BitBtn1->click();
    QCOMPARE(t.prompter.last(), QString("设置成功!"));
    QCOMPARE(t.session.till.storeId, int(store));
    QCOMPARE(TillSettings::Read(ini, TillSettings()).storeId, int(store));

    form.PageControl1->setCurrentWidget(form.gbReceiptPrinter->parentWidget());
    form.rbPrinterNetwork->setChecked(true);
    form.edtPrinterHost->setText("10.0.0.77");
    form.edtPrinterPort->setText("9100");
    Grab(&form, "settings-print-server");
    form.BitBtn2->click();
    QCOMPARE(t.prompter.last(), QString("设置成功！"));
    const TillSettings saved = TillSettings::Read(ini, TillSettings());
    QCOMPARE(saved.printer.target, ReceiptTarget::Network);
    QCOMPARE(saved.printer.host, QString("10.0.0.77"));
    // The shared row keeps the shop's printer.
    QVERIFY(t.value("SELECT FPrinterHost FROM DataSeting").toString() != "10.0.0.77");

    // Shown again: what the till saved, whatever store a count-card
    // window picked meanwhile for this run.
    t.session.till.storeId = 0;
    form.hide();
    form.show();
    QCOMPARE(form.cbTillStore->currentData().toInt(), int(store));
    QCOMPARE(form.edtPrinterHost->text(), QString("10.0.0.77"));
}

MEMBERPOS_TEST_MAIN(TestTillOptions)
#include "tst_tilloptions_gui.moc"
