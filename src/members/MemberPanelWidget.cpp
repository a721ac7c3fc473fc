/*
 * Builds a titled group box that shows one member's fields as caption and value pairs on a grid. A
 * field list, either one of the two presets or the caller's own, gives each field's object name,
 * caption and grid place. Style decides whether each value is a read-only line edit or a label.
 * Each built pair is kept as an Entry holding the field, the caption and the one value widget.
 * ShowMember, Clear and valueText all walk these entries, and SetFieldCaptions rewrites three of
 * the captions from application settings.
 */
#include "members/MemberPanelWidget.h"

#include "context/AppInfo.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace
{

QLabel *Caption(const MemberPanelField &f, QWidget *parent)
{
    auto *label = new QLabel(f.caption, parent);
    // A caption gets an object name only when the field names one, so a caller can find that
    // caption.
    if (!f.captionName.isEmpty())
        label->setObjectName(f.captionName);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLineEdit *Box(const MemberPanelField &f, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(f.name);
    // The boxes are display only: read-only and out of keyboard focus, so tabbing skips them.
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setStyleSheet(QStringLiteral("background-color: silver"));
    // Date and time values show whole.
    if (f.field == MemberField::InputDate || f.field == MemberField::ValidUntil)
        box->setMinimumWidth(
            box->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-31 23:59:59")) + 16);
    return box;
}

QLabel *Value(const MemberPanelField &f, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(f.name);
    label->setMinimumWidth(90);
    // Values are selectable so they can be copied with the mouse. The card number stands out in
    // red, bold and three points larger.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (f.field == MemberField::Card) {
        label->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
        QFont big = label->font();
        big.setPointSize(big.pointSize() + 3);
        label->setFont(big);
    } else {
        label->setStyleSheet(QStringLiteral("color: #003c8f"));
    }
    // The remark can be long, so only it wraps.
    if (f.field == MemberField::Other)
        label->setWordWrap(true);
    return label;
}

} // namespace

// Only the balance entry takes the caller's caption name, so the caller can reach that caption by
// name.
QList<MemberPanelField> MemberPanel::SaleScreenFields(const QString &chuZhiCaptionName)
{
    using F = MemberField;
    return {
        {QStringLiteral("Label16"), QStringLiteral("卡号："), F::Card, 0, 0},
        {QStringLiteral("Label17"), QStringLiteral("姓名："), F::Name, 0, 1},
        {QStringLiteral("Label18"), QStringLiteral("性别："), F::Sex, 0, 2},
        {QStringLiteral("Label21"), QStringLiteral("积分："), F::Points, 1, 0},
        {QStringLiteral("Label22"), QStringLiteral("金额："), F::Spending, 1, 1},
        {QStringLiteral("Label20"), QStringLiteral("储值金额："), F::Balance, 1, 2, 1,
         chuZhiCaptionName},
        {QStringLiteral("Label24"), QStringLiteral("爱好颜色："), F::LikeColor, 2, 0},
        {QStringLiteral("Label25"), QStringLiteral("腰围："), F::Yaowei, 2, 1},
        {QStringLiteral("Label26"), QStringLiteral("码号："), F::Size, 2, 2},
        {QStringLiteral("Label27"), QStringLiteral("电话："), F::Tel, 3, 0},
        {QStringLiteral("Label28"), QStringLiteral("手机："), F::Mobi, 3, 1},
        {QStringLiteral("Label19"), QStringLiteral("出生年月："), F::Birthday, 3, 2},
        {QStringLiteral("Label23"), QStringLiteral("职业："), F::Work, 4, 0},
        {QStringLiteral("Label29"), QStringLiteral("地址："), F::Address, 4, 1, 3},
        {QStringLiteral("Label45"), QStringLiteral("备注："), F::Other, 5, 0, 5},
    };
}

QList<MemberPanelField> MemberPanel::BasicFields()
{
    using F = MemberField;
    return {
        {QStringLiteral("lbl_CardNo"), QStringLiteral("卡号："), F::Card, 0, 0},
        {QStringLiteral("lbl_Name"), QStringLiteral("姓名："), F::Name, 0, 1},
        {QStringLiteral("lbl_Gender"), QStringLiteral("性别："), F::Sex, 0, 2},
        {QStringLiteral("lbl_JiFen"), QStringLiteral("积分："), F::Points, 1, 0},
        {QStringLiteral("lbl_SalePrice"), QStringLiteral("消费金额："), F::Spending, 1, 1},
        {QStringLiteral("lbl_ChuZhiJinE"), QStringLiteral("储值金额："), F::Balance, 1, 2},
        {QStringLiteral("lbl_Job"), QStringLiteral("职业："), F::Work, 2, 0},
        {QStringLiteral("lbl_Tel"), QStringLiteral("电话："), F::Tel, 2, 1},
        {QStringLiteral("lbl_Mobi"), QStringLiteral("手机："), F::Mobi, 2, 2},
        {QStringLiteral("lbl_Address"), QStringLiteral("地址："), F::Address, 3, 0, 5},
        {QStringLiteral("lbl_Memo"), QStringLiteral("备注："), F::Other, 4, 0, 5},
    };
}

MemberPanel::MemberPanel(const QList<MemberPanelField> &fields, QWidget *parent, Style style,
                         const QString &title)
    : QGroupBox(title, parent)
{
    setObjectName(QStringLiteral("MemberInfo"));
    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // This holds the highest logical column used plus one. It starts at 1 so an empty list still
    // gets one value column stretched.
    int columns = 1;
    for (const MemberPanelField &f : fields) {
        // Every entry holds exactly one value widget, either box or label. setText() and text()
        // test box first.
        Entry e{f.field, Caption(f, this)};
        if (style == Style::Boxes)
            e.box = Box(f, this);
        else
            e.label = Value(f, this);
        // Logical column c takes grid column 2c for the caption and 2c + 1 for the value; column
        // 2, for example, uses grid columns 4 and 5. A span counts grid columns, so a value
        // spanning 5 from grid column 1 reaches the last value column of a three-column layout.
        grid->addWidget(e.caption, f.row, f.column * 2);
        grid->addWidget(e.box ? static_cast<QWidget *>(e.box) : e.label, f.row, f.column * 2 + 1, 1,
                        f.span);
        columns = std::max(columns, f.column + 1);
        m_entries << e;
    }
    // Only the value columns stretch; captions keep their natural width.
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c * 2 + 1, 1);
}

void MemberPanel::ShowMember(const Member &member)
{
    // std::as_const keeps the range-for from detaching the implicitly shared QList.
    for (const Entry &e : std::as_const(m_entries))
        e.setText(MemberFieldText(member, e.field));
}

void MemberPanel::Clear()
{
    for (const Entry &e : std::as_const(m_entries))
        e.setText(QString());
}

void MemberPanel::SetFieldCaptions()
{
    for (const Entry &e : std::as_const(m_entries)) {
        // Only these three fields have configurable captions. The captions are rebuilt from the
        // current AppInfo values on every call, and fields missing from the panel are simply not
        // found.
        if (e.field == MemberField::LikeColor)
            e.caption->setText(AppInfo::MemberFieldCaption1 + QStringLiteral("："));
        else if (e.field == MemberField::Size)
            e.caption->setText(AppInfo::MemberFieldCaption2 + QStringLiteral("："));
        else if (e.field == MemberField::Yaowei)
            e.caption->setText(AppInfo::MemberFieldCaption3 + QStringLiteral("："));
    }
}

void MemberPanel::Entry::setText(const QString &text) const
{
    if (box)
        box->setText(text);
    else
        label->setText(text);
}

QString MemberPanel::Entry::text() const
{
    return box ? box->text() : label->text();
}

QString MemberPanel::valueText(MemberField field) const
{
    // The first entry of the field wins. A field the panel lacks, such as LikeColor in
    // BasicFields, gives an empty string.
    for (const Entry &e : m_entries) {
        if (e.field == field)
            return e.text();
    }
    return QString();
}
