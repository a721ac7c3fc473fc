/*
 * A member list window with a grid that can be ordered by spending, plus buttons to edit, replace
 * a card, delete (administrators only) and export. Editing goes to a TModiMemberInfo, either the
 * one passed in or one owned by this dialog. Card replacement goes to a TFrmReplaceCard created
 * once here. Each action reads the current row's 序号 and does nothing without one. While the form
 * is visible, any memberChanged notice reloads the grid and reapplies the column widths. Edits and
 * replacements made elsewhere therefore show without an explicit reload.
 */
#include "members/TMemberForm.h"

#include "export/ExcelExport.h"
#include "members/MemberRules.h"
#include "members/TFrmReplaceCard.h"
#include "members/TModiMemberInfo.h"
#include "widgets/DataGridWidget.h"
#include "widgets/NavigatorBarWidget.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

// A null editor makes the form create its own, parented to this dialog.
TMemberForm::TMemberForm(AppContext &ctx, QWidget *parent, TModiMemberInfo *editor)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_ctx(ctx), m_editor(editor), m_replaceDialog(new TFrmReplaceCard(ctx, this))
{
    setObjectName(QStringLiteral("TMemberForm"));
    setWindowTitle(QStringLiteral("会员"));
    if (!m_editor)
        m_editor = new TModiMemberInfo(ctx, this);

    auto *group = new QGroupBox(QStringLiteral("   会 员   "), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    DBGrid1 = new DataGridWidget(group);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(DBGrid1);

    DBNavigator1 = new NavigatorBar(NavigatorMoves, NavigatorBar::Look::Icons, this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setView(DBGrid1);

    const auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    BtnModify = button("BtnModify", QStringLiteral("   修   改   "));
    BtnReplaceCard = button("BtnReplaceCard", QStringLiteral("   补   卡   "));
    BtnDelete = button("BtnDelete", QStringLiteral("   删   除   "));
    // Hidden from the start; FormShow shows it only for administrators.
    BtnDelete->hide();
    btnExcel = button("btnExcel", QStringLiteral("导出EXCEL"));
    BtnClose = button("BtnClose", QStringLiteral("    关  闭"));
    CheckBox1 = new QCheckBox(QStringLiteral("按消费金额排序"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(DBNavigator1);
    bottom->addSpacing(16);
    bottom->addWidget(CheckBox1);
    bottom->addStretch();
    bottom->addWidget(BtnModify);
    bottom->addWidget(BtnReplaceCard);
    bottom->addWidget(BtnDelete);
    bottom->addWidget(btnExcel);
    bottom->addWidget(BtnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(bottom);
    resize(1000, 560);

    // clicked fires only for the user's toggling, and each toggle reloads the grid in the chosen
    // order.
    connect(CheckBox1, &QCheckBox::clicked, this, &TMemberForm::LoadMemberGrid);
    connect(BtnModify, &QPushButton::clicked, this, &TMemberForm::BtnModifyClick);
    connect(BtnReplaceCard, &QPushButton::clicked, this, &TMemberForm::BtnReplaceCardClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TMemberForm::BtnDeleteClick);
    connect(btnExcel, &QPushButton::clicked, this, &TMemberForm::btnExcelClick);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::close);
    // Activating a row opens the same editor as 修改.
    connect(DBGrid1, &DataGridWidget::rowActivated, this, &TMemberForm::BtnModifyClick);
    // A member saved, issued, charged or given a new card anywhere shows at
    // once, in the list's own column widths.
    connect(&m_ctx.notices, &ChangeNotices::memberChanged, this, [this] {
        // A hidden form skips the query; FormShow reloads the grid when the form is shown again.
        if (isVisible())
            Guarded(m_ctx.prompter, [this] {
                DBGrid1->refresh(m_ctx.db);
                DBGrid1->setColumnWidths(MemberListWidths());
            });
    });
}

void TMemberForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TMemberForm::FormShow()
{
    // Only administrators may delete members.
    BtnDelete->setVisible(m_ctx.session.login.isAdministrator());
    LoadMemberGrid();
}

void TMemberForm::LoadMemberGrid()
{
    Guarded(m_ctx.prompter, [&] {
        DBGrid1->setSource(m_ctx.db, MemberListSource(CheckBox1->isChecked()));
        DBGrid1->setColumnWidths(MemberListWidths());
    });
}

void TMemberForm::BtnModifyClick()
{
    const QVariant id = DBGrid1->currentValue(QStringLiteral("序号"));
    // With no current row, the value is invalid or null, and nothing is opened.
    if (!id.isValid() || id.isNull())
        return;
    m_editor->EditMember(id.toLongLong());
}

void TMemberForm::BtnReplaceCardClick()
{
    // AdministratorRefusal gives a check that tests true with a message for a non-administrator,
    // and that message is shown instead of opening the dialog.
    if (const Check refusal = AdministratorRefusal(m_ctx.session.login)) {
        m_ctx.prompter.information(refusal->message);
        return;
    }
    const QVariant id = DBGrid1->currentValue(QStringLiteral("序号"));
    if (!id.isValid() || id.isNull())
        return;
    // The list shows the new card through the member notice.
    m_replaceDialog->ReplaceCard(id.toLongLong());
}

void TMemberForm::BtnDeleteClick()
{
    if (!m_ctx.prompter.question(MemberText::AskDelete))
        return;
    const QVariant id = DBGrid1->currentValue(QStringLiteral("序号"));
    if (!id.isValid() || id.isNull())
        return;
    // Removal, refresh and widths share one Guarded call, so a failure in any of them skips the
    // 已删除 message.
    const bool done = Guarded(m_ctx.prompter, [&] {
        Perform(m_ctx.notices, MemberRecords(m_ctx.db), MemberRemovalRequest{id.toLongLong()});
        DBGrid1->refresh(m_ctx.db);
        DBGrid1->setColumnWidths(MemberListWidths(true));
    });
    if (!done)
        return;
    m_ctx.prompter.information(MemberText::Deleted);
}

void TMemberForm::btnExcelClick()
{
    // The export takes the grid's current source, so it follows the chosen ordering.
    ExportDataSetToExcel(m_ctx, DBGrid1->source());
}
