/*
 * Runs the 销售退货 window. A card number, typed or scanned, looks up the member, whose returnable
 * lines fill the grid. From a chosen line the operator can return that line, take back its whole
 * sale, or reprint its receipt. Return and void follow the same order: Prepare gives a plan or a
 * refusal, the operator answers what the plan needs (points below zero, the cash and card split,
 * the void reason), RunAskingPoints performs the request, and on success come a message, a slip
 * and Refresh. m_member is the state every button shares, and with none loaded, return, void and
 * reprint do nothing.
 */
#include "sales/TFrmSaleReturn.h"

#include "data/Database.h"
#include "export/ExcelExport.h"
#include "members/MemberPanelWidget.h"
#include "printing/ReceiptPrinter.h"
#include "sales/ReturnSlip.h"
#include "sales/SaleReturn.h"
#include "sales/SaleVoid.h"
#include "sales/TFrmReturnDialog.h"
#include "sales/TFrmVoidDialog.h"
#include "widgets/DataGridWidget.h"
#include "widgets/FormWidget.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace
{

// Runs the return or the void. When another till took points since the
// question, the figure it would leave now is asked about again. False when
// a write failed (shown) or the operator declined.
template <typename Operation, typename Request, typename Result>
bool RunAskingPoints(AppContext &ctx, Request &request, Result &result)
{
    // The loop ends only by returning. It repeats only while Perform reports a points figure still
    // to confirm. For example, the operator accepted -3, Perform now reports -5, so -5 is asked
    // about and, if accepted, the request runs again carrying -5.
    for (;;) {
        // A new Operation is built from ctx.db on each pass. A failure inside is shown by Guarded
        // and ends the loop with false.
        if (!Guarded(ctx.prompter,
                     [&] { result = Perform(ctx.notices, Operation(ctx.db), request); }))
            return false;
        if (!result.pointsToConfirm)
            return true;
        if (!ctx.prompter.question(SaleReturn::PointsBelowZeroQuestion(*result.pointsToConfirm)))
            return false;
        // The newly accepted figure replaces the old one in the request, so the next pass runs
        // with what the operator has just seen.
        request.pointsConfirmed = result.pointsToConfirm;
    }
}

// Column widths for the history grid, applied again after every setSource in ShowHistory.
const QList<int> HistoryWidths = {30, 50, 90, 100, 80, 80, 80, 80, 80, 80, 80, 80, 80};

} // namespace

// Both sub-dialogs are created once, parented to this window, and reused for every return and
// every void.
TFrmSaleReturn::TFrmSaleReturn(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint),
      m_ctx(ctx), m_dialog(new TFrmReturnDialog(ctx.prompter, this)),
      m_voidDialog(new TFrmVoidDialog(ctx.prompter, this))
{
    setObjectName(QStringLiteral("TFrmSaleReturn"));
    setWindowTitle(QStringLiteral("销售退货"));

    auto *cardGroup = new QGroupBox(QStringLiteral("  刷卡区  "), this);
    edt_CardNo = MakeLineEdit(cardGroup, "edt_CardNo", 18);
    // Enter in this box is handled in eventFilter, which runs the member lookup.
    edt_CardNo->installEventFilter(this);
    btnOk = MakeButton(cardGroup, "btnOk", QStringLiteral("  确  定"));
    btnCancel = MakeButton(cardGroup, "btnCancel", QStringLiteral("  取  消"));
    auto *cardLayout = new QVBoxLayout(cardGroup);
    auto *cardRow = new QHBoxLayout;
    cardRow->addWidget(new QLabel(QStringLiteral("会员卡号："), cardGroup));
    cardRow->addWidget(edt_CardNo);
    cardLayout->addLayout(cardRow);
    auto *cardButtons = new QHBoxLayout;
    cardButtons->addWidget(btnOk);
    cardButtons->addWidget(btnCancel);
    cardLayout->addLayout(cardButtons);
    cardLayout->addStretch();

    MemberInfo = new MemberPanel(MemberPanel::BasicFields(), this, MemberPanel::Style::Labels,
                                 QStringLiteral("  基本信息  "));

    auto *historyGroup = new QGroupBox(QStringLiteral("  消费历史  "), this);
    DBGrid1 = new DataGridWidget(historyGroup);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    auto *historyLayout = new QVBoxLayout(historyGroup);
    historyLayout->addWidget(DBGrid1);

    btnReturn = MakeButton(this, "btnReturn", QStringLiteral("退货"));
    btnVoid = MakeButton(this, "btnVoid", QStringLiteral("整单退货"));
    btnReprint = MakeButton(this, "btnReprint", QStringLiteral("补打小票"));
    BtnClose = MakeButton(this, "BtnClose", QStringLiteral("关闭"));
    btnExcel = MakeButton(this, "btnExcel", QStringLiteral("导出Excel"));
    chk_ExcelAll = new QCheckBox(QStringLiteral("导出当前的退货记录"), this);
    chk_ExcelAll->setObjectName(QStringLiteral("chk_ExcelAll"));

    auto *top = new QHBoxLayout;
    top->addWidget(cardGroup);
    top->addWidget(MemberInfo, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chk_ExcelAll);
    bottom->addStretch();
    bottom->addWidget(btnExcel);
    bottom->addWidget(btnReprint);
    bottom->addWidget(btnReturn);
    bottom->addWidget(btnVoid);
    bottom->addWidget(BtnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(historyGroup, 1);
    layout->addLayout(bottom);
    resize(900, 560);

    connect(btnOk, &QPushButton::clicked, this, &TFrmSaleReturn::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFrmSaleReturn::btnCancelClick);
    connect(btnReturn, &QPushButton::clicked, this, &TFrmSaleReturn::btnReturnClick);
    connect(btnVoid, &QPushButton::clicked, this, &TFrmSaleReturn::btnVoidClick);
    connect(btnReprint, &QPushButton::clicked, this, &TFrmSaleReturn::btnReprintClick);
    // Activating a row does the same as the 退货 button, so it goes through the same member, row and
    // confirmation checks.
    connect(DBGrid1, &DataGridWidget::rowActivated, this, &TFrmSaleReturn::btnReturnClick);
    // close() goes through closeEvent, which empties the member, the card box and the export check
    // box.
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(btnExcel, &QPushButton::clicked, this, &TFrmSaleReturn::btnExcelClick);
}

// Only a show requested by the application resets the window. A spontaneous show, such as the
// window system restoring a minimized window, keeps the member and grid as they were.
void TFrmSaleReturn::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Clears member data on every close, so a hidden window holds none.
void TFrmSaleReturn::closeEvent(QCloseEvent *event)
{
    ClearMember();
    edt_CardNo->clear();
    chk_ExcelAll->setChecked(false);
    QDialog::closeEvent(event);
}

bool TFrmSaleReturn::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the card box (a scanner ends with it) looks the member up.
    if (watched == edt_CardNo && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnOkClick();
            // Returning true swallows the key, so neither the line edit nor the dialog's own Enter
            // handling sees it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Leaves the window with no member, an unticked export choice and the cursor in the card box,
// ready for a scan.
void TFrmSaleReturn::FormShow()
{
    chk_ExcelAll->setChecked(false);
    ClearMember();
    edt_CardNo->setFocus();
}

void TFrmSaleReturn::ClearMember()
{
    m_member.reset();
    MemberInfo->Clear();
    // -1 stands in as the member id when no member is loaded. The grid is reloaded from
    // SaleReturn::History with it rather than simply cleared.
    ShowHistory(-1);
}

void TFrmSaleReturn::ShowHistory(qint64 memberId)
{
    // If the query fails, Guarded shows the error and the widths are not applied.
    Guarded(m_ctx.prompter, [&] {
        DBGrid1->setSource(m_ctx.db, SaleReturn::History(memberId));
        DBGrid1->setColumnWidths(HistoryWidths);
    });
}

// Looks up the card with this window's messages for an empty card and a wrong card; the third
// message is left empty. Refresh reruns this method after each operation to reload the member and
// the history.
void TFrmSaleReturn::btnOkClick()
{
    FoundMember found;
    if (!Guarded(m_ctx.prompter, [&] {
            found = FindMemberByCard(m_ctx.db, edt_CardNo->text(),
                                     {QStringLiteral("会员卡卡号不能为空,请输入会员卡号!"),
                                      QStringLiteral("录入的卡号不正确,请核对录入的卡号是否正确!"),
                                      QString()});
        }))
        return;
    // After a refusal no member is loaded, so return, void and reprint do nothing until a card is
    // found.
    if (found.refusal) {
        m_ctx.prompter.information(found.refusal->message);
        ClearMember();
        // Nothing typed: the box is emptied; a card typed stays, selected.
        if (found.card.isEmpty())
            edt_CardNo->clear();
        else
            edt_CardNo->selectAll();
        edt_CardNo->setFocus();
        return;
    }
    // Every later button uses this member, and its id selects the lines shown in the history.
    m_member = found.member;
    MemberInfo->ShowMember(*m_member);
    ShowHistory(m_member->id);
}

void TFrmSaleReturn::btnCancelClick()
{
    ClearMember();
    edt_CardNo->clear();
    edt_CardNo->setFocus();
}

// Returns one line. The row's 序号 value is the sale detail id given to Prepare and put in the
// request.
void TFrmSaleReturn::btnReturnClick()
{
    if (!m_member || !DBGrid1->hasCurrentRow())
        return;
    const qint64 lineId = DBGrid1->currentValue(QStringLiteral("序号")).toLongLong();
    // The confirmation comes before Prepare, so declining touches nothing.
    if (!m_ctx.prompter.confirm(QStringLiteral("确实需要退货吗?"), Prompter::VendorTitle))
        return;
    std::variant<SaleReturn::Plan, Refusal> prepared;
    if (!Guarded(m_ctx.prompter,
                 [&] { prepared = SaleReturn(m_ctx.db).Prepare(m_member->id, lineId); }))
        return;
    // A refusal from Prepare also reloads the history, so the list shows the lines as they are
    // stored now.
    if (const auto *refusal = std::get_if<Refusal>(&prepared)) {
        m_ctx.prompter.information(refusal->message);
        ShowHistory(m_member->id);
        return;
    }
    const SaleReturn::Plan plan = std::get<SaleReturn::Plan>(prepared);
    SaleReturn::Request request;
    request.memberId = m_member->id;
    request.saleDetailId = lineId;
    request.adminId = m_ctx.session.login.MyAdminID;
    request.now = m_ctx.clock.now();
    // The points of the sale may have been redeemed: the return subtracts
    // them all the same, once the operator has seen where that leaves them.
    if (plan.pointsAfter() < 0) {
        // Declining here stops before any write. Accepting puts the figure the operator saw into
        // the request as pointsConfirmed.
        if (!m_ctx.prompter.question(SaleReturn::PointsBelowZeroQuestion(plan.pointsAfter())))
            return;
        request.pointsConfirmed = plan.pointsAfter();
    }
    // Only a sale paid both in cash and from stored value asks for a split. Every other payment
    // sends the request without one.
    if (plan.payment == SaleReturn::Payment::Mixed) {
        request.split = m_dialog->AskSplit(plan);
        // Brings this window back to the front once the modal split dialog has closed.
        activateWindow();
        if (!request.split)
            return; // 关闭: nothing returned
    }
    SaleReturn::Result result;
    // The request and result types are deduced; only the operation type, SaleReturn, is named.
    if (!RunAskingPoints<SaleReturn>(m_ctx, request, result))
        return;
    // A refusal from the run itself, not from Prepare, also reloads the history.
    if (result.refusal) {
        m_ctx.prompter.information(result.refusal->message);
        ShowHistory(m_member->id);
        return;
    }
    // The refund and the points and stored value as the return wrote them,
    // then the slip from what it stored; a failure to print it undoes nothing.
    m_ctx.prompter.information(SaleReturn::DoneMessage(result));
    Guarded(m_ctx.prompter,
            [&] { PrintSlip(m_ctx, SaleReturnSlip(m_ctx.db, result.id, result.ledgerRows)); });
    // Refresh reruns the card lookup from the stored card. If that lookup now fails, the member is
    // cleared just as after any failed lookup.
    Refresh();
}

// Needs m_member to be set. Every caller checks it before getting here.
void TFrmSaleReturn::Refresh()
{
    edt_CardNo->setText(m_member->card.trimmed());
    btnOkClick();
}

// Maps the chosen line's 序号 to its sale with SaleVoid::SaleOfLine. Void and reprint both start
// from this, so a line whose sale is gone is reported once here.
std::optional<qint64> TFrmSaleReturn::ChosenSale()
{
    if (!m_member || !DBGrid1->hasCurrentRow())
        return std::nullopt;
    const qint64 lineId = DBGrid1->currentValue(QStringLiteral("序号")).toLongLong();
    std::optional<qint64> sale;
    if (!Guarded(m_ctx.prompter, [&] { sale = SaleVoid(m_ctx.db).SaleOfLine(lineId); }))
        return std::nullopt;
    // When the sale is gone, the message is shown and the member reloaded, and nothing is still
    // returned to the caller.
    if (!sale) {
        m_ctx.prompter.information(SaleVoid::SaleGone);
        Refresh();
    }
    return sale;
}

// Order: the administrator check, the sale of the line, Prepare, the reason dialog, the final
// confirmation, the points question, the run, then the message, slip and refresh.
void TFrmSaleReturn::btnVoidClick()
{
    if (!m_member || !DBGrid1->hasCurrentRow())
        return;
    // A clerk is told at once, before anything is asked.
    if (const Check refusal = AdministratorRefusal(m_ctx.session.login)) {
        m_ctx.prompter.information(refusal->message);
        return;
    }
    const std::optional<qint64> sale = ChosenSale();
    if (!sale)
        return;
    std::variant<SaleVoid::Plan, Refusal> prepared;
    if (!Guarded(m_ctx.prompter, [&] { prepared = SaleVoid(m_ctx.db).Prepare(*sale); }))
        return;
    if (const auto *refusal = std::get_if<Refusal>(&prepared)) {
        m_ctx.prompter.information(refusal->message);
        Refresh();
        return;
    }
    const SaleVoid::Plan plan = std::get<SaleVoid::Plan>(prepared);
    // The reason is asked before the final confirmation, so 关闭 there ends the void with nothing
    // written.
    const std::optional<QString> reason = m_voidDialog->AskReason(plan);
    activateWindow();
    if (!reason)
        return; // 关闭: nothing taken back
    if (!m_ctx.prompter.confirm(QStringLiteral("确实需要将该单据整单退货吗?"),
                                Prompter::VendorTitle))
        return;
    SaleVoid::Request request;
    request.saleId = *sale;
    request.reason = *reason;
    request.adminId = m_ctx.session.login.MyAdminID;
    request.now = m_ctx.clock.now();
    // When pointsAfter is empty, for a walk-in sale, no question is asked; otherwise only a
    // negative figure is asked about. The question text is the same one used for a single-line
    // return.
    if (const std::optional<double> after = plan.pointsAfter(); after && *after < 0) {
        if (!m_ctx.prompter.question(SaleReturn::PointsBelowZeroQuestion(*after)))
            return;
        request.pointsConfirmed = after;
    }
    SaleVoid::Result result;
    if (!RunAskingPoints<SaleVoid>(m_ctx, request, result))
        return;
    if (result.refusal) {
        m_ctx.prompter.information(result.refusal->message);
        Refresh();
        return;
    }
    // As after every operation: the message, then the slip from what was
    // stored; a failure to print it undoes nothing.
    m_ctx.prompter.information(SaleVoid::DoneMessage(result));
    Guarded(m_ctx.prompter, [&] { PrintSlip(m_ctx, SaleVoidSlip(m_ctx.db, result.id)); });
    Refresh();
}

// Needs no administrator check or confirmation: it only prints the receipt of the chosen line's
// sale again.
void TFrmSaleReturn::btnReprintClick()
{
    const std::optional<qint64> sale = ChosenSale();
    if (!sale)
        return;
    Guarded(m_ctx.prompter, [&] { ReprintSaleReceipt(m_ctx, *sale); });
}

// Works without a member, since the grid always has a source, even one loaded with member id -1.
void TFrmSaleReturn::btnExcelClick()
{
    // Ticked exports the grid's current data; unticked exports SaleReturn's export of returned
    // lines.
    if (chk_ExcelAll->isChecked()) {
        ExportDataSetToExcel(m_ctx, DBGrid1->source());
        return;
    }
    ExportDataSetToExcel(m_ctx, SaleReturn::ReturnedLinesExport());
}
