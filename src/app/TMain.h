#pragma once

#include "app/MainRules.h"
#include "context/AppContext.h"
#include "export/ExportFeedbackWidget.h"

#include <QMainWindow>
#include <memory>

class QAction;
class TFrmBackupDatabase;
class TOptionForm;
class TCreateCard;
class TMemberForm;
class TModiMemberInfo;
class TViewForm;
class TSaleForm;
class TSale3Form;
class TFrmSaleReturn;
class TAddMoney_Frm;
class TCashForm;
class TFrmServiceInfo;
class TFrmAddCardCount;
class TFrmCountCardSale;
class TJiciForm;
class TFrmServiceInfoQuery;
class TFrmCardCountReturn;
class TFrmRetailInputBill;
class TFrmThirdModel;
class TFrmCardCountStatics;
class QLabel;
class QToolButton;

// The window the operator works from: tool bar, menu and status bar. Each
// command opens another window; the only rules here are the sale screen by
// sale mode, the catalogue only in mode "1" and the settings for
// administrators.
class TMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMain(AppContext &ctx, QWidget *parent = nullptr);
    ~TMain() override;

    // Tool bar buttons, in their order on the bar.
    QToolButton *BtnCreateMemCard, *BtnConsume, *btnSaleReturn, *BtnQuery, *BitBtn1, *BtnAdd,
        *BtnDuiFen, *BtnProducts, *BtnStatistics, *BtnClosing, *BtnSetting, *btnBackup, *btnRestore,
        *BtnModiPwd, *BtnAbout, *BtnExit, *BtnLocked, *BtnPublish;
    QLabel *StatusPanel2; // second status panel: the greeting
    QLabel *StatusPanel3; // third status panel: the database in use

    // Sizes and places the window and shows it (after a login).
    void ShowMain();

    // The commands, as the buttons and menu items run them.
    void BtnCreateMemCardClick();
    void BtnConsumeClick();
    void btnSaleReturnClick();
    void BtnQueryClick();
    void BitBtn1Click();
    // The member list: modal from the tool bar, modeless from the count-card launcher.
    void ShowMemberList(bool modal);
    void BtnAddClick(bool modal);
    void BtnDuiFenClick();
    void BtnProductsClick();
    void BtnStatisticsClick();
    // 交班: the logged-in operator's closing (日结 for administrators).
    void BtnClosingClick();
    void BtnSettingClick();
    // 【开钱箱】: opens the cash drawer without a sale (administrators only).
    void MnuOpenDrawerClick();
    void btnBackupClick();
    // 恢复: administrators put a backup back; then everyone logs in again.
    void btnRestoreClick();
    void BtnModiPwdClick();
    void BtnAboutClick();
    void BtnLockedClick();
    void CountCardCommand(const QString &item);
    void OpenWebPage(const QString &url);
    // A sale screen's 消费历史: the consumption query for that member's card.
    void ShowConsumptionHistory(const QString &card);

    // The windows that stay alive for the run and close before the points
    // redemption window opens.
    void CloseMemberForms();

signals:
    // The program must end (退出 or the main window closed).
    void quitRequested(int exitCode);
    // A backup is about to replace the database: whatever else holds it
    // (a backup running in the background) must let go now.
    void restoring();
    // The database was replaced by a backup: the operator must log in again.
    void loginRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QToolButton *addButton(const QString &name, const QString &caption, const QColor &color);
    QAction *addMenuItem(QMenu *menu, const QString &name, const QString &caption);
    void buildToolBar();
    void buildMenu();
    void buildStatusBar();
    TModiMemberInfo *memberEditor();
    TViewForm *viewForm(Qt::WindowModality modality);
    // Deletes every window kept for the run (each is made again on next use),
    // so that none holds the database or shows what was in it.
    void DropWindows();
    // A command whose window is not part of this version yet.
    void notAvailable(const QString &caption);

    AppContext &m_ctx;
    bool m_quitting = false;
    // The settings dialog and the backup window, made on first use and kept for the run.
    TOptionForm *m_optionForm = nullptr;
    TFrmBackupDatabase *m_backupForm = nullptr;
    // Wait cursor and progress window of every spreadsheet export.
    std::unique_ptr<ExportFeedbackWidget> m_exportFeedback =
        std::make_unique<ExportFeedbackWidget>();
    // Member windows, made on first use and kept for the run.
    TCreateCard *m_createCard = nullptr;
    TMemberForm *m_memberForm = nullptr;
    TModiMemberInfo *m_modiMemberInfo = nullptr;
    TViewForm *m_viewForm = nullptr;
    // Member sale screens, made on first use and kept for the run.
    TSaleForm *m_saleForm = nullptr;
    TSale3Form *m_sale3Form = nullptr;
    // The return window, made on first use and kept for the run.
    TFrmSaleReturn *m_saleReturn = nullptr;
    // The recharge window, made on first use and kept for the run.
    TAddMoney_Frm *m_addMoneyForm = nullptr;
    // The points redemption window, made on first use and kept for the run.
    TCashForm *m_cashForm = nullptr;
    // The count-card windows, made on first use and kept for the run.
    TFrmServiceInfo *m_serviceInfo = nullptr;
    TFrmAddCardCount *m_addCardCount = nullptr;
    TFrmCountCardSale *m_countCardSale = nullptr;
    TJiciForm *m_jiciForm = nullptr;
    TFrmServiceInfoQuery *m_serviceInfoQuery = nullptr;
    TFrmCardCountStatics *m_cardCountStatics = nullptr;
    TFrmCardCountReturn *m_cardCountReturn = nullptr;
    TFrmRetailInputBill *m_retailForm = nullptr;
    TFrmThirdModel *m_thirdForm = nullptr;
};

// The status bar's line naming the database in use: the file of this PC or
// the server and database of a chain.
QString DatabaseInUseText(const DatabaseTarget &target);
