/*
 * Builds a row of report criteria: a start and an end date, up to three name lists chosen by the
 * Choices flags, and a 查询 button. Each list starts with only 全部 and is filled on every
 * programmatic show from its name source, keeping the row chosen. The sources are the report
 * defaults unless setNames replaced them before showing. query builds a ReportCriteria from the
 * controls, then shows the refusal from its check or emits queryRequested. Lists not created leave
 * their fields in the criteria untouched.
 */
#include "widgets/CriteriaBarWidget.h"

#include "context/AppContext.h"
#include "widgets/FormWidget.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QShowEvent>

namespace
{

QDateEdit *dateEdit(const char *name, const QDate &day, QWidget *parent)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Dates are limited to FirstReportDay through LastReportDay, and both edits start at today
    // from the context clock.
    edit->setDateRange(FirstReportDay, LastReportDay);
    edit->setDate(day);
    return edit;
}

QComboBox *choiceBox(const char *name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setMinimumWidth(120);
    // A fresh list holds only 全部 until the first reload fills it.
    box->addItem(AllChoice);
    return box;
}

// Fills a list with 全部 and the names of `source` (with their ids when the
// source gives them), keeping the row chosen when it is still there: by its
// id, else by its name. Throws DbError (the list stays as it was).
void refill(QComboBox *box, Database &db, const QuerySource &source)
{
    // Lists not asked for are null and are skipped.
    if (!box)
        return;
    // Read before FillComboBox replaces the rows.
    const QString chosen = box->currentText();
    const QVariant chosenId = box->currentData();
    FillComboBox(box, db, source);
    // 全部 goes on top with no data, so choosing it gives an invalid id.
    box->insertItem(0, AllChoice);
    // The id wins only when its row still carries the same name. If id 3 was 店A and is now named
    // 店B, the search falls back to 店A by exact, case-sensitive text, and finding nothing picks row
    // 0, 全部. A chosen 全部 has no id and is found by text at row 0.
    int at = chosenId.isValid() ? box->findData(chosenId) : -1;
    if (at < 0 || box->itemText(at) != chosen)
        at = box->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive);
    box->setCurrentIndex(std::max(at, 0));
}

} // namespace

CriteriaBar::CriteriaBar(AppContext &ctx, Choices choices, QWidget *parent)
    : QWidget(parent), cbShop(nullptr), cbOperator(nullptr), cbSalePerson(nullptr), m_ctx(ctx),
      m_shopNames(ReportShopNames()), m_operatorNames(ReportOperatorNames()),
      m_salesPersonNames(ReportSalesPersonNames())
{
    const QDate today = ctx.clock.today();
    dtpStart = dateEdit("dtpStart", today, this);
    dtpEnd = dateEdit("dtpEnd", today, this);
    if (choices.testFlag(Shop))
        cbShop = choiceBox("cbShop", this);
    if (choices.testFlag(Operator))
        cbOperator = choiceBox("cbOperator", this);
    if (choices.testFlag(SalesPerson))
        cbSalePerson = choiceBox("cbSalePerson", this);
    btnQuery = new QPushButton(QStringLiteral("查询"), this);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    // Not auto-default, so giving the button the focus does not make Enter press it inside a
    // dialog.
    btnQuery->setAutoDefault(false);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    const auto labelled = [&](const QString &caption, QWidget *control) {
        // Absent lists get no caption either.
        if (!control)
            return;
        auto *label = new QLabel(caption, this);
        label->setBuddy(control);
        row->addWidget(label);
        row->addWidget(control);
        row->addSpacing(8);
    };
    labelled(QStringLiteral("开始日期："), dtpStart);
    labelled(QStringLiteral("结束日期："), dtpEnd);
    // Captions run shop, sales person, operator, whatever order the lists were created in.
    labelled(QStringLiteral("店名："), cbShop);
    labelled(QStringLiteral("销售员："), cbSalePerson);
    labelled(QStringLiteral("操作员："), cbOperator);
    row->addWidget(btnQuery);
    row->addStretch();

    connect(btnQuery, &QPushButton::clicked, this, &CriteriaBar::query);
}

ReportCriteria CriteriaBar::criteria() const
{
    ReportCriteria c;
    c.startDay = dtpStart->date();
    c.endDay = dtpEnd->date();
    if (cbShop) {
        c.shop = cbShop->currentText();
        c.shopId = ChosenIdOrAll(cbShop);
    }
    if (cbOperator) {
        c.operatorName = cbOperator->currentText();
        c.operatorId = ChosenIdOrAll(cbOperator);
    }
    if (cbSalePerson) {
        c.salesPerson = cbSalePerson->currentText();
        c.salesPersonId = ChosenIdOrAll(cbSalePerson);
    }
    // refuseReversed holds only what setRangeChecked last set; the check itself belongs to
    // ReportCriteria.
    c.refuseReversed = m_rangeChecked;
    return c;
}

void CriteriaBar::setRange(const QDate &start, const QDate &end)
{
    dtpStart->setDate(start);
    dtpEnd->setDate(end);
}

void CriteriaBar::setNames(Choice list, const QuerySource &names)
{
    switch (list) {
    case Shop:
        m_shopNames = names;
        break;
    case Operator:
        m_operatorNames = names;
        break;
    case SalesPerson:
        m_salesPersonNames = names;
        break;
    }
}

QLabel *CriteriaBar::caption(const QWidget *control) const
{
    const QList<QLabel *> labels = findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    for (QLabel *label : labels) {
        // Only direct child labels are searched, and a null or absent control gives nullptr.
        if (control && label->buddy() == control)
            return label;
    }
    return nullptr;
}

void CriteriaBar::setRangeChecked(bool checked)
{
    m_rangeChecked = checked;
}

bool CriteriaBar::reload()
{
    // All three refills share one Guarded, so a DbError in one skips those after it and false is
    // returned.
    return Guarded(m_ctx.prompter, [&] {
        refill(cbShop, m_ctx.db, m_shopNames);
        refill(cbSalePerson, m_ctx.db, m_salesPersonNames);
        refill(cbOperator, m_ctx.db, m_operatorNames);
    });
}

void CriteriaBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Restores by the system do not refill the lists; each show from code does.
    if (!event->spontaneous())
        reload();
}

void CriteriaBar::query()
{
    const ReportCriteria chosen = criteria();
    // A Check that tests true holds a refusal, and queryRequested is emitted only when it does
    // not.
    if (const Check refusal = chosen.check()) {
        ShowRefusal(m_ctx.prompter, this, *refusal);
        return;
    }
    emit queryRequested(chosen);
}
