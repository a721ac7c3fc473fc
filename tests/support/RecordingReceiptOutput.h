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
    bool available() const override { return printerPresent; }

    QList<ReceiptPage> pages;
    QQueue<bool> results;
    // False stands for a system without any printer set up.
    bool printerPresent = true;
};
