/*
 * A modal picker for the service items a member holds uses of. PickService stores the member and
 * starts exec; the first, non-spontaneous show centres the dialog and loads the full list. Each
 * edit of either filter box reloads the list with both texts. Activating a row looks up its item
 * by the hidden id, keeps the trimmed code and accepts. Every way of closing passes through done,
 * which empties both filters before the next showing.
 */
#include "countcards/TFrmQueryService.h"

#include "countcards/CountConsumption.h"
#include "countcards/ServiceItems.h"
#include "widgets/DataGridWidget.h"
#include "widgets/FormWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace
{

// The hidden trailing column that leads a row back to its item.
const QString ServiceIdColumn = QStringLiteral("FServiceID");

} // namespace

TFrmQueryService::TFrmQueryService(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFrmQueryService"));
    setWindowTitle(QStringLiteral("服务项目检索"));

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    edtServiceCard = MakeLineEdit(panel, "edtServiceCard", CountConsumption::MaxCodeLength);
    edtServiceName = MakeLineEdit(panel, "edtServiceName", ServiceItems::MaxNameLength);
    auto *top = new QHBoxLayout(panel);
    auto *codeLabel = new QLabel(QStringLiteral("服务项目代码："), panel);
    codeLabel->setBuddy(edtServiceCard);
    auto *nameLabel = new QLabel(QStringLiteral("服务项目名称："), panel);
    nameLabel->setBuddy(edtServiceName);
    top->addWidget(codeLabel);
    top->addWidget(edtServiceCard);
    top->addSpacing(20);
    top->addWidget(nameLabel);
    top->addWidget(edtServiceName);
    top->addStretch();

    DBGrid1 = new DataGridWidget(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(DBGrid1, 1);
    setFixedSize(560, 360);

    // textEdited fires only on typing, not on the clear() calls in done, so clearing the boxes
    // does not reload the list.
    connect(edtServiceCard, &QLineEdit::textEdited, this, &TFrmQueryService::FilterChange);
    connect(edtServiceName, &QLineEdit::textEdited, this, &TFrmQueryService::FilterChange);
    connect(DBGrid1, &DataGridWidget::rowActivated, this, &TFrmQueryService::DBGrid1DblClick);
}

std::optional<QString> TFrmQueryService::PickService(qint64 memberId)
{
    // Set before exec, because showEvent runs FormShow, which builds the list from this id.
    m_memberId = memberId;
    // Without this reset, closing without a pick would return the code picked at an earlier
    // showing.
    m_picked.reset();
    exec();
    return m_picked;
}

void TFrmQueryService::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring the window, and must not
    // reset the list or the pick.
    if (event->spontaneous())
        return;
    CenterOnScreen(this);
    FormShow();
}

void TFrmQueryService::list(const QuerySource &source)
{
    // The result of Guarded is ignored, so the widths and the hiding below run even when loading
    // failed.
    Guarded(m_ctx.prompter, [&] { DBGrid1->setSource(m_ctx.db, source); });
    // Code and name titles centred, cells left-aligned; the item's id stays
    // out of sight.
    DBGrid1->setColumnWidths({30, 80, 80});
    // columnOf gives a negative index when the source has no such column, and then nothing is
    // hidden.
    const int idColumn = DBGrid1->columnOf(ServiceIdColumn);
    if (idColumn >= 0)
        DBGrid1->setColumnHidden(idColumn, true);
}

void TFrmQueryService::FormShow()
{
    m_picked.reset();
    list(CountConsumption::ServiceList(m_ctx.db, m_memberId));
    edtServiceCard->setFocus();
}

void TFrmQueryService::FilterChange()
{
    list(CountConsumption::ServiceList(m_ctx.db, m_memberId, edtServiceCard->text(),
                                       edtServiceName->text()));
}

void TFrmQueryService::DBGrid1DblClick()
{
    // An empty list has no current row, so activation does nothing.
    if (!DBGrid1->hasCurrentRow())
        return;
    // The row's item by its id: two items may share a name.
    const qint64 serviceId = DBGrid1->currentValue(ServiceIdColumn).toLongLong();
    std::optional<ServiceItem> item;
    // A failed lookup or an id with no item leaves the dialog open with nothing picked.
    if (!Guarded(m_ctx.prompter, [&] { item = ServiceItems::FindById(m_ctx.db, serviceId); }))
        return;
    if (!item)
        return;
    m_picked = item->code.trimmed();
    // accept() ends exec, and PickService then returns m_picked.
    accept();
}

void TFrmQueryService::done(int result)
{
    // Closing, with a pick or without, clears both filters.
    edtServiceCard->clear();
    edtServiceName->clear();
    QDialog::done(result);
}
