#pragma once

#include "context/AppContext.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The frame the backup and restore windows share: `group` above, `start`
// and `close` centred below it (no default button: Enter presses the
// focused one).
void LayOutBackupWindow(QDialog *window, QGroupBox *group, QPushButton *start, QPushButton *close);

// "备份数据库": copies the open database into a chosen folder under a name
// made of the current date and time. Shown modeless from the main window.
// A database on a server is saved by the server's own pg_dump (its custom
// format, ".dump") when that is installed here.
class TFrmBackupDatabase : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmBackupDatabase(AppContext &ctx, QWidget *parent = nullptr);

    QLineEdit *edt_BackupPath;   // read-only: the folder
    QLineEdit *edt_BackupDBName; // read-only: the file name
    QPushButton *BtnBrowse;
    QPushButton *btnOk;
    QPushButton *btnClose;
    // On a server: that its backup is the server's, made here with pg_dump.
    QLabel *lbl_ServerNote;

    // The current directory and a fresh time-stamped name; focus on 浏览.
    void ResetBackupFields();
    void BtnBrowseClick();
    void btnOkClick();

protected:
    // Enter presses the focused button.
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    AppContext &m_ctx;
};
