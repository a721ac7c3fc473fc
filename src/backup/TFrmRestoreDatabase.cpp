#include "backup/TFrmRestoreDatabase.h"

#include "backup/AutoBackup.h"
#include "backup/DatabaseBackup.h"
#include "backup/DatabaseRestore.h"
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
    auto *hint = new QLabel(QStringLiteral("恢复前，当前数据库会自动备份到：\n") +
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
    fields->addWidget(hint, 4, 0, 1, 2);

    btnOk = new QPushButton(QStringLiteral(" 开始恢复(&S) "), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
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
    return AutoBackup::Folder(m_ctx.db.path(), m_ctx.session.settings.AutoBackupPath);
}

void TFrmRestoreDatabase::BtnBrowseClick()
{
    const std::optional<QString> file = m_ctx.files.openFileName(
        QStringLiteral("请选择要恢复的备份文件"), DatabaseRestore::BackupFileFilter());
    if (!file)
        return;
    edt_RestoreFile->setText(QDir::toNativeSeparators(*file));
    if (showBackup(*file))
        btnOk->setFocus();
}

bool TFrmRestoreDatabase::showBackup(const QString &file)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BackupSummary summary;
    const std::optional<QString> wrong =
        DatabaseRestore::CheckBackup(m_ctx.db.path(), file, &summary);
    QApplication::restoreOverrideCursor();
    lbl_BackupInfo->setStyleSheet(wrong ? QStringLiteral("color: #c00000") : QString());
    lbl_BackupInfo->setText(wrong ? *wrong : Describe(summary));
    btnOk->setEnabled(!wrong);
    const QFileInfo info(file);
    m_checkedFile = wrong ? QString() : file;
    m_checkedModified = info.lastModified();
    m_checkedSize = info.size();
    return !wrong;
}

bool TFrmRestoreDatabase::unchangedSinceChecked(const QString &file) const
{
    const QFileInfo info(file);
    return file == m_checkedFile && info.lastModified() == m_checkedModified &&
           info.size() == m_checkedSize;
}

void TFrmRestoreDatabase::btnOkClick()
{
    const QString file = QDir::fromNativeSeparators(edt_RestoreFile->text().trimmed());
    if (file.isEmpty()) {
        m_ctx.prompter.information(QStringLiteral("请选择备份文件!"));
        return;
    }
    // The file may have changed since it was chosen.
    if (!unchangedSinceChecked(file) && !showBackup(file)) {
        m_ctx.prompter.information(lbl_BackupInfo->text());
        return;
    }
    if (!m_ctx.prompter.question(
            QStringLiteral("确定要用这个备份恢复数据库吗？\n\n") + lbl_BackupInfo->text() +
            QStringLiteral("\n\n当前数据库会先自动备份，然后被这个备份替换，备份之后录入的数据"
                           "将不在恢复后的数据库中。恢复前会关闭所有其他窗口。")))
        return;
    emit aboutToRestore();
    const QString description = lbl_BackupInfo->text();
    lbl_BackupInfo->setText(QStringLiteral("正在恢复数据库，请稍候……"));
    lbl_BackupInfo->repaint();
    QString safety;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool done = Guarded(m_ctx.prompter, [&] {
        safety = DatabaseRestore::Run(m_ctx.db, file, SafetyFolder(), m_ctx.clock.now());
    });
    QApplication::restoreOverrideCursor();
    lbl_BackupInfo->setText(description);
    if (!done)
        return;
    m_restored = true;
    m_ctx.prompter.information(
        QStringLiteral("数据恢复成功!\n恢复前的数据库已保存为：\n%1\n\n请重新登录。")
            .arg(QDir::toNativeSeparators(safety)));
    accept();
}

void TFrmRestoreDatabase::keyPressEvent(QKeyEvent *event)
{
    if (!PressFocusedButton(this, event))
        QDialog::keyPressEvent(event);
}
