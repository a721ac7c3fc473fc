#pragma once

#include "data/Outcome.h"

#include <QDateTime>
#include <QString>
#include <optional>

class Database;

// A lost card replaced (补卡) as the replacement dialog hands it over: the
// member by id, the card number the dialog showed, and what the operator
// typed.
struct CardReplacementRequest {
    qint64 memberId = 0;
    QString shownCard; // the member's card as the dialog showed it
    QString newCard;   // the new card's number as typed (or scanned)
    // The shop's card passwords are on (FEnabledCard): the new card gets the
    // typed password.
    bool cardPasswords = false;
    QString password, confirmPassword; // as typed; read only with cardPasswords
    qint64 adminId = 0;                // the logged-in operator
    QDateTime now;
};

// Written: id is the new TblCardReplace row.
struct CardReplacementResult : Outcome {
    QString newCard; // the number the member holds now
};

// Gives a member a new card number in place of a lost one. The member keeps
// its row (User_ID), so everything booked to it (sales, open bill, stored
// value, points, count-card uses, records) stays with the new card. The old
// number is kept in TblCardReplace: it is refused wherever a card is typed
// and never issued again. One transaction writes the record, the member's
// card (and password, when card passwords are on) and the ledger row of the
// replacement. A refusal writes nothing; a database failure throws DbError
// and leaves everything as it was.
class CardReplacement
{
public:
    explicit CardReplacement(Database &db) : m_db(db) {}

    // Every refusal, in the dialog's order: the typed number and passwords,
    // then the member, its card as shown, and the new number's use.
    std::optional<Refusal> Check(const CardReplacementRequest &request);
    // Checks again and writes, in one transaction.
    CardReplacementResult Run(const CardReplacementRequest &request);

    // The ledger row's remark: both numbers.
    static QString Memo(const QString &oldCard, const QString &newCard);
    // The member's card is no longer the one the dialog showed: another till
    // replaced or edited it in between.
    static QString CardChangedMessage();
    static QString DoneMessage(const QString &newCard);

private:
    Database &m_db;
};
