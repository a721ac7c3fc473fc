/*
 * Ties the count-card windows' shop assistant and store lists to the till's remembered choices:
 * the Select functions show them, and RememberTillChoices writes the operator's picks back into
 * the given TillChoices.
 */
#include "countcards/TillChoiceLists.h"

#include <QComboBox>

void SelectTillChoice(QComboBox *box, qint64 id, int fallback)
{
    // An id of 0 skips the search and goes straight to the fallback.
    const int found = id != 0 ? box->findData(id) : -1;
    // With 3 entries and no match, fallback 1 selects index 1, while fallback 5 selects -1
    // (nothing).
    box->setCurrentIndex(found >= 0 ? found : (fallback < box->count() ? fallback : -1));
}

void SelectTillChoices(const TillChoices &till, QComboBox *shopAssistants, QComboBox *stores,
                       int fallback)
{
    SelectTillChoice(shopAssistants, till.shopAssistantId, fallback);
    SelectTillChoice(stores, till.storeId, fallback);
}

void RememberTillChoices(TillChoices &till, QComboBox *shopAssistants, QComboBox *stores)
{
    // `activated` is the operator's own choice (mouse or keys), never one
    // the window makes.
    QObject::connect(shopAssistants, &QComboBox::activated, shopAssistants,
                     [&till, shopAssistants](int index) {
                         // The picked entry's item data is stored as the id; an entry without data
                         // stores 0.
                         till.shopAssistantId = shopAssistants->itemData(index).toLongLong();
                     });
    QObject::connect(stores, &QComboBox::activated, stores, [&till, stores](int index) {
        till.storeId = stores->itemData(index).toLongLong();
    });
}
