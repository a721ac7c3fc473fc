#include "countcards/CountCardMemberPanel.h"

#include "context/AppInfo.h"

#include <QLabel>

QList<MemberPanelField> CountCardMemberFields(const QString &freeCaptionEnd)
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
        {QStringLiteral("lbl_Mobi"), QStringLiteral("电话："), F::Mobi, 2, 1},
        {QStringLiteral("lbl_Tel"), QStringLiteral("手机："), F::Tel, 2, 2},
        // The free member fields carry the program's own captions.
        {QStringLiteral("lblLikeColor"), AppInfo::MemberFieldCaption1 + freeCaptionEnd,
         F::LikeColor, 3, 0, 1, QStringLiteral("lblLikeColorCaption")},
        {QStringLiteral("lblYaoWei"), AppInfo::MemberFieldCaption3 + freeCaptionEnd, F::Yaowei, 3,
         1, 1, QStringLiteral("lblYaoWeiCaption")},
        {QStringLiteral("lblSize"), AppInfo::MemberFieldCaption2 + freeCaptionEnd, F::Size, 3, 2, 1,
         QStringLiteral("lblSizeCaption")},
        {QStringLiteral("lbl_Address"), QStringLiteral("地址："), F::Address, 4, 0, 5},
        {QStringLiteral("lbl_Memo"), QStringLiteral("备注："), F::Other, 5, 0, 5},
    };
}

void ShowCountCardMember(MemberPanel *panel, const Member &member)
{
    panel->ShowMember(member);
    const std::pair<const char *, QString> free[] = {
        {"lblLikeColor", member.likeColor}, {"lblYaoWei", member.yaowei}, {"lblSize", member.size}};
    for (const auto &[name, text] : free) {
        if (auto *label = panel->findChild<QLabel *>(QLatin1String(name)))
            label->setText(text.trimmed());
    }
}
