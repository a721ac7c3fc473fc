/*
 * The main window: a tool bar, a menu bar and a status bar over a painted background, each command
 * opening one of the program's windows. Most windows are kept in member pointers, made on first
 * use by Kept and reused on later clicks, while the products, statistics, closing, password and
 * about dialogs are made anew on the stack each time. DropWindows deletes every kept window before
 * a restore, after which a fresh login is requested. Closing the window or changing the password
 * emits quitRequested rather than ending the program here, and m_quitting keeps that signal from
 * being sent twice.
 */
#include "app/TMain.h"

#include "app/TAboutUS.h"
#include "app/TModiPwdForm.h"
#include "backup/TFrmBackupDatabase.h"
#include "backup/TFrmRestoreDatabase.h"
#include "context/AppInfo.h"
#include "countcards/TFrmAddCardCount.h"
#include "countcards/TFrmCardCountReturn.h"
#include "countcards/TFrmCardCountStatics.h"
#include "countcards/TFrmCountCardSale.h"
#include "countcards/TFrmServiceInfo.h"
#include "countcards/TFrmServiceInfoQuery.h"
#include "countcards/TJiciForm.h"
#include "members/TCreateCard.h"
#include "members/TMemberForm.h"
#include "members/TModiMemberInfo.h"
#include "members/TViewForm.h"
#include "printing/ReceiptPrinter.h"
#include "products/TFPro2.h"
#include "reports/TFTongji.h"
#include "reports/TFrmTillClosing.h"
#include "sales/TFrmSaleReturn.h"
#include "sales/TRetailScreen.h"
#include "sales/TSale3Form.h"
#include "sales/TSaleForm.h"
#include "settings/SettingsStore.h"
#include "settings/TOptionForm.h"
#include "settings/TillSettings.h"
#include "wallet/TAddMoney_Frm.h"
#include "wallet/TCashForm.h"
#include "widgets/FormWidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace
{

// The background: a calm gradient with the title.
class Background : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // The whole widget is repainted on every paint event: a gradient from a light blue at the top
    // to a darker one at the bottom, and the title centred in a blue that is only partly opaque
    // (alpha 110 of 255).
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(228, 238, 246));
        g.setColorAt(1, QColor(176, 204, 226));
        p.fillRect(rect(), g);
        QFont f = font();
        f.setPixelSize(36);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(40, 90, 140, 110));
        p.drawText(rect(), Qt::AlignCenter, AppInfo::AppTitle);
    }
};

// The window kept in `slot` for the whole run, made on first use.
template <typename Window, typename... Args> Window *Kept(Window *&slot, Args &&...args)
{
    // The arguments are used only the first time; later calls return the existing window and
    // ignore them. The slot must start as nullptr, and DropWindows sets it back to nullptr so that
    // the next call makes a new window.
    if (!slot)
        slot = new Window(std::forward<Args>(args)...);
    return slot;
}

// The count-card launcher's buttons and the menu entries that open the same
// window.
const QHash<QString, QString> JiciCommands = {
    {QStringLiteral("BitBtn2"), QStringLiteral("N9")},
    {QStringLiteral("BitBtn4"), QStringLiteral("N11")},
    {QStringLiteral("BitBtn6"), QStringLiteral("N8")},
    {QStringLiteral("BitBtn7"), QStringLiteral("N7")},
    {QStringLiteral("BitBtn8"), QStringLiteral("N12")},
    {QStringLiteral("BitBtn3"), QStringLiteral("N14")},
};

// Shows a modeless window, or brings it to the front when it is open.
void ShowInFront(QWidget *window)
{
    // On a hidden window show() brings it up; on one already open, raise and activate bring it to
    // the front.
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

// The tool bar is built before the menu and the status bar; ShowMain later relies on the panels
// and the tool bar action made here.
TMain::TMain(AppContext &ctx, QWidget *parent) : QMainWindow(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TMain"));
    setWindowTitle(AppInfo::AppTitle);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto *Image1 = new Background(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    setCentralWidget(Image1);
    buildToolBar();
    buildMenu();
    buildStatusBar();
}

TMain::~TMain() = default;

QToolButton *TMain::addButton(const QString &name, const QString &caption, const QColor &color)
{
    // The bar is found by its object name, so buildToolBar must add ToolBar1 before its first
    // addButton.
    auto *bar = findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    auto *button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(caption);
    // The icon is a tile showing the caption's first character in the button's colour, e.g. 建 for
    // 建卡.
    button->setIcon(QIcon(TilePicture(40, caption.left(1), color, color)));
    button->setIconSize(QSize(36, 36));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Narrow enough for all the buttons, 退出 last, on a 1024 pixel screen;
    // a caption wider than the least width widens its button.
    button->setMinimumSize(48, 66);
    button->setAutoRaise(true);
    // The tool bar hides and shows the action that holds the widget.
    QAction *holder = bar->addWidget(button);
    holder->setObjectName(name + QStringLiteral("Action"));
    return button;
}

void TMain::buildToolBar()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(36, 36));
    addToolBar(Qt::TopToolBarArea, bar);
    bar->addSeparator();

    // Four colours group the buttons: sales, members, money and administration; 退出 alone is grey.
    const QColor sale(214, 96, 60), member(58, 130, 190), money(70, 160, 90), admin(120, 110, 170);
    BtnCreateMemCard =
        addButton(QStringLiteral("BtnCreateMemCard"), QStringLiteral("建卡"), member);
    BtnConsume = addButton(QStringLiteral("BtnConsume"), QStringLiteral("消费"), sale);
    btnSaleReturn = addButton(QStringLiteral("btnSaleReturn"), QStringLiteral("退货"), sale);
    BtnQuery = addButton(QStringLiteral("BtnQuery"), QStringLiteral("查询"), member);
    BitBtn1 = addButton(QStringLiteral("BitBtn1"), QStringLiteral("会员"), member);
    BtnAdd = addButton(QStringLiteral("BtnAdd"), QStringLiteral("充值"), money);
    BtnDuiFen = addButton(QStringLiteral("BtnDuiFen"), QStringLiteral("兑分"), money);
    BtnProducts = addButton(QStringLiteral("BtnProducts"), QStringLiteral("产品"), sale);
    BtnStatistics = addButton(QStringLiteral("BtnStatistics"), QStringLiteral("统计"), money);
    BtnClosing = addButton(QStringLiteral("BtnClosing"), QStringLiteral("交班"), money);
    BtnSetting = addButton(QStringLiteral("BtnSetting"), QStringLiteral("设置"), admin);
    btnBackup = addButton(QStringLiteral("btnBackup"), QStringLiteral("备份"), admin);
    btnRestore = addButton(QStringLiteral("btnRestore"), QStringLiteral("恢复"), admin);
    BtnModiPwd = addButton(QStringLiteral("BtnModiPwd"), QStringLiteral("修改密码"), admin);
    BtnLocked = addButton(QStringLiteral("BtnLocked"), QStringLiteral("计次卡"), money);
    BtnPublish = addButton(QStringLiteral("BtnPublish"), QStringLiteral("发布信息"), admin);
    BtnAbout = addButton(QStringLiteral("BtnAbout"), QStringLiteral("关于"), admin);
    BtnExit = addButton(QStringLiteral("BtnExit"), QStringLiteral("退出"), QColor(150, 150, 150));

    connect(BtnCreateMemCard, &QToolButton::clicked, this, &TMain::BtnCreateMemCardClick);
    connect(BtnConsume, &QToolButton::clicked, this, &TMain::BtnConsumeClick);
    connect(btnSaleReturn, &QToolButton::clicked, this, &TMain::btnSaleReturnClick);
    connect(BtnQuery, &QToolButton::clicked, this, &TMain::BtnQueryClick);
    connect(BitBtn1, &QToolButton::clicked, this, &TMain::BitBtn1Click);
    // The tool bar's 充值 passes true and waits for the window; the menu's 【充值】 passes false.
    connect(BtnAdd, &QToolButton::clicked, this, [this] { BtnAddClick(true); });
    connect(BtnDuiFen, &QToolButton::clicked, this, &TMain::BtnDuiFenClick);
    connect(BtnProducts, &QToolButton::clicked, this, &TMain::BtnProductsClick);
    connect(BtnStatistics, &QToolButton::clicked, this, &TMain::BtnStatisticsClick);
    connect(BtnClosing, &QToolButton::clicked, this, &TMain::BtnClosingClick);
    connect(BtnSetting, &QToolButton::clicked, this, &TMain::BtnSettingClick);
    connect(btnBackup, &QToolButton::clicked, this, &TMain::btnBackupClick);
    connect(btnRestore, &QToolButton::clicked, this, &TMain::btnRestoreClick);
    connect(BtnModiPwd, &QToolButton::clicked, this, &TMain::BtnModiPwdClick);
    connect(BtnAbout, &QToolButton::clicked, this, &TMain::BtnAboutClick);
    connect(BtnExit, &QToolButton::clicked, this, &TMain::close);
    connect(BtnLocked, &QToolButton::clicked, this, &TMain::BtnLockedClick);
}

QAction *TMain::addMenuItem(QMenu *menu, const QString &name, const QString &caption)
{
    // A null menu puts the item straight on the menu bar as a top-level entry.
    QAction *action = menu ? menu->addAction(caption) : menuBar()->addAction(caption);
    action->setObjectName(name);
    return action;
}

void TMain::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // Items close enough together for all of them, 【退出】 last, at 1024 pixels.
    bar->setStyleSheet(QStringLiteral("QMenuBar::item { padding: 2px 1px; }"));
    // Makes a top-level item wired to a slot with no arguments; items whose slot needs an argument
    // are built by hand.
    auto item = [this](const QString &name, const QString &caption, auto slot) {
        QAction *a = addMenuItem(nullptr, name, caption);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    item(QStringLiteral("MnuCreateMemCard"), QStringLiteral("【建卡】"),
         &TMain::BtnCreateMemCardClick);
    item(QStringLiteral("MnuConsume"), QStringLiteral("【消费】"), &TMain::BtnConsumeClick);
    item(QStringLiteral("v1"), QStringLiteral("【退货】"), &TMain::btnSaleReturnClick);
    item(QStringLiteral("MnuQuery"), QStringLiteral("【查询】"), &TMain::BtnQueryClick);
    item(QStringLiteral("MnuMember"), QStringLiteral("【会员】"), &TMain::BitBtn1Click);
    QAction *n1 = addMenuItem(nullptr, QStringLiteral("N1"), QStringLiteral("【充值】"));
    connect(n1, &QAction::triggered, this, [this] { BtnAddClick(false); });
    item(QStringLiteral("MnuDuiFen"), QStringLiteral("【兑分】"), &TMain::BtnDuiFenClick);

    auto *N6 = new QMenu(QStringLiteral("【计次卡】"), bar);
    N6->setObjectName(QStringLiteral("N6"));
    N6->menuAction()->setObjectName(QStringLiteral("N6Action"));
    const QList<QPair<QString, QString>> countItems = {
        {QStringLiteral("N7"), QStringLiteral("计次项目定义")},
        {QStringLiteral("N8"), QStringLiteral("计次卡充次")},
        {QStringLiteral("N9"), QStringLiteral("计次卡消费")},
        {QString(), QString()},
        {QStringLiteral("N11"), QStringLiteral("计次信息查询")},
        {QStringLiteral("N12"), QStringLiteral("计次信息统计")},
        {QString(), QString()},
        {QStringLiteral("N14"), QStringLiteral("计次卡退次")},
    };
    // An empty name marks a separator. The name is copied into each lambda because countItems is a
    // local list that is gone once buildMenu returns.
    for (const auto &[name, caption] : countItems) {
        if (name.isEmpty()) {
            N6->addSeparator();
            continue;
        }
        QAction *a = addMenuItem(N6, name, caption);
        connect(a, &QAction::triggered, this, [this, name = name] { CountCardCommand(name); });
    }
    bar->addMenu(N6);

    item(QStringLiteral("MnuProducts"), QStringLiteral("【产品】"), &TMain::BtnProductsClick);
    item(QStringLiteral("MnuStatistics"), QStringLiteral("【统计】"), &TMain::BtnStatisticsClick);
    item(QStringLiteral("MnuClosing"), QStringLiteral("【交班】"), &TMain::BtnClosingClick);
    item(QStringLiteral("MnuSetting"), QStringLiteral("【设置】"), &TMain::BtnSettingClick);
    item(QStringLiteral("MnuOpenDrawer"), QStringLiteral("【开钱箱】"), &TMain::MnuOpenDrawerClick);
    item(QStringLiteral("MnuModiPwd"), QStringLiteral("【修改密码】"), &TMain::BtnModiPwdClick);

    auto *about = new QMenu(QStringLiteral("【关于】"), bar);
    about->setObjectName(QStringLiteral("MnuAbout"));
    QAction *n2 = addMenuItem(about, QStringLiteral("N2"), QStringLiteral("【发布信息】"));
    connect(n2, &QAction::triggered, this, [this] { OpenWebPage(AppInfo::PublishUrl); });
    QAction *n3 = addMenuItem(about, QStringLiteral("N3"), QStringLiteral("【升级信息】"));
    connect(n3, &QAction::triggered, this, [this] { OpenWebPage(AppInfo::UpgradeUrl); });
    about->addSeparator();
    QAction *n5 = addMenuItem(about, QStringLiteral("N5"), QStringLiteral("【关于】"));
    connect(n5, &QAction::triggered, this, &TMain::BtnAboutClick);
    bar->addMenu(about);

    QAction *exit = addMenuItem(nullptr, QStringLiteral("MnuExit"), QStringLiteral("【退出】"));
    connect(exit, &QAction::triggered, this, &TMain::close);
}

void TMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    // Four panels with least widths in pixels; only the second and third are kept in members and
    // given text, while the first and fourth stay empty.
    const int widths[] = {50, 500, 200, 50};
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        panel->setMinimumWidth(widths[i]);
        bar->addWidget(panel);
        if (i == 1)
            StatusPanel2 = panel;
        else if (i == 2)
            StatusPanel3 = panel;
    }
}

void TMain::ShowMain()
{
    // Takes the whole available width and the available height less 30, but never less than 400: a
    // 1024 x 738 area gives a 1024 x 708 window at its top-left corner.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    resize(screen.width(), std::max(400, screen.height() - 30));
    move(screen.left(), screen.top());
    StatusPanel2->setText(AppInfo::StatusText);
    StatusPanel3->setText(DatabaseInUseText(m_ctx.db.target()));
    StatusPanel3->setToolTip(StatusPanel3->text());
    setWindowTitle(AppInfo::AppTitle);
    // The publishing button is hidden only when the flag is exactly "0"; any other value shows it.
    if (AppInfo::PublishFlag == QLatin1String("0"))
        findChild<QAction *>(QStringLiteral("BtnPublishAction"))->setVisible(false);
    show();
    raise();
    activateWindow();
}

void TMain::notAvailable(const QString &caption)
{
    m_ctx.prompter.information(
        QStringLiteral("“%1”功能正在完善中，将在后续版本中提供。").arg(caption));
}

void TMain::BtnCreateMemCardClick()
{
    ShowInFront(Kept(m_createCard, m_ctx, this));
}

void TMain::BtnConsumeClick()
{
    // The screen is chosen on every click from the session's current SaoMaYes. Three of the
    // screens run modal with exec(), and only the standard one is shown modeless.
    switch (SaleScreenFor(m_ctx.session.settings.SaoMaYes)) {
    case SaleScreen::Scan:
        // Kept returns the same window on every click, so Qt::UniqueConnection keeps the signal
        // from being connected again each time; without it, one request would open the history
        // once for every earlier click.
        connect(Kept(m_sale3Form, m_ctx, this), &TSaleScreen::consumptionHistoryRequested, this,
                &TMain::ShowConsumptionHistory, Qt::UniqueConnection);
        m_sale3Form->exec();
        break;
    case SaleScreen::Retail:
        connect(Kept(m_retailForm, m_ctx, this), &TRetailScreen::consumptionHistoryRequested, this,
                &TMain::ShowConsumptionHistory, Qt::UniqueConnection);
        m_retailForm->exec();
        break;
    case SaleScreen::External:
        connect(Kept(m_thirdForm, m_ctx, this), &TRetailScreen::consumptionHistoryRequested, this,
                &TMain::ShowConsumptionHistory, Qt::UniqueConnection);
        m_thirdForm->exec();
        break;
    case SaleScreen::Standard:
        connect(Kept(m_saleForm, m_ctx, this), &TSaleScreen::consumptionHistoryRequested, this,
                &TMain::ShowConsumptionHistory, Qt::UniqueConnection);
        ShowInFront(m_saleForm);
        break;
    }
}

void TMain::btnSaleReturnClick()
{
    ShowInFront(Kept(m_saleReturn, m_ctx, this));
}
TModiMemberInfo *TMain::memberEditor()
{
    return Kept(m_modiMemberInfo, m_ctx, this);
}

TViewForm *TMain::viewForm(Qt::WindowModality modality)
{
    // The query window is made with the member editor, which is made first if needed and shared
    // with the member list.
    Kept(m_viewForm, m_ctx, this, memberEditor());
    // Asked for from a modal sale screen, the query must be modal too, or that
    // screen would block it; from anywhere else it is modeless.
    if (m_viewForm->windowModality() != modality) {
        // Qt applies a new modality only while the window is hidden, so it is hidden first; the
        // caller's show brings it back with the new modality.
        m_viewForm->hide();
        m_viewForm->setWindowModality(modality);
    }
    return m_viewForm;
}

void TMain::BtnQueryClick()
{
    ShowInFront(viewForm(Qt::NonModal));
}

void TMain::ShowConsumptionHistory(const QString &card)
{
    // Any active modal widget, such as a modal sale screen, makes the history modal too.
    const bool overModal = QApplication::activeModalWidget() != nullptr;
    viewForm(overModal ? Qt::ApplicationModal : Qt::NonModal)->ShowForCard(card);
}

void TMain::BitBtn1Click()
{
    ShowMemberList(true);
}

void TMain::ShowMemberList(bool modal)
{
    TMemberForm *form = Kept(m_memberForm, m_ctx, this, memberEditor());
    if (!modal) {
        ShowInFront(form);
        return;
    }
    // exec() on a window that is already visible would not make it modal, which is why it is
    // hidden first.
    form->hide(); // open modeless from the count-card launcher: it comes back modal
    form->exec();
}
void TMain::BtnAddClick(bool modal)
{
    // The tool bar's 充值 waits for the window; the menu's leaves the main
    // window usable.
    TAddMoney_Frm *form = Kept(m_addMoneyForm, m_ctx, this);
    if (!modal) {
        ShowInFront(form);
        return;
    }
    form->hide(); // open modeless from the menu: it comes back modal
    form->exec();
}

void TMain::BtnDuiFenClick()
{
    // Any member window that is open is closed before the cash window is shown.
    CloseMemberForms();
    ShowInFront(Kept(m_cashForm, m_ctx, this));
}

void TMain::BtnProductsClick()
{
    Check refusal;
    // A false from Guarded ends the click here with no further message from this method.
    if (!Guarded(m_ctx.prompter, [&] {
            // When the settings are not kept in the ini file, the mode is checked in the
            // database's DataSeting; otherwise it is read from the stored settings, not from the
            // session's copy.
            if (!TillSettings::KeptInIni(m_ctx.db)) {
                refusal = ProductsRefusal(m_ctx.db);
                return;
            }
            // On a server the sale mode is the till's own, read afresh too.
            const QString mode =
                SettingsStore(m_ctx.db, m_ctx.session.settings).readStored().SaoMaYes;
            if (SaleScreenFor(mode) != SaleScreen::Scan)
                refusal = Refusal{
                    QStringLiteral("对不起,此功能只能在系统支持扫码并做为独立软件时才可以使用!"),
                    QString()};
        }))
        return;
    // The refusal is shown only after Guarded has run without error; a refused click opens no
    // window.
    if (refusal) {
        m_ctx.prompter.information(refusal->message);
        return;
    }
    // A fresh catalogue window for every opening.
    TFPro2 form(m_ctx, this);
    form.exec();
}

void TMain::BtnStatisticsClick()
{
    // A fresh statistics window for every opening.
    TFTongji form(m_ctx, this);
    form.exec();
}

void TMain::BtnClosingClick()
{
    // A fresh closing window for every opening: the range starts from the
    // last closing as stored now.
    TFrmTillClosing form(m_ctx, TillSettings::TillName(), this);
    form.exec();
}

void TMain::MnuOpenDrawerClick()
{
    // Only an administrator may open the drawer; others get the refusal's message.
    if (const Check refusal = AdministratorRefusal(m_ctx.session.login)) {
        m_ctx.prompter.information(refusal->message);
        return;
    }
    // A value means the drawer could not be opened and holds the reason, shown after the general
    // drawer error text.
    if (const std::optional<QString> failure = OpenCashDrawer(m_ctx))
        m_ctx.prompter.information(CashDrawerErrorText() + QLatin1Char('\n') + *failure);
}

void TMain::BtnSettingClick()
{
    if (const Check refusal = SettingsRefusal(m_ctx.session.login)) {
        m_ctx.prompter.information(refusal->message);
        return;
    }
    // Unlike the products window, the settings window is kept and reused between openings, and
    // runs modal.
    Kept(m_optionForm, m_ctx, this)->exec();
}

void TMain::btnBackupClick()
{
    ShowInFront(Kept(m_backupForm, m_ctx, this));
}

void TMain::btnRestoreClick()
{
    if (const Check refusal = SettingsRefusal(m_ctx.session.login)) {
        m_ctx.prompter.information(refusal->message);
        return;
    }
    TFrmRestoreDatabase dialog(m_ctx, this);
    // Before the restore goes ahead, every kept window is deleted and restoring() is emitted.
    connect(&dialog, &TFrmRestoreDatabase::aboutToRestore, this, [this] {
        DropWindows();
        emit restoring();
    });
    dialog.exec();
    // Only a completed restore clears the login and hides the main window to ask for a new login;
    // a cancelled dialog changes nothing.
    if (!dialog.restored())
        return;
    m_ctx.session.login = LoginValues();
    hide();
    emit loginRequested();
}

void TMain::DropWindows()
{
    // Deleting a null pointer does nothing, so windows never opened are passed over; setting the
    // slot to nullptr lets Kept make a new window after the restore.
    const auto drop = [](auto *&window) {
        delete window;
        window = nullptr;
    };
    // The list covers every kept window, m_jiciForm included; a new kept window must be added here
    // too, or it would outlive a restore.
    drop(m_optionForm);
    drop(m_backupForm);
    drop(m_createCard);
    drop(m_memberForm);
    drop(m_modiMemberInfo);
    drop(m_viewForm);
    drop(m_saleForm);
    drop(m_sale3Form);
    drop(m_saleReturn);
    drop(m_addMoneyForm);
    drop(m_cashForm);
    drop(m_serviceInfo);
    drop(m_addCardCount);
    drop(m_countCardSale);
    drop(m_jiciForm);
    drop(m_serviceInfoQuery);
    drop(m_cardCountStatics);
    drop(m_cardCountReturn);
    drop(m_retailForm);
    drop(m_thirdForm);
}
void TMain::BtnModiPwdClick()
{
    // A fresh dialog for every opening; a changed password ends the program
    // so that the operator logs in again.
    TModiPwdForm dialog(m_ctx, this);
    connect(&dialog, &TModiPwdForm::passwordChanged, this, [this] {
        // m_quitting is set first so that a close of this window that follows does not emit
        // quitRequested a second time.
        m_quitting = true;
        emit quitRequested(0);
    });
    dialog.exec();
}
void TMain::BtnAboutClick()
{
    TAboutUS dialog(this);
    dialog.exec();
}
void TMain::BtnLockedClick()
{
    // The launcher is made by hand rather than with Kept so that its signal is connected only
    // once, when it is made.
    if (!m_jiciForm) {
        m_jiciForm = new TJiciForm(this);
        // The launcher's buttons open the same windows as the menu, modeless.
        connect(m_jiciForm, &TJiciForm::windowRequested, this, [this](const QString &button) {
            // BitBtn1 and BitBtn5 open the card and member windows; every other button goes
            // through JiciCommands to the same item as its menu entry, e.g. BitBtn6 to N8, 计次卡充次.
            if (button == QLatin1String("BitBtn1"))
                BtnCreateMemCardClick();
            else if (button == QLatin1String("BitBtn5"))
                ShowMemberList(false);
            else
                CountCardCommand(JiciCommands.value(button));
        });
    }
    ShowInFront(m_jiciForm);
}

void TMain::CountCardCommand(const QString &item)
{
    if (item == QLatin1String("N7")) {
        ShowInFront(Kept(m_serviceInfo, m_ctx, this));
        return;
    }
    if (item == QLatin1String("N8")) {
        ShowInFront(Kept(m_addCardCount, m_ctx, this));
        return;
    }
    if (item == QLatin1String("N9")) {
        ShowInFront(Kept(m_countCardSale, m_ctx, this));
        return;
    }
    if (item == QLatin1String("N11")) {
        ShowInFront(Kept(m_serviceInfoQuery, m_ctx, this));
        return;
    }
    if (item == QLatin1String("N12")) {
        ShowInFront(Kept(m_cardCountStatics, m_ctx, this));
        return;
    }
    if (item == QLatin1String("N14")) {
        ShowInFront(Kept(m_cardCountReturn, m_ctx, this));
        return;
    }
    // An item with no window of its own gets the not-available message with its menu caption, or
    // with the bare name when no action has that name.
    auto *action = findChild<QAction *>(item);
    notAvailable(action ? action->text() : item);
}

void TMain::OpenWebPage(const QString &url)
{
    m_ctx.urls.open(url);
}

void TMain::CloseMemberForms()
{
    // Only windows that have been made are closed; they stay in their slots for later use.
    for (QWidget *window : std::initializer_list<QWidget *>{m_createCard, m_saleForm, m_memberForm,
                                                            m_modiMemberInfo, m_viewForm}) {
        if (window)
            window->close();
    }
}

void TMain::closeEvent(QCloseEvent *event)
{
    // The close is always accepted; quitRequested is emitted only on the first close and not after
    // the password change has already sent it.
    event->accept();
    if (!m_quitting) {
        m_quitting = true;
        emit quitRequested(0);
    }
}

// The status bar's text for the database in use: a fixed text for the local file, otherwise the
// server's display name.
QString DatabaseInUseText(const DatabaseTarget &target)
{
    if (!target.isServer())
        return QStringLiteral("数据库：本机文件");
    return QStringLiteral("数据库：服务器 %1").arg(target.displayName());
}
