/*
 * Runs the retail bill entry screen in two modes: Host, which also reads products from a separate
 * host database, and the plain retail mode. NewBillNo supplies the bill number that names the
 * bill. The customer is either a member found by card, with an optional card password, or a
 * walk-in number. Only once a customer is loaded can a product found by barcode be added, and each
 * line is written at once under the bill number. ShowBill always rereads the grid and totals from
 * the database, and checkout passes those totals with a RetailPayment to TPayType_Frm. After a
 * payment a new bill number is taken. Database steps run inside Guarded, and refusals pass through
 * showRefusal.
 */
#include "sales/TRetailScreen.h"

#include "data/Lookups.h"
#include "data/TextRules.h"
#include "members/MemberPanelWidget.h"
#include "members/TFrmCardPwd.h"
#include "products/HostDatabase.h"
#include "products/TFrmGoodsQuery.h"
#include "sales/PointsRule.h"
#include "sales/RetailCheckout.h"
#include "sales/RetailPayment.h"
#include "sales/TPayType_Frm.h"
#include "widgets/DataGridWidget.h"
#include "widgets/FormWidget.h"
#include "widgets/LargeAmount.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace
{

const QString NoStoreMessage = QStringLiteral("数据库中没有找到本店的资料，请与管理员联系。");

// A display-only box: read-only and unable to take focus, so Tab and clicks skip it.
QLineEdit *Shown(QWidget *parent, const char *name)
{
    QLineEdit *box = MakeLineEdit(parent, name, 100);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

QLabel *Value(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QComboBox *List(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setMinimumWidth(110);
    return box;
}

} // namespace

TRetailScreen::TRetailScreen(AppContext &ctx, RetailMode mode, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx), m_mode(mode)
{
    // The mode decides the object name, the title, the card box length and, later, which payment
    // dialog is used.
    const bool host = mode == RetailMode::Host;
    setObjectName(host ? QStringLiteral("TFrmThirdModel") : QStringLiteral("TFrmRetailInputBill"));
    setWindowTitle(host ? QStringLiteral("销售") : QStringLiteral("零售录单"));
    setStyleSheet(QStringLiteral("QLineEdit[readOnly=\"true\"] { background-color: #eeeeee; }"));

    // The bill: its number and date.
    lbl_BillNo = Value(this, "lbl_BillNo", QString());
    lbl_BillNo->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    lbl_BillDate = Value(this, "lbl_BillDate", QString());
    auto *head = new QHBoxLayout;
    head->addWidget(MakeHeading(this, windowTitle()));
    head->addStretch();
    head->addWidget(new QLabel(QStringLiteral("单据号："), this));
    head->addWidget(lbl_BillNo);
    head->addSpacing(16);
    head->addWidget(new QLabel(QStringLiteral("日期："), this));
    head->addWidget(lbl_BillDate);

    // The customer: a member by card or a walk-in customer.
    auto *customer = new QGroupBox(QStringLiteral("客户："), this);
    customer->setObjectName(QStringLiteral("GroupBox1"));
    RB_CardNo = new QRadioButton(QStringLiteral("会员卡卡号："), customer);
    RB_CardNo->setObjectName(QStringLiteral("RB_CardNo"));
    RB_ClientRetail = new QRadioButton(QStringLiteral("散客零售"), customer);
    RB_ClientRetail->setObjectName(QStringLiteral("RB_ClientRetail"));
    // The card box takes up to 20 characters in Host mode and 9 in retail mode.
    edt_CardNo = MakeLineEdit(customer, "edt_CardNo", host ? 20 : 9);
    lbl_RetailNo = Value(customer, "lbl_RetailNo", QString());
    lbl_RetailNo->setStyleSheet(QStringLiteral("color: blue; font-weight: bold"));
    btnok = MakeButton(customer, "btnok", QStringLiteral("确定"));
    BtnClose = MakeButton(customer, "BtnClose", QStringLiteral("取消"));
    auto *customerGrid = new QGridLayout(customer);
    customerGrid->addWidget(RB_CardNo, 0, 0);
    customerGrid->addWidget(edt_CardNo, 0, 1);
    customerGrid->addWidget(RB_ClientRetail, 1, 0);
    customerGrid->addWidget(lbl_RetailNo, 1, 1);
    auto *customerButtons = new QHBoxLayout;
    customerButtons->addWidget(btnok);
    customerButtons->addWidget(BtnClose);
    customerGrid->addLayout(customerButtons, 2, 0, 1, 2);
    customerGrid->setRowStretch(3, 1);

    MemberInfo = new MemberPanel(MemberPanel::BasicFields(), this, MemberPanel::Style::Labels,
                                 QStringLiteral("基本信息："));

    // 产品购买: the product of a barcode and how it is sold.
    auto *entry = new QGroupBox(QStringLiteral("产品购买："), this);
    entry->setObjectName(QStringLiteral("GroupBox3"));
    // Scanners send 13-digit article numbers and more: the box takes 20.
    edt_ProdTiao = MakeLineEdit(entry, "edt_ProdTiao", 20);
    QFont codeFont = edt_ProdTiao->font();
    codeFont.setPointSize(codeFont.pointSize() + 3);
    edt_ProdTiao->setFont(codeFont);
    BtnScanCode = MakeButton(entry, "BtnScanCode", QStringLiteral("扫描"));
    btnQuery = MakeButton(entry, "btnQuery", QStringLiteral("手工(&H)"));
    edt_SortName = Shown(entry, "edt_SortName");
    edt_Brand = Shown(entry, "edt_Brand");
    edt_ProdName = Shown(entry, "edt_ProdName");
    edt_Price = Shown(entry, "edt_Price");
    cb_DisCount = List(entry, "cb_DisCount");
    cb_DisCount->setMinimumWidth(70);
    cb_DisCount->addItems(RetailBill::DiscountFactors());
    edt_DisCountPrice = MakeLineEdit(entry, "edt_DisCountPrice", 9);
    edt_JiFen = Shown(entry, "edt_JiFen");
    cb_DaoGou = List(entry, "cb_DaoGou");
    cb_Store = List(entry, "cb_Store");
    edt_Memo = MakeLineEdit(entry, "edt_Memo", 100);
    edt_Num = MakeLineEdit(entry, "edt_Num", 9);
    btnJoinIn = MakeButton(entry, "btnJoinIn", QStringLiteral("加入"));
    btnJoinIn->setMinimumHeight(48);
    auto *g = new QGridLayout(entry);
    g->addWidget(MakeCaption(QStringLiteral("条码："), edt_ProdTiao, entry), 0, 0);
    g->addWidget(edt_ProdTiao, 0, 1, 1, 3);
    auto *scan = new QHBoxLayout;
    scan->addWidget(BtnScanCode);
    scan->addWidget(btnQuery);
    g->addLayout(scan, 0, 4, 1, 2);
    g->addWidget(MakeCaption(QStringLiteral("分类："), edt_SortName, entry), 1, 0);
    g->addWidget(edt_SortName, 1, 1);
    g->addWidget(MakeCaption(QStringLiteral("品牌："), edt_Brand, entry), 1, 2);
    g->addWidget(edt_Brand, 1, 3);
    g->addWidget(MakeCaption(QStringLiteral("产品："), edt_ProdName, entry), 1, 4);
    g->addWidget(edt_ProdName, 1, 5, 1, 3);
    g->addWidget(MakeCaption(QStringLiteral("价格："), edt_Price, entry), 2, 0);
    g->addWidget(edt_Price, 2, 1);
    g->addWidget(MakeCaption(QStringLiteral("折扣："), cb_DisCount, entry), 2, 2);
    g->addWidget(cb_DisCount, 2, 3);
    g->addWidget(MakeCaption(QStringLiteral("导购："), cb_DaoGou, entry), 2, 4);
    g->addWidget(cb_DaoGou, 2, 5);
    g->addWidget(MakeCaption(QStringLiteral("店名："), cb_Store, entry), 2, 6);
    g->addWidget(cb_Store, 2, 7);
    g->addWidget(MakeCaption(QStringLiteral("折扣价："), edt_DisCountPrice, entry), 3, 0);
    g->addWidget(edt_DisCountPrice, 3, 1);
    g->addWidget(MakeCaption(QStringLiteral("积分："), edt_JiFen, entry), 3, 2);
    g->addWidget(edt_JiFen, 3, 3);
    g->addWidget(MakeCaption(QStringLiteral("数量："), edt_Num, entry), 3, 4);
    g->addWidget(edt_Num, 3, 5);
    g->addWidget(MakeCaption(QStringLiteral("备注："), edt_Memo, entry), 4, 0);
    g->addWidget(edt_Memo, 4, 1, 1, 5);
    g->addWidget(btnJoinIn, 3, 6, 2, 2);
    // The odd columns hold the fields and share any extra width; the captions in the even columns
    // keep their own size.
    for (int c = 1; c < 8; c += 2)
        g->setColumnStretch(c, 1);

    // 购买产品列表: the bill's lines, its totals and what is done with it.
    auto *list = new QGroupBox(QStringLiteral("购买产品列表："), this);
    list->setObjectName(QStringLiteral("GroupBox4"));
    DBGrid1 = MakeGrid(list, "DBGrid1");
    DBGrid1->setStyleSheet(
        QStringLiteral("QTableView { selection-background-color: rgb(192, 220, 192); "
                       "selection-color: black; }"));
    lbl_TotalPrice = Value(list, "lbl_TotalPrice", QStringLiteral("0.00"));
    QFont big = lbl_TotalPrice->font();
    big.setPointSize(20);
    big.setBold(true);
    lbl_TotalPrice->setFont(big);
    lbl_TotalPrice->setStyleSheet(QStringLiteral("color: red"));
    lbl_TotalNum = Value(list, "lbl_TotalNum", QStringLiteral("0"));
    btnDeletItem = MakeButton(list, "btnDeletItem", QStringLiteral("删除一项"));
    btnPayMoney = MakeButton(list, "btnPayMoney", QStringLiteral("收款结账"));
    btnPayMoney->setMinimumHeight(36);
    BtnView = MakeButton(list, "BtnView", QStringLiteral("查看明细"));
    auto *side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("应付款："), list));
    side->addWidget(lbl_TotalPrice);
    auto *count = new QHBoxLayout;
    count->addWidget(new QLabel(QStringLiteral("总数量："), list));
    count->addWidget(lbl_TotalNum, 1);
    side->addLayout(count);
    side->addStretch();
    side->addWidget(BtnView);
    side->addWidget(btnDeletItem);
    side->addWidget(btnPayMoney);
    auto *listLayout = new QHBoxLayout(list);
    listLayout->addWidget(DBGrid1, 1);
    listLayout->addLayout(side);

    auto *top = new QHBoxLayout;
    top->addWidget(customer);
    top->addWidget(MemberInfo, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(top);
    layout->addWidget(entry);
    layout->addWidget(list, 1);
    setFixedSize(1000, 740);

    setTabOrder(RB_CardNo, edt_CardNo);
    setTabOrder(edt_CardNo, btnok);
    setTabOrder(btnok, BtnClose);
    setTabOrder(BtnClose, edt_ProdTiao);
    setTabOrder(edt_ProdTiao, BtnScanCode);
    setTabOrder(BtnScanCode, btnQuery);
    setTabOrder(btnQuery, cb_DisCount);
    setTabOrder(cb_DisCount, edt_DisCountPrice);
    setTabOrder(edt_DisCountPrice, cb_DaoGou);
    setTabOrder(cb_DaoGou, cb_Store);
    setTabOrder(cb_Store, edt_Num);
    setTabOrder(edt_Num, edt_Memo);
    setTabOrder(edt_Memo, btnJoinIn);
    setTabOrder(btnJoinIn, DBGrid1);
    setTabOrder(DBGrid1, btnDeletItem);
    setTabOrder(btnDeletItem, btnPayMoney);
    setTabOrder(btnPayMoney, BtnView);

    // Enter in each of these boxes is routed in eventFilter. The discount price box also has its
    // typed characters checked there.
    for (QLineEdit *box : {edt_CardNo, edt_ProdTiao, edt_DisCountPrice, edt_Num, edt_Memo})
        box->installEventFilter(this);
    connect(RB_CardNo, &QRadioButton::clicked, this, &TRetailScreen::RB_CardNoClick);
    // A walk-in sale starts when 散客零售 becomes checked, not at every click.
    connect(RB_ClientRetail, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            RB_ClientRetailClick();
    });
    connect(btnok, &QPushButton::clicked, this, &TRetailScreen::btnokClick);
    connect(BtnClose, &QPushButton::clicked, this, &TRetailScreen::BtnCloseClick);
    connect(BtnScanCode, &QPushButton::clicked, this, &TRetailScreen::BtnScanCodeClick);
    connect(btnQuery, &QPushButton::clicked, this, &TRetailScreen::btnQueryClick);
    connect(edt_Price, &QLineEdit::textChanged, this, &TRetailScreen::edt_PriceChange);
    // A new discount factor recomputes the discount price, just like a new price does.
    connect(cb_DisCount, &QComboBox::currentIndexChanged, this, &TRetailScreen::edt_PriceChange);
    // Any change of the discount price, typed or computed, updates the points box.
    connect(edt_DisCountPrice, &QLineEdit::textChanged, this,
            &TRetailScreen::edt_DisCountPriceChange);
    connect(btnJoinIn, &QPushButton::clicked, this, &TRetailScreen::btnJoinInClick);
    connect(btnDeletItem, &QPushButton::clicked, this, &TRetailScreen::btnDeletItemClick);
    connect(btnPayMoney, &QPushButton::clicked, this, &TRetailScreen::btnPayMoneyClick);
    connect(BtnView, &QPushButton::clicked, this, &TRetailScreen::BtnViewClick);
}

TRetailScreen::~TRetailScreen() = default;

// A new RetailBill is built on each call. It gets the host database only while that is open and
// null otherwise, so retail mode and a host file that could not be opened both pass null.
RetailBill TRetailScreen::bill()
{
    return RetailBill(m_ctx.db, m_mode, m_host && m_host->isOpen() ? &m_host->db() : nullptr);
}

bool TRetailScreen::customerLoaded() const
{
    return m_member.has_value() || !m_walkInNo.isEmpty();
}

void TRetailScreen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // The window is centred on every show the application requests, before the state is reset.
    CenterOnScreen(this);
    FormShow();
}

void TRetailScreen::FormShow()
{
    if (m_mode == RetailMode::Host) {
        // The host system's products; a file that cannot be opened is said
        // once here, and every lookup says it again.
        if (!m_host)
            m_host = std::make_unique<HostDatabase>();
        // The host file is reopened when it is not open or when the configured path differs from
        // the one already open.
        if (!m_host->isOpen() || m_host->path() != m_ctx.session.settings.HostDbPath)
            Guarded(m_ctx.prompter, [&] { m_host->open(m_ctx.session.settings.HostDbPath); });
    }
    // The lists are loaded before ClearEntry, which selects their first entries when they have
    // any.
    LoadLists();
    // The bill number is taken before ShowBill, so the grid shows the lines stored under the new
    // number.
    NewBillNo();
    RB_CardNo->setChecked(true);
    ClearCustomer();
    ClearEntry();
    edt_CardNo->setEnabled(true);
    edt_CardNo->clear();
    BtnView->show();
    ShowBill();
    edt_CardNo->setFocus();
}

void TRetailScreen::LoadLists()
{
    cb_DaoGou->clear();
    cb_Store->clear();
    Guarded(m_ctx.prompter, [&] {
        FillComboBox(cb_DaoGou, m_ctx.db, ShownShopAssistants());
        FillComboBox(cb_Store, m_ctx.db, ShownStores(m_ctx.session.login.MyDianMianID));
    });
    // Only an empty store list is reported; an empty shop-assistant list passes without a message.
    if (cb_Store->count() == 0)
        m_ctx.prompter.information(NoStoreMessage);
}

void TRetailScreen::NewBillNo()
{
    const QDate today = m_ctx.clock.today();
    QString billNo;
    // When the query fails, the bill number already held is kept and shown; the date label still
    // shows today.
    if (Guarded(m_ctx.prompter, [&] { billNo = RetailBill::NextBillNo(m_ctx.db, today); }))
        m_billNo = billNo;
    lbl_BillNo->setText(m_billNo);
    lbl_BillDate->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
}

void TRetailScreen::ClearCustomer()
{
    m_member.reset();
    MemberInfo->Clear();
    m_walkInNo.clear();
    lbl_RetailNo->clear();
}

void TRetailScreen::ClearEntry()
{
    m_product.reset();
    edt_ProdTiao->clear();
    edt_SortName->clear();
    edt_Brand->clear();
    edt_ProdName->clear();
    // This fires edt_PriceChange. m_product is already reset, so the price it computes from is
    // "0".
    edt_Price->setText(QStringLiteral("0"));
    cb_DisCount->setCurrentIndex(0);
    // This fires edt_DisCountPriceChange, which reads the points setting and fills the points box.
    // The next line then sets that box to 0.
    edt_DisCountPrice->setText(QStringLiteral("0"));
    edt_JiFen->setText(QStringLiteral("0"));
    cb_DaoGou->setCurrentIndex(cb_DaoGou->count() > 0 ? 0 : -1);
    cb_Store->setCurrentIndex(cb_Store->count() > 0 ? 0 : -1);
    edt_Memo->clear();
    edt_Num->setText(QStringLiteral("1"));
}

void TRetailScreen::ShowBill()
{
    Guarded(m_ctx.prompter, [&] {
        DBGrid1->setSource(m_ctx.db, RetailBill::ListSource(m_billNo));
        DBGrid1->setColumnWidths(RetailBill::ColumnWidths());
        // m_totals changes only when every read in the block succeeds; otherwise the labels show
        // the previous totals.
        m_totals = RetailBill::TotalsOf(m_ctx.db, m_billNo);
    });
    lbl_TotalPrice->setText(m_totals.amount.toString());
    lbl_TotalNum->setText(QString::number(m_totals.pieces));
}

void TRetailScreen::ResetBill()
{
    ClearCustomer();
    edt_CardNo->clear();
    ClearEntry();
    // The lines already written under this bill number stay on screen: what
    // the checkout books is always what the list shows.
    ShowBill();
    // setChecked does not emit clicked, so RB_CardNoClick is called directly. The toggled(false)
    // of 散客零售 is ignored by its handler.
    RB_CardNo->setChecked(true);
    RB_CardNoClick();
}

void TRetailScreen::RB_CardNoClick()
{
    ClearCustomer();
    edt_CardNo->setEnabled(true);
    edt_CardNo->clear();
    BtnView->show();
    edt_CardNo->setFocus();
}

// Each walk-in sale starts on a new bill number. btnokClick then takes the walk-in number at once,
// with no need to press 确定.
void TRetailScreen::RB_ClientRetailClick()
{
    if (!RB_ClientRetail->isChecked())
        return;
    NewBillNo();
    ShowBill();
    ClearCustomer();
    edt_CardNo->clear();
    edt_CardNo->setEnabled(false);
    BtnView->hide();
    btnokClick();
}

void TRetailScreen::btnokClick()
{
    // With 散客零售 checked, 确定 takes a new walk-in number for today; no card is read.
    if (RB_ClientRetail->isChecked()) {
        QString number;
        if (!Guarded(m_ctx.prompter,
                     [&] { number = RetailBill::NextWalkInNo(m_ctx.db, m_ctx.clock.today()); }))
            return;
        m_walkInNo = number;
        lbl_RetailNo->setText(number);
        edt_ProdTiao->setFocus();
        return;
    }
    RetailMemberLookup found;
    if (!Guarded(m_ctx.prompter, [&] {
            found = bill().LookupMember(edt_CardNo->text(), m_ctx.clock.now(),
                                        m_ctx.session.settings.FEnabledCard == 1);
        }))
        return;
    // The lookup decides what a refusal clears: the whole bill, the card text, or neither.
    if (found.refusal) {
        if (found.resetBill)
            ResetBill();
        if (found.clearCard)
            edt_CardNo->clear();
        showRefusal(*found.refusal);
        return;
    }
    if (found.needsPassword) {
        // The password dialog is created on first need and reused afterwards.
        if (!m_pwdPrompt)
            m_pwdPrompt = new TFrmCardPwd(m_ctx, this);
        // Closing the password dialog counts as an empty password and is checked like any other.
        const QString typed = m_pwdPrompt->AskPassword().value_or(QString());
        activateWindow();
        // On a wrong password the member just looked up is not stored.
        if (!RetailBill::PasswordMatches(*found.member, typed)) {
            showRefusal(RetailBill::WrongPassword());
            return;
        }
    }
    m_member = found.member;
    MemberInfo->ShowMember(*m_member);
    edt_ProdTiao->setFocus();
}

void TRetailScreen::BtnCloseClick()
{
    // Lines already written under the bill number stay stored. Only the screen is reset before it
    // closes.
    ResetBill();
    close();
}

void TRetailScreen::BtnScanCodeClick()
{
    RetailProductLookup found;
    if (!Guarded(m_ctx.prompter,
                 [&] { found = bill().LookupProduct(edt_ProdTiao->text(), customerLoaded()); }))
        return;
    if (found.refusal) {
        // When the refusal clears the entry, the typed barcode is put back so it can be corrected.
        if (found.clearEntry) {
            const QString typed = edt_ProdTiao->text();
            ClearEntry();
            edt_ProdTiao->setText(typed);
        }
        showRefusal(*found.refusal);
        return;
    }
    m_product = found.product;
    const RetailProduct &p = *m_product;
    edt_SortName->setText(p.sort);
    edt_Brand->setText(p.brand);
    edt_ProdName->setText(p.name);
    cb_DisCount->setCurrentIndex(0);
    // Setting the price works out the discount price and its points.
    edt_Price->setText(p.priceText);
    // Called directly because neither setText nor setCurrentIndex emits when the value is
    // unchanged, and the discount price must still come from this product.
    edt_PriceChange();
    edt_Memo->setText(p.memo);
    cb_DaoGou->setCurrentIndex(cb_DaoGou->count() > 0 ? 0 : -1);
    cb_Store->setCurrentIndex(cb_Store->count() > 0 ? 0 : -1);
    edt_Num->setText(QStringLiteral("1"));
    // The scanner's next Enter adds the line.
    btnJoinIn->setFocus();
}

void TRetailScreen::btnQueryClick()
{
    if (!m_goodsQuery)
        m_goodsQuery = new TFrmGoodsQuery(m_ctx, this);
    // The goods query dialog is created on first use. A picked code goes through the same barcode
    // lookup as a scan.
    const std::optional<QString> code = m_goodsQuery->PickCode();
    activateWindow();
    if (!code)
        return;
    edt_ProdTiao->setText(*code);
    BtnScanCodeClick();
}

// The price comes from m_product rather than from edt_Price. When DiscountPriceText gives nothing,
// the previous discount price stays.
void TRetailScreen::edt_PriceChange()
{
    // The price of the product looked up; "0" before any.
    const QString price = m_product ? m_product->priceText : QStringLiteral("0");
    if (price.trimmed().isEmpty())
        return;
    if (const std::optional<QString> salePrice = RetailBill::DiscountPriceText(
            price, cb_DisCount->currentText(), m_ctx.session.settings.FFloatNum))
        edt_DisCountPrice->setText(*salePrice);
}

void TRetailScreen::edt_DisCountPriceChange()
{
    const QString salePrice = edt_DisCountPrice->text().trimmed();
    if (salePrice.isEmpty())
        return;
    int setting = 0;
    // The points setting is read from the database on every change of the discount price.
    if (!Guarded(m_ctx.prompter, [&] { setting = PointsRule::Setting(m_ctx.db); }))
        return;
    // A number still being typed ("." alone) waits for the next key.
    if (const std::optional<QString> points = PointsRule::RetailUnitPointsText(salePrice, setting))
        edt_JiFen->setText(*points);
}

void TRetailScreen::btnJoinInClick()
{
    // A customer must be loaded, and LargeAmount::ConfirmTyped must pass for the typed discount
    // price, before anything is written.
    if (!customerLoaded() || !LargeAmount::ConfirmTyped(m_ctx, edt_DisCountPrice))
        return;
    // The fields go to AddLine as typed text, and anything it rejects comes back as a refusal in
    // the result.
    RetailLineRequest r;
    r.billNo = m_billNo;
    r.billDate = m_ctx.clock.today();
    r.barcode = edt_ProdTiao->text();
    r.discountPrice = edt_DisCountPrice->text();
    r.quantity = edt_Num->text();
    r.remark = edt_Memo->text();
    // currentData holds the id FillComboBox stored. With an empty list it is invalid and converts
    // to 0.
    r.storeId = cb_Store->currentData().toLongLong();
    r.daoGouId = cb_DaoGou->currentData().toLongLong();
    r.adminId = m_ctx.session.login.MyAdminID;
    r.priceExponent = m_ctx.session.settings.FFloatNum;
    RetailLineResult result;
    if (!Guarded(m_ctx.prompter, [&] { result = bill().AddLine(r); }))
        return;
    if (result.refusal) {
        showRefusal(*result.refusal);
        return;
    }
    // After a successful add, the list and totals are reread, the entry is reset and the cursor
    // goes back to the barcode box for the next scan.
    ShowBill();
    ClearEntry();
    edt_ProdTiao->setFocus();
}

void TRetailScreen::btnDeletItemClick()
{
    if (!DBGrid1->hasCurrentRow())
        return;
    // The row's 序号 value is the line id given to RemoveLine.
    const qint64 orderId = DBGrid1->currentValue(QStringLiteral("序号")).toLongLong();
    std::optional<Refusal> refused;
    if (!Guarded(m_ctx.prompter, [&] { refused = bill().RemoveLine(m_billNo, orderId); }))
        return;
    if (refused)
        showRefusal(*refused);
    // The list is reread whether or not the removal was refused.
    ShowBill();
}

void TRetailScreen::btnPayMoneyClick()
{
    const bool walkIn = RB_ClientRetail->isChecked();
    // Checkout needs the kind of customer matching the checked button: a walk-in number or a
    // loaded member.
    if ((walkIn && m_walkInNo.isEmpty()) || (!walkIn && !m_member))
        return;
    // The bill as stored now: what the dialog asks for is what is booked.
    ShowBill();
    // Both the stored totals and the grid must show at least one line.
    if (m_totals.lines < 1 || DBGrid1->rowCount() < 1)
        return;
    RetailCheckoutRequest request;
    request.mode = m_mode;
    request.billNo = m_billNo;
    request.walkIn = walkIn;
    request.memberId = m_member ? m_member->id : 0;
    request.walkInNo = m_walkInNo;
    request.storeId = cb_Store->currentData().toLongLong();
    // Carries the totals the operator saw, as just reread by ShowBill.
    request.shown = m_totals;
    request.adminId = m_ctx.session.login.MyAdminID;
    PaymentDue due = PaymentDue::ForTotal(m_totals.amount);
    if (m_member) {
        due.balance = m_member->balance;
        // ForTotal gives no stored value, so a member's balance and its display text are filled in
        // here.
        due.balanceText = MemberFieldText(*m_member, MemberField::Balance);
    }
    // The card passed is empty for a walk-in sale.
    RetailPayment operation(m_ctx, request, m_member ? m_member->card : QString());
    const std::optional<qint64> paid = PayForm()->Pay(due, operation);
    activateWindow();
    if (!paid) {
        // The bill may have changed at another till meanwhile.
        ShowBill();
        return;
    }
    // A new bill for the next customer.
    NewBillNo();
    // The new number comes first, so the ShowBill inside ResetBill shows the new bill, which is
    // empty.
    ResetBill();
}

void TRetailScreen::BtnViewClick()
{
    // Only a member has a history to show; the button is also hidden during a walk-in sale.
    if (m_member)
        emit consumptionHistoryRequested(m_member->card.trimmed());
}

// Created on first use. Host mode gets a frameless dialog with its own name and caption, and
// retail mode a framed one.
TPayType_Frm *TRetailScreen::PayForm()
{
    if (!m_payForm) {
        m_payForm = m_mode == RetailMode::Host
                        ? new TPayType_Frm(m_ctx, this, QStringLiteral("TFrmThirdModelPayType"),
                                           QStringLiteral("收付款方式"), true)
                        : new TPayType_Frm(m_ctx, this, QStringLiteral("TFrmPayType"),
                                           QStringLiteral("零售付款"), false);
    }
    return m_payForm;
}

void TRetailScreen::showRefusal(Refusal refusal)
{
    // The lists carry this screen's names.
    if (refusal.focus == QLatin1String("cbStore"))
        refusal.focus = cb_Store->objectName();
    else if (refusal.focus == QLatin1String("cbSalePerson"))
        refusal.focus = cb_DaoGou->objectName();
    // Any other focus name is passed on unchanged.
    ShowRefusal(m_ctx.prompter, this, refusal);
}

bool TRetailScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (IsEnterKey(key)) {
        // Enter in the card box confirms the customer, in the barcode box
        // looks the product up, in the price, quantity and remark adds it.
        if (watched == edt_CardNo)
            btnok->click();
        else if (watched == edt_ProdTiao)
            BtnScanCode->click();
        else
            btnJoinIn->click();
        return true;
    }
    // Only single printable characters are checked. A character AcceptsAmountKey rejects for the
    // current text is swallowed, and editing and control keys pass through.
    if (watched == edt_DisCountPrice) {
        const QString typed = key->text();
        if (typed.size() == 1 && typed.at(0).isPrint() &&
            !AcceptsAmountKey(edt_DisCountPrice->text(), typed.at(0)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TRetailScreen::keyPressEvent(QKeyEvent *event)
{
    // Enter belongs to the boxes' own handling and to the focused button.
    if (PressFocusedButton(this, event))
        return;
    // Escape is swallowed, so QDialog never rejects the screen from the keyboard.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
