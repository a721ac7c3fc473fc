/*
 * Builds the scan-mode sale screen on top of TSaleScreen. A product code that is typed, scanned or
 * picked through the goods search is looked up in the shop's catalogue. The match fills the
 * read-only category, brand, name and price fields and is kept in m_product, which ItemProduct
 * hands to the shared add-line code. The base screen drives the order through its hooks: the shop
 * check before a card is accepted, focus after the card, clearing after an item is added, and the
 * return to the card field after an abandoned sale.
 */
#include "sales/TSale3Form.h"

#include "members/MemberPanelWidget.h"
#include "products/TFrmGoodsQuery.h"
#include "sales/SaleLists.h"
#include "widgets/FormWidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{

// Shown both when the shop list comes back empty on show and when the card check finds no shop for
// the login's MyDianMianID.
const QString NoShopMessage = QStringLiteral("数据库中没有找到本店的资料，请与管理员联系。");

QLabel *Caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Makes a read-only field for lookup results; a maxLength of 0 or less leaves the QLineEdit
// default limit in place.
QLineEdit *Filled(const QString &name, int maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

TSale3Form::TSale3Form(AppContext &ctx, QWidget *parent)
    : TSaleScreen(ctx, SaleScreenKind::Scan, parent)
{
    setObjectName(QStringLiteral("TSale3Form"));
    // Edit1 takes codes of up to 20 characters, shown three points larger than the widget's
    // default font.
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(20);
    QFont codeFont = Edit1->font();
    codeFont.setPointSize(codeFont.pointSize() + 3);
    Edit1->setFont(codeFont);
    Edit2 = Filled(QStringLiteral("Edit2"), 0, this);
    edtMark = Filled(QStringLiteral("edtMark"), 0, this);
    // Name and price come only from the lookup, so the inherited fields are locked here; TSaleForm
    // leaves them open for typing.
    EditProName->setReadOnly(true);
    EditProPrice->setReadOnly(true);

    BtnScanCode = MakeButton(QStringLiteral("BtnScanCode"), QStringLiteral("  扫  码  "));
    btnQueryHand = MakeButton(QStringLiteral("btnQueryHand"), QStringLiteral("手工"));
    // The base creates the eight shared buttons under these object names, with 查看明细 as the history
    // button's caption; the aliases below give them the names this form declares.
    CreateButtons(QStringLiteral("BtnOk"), QStringLiteral("BtnCancel"),
                  QStringLiteral("BtnJoinBuy"), QStringLiteral("BitBtn1"),
                  QStringLiteral("查看明细"), QStringLiteral("BtnCancelBuy"),
                  QStringLiteral("BtnDeleteItem"), QStringLiteral("BtnPayMoney"));
    BtnOk = m_cardOkButton;
    BtnCancel = m_closeButton;
    BtnJoinBuy = m_joinButton;
    BitBtn1 = m_historyButton;
    BtnCancelBuy = m_abandonButton;
    BtnDeleteItem = m_deleteButton;
    BtnPayMoney = m_payButton;

    auto *items = new QGroupBox(QStringLiteral("   购买产品  "), this);
    items->setObjectName(QStringLiteral("GroupBox3"));
    auto *grid = new QGridLayout(items);
    grid->addWidget(Caption(QStringLiteral("编码："), items), 0, 0);
    grid->addWidget(Edit1, 0, 1, 1, 3);
    auto *scanButtons = new QHBoxLayout;
    scanButtons->addWidget(BtnScanCode);
    scanButtons->addWidget(btnQueryHand);
    grid->addLayout(scanButtons, 0, 4, 1, 2);
    grid->addWidget(Caption(QStringLiteral("分类："), items), 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(Caption(QStringLiteral("品牌："), items), 1, 2);
    grid->addWidget(edtMark, 1, 3);
    grid->addWidget(Caption(QStringLiteral("产品："), items), 1, 4);
    grid->addWidget(EditProName, 1, 5, 1, 3);
    grid->addWidget(Caption(QStringLiteral("价格："), items), 2, 0);
    grid->addWidget(EditProPrice, 2, 1);
    grid->addWidget(Caption(QStringLiteral("折扣："), items), 2, 2);
    grid->addWidget(ComboBox5, 2, 3);
    grid->addWidget(Caption(QStringLiteral("导购："), items), 2, 4);
    grid->addWidget(ComboBox3, 2, 5);
    grid->addWidget(Caption(QStringLiteral("店名："), items), 2, 6);
    grid->addWidget(ComboBox4, 2, 7);
    grid->addWidget(Caption(QStringLiteral("打折价："), items), 3, 0);
    grid->addWidget(EditProSalePrice, 3, 1);
    grid->addWidget(Caption(QStringLiteral("积分："), items), 3, 2);
    grid->addWidget(EditProJIfen, 3, 3);
    grid->addWidget(Caption(QStringLiteral("数量："), items), 3, 4);
    grid->addWidget(EditProShuliang, 3, 5);
    grid->addWidget(Caption(QStringLiteral("备注："), items), 4, 0);
    grid->addWidget(EditOrderOther, 4, 1, 1, 5);
    // 加入购买 spans rows 3 and 4 of the last two columns, beside quantity and remarks.
    grid->addWidget(BtnJoinBuy, 3, 6, 2, 2);
    BtnJoinBuy->setMinimumHeight(48);
    // Stretches the field columns 1, 3, 5 and 7 equally while the caption columns keep their
    // natural width.
    for (int c = 1; c < 8; c += 2)
        grid->setColumnStretch(c, 1);

    AssembleScreen(items, 720);

    // The tab chain runs from code entry through the editable choices to 加入购买, skipping the
    // read-only lookup fields.
    setTabOrder(Edit1, BtnScanCode);
    setTabOrder(BtnScanCode, btnQueryHand);
    setTabOrder(btnQueryHand, ComboBox5);
    setTabOrder(ComboBox5, ComboBox3);
    setTabOrder(ComboBox3, ComboBox4);
    setTabOrder(ComboBox4, EditProSalePrice);
    setTabOrder(EditProSalePrice, EditProJIfen);
    setTabOrder(EditProJIfen, EditProShuliang);
    setTabOrder(EditProShuliang, EditOrderOther);
    setTabOrder(EditOrderOther, BtnJoinBuy);

    // A looked-up product refills the discounted price and the points.
    connect(Edit2, &QLineEdit::textChanged, this, &TSaleScreen::EditProPriceChange);
    connect(edtMark, &QLineEdit::textChanged, this, &TSaleScreen::EditProPriceChange);
    // Both the 扫码 button and Enter in Edit1 (see EnterButtonFor) run the lookup.
    connect(BtnScanCode, &QPushButton::clicked, this, &TSale3Form::BitBtn8Click);
    connect(btnQueryHand, &QPushButton::clicked, this, &TSale3Form::btnQueryHandClick);
}

void TSale3Form::ClearProductFields()
{
    // Forgotten first: the fields emptied refill nothing from it.
    m_product.reset();
    Edit2->clear();
    edtMark->clear();
    EditProName->clear();
    EditProPrice->clear();
    EditProSalePrice->clear();
    EditProJIfen->clear();
    EditOrderOther->clear();
}

void TSale3Form::FormOnShow()
{
    TSaleScreen::FormOnShow();
    // Each showing starts with an empty code box and no remembered product.
    Edit1->clear();
    ClearProductFields();
    FillDaogouAndDiscountLists();
    // Only a warning here: the card check refuses to sell without a shop.
    if (!FillShopList())
        m_ctx.prompter.information(NoShopMessage);
}

// Runs before a card is accepted. A failed query returns false through Guarded without closing the
// screen; a query that finds no shop warns and closes it, so no sale starts without a shop.
bool TSale3Form::BeforeCardCheck()
{
    bool any = false;
    if (!Guarded(m_ctx.prompter,
                 [&] { any = SaleLists::HasShop(m_ctx.db, m_ctx.session.login.MyDianMianID); }))
        return false;
    if (!any) {
        m_ctx.prompter.information(NoShopMessage);
        close();
        return false;
    }
    return true;
}

void TSale3Form::AfterCardAccepted()
{
    Edit1->setFocus();
}

// Builds the line's product from the last lookup; with no product looked up, every member of the
// input keeps its default.
SaleLineInput TSale3Form::ItemProduct() const
{
    SaleLineInput in;
    if (m_product) {
        in.brand = {m_product->brandId, m_product->brand};
        in.category = {m_product->categoryId, m_product->category};
        in.name = m_product->name;
        in.price = m_product->price;
    }
    return in;
}

void TSale3Form::BitBtn8Click()
{
    const QString code = Edit1->text();
    if (code.isEmpty()) {
        Edit1->setFocus();
        return;
    }
    // Cleared before the lookup, so a failed or refused lookup leaves no earlier product behind
    // for 加入购买; the quantity restarts at 1 for each code.
    ClearProductFields();
    EditProShuliang->setText(QStringLiteral("1"));
    std::optional<ScannedProduct> product;
    // A failed query stops here with the fields already cleared.
    if (!Guarded(m_ctx.prompter, [&] { product = SaleLists::ProductByCode(m_ctx.db, code); }))
        return;
    if (!product) {
        // The refusal names Edit1 as its field, and the code is left in Edit1 for correcting.
        ShowRefusal(m_ctx.prompter, this,
                    {QStringLiteral("没有找到该编码的产品！"), QStringLiteral("Edit1")});
        return;
    }
    // Stored before the fields are filled, because setting Edit2 and edtMark fires
    // EditProPriceChange through the connections made in the constructor.
    m_product = product;
    Edit2->setText(product->category);
    edtMark->setText(product->brand);
    EditProName->setText(product->name);
    EditProPrice->setText(product->price);
    // On success the code box is emptied for the next scan and focus moves to 加入购买.
    Edit1->clear();
    BtnJoinBuy->setFocus();
}

void TSale3Form::btnQueryHandClick()
{
    // The search dialog is created on first use, owned by this screen, and reused afterwards.
    if (!m_goodsQuery)
        m_goodsQuery = new TFrmGoodsQuery(m_ctx, this);
    const std::optional<QString> code = m_goodsQuery->PickCode();
    // A search closed without a pick changes nothing.
    if (!code)
        return;
    // The picked code goes through the same lookup as a scanned one, with the same refusal if it
    // is not found.
    Edit1->setText(*code);
    BitBtn8Click();
}

void TSale3Form::AfterItemAdded()
{
    // After a line is added, the entry returns to no product with quantity 1, and focus goes to
    // 收款结帐.
    Edit1->clear();
    ClearProductFields();
    EditProShuliang->setText(QStringLiteral("1"));
    BtnPayMoney->setFocus();
}

void TSale3Form::AfterAbandon()
{
    // After an abandoned sale, focus goes back to the card field for the next customer.
    UserCard->setFocus();
}

void TSale3Form::ResetSaleScreen()
{
    // The remembered product is dropped before the base reset and the field clearing, the same
    // order ClearProductFields keeps.
    m_product.reset();
    TSaleScreen::ResetSaleScreen();
    Edit1->clear();
    Edit2->clear();
    edtMark->clear();
    EditProSalePrice->clear();
    EditProJIfen->clear();
    // Quantity is set back to 1 rather than emptied, so the next item defaults to one unit.
    EditProShuliang->setText(QStringLiteral("1"));
}

QPushButton *TSale3Form::EnterButtonFor(const QWidget *focused) const
{
    // Enter in the code box runs the lookup; every other widget keeps the base screen's Enter
    // mapping.
    if (focused == Edit1)
        return BtnScanCode;
    return TSaleScreen::EnterButtonFor(focused);
}
