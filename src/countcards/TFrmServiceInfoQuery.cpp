#include "countcards/TFrmServiceInfoQuery.h"

#include "data/Lookups.h"
#include "members/Member.h"
#include "widgets/DataGridWidget.h"
#include "widgets/FormWidget.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

using CountRecords::History;

namespace
{

void HideColumn(DataGridWidget *grid, const QString &title)
{
    const int column = grid->columnOf(title);
    if (column >= 0)
        grid->setColumnHidden(column, true);
}

} // namespace

TFrmServiceInfoQuery::TFrmServiceInfoQuery(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFrmServiceInfoQuery"));
    setWindowTitle(QStringLiteral("计次信息查询"));

    QLabel *heading = MakeHeading(this, QStringLiteral("计次信息查询"));
    heading->setObjectName(QStringLiteral("lblTitle"));

    // The search row: card or name, the history to show, 查询 and 关闭.
    auto *search = new QWidget(this);
    search->setObjectName(QStringLiteral("Panel1"));
    edt_UserCard = MakeLineEdit(search, "edt_UserCard", CountRecords::MaxCardLength);
    edt_UserName = MakeLineEdit(search, "edt_UserName", CountRecords::MaxNameLength);
    for (QLineEdit *box : {edt_UserCard, edt_UserName})
        box->setToolTip(QStringLiteral("输入完毕后,直接回车即可查询。"));
    DisplayCardSale = new QRadioButton(QStringLiteral("显示消费信息"), search);
    DisplayCardSale->setObjectName(QStringLiteral("DisplayCardSale"));
    DisplayCardSale->setChecked(true);
    DisplayAddCardCount = new QRadioButton(QStringLiteral("显示充次信息"), search);
    DisplayAddCardCount->setObjectName(QStringLiteral("DisplayAddCardCount"));
    btnResult = MakeButton(search, "btnResult", QStringLiteral("查询"));
    btnClose = MakeButton(search, "btnClose", QStringLiteral("关闭"));
    auto *searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(0, 0, 0, 0);
    const auto caption = [&](const QString &text, QWidget *buddy) {
        auto *label = new QLabel(text, search);
        label->setBuddy(buddy);
        searchRow->addWidget(label);
        searchRow->addWidget(buddy);
        searchRow->addSpacing(12);
    };
    caption(QStringLiteral("会员卡号："), edt_UserCard);
    caption(QStringLiteral("会员姓名："), edt_UserName);
    searchRow->addWidget(DisplayCardSale);
    searchRow->addWidget(DisplayAddCardCount);
    searchRow->addStretch();
    searchRow->addWidget(btnResult);
    searchRow->addWidget(btnClose);

    // 客户信息显示区: the members found.
    auto *members = new QGroupBox(QStringLiteral("  客户信息显示区  "), this);
    members->setObjectName(QStringLiteral("GroupBox1"));
    DBGrid1 = MakeGrid(members, "DBGrid1");
    auto *membersLayout = new QVBoxLayout(members);
    membersLayout->setContentsMargins(4, 4, 4, 4);
    membersLayout->addWidget(DBGrid1);

    // Below: the balances over the history.
    auto *lower = new QSplitter(Qt::Vertical, this);
    lower->setObjectName(QStringLiteral("Panel2"));
    lower->setChildrenCollapsible(false);
    DBGrid2 = MakeGrid(lower, "DBGrid2");
    DBGrid3 = MakeGrid(lower, "DBGrid3");
    lower->addWidget(DBGrid2);
    lower->addWidget(DBGrid3);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(search);
    layout->addWidget(members, 2);
    layout->addWidget(lower, 3);
    setFixedSize(1000, 680);

    setTabOrder(edt_UserCard, edt_UserName);
    setTabOrder(edt_UserName, DisplayCardSale);
    setTabOrder(DisplayCardSale, DisplayAddCardCount);
    setTabOrder(DisplayAddCardCount, btnResult);
    setTabOrder(btnResult, btnClose);
    setTabOrder(btnClose, DBGrid1);
    setTabOrder(DBGrid1, DBGrid2);
    setTabOrder(DBGrid2, DBGrid3);

    for (QWidget *watched : std::initializer_list<QWidget *>{edt_UserCard, edt_UserName, DBGrid1})
        watched->installEventFilter(this);
    connect(btnResult, &QPushButton::clicked, this, &TFrmServiceInfoQuery::btnResultClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    // A click on a member row shows that member's records (Enter on it too,
    // see eventFilter); a double click on a balance row the item's history.
    connect(DBGrid1, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { DBGrid1CellClick(index.row()); });
    connect(DBGrid2, &DataGridWidget::rowActivated, this, &TFrmServiceInfoQuery::DBGrid2DblClick);
    connect(&m_ctx.notices, &ChangeNotices::countCardsChanged, this,
            &TFrmServiceInfoQuery::countCardsChanged);
}

void TFrmServiceInfoQuery::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    CenterOnScreen(this);
    FormShow();
}

History TFrmServiceInfoQuery::chosenHistory() const
{
    return DisplayAddCardCount->isChecked() ? History::TopUps : History::Consumptions;
}

void TFrmServiceInfoQuery::FormShow()
{
    m_memberId.reset();
    load(DBGrid1, CountRecords::EmptyMembers(true));
    load(DBGrid2, CountRecords::EmptyBalances());
    m_shownHistory = History::TopUps;
    load(DBGrid3, CountRecords::EmptyHistory(History::TopUps, true));
    layoutGrids();
    edt_UserCard->clear();
    edt_UserName->clear();
    edt_UserCard->setFocus();
}

void TFrmServiceInfoQuery::load(DataGridWidget *grid, const QuerySource &source)
{
    Guarded(m_ctx.prompter, [&] { grid->setSource(m_ctx.db, source); });
}

void TFrmServiceInfoQuery::showHistory(History history, const QuerySource &source)
{
    m_shownHistory = history;
    load(DBGrid3, source);
}

void TFrmServiceInfoQuery::layoutGrids()
{
    // Titles centred (the grids' own headings), cells left-aligned; the ids
    // that lead rows back to their member and item stay out of sight.
    DBGrid1->setColumnWidths(CountRecords::MemberWidths());
    DBGrid2->setColumnWidths(CountRecords::BalanceWidths());
    DBGrid3->setColumnWidths(CountRecords::HistoryWidths(m_shownHistory));
    HideColumn(DBGrid1, CountRecords::MemberIdColumn);
    HideColumn(DBGrid2, CountRecords::MemberIdColumn);
    HideColumn(DBGrid2, CountRecords::ServiceIdColumn);
}

void TFrmServiceInfoQuery::btnResultClick()
{
    const QString card = edt_UserCard->text().trimmed();
    const QString name = edt_UserName->text().trimmed();
    edt_UserCard->clear();
    edt_UserName->clear();
    const History history = chosenHistory();
    const std::optional<QuerySource> members = CountRecords::Members(m_ctx.db, card, name, history);
    if (!members) {
        // Nothing typed: the grids stay as they are.
        layoutGrids();
        return;
    }
    // A replaced card's number finds nobody: whoever holds the lost card
    // sees none of its member's records.
    QString notFound = CountRecords::NotFoundMessage();
    bool replaced = false;
    if (!Guarded(m_ctx.prompter, [&] {
            replaced = !card.isEmpty() && IsReplacedCard(m_ctx.db, card);
            if (replaced)
                notFound = ReplacedCardMessage;
            else
                DBGrid1->setSource(m_ctx.db, *members);
        })) {
        layoutGrids();
        return;
    }
    if (replaced || DBGrid1->rowCount() == 0) {
        m_memberId.reset();
        m_ctx.prompter.information(notFound);
        load(DBGrid1, CountRecords::EmptyMembers(false));
        load(DBGrid2, CountRecords::EmptyBalances());
        showHistory(history, CountRecords::EmptyHistory(history));
        layoutGrids();
        FocusControl(this, edt_UserCard->objectName());
        return;
    }
    // The first member listed, by the row's own id.
    showMemberRecords(DBGrid1->value(0, CountRecords::MemberIdColumn).toLongLong());
    layoutGrids();
}

void TFrmServiceInfoQuery::showMemberRecords(qint64 memberId)
{
    m_memberId = memberId;
    const History history = chosenHistory();
    load(DBGrid2, CountRecords::Balances(memberId));
    showHistory(history, CountRecords::MemberHistory(history, memberId));
}

void TFrmServiceInfoQuery::DBGrid1CellClick(int row)
{
    if (row < 0 || row >= DBGrid1->rowCount())
        return;
    // The member of the row by its id, never by card or name: two members
    // may share either.
    const QVariant id = DBGrid1->value(row, CountRecords::MemberIdColumn);
    if (!id.isValid())
        return;
    showMemberRecords(id.toLongLong());
    layoutGrids();
}

void TFrmServiceInfoQuery::DBGrid2DblClick()
{
    if (!DBGrid2->hasCurrentRow())
        return;
    // The item of the row by its id: two items may share a name.
    const QVariant id = DBGrid2->currentValue(CountRecords::ServiceIdColumn);
    if (!id.isValid())
        return;
    const History history = chosenHistory();
    showHistory(history, CountRecords::ItemHistory(history, id.toLongLong()));
    layoutGrids();
}

void TFrmServiceInfoQuery::countCardsChanged(qint64)
{
    // Whatever changed, the lists shown are read again as they are.
    if (!isVisible())
        return;
    Guarded(m_ctx.prompter, [&] {
        for (DataGridWidget *grid : {DBGrid1, DBGrid2, DBGrid3})
            grid->refresh(m_ctx.db);
    });
    layoutGrids();
}

bool TFrmServiceInfoQuery::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !IsEnterKey(static_cast<QKeyEvent *>(event)))
        return QDialog::eventFilter(watched, event);
    if (watched == edt_UserCard || watched == edt_UserName) {
        // Enter in either search box searches.
        btnResult->click();
        return true;
    }
    // Enter on a member row does what a click does (on a balance row the
    // grid itself makes it a double click).
    if (watched == DBGrid1) {
        DBGrid1CellClick(DBGrid1->currentIndex().row());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmServiceInfoQuery::keyPressEvent(QKeyEvent *event)
{
    // Enter presses the focused button and nothing else.
    if (PressFocusedButton(this, event))
        return;
    QDialog::keyPressEvent(event);
}
