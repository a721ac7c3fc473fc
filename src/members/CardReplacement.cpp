/*
 * Checks and carries out a card replacement. Check first runs TypedRefusal on the cleaned new
 * number and the passwords, then reads the member's stored card by id, then refuses a number that
 * another member holds or that a replaced card had. Run opens one transaction and repeats Check
 * inside it. It then writes the TblCardReplace row, the member's new card (and password), and an
 * unchanged ledger row through MemberAccount, and commits only after all three. Each write is
 * passed to WriteStep with the message prefix for its failure.
 */
#include "members/CardReplacement.h"

#include "data/Database.h"
#include "data/Lookups.h"
#include "data/TextRules.h"
#include "members/Member.h"
#include "members/MemberAccount.h"
#include "members/MemberRules.h"

namespace
{

// The control that every refusal of the new number puts the focus on.
const QString NewCardBox = QStringLiteral("edt_NewCard");

// What the typed text of the request may be stored as, checked in the
// dialog's order: the new number, then the passwords.
std::optional<Refusal> TypedRefusal(const CardReplacementRequest &r, const QString &card)
{
    // The caller passes the number already run through CleanText, so every check here sees the
    // cleaned text.
    if (card.isEmpty())
        return Refusal{QStringLiteral("新卡号不能为空！"), NewCardBox};
    if (card.size() > CardNumberMaxLength)
        return Refusal{QStringLiteral("新卡号不能超过%1位！").arg(CardNumberMaxLength), NewCardBox};
    // Only the shown card is trimmed here, so a shown " 1001 " and a typed "1001" are still
    // refused as the same number.
    if (card == r.shownCard.trimmed())
        return Refusal{QStringLiteral("新卡号不能与原卡号相同！"), NewCardBox};
    if (r.cardPasswords) {
        // The card window's password rules.
        if (r.password.trimmed().isEmpty())
            return Refusal{QStringLiteral("卡密码不能为空!"), QStringLiteral("edt_FirstPwd")};
        if (r.confirmPassword.trimmed().isEmpty())
            return Refusal{QStringLiteral("确认密码不能为空!"), QStringLiteral("edt_ConfirmPwd")};
        // The trimmed texts are compared, so "123 " and "123" match; Run stores the trimmed
        // confirmation.
        if (r.password.trimmed() != r.confirmPassword.trimmed())
            return Refusal{QStringLiteral("两次输入的卡密码不一致!"),
                           QStringLiteral("edt_ConfirmPwd")};
    }
    return std::nullopt;
}

} // namespace

QString CardReplacement::Memo(const QString &oldCard, const QString &newCard)
{
    return QStringLiteral("原卡号：%1，新卡号：%2").arg(oldCard, newCard);
}

QString CardReplacement::CardChangedMessage()
{
    return QStringLiteral("该会员的卡号已被修改（可能在其他收银台），请重新选择会员后再补卡！");
}

QString CardReplacement::DoneMessage(const QString &newCard)
{
    return QStringLiteral("补卡成功！新卡号：%1").arg(newCard);
}

std::optional<Refusal> CardReplacement::Check(const CardReplacementRequest &r)
{
    // Cleaned as a card is when it is issued.
    const QString card = CleanText(r.newCard);
    if (const std::optional<Refusal> refusal = TypedRefusal(r, card))
        return refusal;
    // The card is read by id, so a member whose card changed since the dialog opened is still
    // found and caught below.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT User_Card FROM User_Info WHERE User_ID = ?"),
                            {r.memberId});
    if (!q.next())
        return Refusal{QStringLiteral("没有查到此用户！"), QString()};
    // This is an exact compare with the text the dialog showed. A card that another till replaced
    // or edited in between is refused, with no control to focus.
    if (q.value(0).toString() != r.shownCard)
        return Refusal{CardChangedMessage(), QString()};
    // Any member holding the cleaned number refuses it, whoever it is.
    if (m_db.exec(QStringLiteral("SELECT 1 FROM User_Info WHERE User_Card = ? LIMIT 1"), {card})
            .next())
        return Refusal{MemberText::CardTaken, NewCardBox};
    // The last check: a replaced card's number is refused; any other number passes, giving
    // nothing.
    return ReplacedCardRefusal(m_db, card, NewCardBox);
}

CardReplacementResult CardReplacement::Run(const CardReplacementRequest &r)
{
    // From reading the member's card to the ledger row one transaction: no
    // other till changes the card or takes the number in between.
    Transaction tx(m_db);
    // Check runs inside the transaction, so its reads and the writes below see the same rows.
    if (const std::optional<Refusal> refusal = Check(r))
        return Refused<CardReplacementResult>(*refusal);
    // This is cleaned the same way as in Check, so the number stored is the one that was checked.
    const QString card = CleanText(r.newCard);
    const QString oldCard = r.shownCard;

    // A request without a valid time is stamped with the current time.
    const QDateTime at = r.now.isValid() ? r.now : QDateTime::currentDateTime();
    CardReplacementResult done;
    done.newCard = card;
    // The new row's id is the result's id, and also the ledger row's record text.
    const qint64 replaceId = WriteStep(QStringLiteral("记录补卡时出错："), [&] {
        return m_db.insert(QStringLiteral("INSERT INTO TblCardReplace (FUserID, FOldCard, "
                                          "FNewCard, FDate, FAdminID, FMemo) "
                                          "VALUES (?, ?, ?, ?, ?, '')"),
                           {r.memberId, oldCard, card, StampText(at), r.adminId});
    });
    WriteStep(QStringLiteral("更新会员卡号时出错："), [&] {
        QString sets = QStringLiteral("User_Card = ?");
        QVariantList values = {card};
        if (r.cardPasswords) {
            sets += QStringLiteral(", User_CardPWD = ?");
            // The password stored is the trimmed confirmation, which TypedRefusal made sure equals
            // the trimmed password.
            values << NotNullText(r.confirmPassword.trimmed());
        }
        values << r.memberId;
        // Exactly one updated row is required; any other count throws.
        if (m_db.update(QStringLiteral("UPDATE User_Info SET %1 WHERE User_ID = ?").arg(sets),
                        values) != 1)
            throw DbError(QStringLiteral("会员（序号%1）已不存在。").arg(r.memberId));
    });
    // The ledger row carries the member's values, unchanged, under the new
    // number.
    QList<qint64> ledger;
    WriteStep(QStringLiteral("记录会员账户流水时出错："), [&] {
        MemberAccount account(m_db, r.memberId,
                              {LedgerKind::CardReplacement, QString::number(replaceId), r.adminId,
                               at, Memo(oldCard, card)});
        account.recordUnchanged();
        ledger = account.ledgerRows();
    });
    // Commits only after all three writes have succeeded; a throw from any WriteStep never reaches
    // this line.
    tx.commit();
    // The outcome is marked written only after the commit, with the replacement id and the ledger
    // rows that were created.
    done.markWritten(OperationKind::CardReplacement, replaceId, r.memberId, ledger);
    return done;
}
