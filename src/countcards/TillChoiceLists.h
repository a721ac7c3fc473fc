#pragma once

#include "context/Session.h"

class QComboBox;

// The shop assistant and store lists of the count-card windows: they offer
// the till's last choices (Session::till) again, and a choice the operator
// makes in them becomes the till's.

// Selects the entry whose id is `id`; when the list holds none, the entry
// at `fallback` (-1: nothing chosen; an index past the end: nothing).
void SelectTillChoice(QComboBox *box, qint64 id, int fallback);

// Selects the till's choices in the two lists, each falling back as above.
void SelectTillChoices(const TillChoices &till, QComboBox *shopAssistants, QComboBox *stores,
                       int fallback);

// From now on an entry the operator picks in either list is remembered in
// `till` (`till` must outlive the lists).
void RememberTillChoices(TillChoices &till, QComboBox *shopAssistants, QComboBox *stores);
