/*
 * Builds the restore window and runs a restore from it, along one of two paths chosen by where the
 * open database lives. For a local SQLite file, 浏览 checks the chosen backup with
 * DatabaseRestore::CheckBackup and shows its summary. Start then re-checks it if the file changed,
 * asks for confirmation, emits aboutToRestore and lets DatabaseRestore::Run save a safety copy and
 * replace the database. For a server, only pg_restore's presence is checked, and start restores
 * into an empty database the operator names, leaving the working one as it is.
 */
#include "backup/TFrmRestoreDatabase.h"

#include "backup/AutoBackup.h"
#include "backup/DatabaseBackup.h"
#include "backup/DatabaseRestore.h"
#include "backup/ServerBackup.h"
#include "backup/TFrmBackupDatabase.h"

#include "widgets/FormWidget.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{

// Turns a sound backup's summary into the lines shown in the window and repeated in the
// confirmation; a backup without sales shows a placeholder instead of an empty value.
QString Describe(const BackupSummary &summary)
{
    return QStringLiteral("备份时间：%1\n会员：%2 人　　销售：%3 笔\n最后一笔销售：%4")
        .arg(summary.modified.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
        .arg(summary.members)
        .arg(summary.sales)
        .arg(summary.latestSale.isEmpty() ? QStringLiteral("（没有销售）") : summary.latestSale);
}

} // namespace

TFrmRestoreDatabase::TFrmRestoreDatabase(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFrmRestoreDatabase"));
    setWindowTitle(QStringLiteral("数据恢复"));

    auto *group = new QGroupBox(QStringLiteral("  恢 复  "), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *fileLabel = new QLabel(QStringLiteral("请选择备份文件："), group);
    edt_RestoreFile = new QLineEdit(group);
    edt_RestoreFile->setObjectName(QStringLiteral("edt_RestoreFile"));
    edt_RestoreFile->setReadOnly(true);
    edt_RestoreFile->setMinimumWidth(340);
    BtnBrowse = new QPushButton(QStringLiteral(" 浏览 "), group);
    BtnBrowse->setObjectName(QStringLiteral("BtnBrowse"));
    BtnBrowse->setAutoDefault(false);
    lbl_BackupInfo = new QLabel(group);
    lbl_BackupInfo->setObjectName(QStringLiteral("lbl_BackupInfo"));
    lbl_BackupInfo->setWordWrap(true);
    lbl_BackupInfo->setMinimumHeight(64);
    lbl_BackupInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Whether the database is on a server is read once here; it chooses the hint and whether the
    // database-name field is shown.
    const bool server = m_ctx.db.isServer();
    auto *hint = new QLabel(
        server ? QStringLiteral("数据库在服务器 %1 上，恢复是服务器的事：这里用 pg_restore "
                                "把 pg_dump 的备份恢复到服务器上一个新建的空数据库中（不能恢复到"
                                "有数据的数据库），正在使用的数据库不变。恢复后，把各收银台 "
                                "memberpos.ini 中的 dbname 改为新数据库。")
                     .arg(m_ctx.db.target().displayName())
               : QStringLiteral("恢复前，当前数据库会自动备份到：\n") +
                     QDir::toNativeSeparators(SafetyFolder()),
        group);
    hint->setObjectName(QStringLiteral("Label3"));
    hint->setStyleSheet(QStringLiteral("color: #666"));
    hint->setWordWrap(true);

    auto *fields = new QGridLayout(group);
    fields->setContentsMargins(16, 18, 16, 16);
    fields->setVerticalSpacing(6);
    fields->addWidget(fileLabel, 0, 0, 1, 2);
    fields->addWidget(edt_RestoreFile, 1, 0);
    fields->addWidget(BtnBrowse, 1, 1);
    fields->addItem(new QSpacerItem(0, 8), 2, 0);
    fields->addWidget(lbl_BackupInfo, 3, 0, 1, 2);
    // The name field and its label exist in both cases but are visible only for a server.
    edt_RestoreDbName = new QLineEdit(group);
    edt_RestoreDbName->setObjectName(QStringLiteral("edt_RestoreDbName"));
    auto *dbLabel = new QLabel(QStringLiteral("恢复到服务器上的空数据库："), group);
    fields->addWidget(dbLabel, 4, 0, 1, 2);
    fields->addWidget(edt_RestoreDbName, 5, 0);
    dbLabel->setVisible(server);
    edt_RestoreDbName->setVisible(server);
    fields->addWidget(hint, 6, 0, 1, 2);

    btnOk = new QPushButton(QStringLiteral(" 开始恢复(&S) "), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Disabled until a chosen file passes its check.
    btnOk->setEnabled(false);
    btnClose = new QPushButton(QStringLiteral("  关  闭 (&C) "), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    LayOutBackupWindow(this, group, btnOk, btnClose);

    connect(BtnBrowse, &QPushButton::clicked, this, &TFrmRestoreDatabase::BtnBrowseClick);
    connect(btnOk, &QPushButton::clicked, this, &TFrmRestoreDatabase::btnOkClick);
    connect(btnClose, &QPushButton::clicked, this, &TFrmRestoreDatabase::reject);
    BtnBrowse->setFocus();
}

QString TFrmRestoreDatabase::SafetyFolder() const
{
    // The safety copy goes where automatic backups go, derived from the database path and the
    // configured AutoBackupPath.
    return AutoBackup::Folder(m_ctx.db.path(), m_ctx.session.settings.AutoBackupPath);
}

void TFrmRestoreDatabase::BtnBrowseClick()
{
    const bool server = m_ctx.db.isServer();
    const std::optional<QString> file = m_ctx.files.openFileName(
        QStringLiteral("请选择要恢复的备份文件"),
        server ? ServerBackup::BackupFileFilter() : DatabaseRestore::BackupFileFilter());
    if (!file)
        return;
    edt_RestoreFile->setText(QDir::toNativeSeparators(*file));
    if (server) {
        // pg_restore reads the archive itself; the tools' presence is what
        // can be told now.
        const bool tool = !ServerBackup::FindTool(QStringLiteral("pg_restore")).isEmpty();
        lbl_BackupInfo->setStyleSheet(tool ? QString() : QStringLiteral("color: #c00000"));
        lbl_BackupInfo->setText(
            tool ? QStringLiteral("备份文件：%1").arg(QFileInfo(*file).fileName())
                 : ServerBackup::MissingToolMessage(QStringLiteral("pg_restore")));
        // Without pg_restore, the start button stays disabled and the reason shows in red.
        btnOk->setEnabled(tool);
        if (tool)
            edt_RestoreDbName->setFocus();
        return;
    }
    // For a local database, focus moves to start only when the backup checked out.
    if (showBackup(*file))
        btnOk->setFocus();
}

bool TFrmRestoreDatabase::showBackup(const QString &file)
{
    // Checking can take a while on a large backup; the busy cursor covers it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BackupSummary summary;
    const std::optional<QString> wrong =
        DatabaseRestore::CheckBackup(m_ctx.db.path(), file, &summary);
    QApplication::restoreOverrideCursor();
    lbl_BackupInfo->setStyleSheet(wrong ? QStringLiteral("color: #c00000") : QString());
    lbl_BackupInfo->setText(wrong ? *wrong : Describe(summary));
    btnOk->setEnabled(!wrong);
    const QFileInfo info(file);
    // A failed check clears the remembered file, so unchangedSinceChecked fails and start checks
    // again; size and time are recorded either way.
    m_checkedFile = wrong ? QString() : file;
    m_checkedModified = info.lastModified();
    m_checkedSize = info.size();
    return !wrong;
}

bool TFrmRestoreDatabase::unchangedSinceChecked(const QString &file) const
{
    // All three must match: e.g. a file overwritten with the same size but a newer modification
    // time is checked again.
    const QFileInfo info(file);
    return file == m_checkedFile && info.lastModified() == m_checkedModified &&
           info.size() == m_checkedSize;
}

void TFrmRestoreDatabase::btnOkClick()
{
    // The field shows native separators; they are turned back before the path is compared with the
    // checked one.
    const QString file = QDir::fromNativeSeparators(edt_RestoreFile->text().trimmed());
    if (file.isEmpty()) {
        m_ctx.prompter.information(QStringLiteral("请选择备份文件!"));
        return;
    }
    // A server restore has no local check to repeat and takes its own path.
    if (m_ctx.db.isServer()) {
        restoreOnServer(file);
        return;
    }
    // The file may have changed since it was chosen.
    if (!unchangedSinceChecked(file) && !showBackup(file)) {
        // When the re-check fails, the label already holds its reason, which is shown as a
        // message.
        m_ctx.prompter.information(lbl_BackupInfo->text());
        return;
    }
    if (!m_ctx.prompter.question(
            QStringLiteral("确定要用这个备份恢复数据库吗？\n\n") + lbl_BackupInfo->text() +
            QStringLiteral("\n\n当前数据库会先自动备份，然后被这个备份替换，备份之后录入的数据"
                           "将不在恢复后的数据库中。恢复前会关闭所有其他窗口。")))
        return;
    // Emitted only after confirmation and before Run, so listeners can close other windows while
    // the database is still the old one.
    emit aboutToRestore();
    // The description is kept and put back after the attempt, so a failure leaves the summary in
    // view.
    const QString description = lbl_BackupInfo->text();
    lbl_BackupInfo->setText(QStringLiteral("正在恢复数据库，请稍候……"));
    // repaint draws the waiting text at once, since Run blocks the event loop.
    lbl_BackupInfo->repaint();
    QString safety;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // When done is false, the window stays open with the backup's summary, and start can be
    // pressed again.
    const bool done = Guarded(m_ctx.prompter, [&] {
        safety = DatabaseRestore::Run(m_ctx.db, file, SafetyFolder(), m_ctx.clock.now());
    });
    QApplication::restoreOverrideCursor();
    lbl_BackupInfo->setText(description);
    if (!done)
        return;
    // Records that the database was replaced before the window is accepted.
    m_restored = true;
    m_ctx.prompter.information(
        QStringLiteral("数据恢复成功!\n恢复前的数据库已保存为：\n%1\n\n请重新登录。")
            .arg(QDir::toNativeSeparators(safety)));
    accept();
}

void TFrmRestoreDatabase::restoreOnServer(const QString &file)
{
    // The target database must be named; it is not created here.
    const QString dbname = edt_RestoreDbName->text().trimmed();
    if (dbname.isEmpty()) {
        m_ctx.prompter.information(
            QStringLiteral("请输入要恢复到的数据库名（服务器上新建的空数据库）!"));
        edt_RestoreDbName->setFocus();
        return;
    }
    // Same server, user and password as the working connection, with only dbname changed.
    const QString connInfo = ServerBackup::WithDatabase(m_ctx.db.target().connInfo, dbname);
    if (!m_ctx.prompter.question(QStringLiteral("确定要把这个备份恢复到服务器上的数据库“%1”吗？\n"
                                                "正在使用的数据库不会改变。")
                                     .arg(dbname)))
        return;
    QString why;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // ServerBackup::Restore refuses a database that already holds tables or views before
    // pg_restore runs.
    const bool done = ServerBackup::Restore(file, connInfo, &why);
    QApplication::restoreOverrideCursor();
    if (!done) {
        m_ctx.prompter.information(QStringLiteral("数据恢复失败!\n") + why);
        return;
    }
    // Nothing in this program changes on success; the tills switch only when their settings name
    // the new database.
    m_ctx.prompter.information(
        QStringLiteral("数据恢复成功!\n备份已恢复到服务器上的数据库“%1”。\n"
                       "要使用它，请把各收银台 memberpos.ini 中 [database] 的 dbname 改为 %1，"
                       "再重新启动程序。")
            .arg(dbname));
}

void TFrmRestoreDatabase::keyPressEvent(QKeyEvent *event)
{
    // Keys not taken by PressFocusedButton keep QDialog's handling, so Escape still rejects.
    if (!PressFocusedButton(this, event))
        QDialog::keyPressEvent(event);
}
