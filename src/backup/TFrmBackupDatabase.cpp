/*
 * Builds the backup window and runs a backup from it. Each time the program shows it, the window
 * proposes the process's current directory and a time-stamped name; 浏览 changes only the folder.
 * Start validates folder and name, then either copies the SQLite database through DatabaseBackup
 * or dumps the server database through ServerBackup. It reports the result and resets the fields
 * so the next backup gets a new name.
 */
#include "backup/TFrmBackupDatabase.h"

#include "backup/DatabaseBackup.h"
#include "backup/ServerBackup.h"
#include "widgets/FormWidget.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

void LayOutBackupWindow(QDialog *window, QGroupBox *group, QPushButton *start, QPushButton *close)
{
    for (QPushButton *b : {start, close}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addSpacing(20);
    buttons->addWidget(close);
    buttons->addStretch();

    // Constructing the layout with `window` installs it as the window's layout, so this is called
    // once per window, after its widgets exist.
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

TFrmBackupDatabase::TFrmBackupDatabase(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFrmBackupDatabase"));
    setWindowTitle(QStringLiteral("备份数据库"));

    auto *group = new QGroupBox(QStringLiteral("  备 份  "), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *pathLabel = new QLabel(QStringLiteral("请指定备份路径："), group);
    edt_BackupPath = new QLineEdit(group);
    edt_BackupPath->setObjectName(QStringLiteral("edt_BackupPath"));
    // Both fields are read-only: the folder changes only through 浏览 and the name only through
    // ResetBackupFields.
    edt_BackupPath->setReadOnly(true);
    edt_BackupPath->setMinimumWidth(300);
    BtnBrowse = new QPushButton(QStringLiteral(" 浏览 "), group);
    BtnBrowse->setObjectName(QStringLiteral("BtnBrowse"));
    BtnBrowse->setAutoDefault(false);
    auto *nameLabel = new QLabel(QStringLiteral("请指定备份文件名："), group);
    edt_BackupDBName = new QLineEdit(group);
    edt_BackupDBName->setObjectName(QStringLiteral("edt_BackupDBName"));
    edt_BackupDBName->setReadOnly(true);

    auto *fields = new QGridLayout(group);
    fields->setContentsMargins(16, 18, 16, 16);
    fields->setVerticalSpacing(6);
    fields->addWidget(pathLabel, 0, 0, 1, 2);
    fields->addWidget(edt_BackupPath, 1, 0);
    fields->addWidget(BtnBrowse, 1, 1);
    fields->addItem(new QSpacerItem(0, 8), 2, 0);
    fields->addWidget(nameLabel, 3, 0, 1, 2);
    fields->addWidget(edt_BackupDBName, 4, 0);
    lbl_ServerNote = new QLabel(group);
    lbl_ServerNote->setObjectName(QStringLiteral("lbl_ServerNote"));
    lbl_ServerNote->setWordWrap(true);
    lbl_ServerNote->setStyleSheet(QStringLiteral("color: #666"));
    // Hidden until ResetBackupFields finds the database is on a server.
    lbl_ServerNote->setVisible(false);
    fields->addWidget(lbl_ServerNote, 5, 0, 1, 2);

    btnOk = new QPushButton(QStringLiteral(" 开始备份(&S) "), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnClose = new QPushButton(QStringLiteral("  关  闭 (&C) "), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    LayOutBackupWindow(this, group, btnOk, btnClose);

    connect(BtnBrowse, &QPushButton::clicked, this, &TFrmBackupDatabase::BtnBrowseClick);
    connect(btnOk, &QPushButton::clicked, this, &TFrmBackupDatabase::btnOkClick);
    connect(btnClose, &QPushButton::clicked, this, &TFrmBackupDatabase::close);
}

void TFrmBackupDatabase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a show requested by the program resets the fields; a spontaneous show from the window
    // system, such as restoring a minimized window, keeps what the operator chose.
    if (!event->spontaneous())
        ResetBackupFields();
}

void TFrmBackupDatabase::ResetBackupFields()
{
    // The process's current directory, not the folder last used.
    edt_BackupPath->setText(QDir::toNativeSeparators(QDir::currentPath()));
    const bool server = m_ctx.db.isServer();
    // The name comes from the context's clock at each reset; a server gets the file backup's name
    // with ".dump" added.
    edt_BackupDBName->setText(server ? ServerBackup::DefaultFileName(m_ctx.clock.now())
                                     : DatabaseBackup::DefaultFileName(m_ctx.clock.now()));
    lbl_ServerNote->setVisible(server);
    if (server) {
        QString note = QStringLiteral("数据库在服务器 %1 上，备份是服务器的事：这里用 pg_dump "
                                      "把整个数据库存为一个备份文件，也可以在服务器上定时备份。")
                           .arg(m_ctx.db.target().displayName());
        // The note warns up front when pg_dump is missing; the backup would then fail in
        // ServerBackup::Dump with the same message.
        if (ServerBackup::FindTool(QStringLiteral("pg_dump")).isEmpty())
            note += QLatin1Char('\n') + ServerBackup::MissingToolMessage(QStringLiteral("pg_dump"));
        lbl_ServerNote->setText(note);
    }
    BtnBrowse->setFocus();
}

void TFrmBackupDatabase::BtnBrowseClick()
{
    const std::optional<QString> folder = m_ctx.files.folder(
        QStringLiteral("请指定备份文件要存到的文件夹:"), edt_BackupPath->text().trimmed());
    // Cancelling the chooser leaves the folder as it was.
    if (folder)
        edt_BackupPath->setText(*folder);
}

void TFrmBackupDatabase::btnOkClick()
{
    const QString folder = edt_BackupPath->text().trimmed();
    const QString name = edt_BackupDBName->text().trimmed();
    // A refusal from Validate stops here, before the cursor changes or anything is written.
    if (const Check refusal = DatabaseBackup::Validate(folder, name)) {
        ShowRefusal(m_ctx.prompter, this, *refusal);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString why;
    const bool server = m_ctx.db.isServer();
    // The branch follows the open database: a server is dumped by its connection string, a local
    // file is copied by DatabaseBackup.
    const bool done = server ? ServerBackup::Dump(m_ctx.db.target().connInfo, folder, name, &why)
                             : DatabaseBackup::BackUp(m_ctx.db, folder, name, &why);
    // The busy cursor is restored before any message box, whichever branch ran.
    QApplication::restoreOverrideCursor();
    if (done && server)
        m_ctx.prompter.information(
            QStringLiteral("备份成功!\n服务器上的数据库已用 pg_dump 存为：\n%1\n"
                           "恢复时只能恢复到服务器上一个新建的空数据库中。")
                .arg(QDir::toNativeSeparators(QDir(folder).filePath(name))));
    else
        m_ctx.prompter.information(
            done ? QStringLiteral("备份成功!\n备份文件已检查完好，可以用来恢复。")
                 : QStringLiteral("备份失败!\n") + why);
    // Resetting after success or failure gives the next attempt a fresh timestamp and sends the
    // folder back to the current directory.
    ResetBackupFields();
}

void TFrmBackupDatabase::keyPressEvent(QKeyEvent *event)
{
    // Keys that PressFocusedButton does not take go to QDialog, which keeps Escape closing the
    // window.
    if (!PressFocusedButton(this, event))
        QDialog::keyPressEvent(event);
}
