/*
 * Builds the field list for the count-card windows' member panel and shows a member on it. The
 * list is the first six basic fields followed by job, phones, the three free fields, address and
 * remark. Showing a member lets the panel fill its fields, then sets each free-field label from
 * the member's text, trimmed, finding the labels by object name.
 */
#include "countcards/CountCardMemberPanel.h"

#include "context/AppInfo.h"

#include <QLabel>

QList<MemberPanelField> CountCardMemberFields(const QString &freeCaptionEnd)
{
    using F = MemberField;
    // Card, name and sex, points, spending and stored value as every
    // member panel shows them; then the count-card windows' own rows.
    QList<MemberPanelField> fields = MemberPanel::BasicFields().mid(0, 6);
    // The free fields' captions are the program's captions with freeCaptionEnd appended, so
    // passing a colon or an empty string changes every one of them alike.
    fields << QList<MemberPanelField>{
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
    return fields;
}

void ShowCountCardMember(MemberPanel *panel, const Member &member)
{
    panel->ShowMember(member);
    // The names match the free-field entries in CountCardMemberFields; changing one name there
    // without changing it here leaves that label untouched.
    const std::pair<const char *, QString> free[] = {
        {"lblLikeColor", member.likeColor}, {"lblYaoWei", member.yaowei}, {"lblSize", member.size}};
    for (const auto &[name, text] : free) {
        // A label the panel does not hold is skipped, with no error.
        if (auto *label = panel->findChild<QLabel *>(QLatin1String(name)))
            label->setText(text.trimmed());
    }
}
