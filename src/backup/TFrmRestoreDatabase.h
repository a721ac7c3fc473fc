#pragma once

#include "context/AppContext.h"

#include <QDateTime>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "数据恢复": puts a backup back in place of the working database. The
// chosen file is checked at once and again before the restore; the operator
// confirms with the backup's date and counts in front of him; the working
// database is backed up first. Administrators only; shown modally from the
// main window, which closes its other windows before the restore and shows
// the login afterwards. A database on a server is restored by the server's
// own pg_restore, and only into an empty database of that server: the
// database in use stays as it is, and the tills are pointed at the new one.
class TFrmRestoreDatabase : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmRestoreDatabase(AppContext &ctx, QWidget *parent = nullptr);

    QLineEdit *edt_RestoreFile; // read-only: the chosen backup
    QPushButton *BtnBrowse;
    QLabel *lbl_BackupInfo; // what the chosen backup holds, or what is wrong with it
    QPushButton *btnOk;
    QPushButton *btnClose;
    // On a server: the empty database of that server the backup goes into.
    QLineEdit *edt_RestoreDbName;

    void BtnBrowseClick();
    void btnOkClick();
    // Where the copy of the working database taken before a restore goes.
    QString SafetyFolder() const;
    // True once a restore has been done: the program must log in again.
    bool restored() const { return m_restored; }

signals:
    // Just before the database is replaced: every other window lets go of it.
    void aboutToRestore();

protected:
    // Enter presses the focused button.
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The restore of a pg_dump archive into an empty database of the server.
    void restoreOnServer(const QString &file);
    // Checks the chosen file and shows what it holds; true for a sound backup.
    bool showBackup(const QString &file);
    bool unchangedSinceChecked(const QString &file) const;

    AppContext &m_ctx;
    bool m_restored = false;
    // The file last found sound, as it was then: it is checked again only
    // when it has changed since.
    QString m_checkedFile;
    QDateTime m_checkedModified;
    qint64 m_checkedSize = -1;
};
