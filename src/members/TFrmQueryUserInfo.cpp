/*
 * A lookup dialog for choosing a member from a list that narrows as a card number or a name is
 * typed. Each program-initiated show lists all members. Activating a row reloads that member by
 * its 序号, keeps the trimmed card number, empties the boxes and the list, and closes the dialog. It
 * then emits memberPicked with the card. PickMember runs the dialog modally and returns the card,
 * or nothing when the dialog was closed without a pick.
 */
#include "members/TFrmQueryUserInfo.h"

#include "members/MemberRules.h"
#include "widgets/DataGridWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

TFrmQueryUserInfo::TFrmQueryUserInfo(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFrmQueryUserInfo"));
    setWindowTitle(QStringLiteral("会员信息检索"));

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    edtUserCard = new QLineEdit(panel);
    edtUserCard->setObjectName(QStringLiteral("edtUserCard"));
    edtUserName = new QLineEdit(panel);
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    auto *top = new QHBoxLayout(panel);
    top->addWidget(new QLabel(QStringLiteral("会员卡号："), panel));
    top->addWidget(edtUserCard);
    top->addSpacing(20);
    top->addWidget(new QLabel(QStringLiteral("会员姓名："), panel));
    top->addWidget(edtUserName);
    top->addStretch();

    DBGrid1 = new DataGridWidget(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Only the first column's width is set; the others keep the grid's own widths.
    DBGrid1->setColumnWidths({30});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(DBGrid1, 1);
    resize(860, 480);

    // textEdited fires only for the user's typing, not for the clear() calls in DBGrid1DblClick,
    // so clearing the boxes does not run a new query.
    connect(edtUserCard, &QLineEdit::textEdited, this, &TFrmQueryUserInfo::edtUserCardChange);
    connect(edtUserName, &QLineEdit::textEdited, this, &TFrmQueryUserInfo::edtUserNameChange);
    connect(DBGrid1, &DataGridWidget::rowActivated, this, &TFrmQueryUserInfo::DBGrid1DblClick);
}

std::optional<QString> TFrmQueryUserInfo::PickMember()
{
    // Reset first, so closing the dialog without a pick returns nothing rather than an earlier
    // pick.
    m_picked.reset();
    exec();
    return m_picked;
}

void TFrmQueryUserInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFrmQueryUserInfo::list(const QuerySource &source)
{
    // A failing query is reported by Guarded, and the grid keeps its previous contents.
    Guarded(m_ctx.prompter, [&] { DBGrid1->setSource(m_ctx.db, source); });
}

void TFrmQueryUserInfo::FormShow()
{
    m_picked.reset();
    list(MemberLookupSource(m_ctx.db, LookupFilter::All));
}

void TFrmQueryUserInfo::edtUserCardChange()
{
    list(MemberLookupSource(m_ctx.db, LookupFilter::Card, edtUserCard->text().trimmed()));
}

void TFrmQueryUserInfo::edtUserNameChange()
{
    list(MemberLookupSource(m_ctx.db, LookupFilter::Name, edtUserName->text().trimmed()));
}

void TFrmQueryUserInfo::DBGrid1DblClick()
{
    if (!DBGrid1->hasCurrentRow())
        return;
    // The card is read from the reloaded member record, not from the grid's row; a row whose
    // member is gone yields no pick.
    const QString id = DBGrid1->currentValue(QStringLiteral("序号")).toString();
    std::optional<Member> member;
    if (!Guarded(m_ctx.prompter, [&] { member = LoadMember(m_ctx.db, id.toLongLong()); }))
        return;
    if (!member)
        return;
    const QString card = member->card.trimmed();
    edtUserCard->clear();
    edtUserName->clear();
    // The list is emptied before closing; the next show lists all members again.
    list(MemberLookupSource(m_ctx.db, LookupFilter::Nothing));
    m_picked = card;
    // Under PickMember's exec() the dialog is modal, and accept() ends that loop. When shown
    // modelessly, the dialog is only hidden.
    if (isModal())
        accept();
    else
        hide();
    emit memberPicked(card);
}
