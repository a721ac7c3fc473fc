#pragma once

#include "members/MemberPanelWidget.h"

// The member area of the count-card windows that load a member (consumption
// and refund): card, name, sex, points, amounts, job, phones, the three free
// fields and address and remark. The free fields' captions are the
// program's own, followed by `freeCaptionEnd` (a colon, or nothing).
QList<MemberPanelField> CountCardMemberFields(const QString &freeCaptionEnd);

// Shows `member` on a panel of those fields; the free fields show trimmed.
void ShowCountCardMember(MemberPanel *panel, const Member &member);
