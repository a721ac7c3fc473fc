#pragma once

#include "platform/ReceiptOutput.h"

#include <QList>
#include <QQueue>

// Receives receipts instead of a printer and keeps them; answers from a
// queue (printed when it is empty). Install it as AppContext::receiptOutput.
class RecordingReceiptOutput : public ReceiptOutput
{
public:
    bool printReceipt(const ReceiptPage &page) override
    {
        pages << page;
        return results.isEmpty() ? true : results.dequeue();
    }

    QList<ReceiptPage> pages;
    QQueue<bool> results;
};
