#include "app/AppSetup.h"
#include "backup/DatabaseRestore.h"
#include "platform/qt/QtFileDialogs.h"
#include "platform/qt/QtTranslations.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QProcess>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>
#include <functional>

namespace
{

// What the detail view of a file dialog shows: each listed file's name
// with the texts of its columns, joined by "|"; "cut:" before a text its
// column is too narrow for.
QStringList listedRows(QFileDialog *dialog)
{
    QStringList rows;
    const auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view)
        return {QStringLiteral("<no detail view>")};
    const QAbstractItemModel *model = view->model();
    const QModelIndex folder = view->rootIndex();
    const QFontMetrics metrics(view->font());
    for (int r = 0; r < model->rowCount(folder); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(folder); ++c) {
            // A text its column cuts is marked (the name's column holds its icon too).
            const QString text = model->index(r, c, folder).data().toString();
            const int room = view->header()->sectionSize(c) - (c == 0 ? 40 : 8);
            cells << (metrics.horizontalAdvance(text) > room ? QStringLiteral("cut:") : QString()) +
                         text;
        }
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

// Runs `open` (which shows a modal file dialog) and closes the dialog once
// it has listed its folder, as an operator who looks and cancels would.
void showAndCancel(const std::function<void()> &open, QStringList *buttonTexts = nullptr,
                   QStringList *rows = nullptr, const QString &folder = QString())
{
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // The operator goes to the folder to look at.
        if (!folder.isEmpty())
            dialog->setDirectory(folder);
        // Let the file system model list the folder (its gatherer thread
        // reads each entry) before the dialog goes.
        QTest::qWait(1500);
        if (buttonTexts) {
            for (const QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>())
                for (const QAbstractButton *b : box->buttons())
                    *buttonTexts << b->text();
        }
        if (rows)
            *rows = listedRows(dialog);
        dialog->reject();
    });
    timer.start(100);
    open();
}

// The sqlite3 shell: another program that opens the file and closes it.
QString shell(const QString &file, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file, sql});
    if (!p.waitForFinished(20000))
        return QStringLiteral("<sqlite3 did not finish>");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed() +
           QString::fromUtf8(p.readAllStandardError()).trimmed();
}

} // namespace

class TestQtFileDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void dialogsLeaveTheDatabaseLocksAlone_data();
    void dialogsLeaveTheDatabaseLocksAlone();
    void dialogsSpeakChinese();
    void datesAreChineseWhateverTheSystemLocale();
    void restoreChooserListsBackupsOnly();
};

void TestQtFileDialogs::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        QFAIL("the sqlite3 shell is needed (./test.sh installs it)");
    QVERIFY2(InstallQtTranslations(), "Qt's Chinese translations are not installed");
}

void TestQtFileDialogs::dialogsLeaveTheDatabaseLocksAlone_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("save") << 0;
    QTest::newRow("open") << 1;
    QTest::newRow("folder") << 2;
}

void TestQtFileDialogs::dialogsLeaveTheDatabaseLocksAlone()
{
    QFETCH(int, kind);
    TestDatabase t;
    const QString wal = t.file() + QStringLiteral("-wal");
    t.db.exec("INSERT INTO SL_Store (StoreName, StoreShow) VALUES ('前台一', '1')");
    QVERIFY(QFile::exists(wal));

    // The save and open dialogs start in the working folder.
    const QString before = QDir::currentPath();
    QDir::setCurrent(t.folder());
    QtFileDialogs dialogs;
    showAndCancel([&] {
        if (kind == 0)
            dialogs.saveFileName(QStringLiteral("保存"));
        else if (kind == 1)
            dialogs.openFileName(QStringLiteral("打开"), QStringLiteral("*"));
        else
            dialogs.folder(QStringLiteral("选择文件夹"), t.folder());
    });
    QDir::setCurrent(before);

    // Another program opens and closes the file while we run: our write-ahead
    // log must stay, and what we write afterwards must reach that program.
    QCOMPARE(shell(t.file(), "SELECT COUNT(*) FROM SL_Store WHERE StoreName = '前台一'"),
             QStringLiteral("1"));
    QVERIFY2(QFile::exists(wal), "the running program's -wal was deleted");
    t.db.exec("INSERT INTO SL_Store (StoreName, StoreShow) VALUES ('前台二', '1')");
    QCOMPARE(shell(t.file(), "SELECT COUNT(*) FROM SL_Store WHERE StoreName = '前台二'"),
             QStringLiteral("1"));
}

void TestQtFileDialogs::dialogsSpeakChinese()
{
    QtFileDialogs dialogs;
    QStringList texts;
    showAndCancel([&] { dialogs.folder(QStringLiteral("选择文件夹"), QDir::tempPath()); }, &texts);
    QVERIFY(!texts.isEmpty());
    QVERIFY2(texts.contains(QStringLiteral("取消")), qPrintable(texts.join('|')));
}

void TestQtFileDialogs::datesAreChineseWhateverTheSystemLocale()
{
    // The tests run under LC_ALL=C.UTF-8, a system locale of English dates.
    SetUpApplication();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("202612130930"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    const QDateTime stamp(QDate(2026, 12, 13), QTime(9, 30));
    QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    f.close();

    QtFileDialogs dialogs;
    QStringList rows;
    showAndCancel(
        [&] { dialogs.openFileName(QStringLiteral("打开"), QStringLiteral("所有文件 (*)")); },
        nullptr, &rows, dir.path());
    QCOMPARE(rows.size(), 1);
    const QStringList cells = rows.first().split(QLatin1Char('|'));
    QCOMPARE(cells.first(), QStringLiteral("202612130930"));
    QVERIFY2(cells.contains(QStringLiteral("2026-12-13 09:30")), qPrintable(rows.first()));
    // No English word (a month, "bytes", "File") in any column.
    QVERIFY2(!rows.first().contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}"))),
             qPrintable(rows.first()));
}

void TestQtFileDialogs::restoreChooserListsBackupsOnly()
{
    // A backup folder as a shop has it: the live database beside its backups.
    QTemporaryDir dir;
    for (const char *name : {"BNA_Member.dll", "BNA_Member.dll-wal", "BNA_Member.dll-shm",
                             "202612130930", "BNA_Member-auto-20261213-090000.db",
                             "BNA_Member-before-restore-20261213-100000.db", "说明.txt"}) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QtFileDialogs dialogs;
    QStringList rows;
    showAndCancel(
        [&] {
            dialogs.openFileName(QStringLiteral("请选择要恢复的备份文件"),
                                 DatabaseRestore::BackupFileFilter());
        },
        nullptr, &rows, dir.path());
    QStringList names;
    for (const QString &row : rows)
        names << row.section(QLatin1Char('|'), 0, 0);
    QCOMPARE(names, (QStringList{"202612130930", "BNA_Member-auto-20261213-090000.db",
                                 "BNA_Member-before-restore-20261213-100000.db"}));
}

MEMBERPOS_TEST_MAIN(TestQtFileDialogs)
#include "tst_qtfiledialogs_gui.moc"
