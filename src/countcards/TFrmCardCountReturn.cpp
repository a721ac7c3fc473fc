/*
 * A modeless dialog that gives back the uses of one count-card consumption line. Each
 * non-spontaneous show resets it through FormShow: store and shop-assistant lists are refilled,
 * the member is forgotten and both grids hold empty result sets. 确定, or Enter in the search box,
 * finds a member by card or name; ShowMember puts the member in m_member, loads the consumption
 * records into DBGrid1 and all of the member's lines into DBGrid2. Clicking a record swaps DBGrid2
 * to that bill's lines. 退货 checks the lists, then the line, asks, performs the refund, stores the
 * till choices, prints a slip and reloads the member. countCardsChanged refreshes the grids only
 * while m_member matches the notice.
 */
#include "countcards/TFrmCardCountReturn.h"

#include "countcards/CountCardMemberPanel.h"
#include "countcards/CountConsumption.h"
#include "countcards/CountRefund.h"
#include "countcards/TillChoiceLists.h"
#include "export/ExcelExport.h"
#include "members/OperationSlipPrint.h"
#include "widgets/DataGridWidget.h"
#include "widgets/FormWidget.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace
{

// Pixel widths for the six record columns of DBGrid1 and the nine line columns of DBGrid2.
// LayoutGrids applies them after every setSource or refresh.
const QList<int> RecordWidths = {80, 80, 80, 120, 70, 80};
const QList<int> LineWidths = {80, 80, 100, 100, 70, 80, 80, 80, 80};
// Column names read from the current row: 序号 is a line's id in DBGrid2, and 单据号 is a record's bill
// number in DBGrid1.
const QString IdColumn = QStringLiteral("序号");
const QString BillColumn = QStringLiteral("单据号");

} // namespace

TFrmCardCountReturn::TFrmCardCountReturn(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFrmCardCountReturn"));
    setWindowTitle(QStringLiteral("计次卡退次"));
    QLabel *heading = MakeHeading(this, QStringLiteral("计次卡退次"));
    heading->setObjectName(QStringLiteral("lblTitle"));

    // 用户操作区: who is searched, and the store and shop assistant of the
    // refunds.
    auto *search = new QGroupBox(QStringLiteral("  用户操作区  "), this);
    search->setObjectName(QStringLiteral("GroupBox1"));
    cbSelectUser = new QComboBox(search);
    cbSelectUser->setObjectName(QStringLiteral("cbSelectUser"));
    cbSelectUser->addItems({QStringLiteral("会员卡号"), QStringLiteral("会员姓名")});
    // The search text is capped at CountRefund::MaxSearchLength characters.
    edtUserInfo = MakeLineEdit(search, "edtUserInfo", CountRefund::MaxSearchLength);
    edtUserInfo->setToolTip(QStringLiteral("输入完毕后,直接回车即可查询。"));
    cbStore = new QComboBox(search);
    cbStore->setObjectName(QStringLiteral("cbStore"));
    cbDaoGou = new QComboBox(search);
    cbDaoGou->setObjectName(QStringLiteral("cbDaoGou"));
    for (QComboBox *list : {cbStore, cbDaoGou})
        list->setMinimumWidth(120);
    btnOk = MakeButton(search, "btnOk", QStringLiteral("确定"));
    btnClose = MakeButton(search, "btnClose", QStringLiteral("关闭"));
    auto *searchRow = new QHBoxLayout(search);
    searchRow->addWidget(MakeCaption(QStringLiteral("请选择："), cbSelectUser, search,
                                     Qt::AlignLeft | Qt::AlignVCenter));
    searchRow->addWidget(cbSelectUser);
    searchRow->addWidget(edtUserInfo, 1);
    searchRow->addSpacing(12);
    searchRow->addWidget(MakeCaption(QStringLiteral("请指定门店："), cbStore, search,
                                     Qt::AlignLeft | Qt::AlignVCenter));
    searchRow->addWidget(cbStore);
    searchRow->addSpacing(12);
    searchRow->addWidget(MakeCaption(QStringLiteral("请指定销售员："), cbDaoGou, search,
                                     Qt::AlignLeft | Qt::AlignVCenter));
    searchRow->addWidget(cbDaoGou);
    searchRow->addSpacing(12);
    searchRow->addWidget(btnOk);
    searchRow->addWidget(btnClose);

    // 基本信息: the member found; the free fields' captions without a colon.
    MemberInfo = new MemberPanel(CountCardMemberFields(QString()), this, MemberPanel::Style::Labels,
                                 QStringLiteral("  基本信息  "));

    // 计次消费记录 above, the consumption lines below.
    auto *records = new QGroupBox(QStringLiteral("计次消费记录"), this);
    records->setObjectName(QStringLiteral("GroupBox3"));
    DBGrid1 = MakeGrid(records, "DBGrid1");
    auto *recordsLayout = new QVBoxLayout(records);
    recordsLayout->setContentsMargins(4, 4, 4, 4);
    recordsLayout->addWidget(DBGrid1);
    DBGrid2 = MakeGrid(this, "DBGrid2");

    btnReturn = MakeButton(this, "btnReturn", QStringLiteral("退货"));
    btnMaster = MakeButton(this, "btnMaster", QStringLiteral("导出主表记录"));
    btnDetail = MakeButton(this, "btnDetail", QStringLiteral("导出明细记录"));
    btnReprint = MakeReprintButton(this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnReprint);
    buttons->addWidget(btnReturn);
    buttons->addWidget(btnMaster);
    buttons->addWidget(btnDetail);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(search);
    layout->addWidget(MemberInfo);
    layout->addWidget(records, 1);
    layout->addWidget(DBGrid2, 1);
    layout->addLayout(buttons);
    setFixedSize(900, 720);

    setTabOrder(cbSelectUser, edtUserInfo);
    setTabOrder(edtUserInfo, cbStore);
    setTabOrder(cbStore, cbDaoGou);
    setTabOrder(cbDaoGou, btnOk);
    setTabOrder(btnOk, btnClose);
    setTabOrder(btnClose, DBGrid1);
    setTabOrder(DBGrid1, DBGrid2);
    setTabOrder(DBGrid2, btnReturn);
    setTabOrder(btnReturn, btnMaster);
    setTabOrder(btnMaster, btnDetail);

    // The filter lets Enter in the search box press 确定 (see eventFilter).
    edtUserInfo->installEventFilter(this);
    connect(btnOk, &QPushButton::clicked, this, &TFrmCardCountReturn::btnOkClick);
    connect(btnClose, &QPushButton::clicked, this, &TFrmCardCountReturn::btnCloseClick);
    connect(btnReprint, &QPushButton::clicked, this, &TFrmCardCountReturn::btnReprintClick);
    connect(btnReturn, &QPushButton::clicked, this, &TFrmCardCountReturn::btnReturnClick);
    connect(btnMaster, &QPushButton::clicked, this, &TFrmCardCountReturn::btnMasterClick);
    connect(btnDetail, &QPushButton::clicked, this, &TFrmCardCountReturn::btnDetailClick);
    // A click on a record shows its bill's lines; so does Enter, which then
    // moves on to the lines, where Enter (or a double click) refunds one.
    connect(DBGrid1, &QAbstractItemView::clicked, this, &TFrmCardCountReturn::DBGrid1CellClick);
    // Enter on a record loads that bill's lines, as a click does, and moves focus to DBGrid2.
    // Enter there, through rowActivated, runs btnReturnClick.
    connect(DBGrid1, &DataGridWidget::rowActivated, this, [this] {
        DBGrid1CellClick();
        DBGrid2->setFocus();
    });
    connect(DBGrid2, &DataGridWidget::rowActivated, this, &TFrmCardCountReturn::btnReturnClick);
    connect(&m_ctx.notices, &ChangeNotices::countCardsChanged, this,
            &TFrmCardCountReturn::countCardsChanged);
    RememberTillChoices(m_ctx.session.till, cbDaoGou, cbStore);
}

void TFrmCardCountReturn::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example restoring a minimised window, and
    // keep what was on screen. Only a show() from the program resets the window.
    if (event->spontaneous())
        return;
    CenterOnScreen(this);
    FormShow();
}

void TFrmCardCountReturn::FormShow()
{
    // The lists are cleared before they are refilled so that entries do not pile up over repeated
    // showings. If a fill fails, Guarded reports it and the lists stay short.
    cbStore->clear();
    cbDaoGou->clear();
    Guarded(m_ctx.prompter, [&] {
        FillComboBox(cbDaoGou, m_ctx.db, CountConsumption::SalePersons());
        FillComboBox(cbStore, m_ctx.db, CountConsumption::Stores());
    });
    // The till's last choices; before the first, nobody and no store.
    SelectTillChoices(m_ctx.session.till, cbDaoGou, cbStore, -1);
    cbSelectUser->setCurrentIndex(0);
    // With m_member empty, countCardsChanged ignores every notice until the next successful
    // search.
    m_member.reset();
    MemberInfo->Clear();
    edtUserInfo->clear();
    edtUserInfo->setFocus();
    ShowEmpty();
}

void TFrmCardCountReturn::ShowEmpty()
{
    Guarded(m_ctx.prompter, [&] {
        DBGrid1->setSource(m_ctx.db, CountRefund::EmptyRecords());
        DBGrid2->setSource(m_ctx.db, CountRefund::EmptyLines());
    });
    LayoutGrids();
}

void TFrmCardCountReturn::LayoutGrids()
{
    // Titles centred (the grids' own heading), cells left-aligned.
    DBGrid1->setColumnWidths(RecordWidths);
    DBGrid2->setColumnWidths(LineWidths);
}

void TFrmCardCountReturn::ShowMember(const Member &member)
{
    // m_member is set before the grids load so that a change notice arriving during the load
    // already matches this member. DBGrid2 shows all of the member's lines here, not just one
    // bill's.
    m_member = member;
    ShowCountCardMember(MemberInfo, member);
    Guarded(m_ctx.prompter, [&] {
        DBGrid1->setSource(m_ctx.db, CountRefund::Records(member.id));
        DBGrid2->setSource(m_ctx.db, CountRefund::MemberLines(member.id));
    });
    LayoutGrids();
}

void TFrmCardCountReturn::btnOkClick()
{
    // Index 1 (会员姓名) searches by name. Any other index, including -1, searches by card number.
    const RefundMemberKey key =
        cbSelectUser->currentIndex() == 1 ? RefundMemberKey::Name : RefundMemberKey::Card;
    FoundMember found;
    // When the lookup fails inside Guarded, the member and grids on show stay as they were.
    if (!Guarded(m_ctx.prompter,
                 [&] { found = CountRefund::FindMember(m_ctx.db, key, edtUserInfo->text()); }))
        return;
    if (found.refusal) {
        m_ctx.prompter.information(found.refusal->message);
        // The window is cleared only when something was typed. With a blank or all-space box, the
        // previous member stays on show after the message.
        if (!edtUserInfo->text().trimmed().isEmpty()) {
            // The member shown before is forgotten with the labels.
            m_member.reset();
            MemberInfo->Clear();
            ShowEmpty();
        }
        FocusControl(this, found.refusal->focus);
        return;
    }
    // With no refusal, found.member is taken to hold the member and is dereferenced without a
    // check.
    ShowMember(*found.member);
    DBGrid1->setFocus();
}

void TFrmCardCountReturn::btnCloseClick()
{
    FormShow();
    close();
}

void TFrmCardCountReturn::DBGrid1CellClick()
{
    // With no current record nothing changes. Otherwise DBGrid2 is replaced by the lines of that
    // one bill. The member's full list of lines comes back only through ShowMember.
    if (!DBGrid1->hasCurrentRow())
        return;
    const QString bill = DBGrid1->currentValue(BillColumn).toString();
    Guarded(m_ctx.prompter, [&] { DBGrid2->setSource(m_ctx.db, CountRefund::BillLines(bill)); });
    LayoutGrids();
}

void TFrmCardCountReturn::btnReturnClick()
{
    // A list with no selection (index -1) leaves its field empty, so CheckEntry can refuse it. The
    // request below dereferences both fields once CheckEntry has passed. The lists are checked
    // before the line, so a missing store is reported even when no line is chosen.
    CountRefundChoices chosen;
    if (cbDaoGou->currentIndex() >= 0)
        chosen.daogouId = cbDaoGou->currentData().toLongLong();
    if (cbStore->currentIndex() >= 0)
        chosen.storeId = cbStore->currentData().toLongLong();
    if (const std::optional<Refusal> refused = CountRefund::CheckEntry(chosen)) {
        showRefusal(*refused);
        return;
    }
    // With no lines, or no line chosen, the button does nothing and shows no message.
    if (DBGrid2->rowCount() == 0 || !DBGrid2->hasCurrentRow())
        return;
    // The line chosen, by its id: exactly that consumption is given back.
    const qint64 historyId = DBGrid2->currentValue(IdColumn).toLongLong();
    // A line that cannot be given back is refused before the question.
    std::optional<Refusal> refused;
    if (!Guarded(m_ctx.prompter, [&] { refused = CountRefund::CheckLine(m_ctx.db, historyId); }))
        return;
    if (refused) {
        m_ctx.prompter.information(refused->message);
        return;
    }
    // Declining the question leaves the database and the window as they were.
    if (!m_ctx.prompter.question(CountRefund::Question(), Prompter::VendorTitle))
        return;

    CountRefundRequest request;
    request.historyId = historyId;
    request.daogouId = *chosen.daogouId;
    request.storeId = *chosen.storeId;
    request.adminId = m_ctx.session.login.MyAdminID;
    request.now = m_ctx.clock.now();
    CountRefundResult result;
    if (!Guarded(m_ctx.prompter,
                 [&] { result = Perform(m_ctx.notices, CountRefund(m_ctx.db), request); }))
        return;
    if (result.refusal) {
        // On a refusal from Perform, session.till is not updated and no slip is printed.
        showRefusal(*result.refusal);
        // What another till did meanwhile shows.
        Guarded(m_ctx.prompter, [&] {
            DBGrid1->refresh(m_ctx.db);
            DBGrid2->refresh(m_ctx.db);
        });
        LayoutGrids();
        return;
    }
    // The till choices are saved only after a successful refund. FormShow passes session.till to
    // SelectTillChoices at the next showing.
    m_ctx.session.till = {request.daogouId, request.storeId};
    m_ctx.prompter.information(CountRefund::DoneMessage(result));
    PrintOperationSlip(m_ctx, result);

    // The member, records and lines again, as stored now.
    std::optional<Member> again;
    // The member is read again by id. If the read fails or returns no member, the window falls
    // back to the empty state instead of showing stale data.
    if (m_member && Guarded(m_ctx.prompter, [&] { again = LoadMember(m_ctx.db, m_member->id); }) &&
        again) {
        ShowMember(*again);
    } else {
        m_member.reset();
        MemberInfo->Clear();
        ShowEmpty();
    }
}

// The refusal is taken by value so that its focus name can be rewritten before ShowRefusal.
void TFrmCardCountReturn::showRefusal(Refusal refusal)
{
    // The shop assistants' list has its own name in this window.
    if (refusal.focus == QLatin1String("cbSalePerson"))
        refusal.focus = cbDaoGou->objectName();
    ShowRefusal(m_ctx.prompter, this, refusal);
}

void TFrmCardCountReturn::btnMasterClick()
{
    // Exports whatever DBGrid1 currently holds.
    ExportDataSetToExcel(m_ctx, DBGrid1->source());
}

void TFrmCardCountReturn::btnReprintClick()
{
    // A slip is reprinted only when ChosenForReprint yields a bill number from DBGrid1's chosen
    // record.
    if (const std::optional<QVariant> bill =
            ChosenForReprint(m_ctx, *DBGrid1, QStringLiteral("单据号")))
        ReprintOperationSlip(m_ctx, LedgerKind::CountConsumption, bill->toString());
}

void TFrmCardCountReturn::btnDetailClick()
{
    // Exports DBGrid2 as it stands, which is either all of the member's lines or the lines of one
    // bill.
    ExportDataSetToExcel(m_ctx, DBGrid2->source());
}

void TFrmCardCountReturn::countCardsChanged(qint64 memberId)
{
    // A memberId of 0 refreshes whichever member is shown. For example, with member 9 on show, a
    // notice for member 7 is ignored, while a notice for 9 or for 0 refreshes both grids.
    if (!isVisible() || !m_member || (memberId != 0 && memberId != m_member->id))
        return;
    Guarded(m_ctx.prompter, [&] {
        DBGrid1->refresh(m_ctx.db);
        DBGrid2->refresh(m_ctx.db);
    });
    LayoutGrids();
}

bool TFrmCardCountReturn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtUserInfo && event->type() == QEvent::KeyPress &&
        IsEnterKey(static_cast<QKeyEvent *>(event))) {
        // Returning true consumes the key, so the dialog's own Enter handling never sees it.
        btnOk->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmCardCountReturn::keyPressEvent(QKeyEvent *event)
{
    // Enter belongs to the search box, the grids and the focused button.
    if (PressFocusedButton(this, event))
        return;
    QDialog::keyPressEvent(event);
}
