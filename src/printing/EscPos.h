#pragma once

#include "data/ShopSettings.h"
#include "platform/ReceiptOutput.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Receipts in the commands of thermal receipt printers (ESC/POS), the text
// in the Chinese code page GB18030. The printer's standard font is 12 dots
// wide for a Latin character and 24 dots for a Chinese one, so a line holds
// a fixed number of columns and a Chinese character takes two of them.
namespace EscPos
{

// The columns of a line on the paper: 32 on 58 mm paper (384 dots),
// 48 on 80 mm paper (576 dots).
int Columns(int paperWidthMm);

// The text as the printer can print it: control characters (which the
// printer would take for commands) become blanks, and characters its
// Chinese font lacks (outside GBK, such as emoji) become "？".
QString Printable(const QString &text);

// One receipt line made printable and fitted to `columns`, as one or more
// printed lines: a line that fits stays as it is (right-trimmed); a rule
// of dashes or stars is cut to the width, a label in a rule kept centred;
// other lines lose blanks from their longest gaps (one blank stays between
// words) and, when that is not enough, wrap without splitting a character.
QStringList FitLine(const QString &text, int columns);

// The commands, each a few bytes.
QByteArray Initialise();
QByteArray ChineseMode();
QByteArray Bold(bool on);
QByteArray DoubleHeight(bool on);
QByteArray Feed(int lines);
QByteArray Cut(PaperCut cut);
QByteArray DrawerKick();
// A text in GB18030 (made printable first), without a line feed.
QByteArray Text(const QString &text);

// A print job of receipts, one after the other: the printer reset to its
// defaults and put in Chinese mode, the drawer opened first when asked (it
// opens while the receipt prints), each receipt's lines fitted to its paper
// with blank lines where the layout leaves a gap, the bold and double
// height of the title, and the cut after each receipt. Without a cut the
// receipt ends with its tear-off mark as the layout has it.
QByteArray Receipts(const QList<ReceiptPage> &pages, PaperCut cut, bool openDrawer);

// A print job that only opens the cash drawer.
QByteArray DrawerOnly();

} // namespace EscPos
