/*
 * Books uses of a count card against one loaded member. The card box loads a member through
 * FindMemberByCard. 扫码, the picker or a double-click on a balance row then looks up that member's
 * balance for an item. 确认消费 checks the typed uses with CheckEntry, writes through Perform with the
 * change notices and prints a slip. m_member, m_billNo and the till's choices in Session carry
 * state between these steps. Every database call goes through Guarded; when it returns false the
 * failure has already been shown and the step stops.
 */
#include "countcards/TFrmCountCardSale.h"

#include "countcards/CountCardMemberPanel.h"
#include "countcards/CountConsumption.h"
#include "countcards/ServiceItems.h"
#include "countcards/TFrmQueryService.h"
#include "countcards/TillChoiceLists.h"
#include "data/TextRules.h"
#include "members/MemberPanelWidget.h"
#include "members/MemoWidget.h"
#include "members/OperationSlipPrint.h"
#include "widgets/DataGridWidget.h"
#include "widgets/FormWidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

namespace
{

// Every column of the balances grid is 80 pixels wide.
const QList<int> BalanceWidths = {80, 80, 80, 80, 80, 80, 80, 80, 80};
// The hidden trailing columns that lead a row back to its member and item.
const QString MemberIdColumn = QStringLiteral("FUserID");
const QString ServiceIdColumn = QStringLiteral("FServiceID");

} // namespace

// Builds a fixed 960×660 window. The card group and the member panel sit on the left, set 3:2
// against the consumption group. The balances grid is below them and the status bar at the bottom.
// The constructor then wires the buttons, the Enter handling of the three boxes and the count-card
// change notice.
TFrmCountCardSale::TFrmCountCardSale(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFrmCountCardSale"));
    setWindowTitle(QStringLiteral("计次卡消费"));

    QLabel *heading = MakeHeading(this, QStringLiteral("计次卡消费"));
    heading->setObjectName(QStringLiteral("lblTitle"));
    auto *billCaption = new QLabel(QStringLiteral("单据号："), this);
    lblBillNo = new QLabel(this);
    lblBillNo->setObjectName(QStringLiteral("lblBillNo"));
    lblBillNo->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    // Selectable, so the operator can copy the bill number.
    lblBillNo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *headRow = new QHBoxLayout;
    headRow->addWidget(heading);
    headRow->addStretch();
    headRow->addWidget(billCaption);
    headRow->addWidget(lblBillNo);

    // 会员卡信息录入区: the card and its two buttons.
    auto *cardGroup = new QGroupBox(QStringLiteral("  会员卡信息录入区  "), this);
    cardGroup->setObjectName(QStringLiteral("GroupBox1"));
    edtUserCard = MakeLineEdit(cardGroup, "edtUserCard", CountConsumption::MaxCardLength);
    edtUserCard->setToolTip(QStringLiteral("输入完毕后,直接回车即可继续操作。"));
    btnOk = MakeButton(cardGroup, "btnOk", QStringLiteral("确定(&O)"));
    btnCancel = MakeButton(cardGroup, "btnCancel", QStringLiteral("取消(&C)"));
    auto *cardRow = new QHBoxLayout(cardGroup);
    cardRow->addWidget(MakeCaption(QStringLiteral("会员卡号："), edtUserCard, cardGroup));
    cardRow->addWidget(edtUserCard, 1);
    cardRow->addWidget(btnOk);
    cardRow->addWidget(btnCancel);

    // 基本信息: the member loaded.
    MemberInfo = new MemberPanel(CountCardMemberFields(QStringLiteral(":")), this,
                                 MemberPanel::Style::Labels, QStringLiteral("基本信息："));

    // 消费区: the item, the uses and who sold them.
    auto *saleGroup = new QGroupBox(QStringLiteral("  消费区  "), this);
    saleGroup->setObjectName(QStringLiteral("GroupBox2"));
    edtServiceCard = MakeLineEdit(saleGroup, "edtServiceCard", CountConsumption::MaxCodeLength);
    edtServiceCard->setToolTip(QStringLiteral("输入完毕后,直接回车即可继续操作。"));
    btnScan = MakeButton(saleGroup, "btnScan", QStringLiteral("扫码"));
    btnQuery = MakeButton(saleGroup, "btnQuery", QStringLiteral("手工录入"));
    // 可用次数 and 积分 are filled only by a scan. They are read-only so the balance shown can't be
    // typed over.
    edtEnabledCount = MakeLineEdit(saleGroup, "edtEnabledCount", 10);
    edtEnabledCount->setReadOnly(true);
    edtScore = MakeLineEdit(saleGroup, "edtScore", 10);
    edtScore->setReadOnly(true);
    edtSaleCount = MakeLineEdit(saleGroup, "edtSaleCount", CountConsumption::MaxUsesLength);
    cbSalePerson = new QComboBox(saleGroup);
    cbSalePerson->setObjectName(QStringLiteral("cbSalePerson"));
    cbStore = new QComboBox(saleGroup);
    cbStore->setObjectName(QStringLiteral("cbStore"));
    mmOther = new MemoWidget(CountConsumption::MaxMemoLength, saleGroup);
    mmOther->setObjectName(QStringLiteral("mmOther"));
    mmOther->setFixedHeight(60);
    btnSale = MakeButton(saleGroup, "btnSale", QStringLiteral("确认消费"));
    btnCancelSale = MakeButton(saleGroup, "btnCancelSale", QStringLiteral("取消消费"));
    btnClose = MakeButton(saleGroup, "btnClose", QStringLiteral("  关  闭  "));

    auto *saleForm = new QGridLayout(saleGroup);
    saleForm->addWidget(MakeCaption(QStringLiteral("服务项目代码："), edtServiceCard, saleGroup), 0,
                        0);
    saleForm->addWidget(edtServiceCard, 0, 1);
    saleForm->addWidget(btnScan, 0, 2);
    saleForm->addWidget(btnQuery, 0, 3);
    saleForm->addWidget(MakeCaption(QStringLiteral("可用次数："), edtEnabledCount, saleGroup), 1,
                        0);
    saleForm->addWidget(edtEnabledCount, 1, 1);
    // The points of the balance are loaded but not shown.
    auto *scoreCaption = MakeCaption(QStringLiteral("积分："), edtScore, saleGroup);
    scoreCaption->setObjectName(QStringLiteral("lblScore"));
    saleForm->addWidget(scoreCaption, 1, 2);
    saleForm->addWidget(edtScore, 1, 3);
    scoreCaption->hide();
    edtScore->hide();
    saleForm->addWidget(MakeCaption(QStringLiteral("当前消费次数："), edtSaleCount, saleGroup), 2,
                        0);
    saleForm->addWidget(edtSaleCount, 2, 1);
    saleForm->addWidget(MakeCaption(QStringLiteral("销售员："), cbSalePerson, saleGroup), 3, 0);
    saleForm->addWidget(cbSalePerson, 3, 1, 1, 3);
    saleForm->addWidget(MakeCaption(QStringLiteral("门店："), cbStore, saleGroup), 4, 0);
    saleForm->addWidget(cbStore, 4, 1, 1, 3);
    auto *memoCaption = MakeCaption(QStringLiteral("备注："), mmOther, saleGroup);
    memoCaption->setAlignment(Qt::AlignRight | Qt::AlignTop);
    saleForm->addWidget(memoCaption, 5, 0);
    saleForm->addWidget(mmOther, 5, 1, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSale);
    buttons->addWidget(btnCancelSale);
    buttons->addWidget(btnClose);
    saleForm->addLayout(buttons, 6, 0, 1, 4);
    saleForm->setColumnStretch(1, 1);

    // 客户计次项目: the member's balances.
    auto *gridGroup = new QGroupBox(QStringLiteral("  客户计次项目  "), this);
    gridGroup->setObjectName(QStringLiteral("GroupBox3"));
    DBGrid1 = new DataGridWidget(gridGroup);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    auto *gridLayout = new QVBoxLayout(gridGroup);
    gridLayout->setContentsMargins(4, 4, 4, 4);
    gridLayout->addWidget(DBGrid1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    auto *panel = new QLabel(QStringLiteral("百纳软件"), StatusBar1);
    panel->setObjectName(QStringLiteral("StatusPanel1"));
    panel->setAlignment(Qt::AlignCenter);
    StatusBar1->addWidget(panel, 1);

    auto *left = new QVBoxLayout;
    left->addWidget(cardGroup);
    left->addWidget(MemberInfo, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 3);
    top->addWidget(saleGroup, 2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addLayout(headRow);
    layout->addLayout(top);
    layout->addWidget(gridGroup, 1);
    layout->addWidget(StatusBar1);
    setFixedSize(960, 660);

    // Tab runs card, buttons, item, count, choices, memo, actions, grid. 可用次数 is left out of the
    // chain by NoFocus, and 积分 is hidden.
    setTabOrder(edtUserCard, btnOk);
    setTabOrder(btnOk, btnCancel);
    setTabOrder(btnCancel, edtServiceCard);
    setTabOrder(edtServiceCard, btnScan);
    setTabOrder(btnScan, btnQuery);
    setTabOrder(btnQuery, edtSaleCount);
    setTabOrder(edtSaleCount, cbSalePerson);
    setTabOrder(cbSalePerson, cbStore);
    setTabOrder(cbStore, mmOther);
    setTabOrder(mmOther, btnSale);
    setTabOrder(btnSale, btnCancelSale);
    setTabOrder(btnCancelSale, btnClose);
    setTabOrder(btnClose, DBGrid1);
    edtEnabledCount->setFocusPolicy(Qt::NoFocus);

    // eventFilter turns Enter in these boxes into their button's click and keeps letters out of
    // the count box.
    for (QLineEdit *box : {edtUserCard, edtServiceCard, edtSaleCount})
        box->installEventFilter(this);
    connect(btnOk, &QPushButton::clicked, this, &TFrmCountCardSale::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFrmCountCardSale::btnCancelClick);
    connect(btnScan, &QPushButton::clicked, this, &TFrmCountCardSale::btnScanClick);
    connect(btnQuery, &QPushButton::clicked, this, &TFrmCountCardSale::btnQueryClick);
    connect(btnSale, &QPushButton::clicked, this, &TFrmCountCardSale::btnSaleClick);
    connect(btnCancelSale, &QPushButton::clicked, this, &TFrmCountCardSale::btnCancelSaleClick);
    // Closing only hides the window. The next showing resets everything through showEvent.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(DBGrid1, &DataGridWidget::rowActivated, this, &TFrmCountCardSale::DBGrid1DblClick);
    RememberTillChoices(m_ctx.session.till, cbSalePerson, cbStore);
    // A notice about count cards refreshes the grid; countCardsChanged decides whether it concerns
    // the member loaded.
    connect(&m_ctx.notices, &ChangeNotices::countCardsChanged, this,
            &TFrmCountCardSale::countCardsChanged);
}

// Only shows the program asks for reset the window. Spontaneous ones from the window system, such
// as restoring a minimised window, return before centring, so what was typed stays.
void TFrmCountCardSale::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    CenterOnScreen(this);
    FormShow();
}

// Order matters here. The lists are emptied first, so ResetSaleFields selects on empty combos and
// FillLists alone decides the choice after refilling. Focus ends in the card box.
void TFrmCountCardSale::FormShow()
{
    cbSalePerson->clear();
    cbStore->clear();
    ClearMember();
    ResetSaleFields();
    ShowBalances(CountConsumption::EmptyBalances());
    FillLists();
    PreviewBillNo();
    edtUserCard->clear();
    edtUserCard->setFocus();
}

// If filling a list fails, the failure is shown and the till choices are still applied to whatever
// the lists hold.
void TFrmCountCardSale::FillLists()
{
    Guarded(m_ctx.prompter, [&] {
        FillComboBox(cbSalePerson, m_ctx.db, CountConsumption::SalePersons());
        FillComboBox(cbStore, m_ctx.db, CountConsumption::Stores());
    });
    // The till's last choices; before the first, nobody and no store until
    // the operator picks them (or the consumption fields are reset).
    SelectTillChoices(m_ctx.session.till, cbSalePerson, cbStore, -1);
}

// m_billNo is emptied, so this showing's first consumption asks for a fresh number. If the preview
// lookup fails, the label is set to an empty string.
void TFrmCountCardSale::PreviewBillNo()
{
    m_billNo.clear();
    QString preview;
    Guarded(m_ctx.prompter,
            [&] { preview = CountConsumption::NextBillNo(m_ctx.db, m_ctx.clock.today()); });
    lblBillNo->setText(preview);
}

QString TFrmCountCardSale::billNo() const
{
    return lblBillNo->text();
}

// The grid is laid out again after every new source, since the widths and hidden id columns apply
// to the columns that source brings.
void TFrmCountCardSale::ShowBalances(const QuerySource &source)
{
    Guarded(m_ctx.prompter, [&] { DBGrid1->setSource(m_ctx.db, source); });
    LayoutGrid();
}

void TFrmCountCardSale::LayoutGrid()
{
    // Titles centred (the grid's own heading), cells left-aligned.
    DBGrid1->setColumnWidths(BalanceWidths);
    // columnOf gives a negative index when the source lacks the column, and that column is then
    // skipped.
    for (const QString &hidden : {MemberIdColumn, ServiceIdColumn}) {
        const int column = DBGrid1->columnOf(hidden);
        if (column >= 0)
            DBGrid1->setColumnHidden(column, true);
    }
}

// m_member is set before the panel and the grid, so every later step books to the member whose
// balances are shown.
void TFrmCountCardSale::showMember(const Member &member)
{
    m_member = member;
    ShowCountCardMember(MemberInfo, member);
    ShowBalances(CountConsumption::Balances(member.id));
}

void TFrmCountCardSale::ClearMember()
{
    m_member.reset();
    MemberInfo->Clear();
}

// Clears only the consumption side; the loaded member and the grid stay as they are.
void TFrmCountCardSale::ResetSaleFields()
{
    edtServiceCard->clear();
    edtEnabledCount->setText(QStringLiteral("0"));
    edtScore->setText(QStringLiteral("0"));
    edtSaleCount->setText(QStringLiteral("0"));
    // The till's last choices, else the first entries.
    SelectTillChoices(m_ctx.session.till, cbSalePerson, cbStore, 0);
    mmOther->clear();
}

void TFrmCountCardSale::btnOkClick()
{
    FoundMember found;
    if (!Guarded(m_ctx.prompter, [&] {
            found = FindMemberByCard(m_ctx.db, edtUserCard->text(), CountConsumption::CardLookup());
        }))
        return;
    // When no card number comes back, the message is shown and focus stays in the card box. Unlike
    // the refusal below, a member loaded before stays in m_member and on the panel; only the grid
    // is emptied.
    if (found.card.isEmpty()) {
        m_ctx.prompter.information(found.refusal->message);
        edtUserCard->setFocus();
        ShowBalances(CountConsumption::EmptyBalances());
        return;
    }
    if (found.refusal) {
        // No such card, a replaced card, or one held by two members: nobody
        // is loaded, and a member shown before is forgotten.
        m_ctx.prompter.information(found.refusal->message);
        ClearMember();
        ShowBalances(CountConsumption::EmptyBalances());
        FocusControl(this, found.refusal->focus);
        return;
    }
    showMember(*found.member);
    edtServiceCard->setFocus();
}

// Starts over from the card: the member, the grid and the consumption fields are reset. The bill
// number shown is kept.
void TFrmCountCardSale::btnCancelClick()
{
    ClearMember();
    ShowBalances(CountConsumption::EmptyBalances());
    ResetSaleFields();
    FocusControl(this, edtUserCard->objectName());
}

void TFrmCountCardSale::btnScanClick()
{
    // Without a member a scan is refused and focus goes to the card box, so nothing is looked up
    // for id 0.
    if (!m_member) {
        ShowRefusal(m_ctx.prompter, this,
                    Refusal{QStringLiteral("请先录入会员卡信息!"), edtUserCard->objectName()});
        return;
    }
    ServiceScan scan;
    if (!Guarded(m_ctx.prompter, [&] {
            scan = CountConsumption::Scan(m_ctx.db, m_member->id, edtServiceCard->text());
        }))
        return;
    // On a refusal the whole consumption side is reset, including the code typed. No count from an
    // earlier scan stays beside another code.
    if (scan.refusal) {
        m_ctx.prompter.information(scan.refusal->message);
        ResetSaleFields();
        FocusControl(this, scan.refusal->focus);
        return;
    }
    edtEnabledCount->setText(QString::number(scan.balance.enabledCount));
    edtScore->setText(QString::number(scan.balance.points));
    edtSaleCount->setText(QStringLiteral("1"));
    // The scanner's next Enter confirms one use.
    FocusControl(this, edtSaleCount->objectName());
}

void TFrmCountCardSale::btnQueryClick()
{
    // The picker is created on first use and then reused; it is parented to this window.
    if (!m_picker)
        m_picker = new TFrmQueryService(m_ctx, this);
    // With no member loaded, the picker is asked with id 0.
    const std::optional<QString> code = m_picker->PickService(m_member ? m_member->id : 0);
    // The keyboard comes back here, whatever the window system does.
    activateWindow();
    if (!code)
        return;
    // A picked code goes through the same scan as a typed one, so it is still refused without a
    // member.
    edtServiceCard->setText(*code);
    btnScanClick();
}

void TFrmCountCardSale::DBGrid1DblClick()
{
    if (!m_member || !DBGrid1->hasCurrentRow())
        return;
    // The row's item by its id, never by its name: two items may share one.
    if (DBGrid1->currentValue(MemberIdColumn).toLongLong() != m_member->id)
        return;
    const qint64 serviceId = DBGrid1->currentValue(ServiceIdColumn).toLongLong();
    std::optional<ServiceItem> item;
    if (!Guarded(m_ctx.prompter, [&] { item = ServiceItems::FindById(m_ctx.db, serviceId); }))
        return;
    // An item no longer found by that id does nothing.
    if (!item)
        return;
    edtServiceCard->setText(item->code.trimmed());
    btnScanClick();
}

void TFrmCountCardSale::btnSaleClick()
{
    CountConsumptionTexts typed;
    // With no member, 0 is passed. With no selection in a list, its id stays unset. CheckEntry
    // judges both, along with the typed count.
    typed.memberId = m_member ? m_member->id : 0;
    if (cbSalePerson->currentIndex() >= 0)
        typed.daogouId = cbSalePerson->currentData().toLongLong();
    if (cbStore->currentIndex() >= 0)
        typed.storeId = cbStore->currentData().toLongLong();
    typed.uses = edtSaleCount->text();
    const ParsedUses read = CountConsumption::CheckEntry(typed);
    if (read.refusal) {
        ShowRefusal(m_ctx.prompter, this, *read.refusal);
        return;
    }

    CountConsumptionRequest request;
    request.memberId = typed.memberId;
    request.serviceCode = edtServiceCard->text();
    request.uses = *read.uses;
    request.daogouId = *typed.daogouId;
    request.storeId = *typed.storeId;
    request.adminId = m_ctx.session.login.MyAdminID;
    // This is empty for the showing's first consumption. Afterwards every sale reuses the number
    // that the first one was stored under.
    request.billNo = m_billNo;
    request.memo = mmOther->toPlainText();
    request.now = m_ctx.clock.now();
    CountConsumptionResult result;
    // A failing write is shown and undone as a whole; the entries stay.
    if (!Guarded(m_ctx.prompter,
                 [&] { result = Perform(m_ctx.notices, CountConsumption(m_ctx.db), request); }))
        return;
    if (result.refusal) {
        if (result.refusal->focus == edtUserCard->objectName()) {
            // The member is gone: the window starts over with a card.
            m_ctx.prompter.information(result.refusal->message);
            btnCancelClick();
        } else {
            // An over-limit refusal first reloads 可用次数 and the grid, so the message is read beside
            // the uses actually left.
            if (result.refusal->message == CountConsumption::OverLimitMessage())
                showStoredUses();
            ShowRefusal(m_ctx.prompter, this, *result.refusal);
        }
        return;
    }
    // What was stored: the showing's bill number, and the choices booked
    // with are this till's from now on.
    m_billNo = result.billNo;
    lblBillNo->setText(m_billNo);
    edtEnabledCount->setText(QString::number(result.uses.after));
    m_ctx.session.till = {request.daogouId, request.storeId};
    PrintOperationSlip(m_ctx, result);

    // Answering no starts over with a new card. Yes keeps the same member for another item.
    if (!m_ctx.prompter.question(CountConsumption::QuestionAfterSale(result),
                                 Prompter::VendorTitle)) {
        btnCancelClick();
        return;
    }
    // The same member again, as stored now.
    std::optional<Member> again;
    // If the reload fails or finds no member, the member is dropped rather than showing balances
    // from before the sale.
    if (Guarded(m_ctx.prompter, [&] { again = LoadMember(m_ctx.db, request.memberId); }) && again) {
        showMember(*again);
    } else {
        ClearMember();
        ShowBalances(CountConsumption::EmptyBalances());
    }
    ResetSaleFields();
    FocusControl(this, edtServiceCard->objectName());
}

void TFrmCountCardSale::showStoredUses()
{
    // Another till took uses since 扫码: show what is left now.
    ServiceScan scan;
    // A failing or refused scan leaves 可用次数 as it was; the grid is refreshed either way.
    if (Guarded(m_ctx.prompter,
                [&] {
                    scan = CountConsumption::Scan(m_ctx.db, m_member->id, edtServiceCard->text());
                }) &&
        !scan.refusal)
        edtEnabledCount->setText(QString::number(scan.balance.enabledCount));
    Guarded(m_ctx.prompter, [&] { DBGrid1->refresh(m_ctx.db); });
    LayoutGrid();
}

// Drops only the item, the count, the choices and the memo; the member and the grid stay.
void TFrmCountCardSale::btnCancelSaleClick()
{
    ResetSaleFields();
    edtServiceCard->setFocus();
}

void TFrmCountCardSale::countCardsChanged(qint64 memberId)
{
    // Acts only while the window is shown and a member is loaded. A notice with memberId 0
    // refreshes for any member; otherwise only a matching id does, so a notice for 7 while 9 is
    // loaded is ignored.
    if (!isVisible() || !m_member || (memberId != 0 && memberId != m_member->id))
        return;
    Guarded(m_ctx.prompter, [&] { DBGrid1->refresh(m_ctx.db); });
    LayoutGrid();
}

bool TFrmCountCardSale::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in the three boxes are handled here; everything else takes the dialog's
    // usual path.
    if (event->type() != QEvent::KeyPress ||
        (watched != edtUserCard && watched != edtServiceCard && watched != edtSaleCount))
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (IsEnterKey(key)) {
        // Enter in the card box loads the member, in the code box scans the
        // item, in the count box confirms the consumption.
        if (watched == edtUserCard)
            btnOk->click();
        else if (watched == edtServiceCard)
            btnScan->click();
        else
            btnSale->click();
        // Returning true consumes the Enter, so neither the box nor the dialog acts on it again.
        return true;
    }
    if (watched == edtSaleCount) {
        // Digits and Backspace; every other character typed is dropped.
        // Shortcuts (Ctrl+V) pass: what they bring is checked on confirming.
        const QString typed = key->text();
        const bool shortcut =
            key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // For example, "a" or "-" typed alone is dropped and "5" passes. Backspace passes because
        // its text is not printable, and Ctrl+V passes as a shortcut.
        if (!shortcut && typed.size() == 1 && typed.at(0).isPrint() &&
            !(typed.at(0) >= QLatin1Char('0') && typed.at(0) <= QLatin1Char('9')))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmCountCardSale::keyPressEvent(QKeyEvent *event)
{
    // Enter belongs to the boxes' own handling and to the focused button.
    if (PressFocusedButton(this, event))
        return;
    QDialog::keyPressEvent(event);
}
