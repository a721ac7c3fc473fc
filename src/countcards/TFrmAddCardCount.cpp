/*
 * The count top-up window. The operator finds a member by card, picks a service item and types the
 * figures, and 确定 hands them to CountTopUp. The upper grid lists the found member's balances and
 * the lower grid the top-up history; clicking a balance narrows the history to that member and
 * item and fills boxes from the balance. Entries pass CountTopUp::CheckEntry before the card is
 * looked up again and the request run. The grids reload on change notices except those raised by
 * the window's own top-up, and an event filter gives Enter its per-box meaning and drops unwanted
 * keys in the number boxes.
 */
#include "countcards/TFrmAddCardCount.h"

#include "countcards/CountTopUp.h"
#include "countcards/ServiceItems.h"
#include "countcards/TillChoiceLists.h"
#include "data/Lookups.h"
#include "data/TextRules.h"
#include "members/OperationSlipPrint.h"
#include "members/TFrmQueryUserInfo.h"
#include "widgets/DataGridWidget.h"
#include "widgets/FormWidget.h"
#include "widgets/LargeAmount.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

namespace
{

bool IsDigit(QChar c)
{
    // ASCII digits only, unlike QChar::isDigit, which accepts other scripts' digits; ParseWhole
    // takes the same set.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The characters a number box takes as typed: digits and '-', the amount
// box a '.' too. Backspace and the other editing keys carry no printable
// text and always pass.
bool KeyAllowed(bool amount, QChar c)
{
    return IsDigit(c) || c == QLatin1Char('-') || (amount && c == QLatin1Char('.'));
}

std::optional<qint64> ChosenId(const QComboBox *box)
{
    // No choice (index -1, as after clearing or LoadLists) gives nothing, so CheckEntry can refuse
    // it; otherwise the entry's data is read as its id.
    if (box->currentIndex() < 0)
        return std::nullopt;
    return box->currentData().toLongLong();
}

} // namespace

TFrmAddCardCount::TFrmAddCardCount(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFrmAddCardCount"));
    setWindowTitle(QStringLiteral("计次卡管理"));

    lblTitle = MakeHeading(this, QStringLiteral("计次卡充次"));
    lblTitle->setObjectName(QStringLiteral("lblTitle"));

    // The input panel: card, item, figures, lists, remark and the buttons.
    auto *inputs = new QGroupBox(this);
    inputs->setObjectName(QStringLiteral("GroupBox1"));
    edtUserCard = MakeLineEdit(inputs, "edtUserCard", CountTopUp::MaxCardLength);
    btnScan = MakeButton(inputs, "btnScan", QStringLiteral("刷卡"));
    btnQuery = MakeButton(inputs, "btnQuery", QStringLiteral("手动"));
    cbServiceName = new QComboBox(inputs);
    cbServiceName->setObjectName(QStringLiteral("cbServiceName"));
    edtAddCount = MakeLineEdit(inputs, "edtAddCount", CountTopUp::MaxCountLength);
    edtPayMoney = MakeLineEdit(inputs, "edtPayMoney", CountTopUp::MaxAmountLength);
    // 32767 is QLineEdit's default maximum, so these boxes take any length; the points box is
    // bounded by CheckEntry's range instead.
    edtDate = MakeLineEdit(inputs, "edtDate", 32767);
    edtDate->setReadOnly(true);
    edtDate->setFocusPolicy(Qt::ClickFocus); // Tab and Enter pass over it
    edtScore = MakeLineEdit(inputs, "edtScore", 32767);
    cbStore = new QComboBox(inputs);
    cbStore->setObjectName(QStringLiteral("cbStore"));
    cbSalePerson = new QComboBox(inputs);
    cbSalePerson->setObjectName(QStringLiteral("cbSalePerson"));
    edtMemo = MakeLineEdit(inputs, "edtMemo", CountTopUp::MaxMemoLength);
    // Hidden with its caption, yet its text still tracks the uses left for the chosen balance.
    edtAfterCount = MakeLineEdit(inputs, "edtAfterCount", 32767);
    edtAfterCount->setReadOnly(true);
    edtAfterCount->setVisible(false);
    auto *afterCountCaption = new QLabel(QStringLiteral("可用次数："), inputs);
    afterCountCaption->setBuddy(edtAfterCount);
    afterCountCaption->setVisible(false);
    btnOk = MakeButton(inputs, "btnOk", QStringLiteral("确定(&O)"));
    btnCancel = MakeButton(inputs, "btnCancel", QStringLiteral("取消(&C)"));

    auto *form = new QGridLayout(inputs);
    form->setVerticalSpacing(8);
    int row = 0;
    const auto caption = [&](const QString &text, QWidget *buddy) {
        auto *label = new QLabel(text, inputs);
        label->setBuddy(buddy);
        form->addWidget(label, row, 0, Qt::AlignRight);
    };
    caption(QStringLiteral("会员卡号："), edtUserCard);
    form->addWidget(edtUserCard, row, 1);
    auto *cardButtons = new QHBoxLayout;
    cardButtons->addWidget(btnScan);
    cardButtons->addWidget(btnQuery);
    form->addLayout(cardButtons, row++, 2);
    const auto line = [&](const QString &text, QWidget *control) {
        caption(text, control);
        form->addWidget(control, row++, 1, 1, 2);
    };
    line(QStringLiteral("服务项目："), cbServiceName);
    line(QStringLiteral("次数："), edtAddCount);
    line(QStringLiteral("交费金额："), edtPayMoney);
    line(QStringLiteral("交费日期："), edtDate);
    line(QStringLiteral("积分："), edtScore);
    line(QStringLiteral("门店："), cbStore);
    line(QStringLiteral("销售员："), cbSalePerson);
    line(QStringLiteral("备注："), edtMemo);
    form->addWidget(afterCountCaption, row, 0, Qt::AlignRight);
    form->addWidget(edtAfterCount, row++, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    form->addLayout(buttons, row++, 0, 1, 3);
    btnReprint = MakeReprintButton(inputs);
    auto *reprintRow = new QHBoxLayout;
    reprintRow->addStretch();
    reprintRow->addWidget(btnReprint);
    form->addLayout(reprintRow, row++, 0, 1, 3);
    form->setRowStretch(row, 1);
    inputs->setFixedWidth(330);

    // DBGrid2 holds balances beside the inputs, DBGrid1 the history below.
    DBGrid2 = new DataGridWidget(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid1 = new DataGridWidget(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    auto *panel1 = new QLabel(QStringLiteral("百纳软件"), StatusBar1);
    panel1->setObjectName(QStringLiteral("StatusPanel1"));
    panel1->setAlignment(Qt::AlignCenter);
    panel1->setMinimumWidth(150);
    auto *panel2 = new QLabel(StatusBar1);
    panel2->setObjectName(QStringLiteral("StatusPanel2"));
    StatusBar1->addWidget(panel1);
    StatusBar1->addWidget(panel2, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(inputs);
    top->addWidget(DBGrid2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->addWidget(lblTitle);
    layout->addLayout(top, 3);
    layout->addWidget(DBGrid1, 2);
    layout->addWidget(StatusBar1);
    setFixedSize(920, 640);

    setTabOrder(edtUserCard, btnScan);
    setTabOrder(btnScan, btnQuery);
    setTabOrder(btnQuery, cbServiceName);
    setTabOrder(cbServiceName, edtAddCount);
    setTabOrder(edtAddCount, edtPayMoney);
    setTabOrder(edtPayMoney, edtDate);
    setTabOrder(edtDate, edtScore);
    setTabOrder(edtScore, cbStore);
    setTabOrder(cbStore, cbSalePerson);
    setTabOrder(cbSalePerson, edtMemo);
    setTabOrder(edtMemo, btnOk);
    setTabOrder(btnOk, btnCancel);
    setTabOrder(btnCancel, DBGrid2);
    setTabOrder(DBGrid2, DBGrid1);

    // The event filter's branches assume exactly these six watched widgets.
    for (QWidget *w : {static_cast<QWidget *>(edtUserCard), static_cast<QWidget *>(edtAddCount),
                       static_cast<QWidget *>(edtPayMoney), static_cast<QWidget *>(edtScore),
                       static_cast<QWidget *>(edtMemo), static_cast<QWidget *>(cbServiceName)})
        w->installEventFilter(this);
    connect(btnScan, &QPushButton::clicked, this, &TFrmAddCardCount::btnScanClick);
    connect(btnQuery, &QPushButton::clicked, this, &TFrmAddCardCount::btnQueryClick);
    connect(btnOk, &QPushButton::clicked, this, &TFrmAddCardCount::btnOkClick);
    connect(btnReprint, &QPushButton::clicked, this, &TFrmAddCardCount::btnReprintClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFrmAddCardCount::btnCancelClick);
    // The operator's choice only: filling and resetting the list is no change.
    connect(cbServiceName, &QComboBox::activated, this, &TFrmAddCardCount::cbServiceNameChange);
    RememberTillChoices(m_ctx.session.till, cbSalePerson, cbStore);
    connect(DBGrid2, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { DBGrid2CellClick(index.row()); });
    // Notices come from every top-up, this window's own Perform included.
    connect(&m_ctx.notices, &ChangeNotices::countCardsChanged, this,
            &TFrmAddCardCount::countCardsChanged);
}

void TFrmAddCardCount::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimising;
    // they leave the entries as they were.
    if (event->spontaneous())
        return;
    CenterOnScreen(this);
    FormShow();
}

void TFrmAddCardCount::FormShow()
{
    // The lists are cleared before ResetInputs, so it selects no item, and LoadLists then leaves
    // the item unchosen until the operator picks one.
    cbServiceName->clear();
    cbSalePerson->clear();
    cbStore->clear();
    m_itemsDropDown = false;
    // Empties the balance grid and sets m_balancesMember to 0.
    showBalances(CountTopUp::EmptyBalances(), 0);
    ResetInputs();
    LoadLists();
    // The date comes from the application clock; setDate keeps m_date in step with the box.
    setDate(m_ctx.clock.today().toString(QStringLiteral("yyyy-MM-dd")));
    edtUserCard->setFocus();
    showHistory(CountTopUp::History());
}

void TFrmAddCardCount::LoadLists()
{
    // Guarded shows a failure; the till choices below are still applied to whatever was filled.
    Guarded(m_ctx.prompter, [&] {
        FillComboBox(cbServiceName, m_ctx.db, ServiceItems::Shown());
        // Nothing chosen until the operator picks an item.
        cbServiceName->setCurrentIndex(-1);
        FillComboBox(cbSalePerson, m_ctx.db, ShownShopAssistants());
        FillComboBox(cbStore, m_ctx.db, ShownStores(m_ctx.session.login.MyDianMianID));
    });
    // The till's last choices; a filled list otherwise starts on its first
    // entry.
    SelectTillChoices(m_ctx.session.till, cbSalePerson, cbStore, 0);
}

void TFrmAddCardCount::ResetInputs()
{
    edtUserCard->clear();
    // After a top-up this selects the first item; on show it runs while the list is still empty,
    // so it selects nothing.
    if (cbServiceName->count() > 0)
        cbServiceName->setCurrentIndex(0);
    // A count left at "0" is refused on 确定 until the operator changes it.
    edtAddCount->setText(QStringLiteral("0"));
    edtPayMoney->setText(QStringLiteral("0.00"));
    edtScore->setText(QStringLiteral("0"));
    edtAfterCount->setText(QStringLiteral("0"));
    edtMemo->clear();
}

void TFrmAddCardCount::setDate(const QString &date)
{
    // m_date is what 确定 sends as balanceDate.
    m_date = date;
    edtDate->setText(date);
}

void TFrmAddCardCount::showHistory(const QuerySource &source)
{
    Guarded(m_ctx.prompter, [&] { DBGrid1->setSource(m_ctx.db, source); });
    LayoutGrids();
}

void TFrmAddCardCount::showBalances(const QuerySource &source, qint64 memberId)
{
    // Recorded before the load, so countCardsChanged knows whose balances are meant even if the
    // load fails.
    m_balancesMember = memberId;
    Guarded(m_ctx.prompter, [&] { DBGrid2->setSource(m_ctx.db, source); });
    LayoutGrids();
}

void TFrmAddCardCount::LayoutGrids()
{
    // Titles centred (the grids' own heading), cells left-aligned.
    DBGrid1->setColumnWidths(CountTopUp::HistoryWidths());
    DBGrid2->setColumnWidths(CountTopUp::BalanceWidths());
    // The ids that lead a balance row back to its member and item.
    for (const QString &title : CountTopUp::BalanceIdColumns()) {
        // A column not found gives a negative index and is skipped.
        const int column = DBGrid2->columnOf(title);
        if (column >= 0)
            DBGrid2->setColumnHidden(column, true);
    }
}

FoundMember TFrmAddCardCount::findCard(const CardMessages &messages)
{
    return FindMemberByCard(m_ctx.db, edtUserCard->text(), messages);
}

void TFrmAddCardCount::btnScanClick()
{
    FoundMember found;
    // Guarded returning false means the failure was already shown; nothing changes.
    if (!Guarded(m_ctx.prompter, [&] { found = findCard(CountTopUp::ScanCardLookup()); }))
        return;
    // On a refusal the grids keep what they showed before.
    if (found.refusal) {
        ShowRefusal(m_ctx.prompter, this, *found.refusal);
        LayoutGrids();
        return;
    }
    const qint64 memberId = found.member->id;
    showBalances(CountTopUp::MemberBalances(memberId), memberId);
    showHistory(CountTopUp::MemberHistory(memberId));
    // Only a member with history turns on typing-opens-the-list; the flag stays on until the next
    // FormShow.
    if (DBGrid1->rowCount() > 0) {
        edtAfterCount->setText(QStringLiteral("0"));
        m_itemsDropDown = true;
    }
}

void TFrmAddCardCount::btnQueryClick()
{
    TFrmQueryUserInfo dialog(m_ctx, this);
    // Nothing picked leaves the card box as it was.
    if (const std::optional<QString> card = dialog.PickMember()) {
        edtUserCard->setText(*card);
        btnScanClick();
    }
}

void TFrmAddCardCount::cbServiceNameChange()
{
    const std::optional<qint64> itemId = ChosenId(cbServiceName);
    // Needs a card text and a chosen item with a name; otherwise the uses shown stay as they were.
    if (edtUserCard->text().trimmed().isEmpty() || !itemId ||
        cbServiceName->currentText().trimmed().isEmpty())
        return;
    Guarded(m_ctx.prompter, [&] {
        // The card is looked up again on each choice; a card that finds nobody shows 0 uses, and
        // its refusal is not shown.
        const std::optional<Member> member = findCard(CountTopUp::ScanCardLookup()).member;
        const std::optional<CountBalance> balance =
            member ? LoadCountBalance(m_ctx.db, member->id, *itemId) : std::nullopt;
        edtAfterCount->setText(QString::number(balance ? balance->enabledCount : 0));
    });
}

void TFrmAddCardCount::DBGrid2CellClick(int row)
{
    // An invalid index gives row -1.
    if (DBGrid2->rowCount() == 0 || row < 0)
        return;
    // The row's own ids: two members (or two items) may share a name.
    const qint64 memberId = DBGrid2->value(row, QStringLiteral("FUserID")).toLongLong();
    const qint64 itemId = DBGrid2->value(row, QStringLiteral("FServiceID")).toLongLong();
    showHistory(CountTopUp::MemberItemHistory(memberId, itemId));
    Guarded(m_ctx.prompter, [&] {
        const std::optional<CountBalance> balance = LoadCountBalance(m_ctx.db, memberId, itemId);
        if (!balance)
            return;
        edtAfterCount->setText(QString::number(balance->enabledCount));
        // The balance's points land in the points box and are sent with the next top-up unless
        // changed.
        edtScore->setText(QString::number(balance->points));
        // m_date follows, so a top-up after this click sends the balance's own date; Run uses it
        // only for an existing balance.
        setDate(balance->date);
        edtMemo->setText(balance->memo);
    });
}

void TFrmAddCardCount::btnOkClick()
{
    // Texts go over untrimmed; CheckEntry trims them.
    CountTopUpTexts typed;
    typed.itemId = ChosenId(cbServiceName);
    typed.count = edtAddCount->text();
    typed.amount = edtPayMoney->text();
    typed.salePersonId = ChosenId(cbSalePerson);
    typed.storeId = ChosenId(cbStore);
    typed.points = edtScore->text();
    typed.memo = edtMemo->text();
    const CountTopUpCheck check = CountTopUp::CheckEntry(typed);
    if (check.refusal) {
        ShowRefusal(m_ctx.prompter, this, *check.refusal);
        return;
    }
    // A false answer stops here with nothing written.
    if (!LargeAmount::Confirm(m_ctx, edtPayMoney, check.entry.amount))
        return;

    // The member of the card box as it reads now.
    FoundMember found;
    // The member written is the one the card box finds now, which need not be the member whose
    // balances are shown.
    if (!Guarded(m_ctx.prompter, [&] { found = findCard(CountTopUp::ConfirmCardLookup()); }))
        return;
    if (found.refusal) {
        ShowRefusal(m_ctx.prompter, this, *found.refusal);
        return;
    }
    const qint64 memberId = found.member->id;

    CountTopUpRequest request;
    request.memberId = memberId;
    request.entry = check.entry;
    request.adminId = m_ctx.session.login.MyAdminID;
    // Either today or the date of the last clicked balance.
    request.balanceDate = m_date;
    request.now = m_ctx.clock.now();
    CountTopUpResult result;
    // A failing write is shown and undone as a whole; the entries stay.
    // This window shows its own top-up afresh below.
    {
        // The rollback restores m_ownNotice when the block ends, exception or not; notices raised
        // during Perform are ignored by countCardsChanged.
        const QScopedValueRollback<bool> ownNotice(m_ownNotice, true);
        if (!Guarded(m_ctx.prompter,
                     [&] { result = Perform(m_ctx.notices, CountTopUp(m_ctx.db), request); }))
            return;
    }
    // A refusal from Run's own Check has written nothing, and the entries stay for correction.
    if (result.refusal) {
        ShowRefusal(m_ctx.prompter, this, *result.refusal);
        return;
    }

    showHistory(CountTopUp::MemberHistory(memberId));
    showBalances(CountTopUp::MemberBalances(memberId), memberId);
    // The item stays chosen for the next top-up; the uses left are those
    // stored.
    const int item = cbServiceName->currentIndex();
    ResetInputs();
    cbServiceName->setCurrentIndex(item);
    // The uses come from the result, not from a fresh read.
    edtAfterCount->setText(QString::number(result.uses.after));
    // The till keeps this salesperson and store for the next LoadLists.
    m_ctx.session.till = {request.entry.salePersonId, request.entry.storeId};
    // The item name is read after the index is restored, so it is the item just topped up.
    m_ctx.prompter.information(CountTopUp::DoneMessage(cbServiceName->currentText(), result));
    PrintOperationSlip(m_ctx, result);
    // The keyboard comes back to the card box for the next customer.
    edtUserCard->setFocus();
}

void TFrmAddCardCount::btnReprintClick()
{
    // 序号 is the history row's FID, the same id Run gave the ledger rows as their record.
    if (const std::optional<QVariant> id =
            ChosenForReprint(m_ctx, *DBGrid1, QStringLiteral("序号")))
        ReprintOperationSlip(m_ctx, LedgerKind::CountTopUp, id->toString());
}

void TFrmAddCardCount::btnCancelClick()
{
    ResetInputs();
    // The history is emptied before closing; FormShow reloads it on the next show.
    showHistory(CountTopUp::EmptyHistory());
    close();
}

void TFrmAddCardCount::countCardsChanged(qint64 memberId)
{
    // This window's own top-up has just shown its grids afresh.
    if (m_ownNotice || !isVisible())
        return;
    // A notice for member 0, or for the member whose balances are shown, reloads the balance grid;
    // with no member shown, m_balancesMember is 0, so only a 0 notice reloads it.
    if (memberId == 0 || memberId == m_balancesMember) {
        Guarded(m_ctx.prompter, [&] { DBGrid2->refresh(m_ctx.db); });
    }
    // The history may list every member's top-ups.
    Guarded(m_ctx.prompter, [&] { DBGrid1->refresh(m_ctx.db); });
    // Re-applies widths and hidden id columns to the refreshed grids.
    LayoutGrids();
}

bool TFrmAddCardCount::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are handled; everything else takes the default path.
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Enter in the item list is left to the list itself.
    if (IsEnterKey(key) && watched != cbServiceName) {
        // Enter in the card box looks the card up, in the remark it tops
        // up; in the figures it goes on to the next box to type in (the
        // lists keep their choice).
        if (watched == edtUserCard)
            btnScan->click();
        else if (watched == edtMemo)
            btnOk->click();
        else
            (watched == edtAddCount   ? edtPayMoney
             : watched == edtPayMoney ? edtScore
                                      : edtMemo)
                ->setFocus(Qt::TabFocusReason);
        // Consumed so that keyPressEvent does not act on the same Enter as well.
        return true;
    }
    const QString text = key->text();
    const bool shortcut =
        key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Printable means a single printable character with no Ctrl, Alt or Meta held.
    const bool printable = !shortcut && text.size() == 1 && text.at(0).isPrint();
    if (watched == cbServiceName) {
        // Once a member with history is loaded, typing opens the list.
        if (printable && m_itemsDropDown && cbServiceName->count() > 0)
            cbServiceName->showPopup();
        return QDialog::eventFilter(watched, event);
    }
    if (watched == edtAddCount || watched == edtPayMoney || watched == edtScore) {
        // Every other printable key is dropped; shortcuts (Ctrl+V) pass and
        // what they bring is checked on 确定.
        if (printable && !KeyAllowed(watched == edtPayMoney, text.at(0)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmAddCardCount::keyPressEvent(QKeyEvent *event)
{
    // Enter belongs to the card box's own handling and to the focused button.
    if (PressFocusedButton(this, event))
        return;
    QDialog::keyPressEvent(event);
}
