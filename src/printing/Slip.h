#pragma once

#include "platform/ReceiptOutput.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct AppContext;
enum class ReceiptPaper;

// One line of a slip's body: a caption and its value ("充值金额", "100.00").
struct SlipLine {
    QString label;
    QString value;

    bool operator==(const SlipLine &) const = default;
};

// The paper an operation hands the member (or the operator keeps): what was
// done, to whom, the amounts and what is left, by whom and when. Built from
// what is stored, so a reprint prints the same figures.
struct Slip {
    QString heading;       // the operation: "充值", "计次消费", "交班" ...
    QString record;        // its bill or record number (may be blank)
    QList<SlipLine> lines; // in order
    QString operatorName;  // who did it
    QDateTime at;          // when it was done
    // Set on a reprint: the slip says "补打" and the time of the reprint.
    std::optional<QDateTime> reprintedAt;

    bool operator==(const Slip &) const = default;
};

// The slip laid out like the sale's receipt on 58 or 80 mm paper: the shop's
// title between rows of stars, the heading, the record, the lines with
// their values to the right, the operator, the time and the footer.
ReceiptPage SlipPage(ReceiptPaper paper, const Slip &slip, const QString &title,
                     const QStringList &footer);

// Prints an operation's slip as the sale's receipt is printed: as many
// copies as the automatic printing asks for (none when it is off), on the
// receipt printer as set, or in the preview window when the print mode or a
// missing printer says so. A failure shows the receipt printer's message;
// the operation stays done. Call after the operation is committed.
bool PrintSlip(AppContext &ctx, const Slip &slip);
// Prints the slip now whether or not automatic printing is on: as many
// copies as set for receipts, at least one (a paper the operator asked for,
// such as the till's closing), on the printer or in the preview as routed.
bool PrintSlipNow(AppContext &ctx, const Slip &slip);
// Prints one copy now, marked "补打" with the time of the reprint, whether
// or not automatic printing is on (the preview when the route says so).
bool ReprintSlip(AppContext &ctx, Slip slip);
