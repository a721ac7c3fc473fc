/*
 * Lays out sale receipts, test pages and slips as lists of positioned lines for the printing code.
 * Ordinary lines sit 30 receipt units apart. ReceiptSale::load and StoredReceiptFigures read a
 * stored sale back from the database, ReceiptInputsOf gathers the shop's title and footer with the
 * checkout's figures, and ReceiptLayout::lines combines both into a page. Every page is built
 * through a PageWriter, whose page call appends the tear-off line and hands the collected lines
 * out with the paper width. Column padding counts printer columns, where a character outside ASCII
 * counts as two.
 */
#include "printing/ReceiptLayout.h"

#include "data/Database.h"
#include "data/LedgerKind.h"
#include "data/ShopSettings.h"
#include "data/TextRules.h"
#include "printing/EscPos.h"
#include "printing/Slip.h"

#include <algorithm>

namespace
{

// Family names the printing code maps to installed fonts: Kaiti carries the star rules and titles,
// and Narrow every other line unless put is told otherwise.
const QString Kaiti = QStringLiteral("楷体");
const QString Narrow = QStringLiteral("Arial Narrow");
// Set in the receipt printer's columns (a Chinese character two) also on
// screen and paper: a slip's captions and values line up as on the printer.
const QString Columns = QStringLiteral("Mono");
// Thirty-two stars, the rule above and below the title.
const QString Stars = QString(32, QLatin1Char('*'));
const QString SaleRule = QStringLiteral("- - - - - - - - - - -  销   售  - - - - - - - - - - - -");
const QString Heading = QStringLiteral("编码/名称      数量    单  价    金  额");
const QString ClosingRule =
    QStringLiteral("- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -");
// The last line of every page. Its carriage return is stripped before drawing, and page flags it
// as the end mark.
const QString EndLine = QStringLiteral("              .\r");

// An amount of the checkout as the receipt prints it: two decimals, whether
// the operator typed "38" or "5.5". A text that is not a number stays as it is.
QString AmountFigure(const QString &text)
{
    // A text ParseNumber rejects comes back unchanged, so the receipt prints what was typed.
    const std::optional<double> value = ParseNumber(text);
    return value ? TotalText(*value) : text;
}

// Builds the receipt top to bottom; `at` is the position of the next line.
class PageWriter
{
public:
    // Kept in the order put. Each line carries its own y, and drawing places it by that y, not by
    // its place in the list.
    QList<ReceiptLine> lines;
    int at = 0;

    void put(int y, const QString &text, const QString &font = Narrow, int size = 9,
             bool bold = false)
    {
        lines.append(ReceiptLine{text, font, size, bold, y});
    }

    // The texts that are not blank, one below the other from `y`; gives the
    // position below the last.
    int putEach(int y, const QStringList &texts)
    {
        for (const QString &text : texts) {
            // A footer field that is blank or only spaces takes no room, and the next text moves
            // up into its place.
            if (text.trimmed().isEmpty())
                continue;
            put(y, text);
            y += 30;
        }
        return y;
    }

    // The tear-off mark at `y` ends the page.
    ReceiptPage page(int y, int paperWidthMm)
    {
        // The end line is appended before flagging, so lines.last() is that end line.
        put(y, EndLine);
        lines.last().endMark = true;
        ReceiptPage p;
        p.paperWidthMm = paperWidthMm;
        p.lines = lines;
        return p;
    }
};

} // namespace

int ReceiptLayout::byteLength(const QString &text)
{
    // Counts through ReceiptColumns, so the padding here and the slip lines use the same measure.
    return ReceiptColumns(text);
}

QString ReceiptLayout::add0(int width, qint64 value)
{
    const QString digits = QString::number(value);
    // A number already as long as width, or longer, is returned whole and never cut.
    if (digits.size() >= width)
        return digits;
    // Worked: add0(8, 42) adds 6 zeros and gives "00000042". A width above 20 is treated as 20.
    const int zeros = std::min(width, 20) - int(digits.size());
    return zeros > 0 ? QString(zeros, QLatin1Char('0')) + digits : digits;
}

QString ReceiptLayout::addKongge(int width, const QString &text)
{
    // Worked: addKongge(12, "38.00") measures 5, giving 12 - 10 = 2 blanks and "  38.00". With
    // "123.45" (6) the blanks come to 0 and the text stands alone.
    const int bytes = byteLength(text);
    if (bytes >= width)
        return text;
    // Two blanks per byte of the text: the receipt's columns rely on it.
    const int blanks = std::min(width, 100) - 2 * bytes;
    return blanks > 0 ? QString(blanks, QLatin1Char(' ')) + text : text;
}

QString ReceiptLayout::receiptNumber(qint64 saleId)
{
    // Worked: sale 42 gives "200800000042". An id of more than eight digits makes the number
    // longer, not cut.
    return QStringLiteral("2008") + add0(8, saleId);
}

QString ReceiptLayout::nameLine(const ReceiptDetail &detail)
{
    const QString name = detail.proName.trimmed();
    const QString other = detail.orderOther.trimmed();
    // An empty remark leaves the name alone; otherwise the remark follows the name in brackets
    // after two blanks.
    return other.isEmpty() ? name : name + QStringLiteral("  (") + other + QLatin1Char(')');
}

QString ReceiptLayout::valueLine(const ReceiptDetail &detail)
{
    // The amount column multiplies the price by the quantity rounded to a whole number, while the
    // quantity column shows the stored quantity. Worked: 3 at 12.50 gives 37.50.
    const qint64 quantity = qRound64(detail.quantity);
    const double amount = detail.salePrice * double(quantity);
    // The sort id and the eight-digit detail id run together. The right-aligned quantity, price
    // and amount columns follow, each behind a fixed gap.
    return detail.proSortId.trimmed() + add0(8, detail.saleDetailId) +
           QString(7, QLatin1Char(' ')) + addKongge(5, NumberText(detail.quantity)) +
           QString(4, QLatin1Char(' ')) + addKongge(12, TotalText(detail.salePrice)) +
           QString(5, QLatin1Char(' ')) + addKongge(12, TotalText(amount));
}

QString ReceiptLayout::timeText(const QDateTime &at)
{
    // The short date and long time of a Chinese system.
    return at.toString(QStringLiteral("yyyy/M/d H:mm:ss"));
}

ReceiptPage ReceiptLayout::lines(ReceiptKind kind, ReceiptPaper paper, const ReceiptSale &sale,
                                 const ReceiptInputs &inputs)
{
    // Only the member receipt prints the shop title, the cash, stored value and change lines, and
    // the footer.
    const bool member = kind == ReceiptKind::MemberSale;
    // The external-inventory receipt moves its fixed texts right on 80 mm paper.
    const bool indent = !member && paper == ReceiptPaper::Mm80;
    const QString lead = indent ? QString(10, QLatin1Char(' ')) : QString();
    // The points lines of that receipt use an eight-blank lead instead of ten.
    const QString pointsLead = indent ? QString(8, QLatin1Char(' ')) : QString();

    PageWriter w;
    // Positions are receipt units. The second star rule stands at 68 whether or not the title is
    // printed.
    w.put(0, lead + Stars, Kaiti);
    if (member)
        w.put(30, inputs.title, Kaiti, 12, true);
    w.put(68, lead + Stars, Kaiti);
    w.put(98, lead + QStringLiteral("流水号：") + receiptNumber(sale.saleId));
    // A reprint says so under the number; the time below is the reprint's.
    const int shift = inputs.reprint ? 30 : 0;
    if (inputs.reprint)
        w.put(128, lead + QStringLiteral("补打"));
    w.put(128 + shift, lead + QStringLiteral("会员卡：") + inputs.figures.cardNo +
                           QStringLiteral("        收银员：") + add0(3, inputs.operatorId));
    w.put(158 + shift, lead + SaleRule);
    w.put(188 + shift, lead + Heading);

    int y = 218 + shift;
    // Each detail takes two lines, name then values, 60 units in all. With two details and no
    // reprint the closing rule lands at 338.
    for (const ReceiptDetail &d : sale.details) {
        w.put(y, nameLine(d));
        w.put(y + 30, valueLine(d));
        y += 60;
    }
    w.put(y, lead + ClosingRule);
    // The total is padded to 50 columns after "RMB ", so a typed "38" prints as "RMB 38.00",
    // pushed to the right.
    w.put(y + 30, lead + QStringLiteral("总价格") +
                      addKongge(50, QStringLiteral("RMB ") + AmountFigure(inputs.figures.total)));

    int next;
    if (member) {
        w.put(y + 60, QStringLiteral("现金") + addKongge(49, AmountFigure(inputs.figures.cash)));
        w.put(y + 90,
              QStringLiteral("储值") + addKongge(49, AmountFigure(inputs.figures.storedValue)));
        w.put(y + 120, QStringLiteral("找零") + addKongge(49, AmountFigure(inputs.figures.change)));
        // The cash, stored value and change lines take 90 units, so the points start 150 below the
        // closing rule.
        next = y + 150;
        // Each optional line prints only when load found its value. A missing sale row leaves the
        // points line out.
        if (sale.jifenAll) {
            w.put(next, QStringLiteral("积分") + addKongge(49, NumberText(*sale.jifenAll)));
            next += 30;
        }
        if (sale.userNum) {
            w.put(next, QStringLiteral("总积分") + addKongge(45, NumberText(*sale.userNum)));
            next += 30;
        }
        if (sale.storedValueAfter) {
            w.put(next,
                  QStringLiteral("储值余额") + addKongge(45, TotalText(*sale.storedValueAfter)));
            next += 30;
        }
        // One blank line follows the balances when either of them printed.
        if (sale.userNum || sale.storedValueAfter)
            next += 30;
        // The footer comes only on the member receipt, with blank fields skipped.
        next = w.putEach(next, inputs.footer);
    } else {
        // No payment lines here: the points follow the total directly.
        next = y + 60;
        if (sale.jifenAll) {
            w.put(next,
                  pointsLead + QStringLiteral("积分") + addKongge(53, NumberText(*sale.jifenAll)));
            next += 30;
        }
        if (sale.userNum) {
            w.put(next,
                  pointsLead + QStringLiteral("总积分") + addKongge(50, NumberText(*sale.userNum)));
            next += 30;
        }
        if (sale.storedValueAfter) {
            w.put(next, pointsLead + QStringLiteral("储值余额") +
                            addKongge(49, TotalText(*sale.storedValueAfter)));
            next += 30;
        }
        if (sale.userNum || sale.storedValueAfter)
            next += 30;
    }

    // The time comes from the inputs' printedAt, so a reprint shows when it was printed again.
    w.put(next, lead + QStringLiteral("时间：") + timeText(inputs.printedAt));
    // Each paper width gets its own support text.
    const QString support = paper == ReceiptPaper::Mm80
                                ? QStringLiteral("技术支持:百纳会员管理软件 ")
                                : QStringLiteral("百纳会员管理软件提供技术支持");
    w.put(next + 30, lead + support);
    // The end line sits 300 units below the support line, 37.5 mm of feed at 8 units per mm.
    return w.page(next + 330, paper == ReceiptPaper::Mm80 ? 80 : 58);
}

ReceiptPage ReceiptLayout::testPage(ReceiptPaper paper, const QString &title,
                                    const QStringList &details, const QStringList &footer,
                                    const QDateTime &at)
{
    const int width = paper == ReceiptPaper::Mm80 ? 80 : 58;
    // The column count comes from the ESC/POS side, so the ruler and the Chinese line match the
    // direct printer's line.
    const int columns = EscPos::Columns(width);
    PageWriter w;
    w.put(0, Stars, Kaiti);
    w.put(30, QStringLiteral("打印测试"), Kaiti, 12, true);
    w.put(90, Stars, Kaiti);
    // The title goes first in the list, so a blank title is skipped like a blank detail.
    int y = w.putEach(120, QStringList{title} + details);
    QString ruler;
    // The digits 1 to 9 and then 0 repeat, one per column. Column 10 reads 0 and column 12 reads
    // 2, so the number of columns can be read off the paper.
    for (int i = 1; i <= columns; ++i)
        ruler += QChar(u'0' + i % 10);
    const QString chinese = QStringLiteral("中文汉字打印整行测试");
    QString chineseLine;
    // Half as many characters as columns, each two columns wide, cycling through the ten-character
    // text. With 48 columns that is 24 characters: the text twice and its first four again.
    for (int i = 0; i < columns / 2; ++i)
        chineseLine += chinese[i % chinese.size()];
    w.put(y, ruler);
    w.put(y + 30, chineseLine);
    y = w.putEach(y + 60, footer);
    w.put(y, QStringLiteral("时间：") + timeText(at));
    // As on the sale receipt, 300 units of feed follow the last text line.
    return w.page(y + 300, width);
}

namespace
{

// A caption with its value at the right end of the printer's line; a pair
// too long for one line keeps one blank between them.
QString SlipBodyLine(const SlipLine &line, int columns)
{
    // Worked: in 32 columns, "现金" (4) and "12.00" (5) take 9 columns, leaving 23 blanks. A pair
    // needing 40 columns still gets one blank and runs past the line.
    const int used = ReceiptColumns(line.label) + ReceiptColumns(line.value);
    return line.label + QString(std::max(1, columns - used), QLatin1Char(' ')) + line.value;
}

} // namespace

ReceiptPage SlipPage(ReceiptPaper paper, const Slip &slip, const QString &title,
                     const QStringList &footer)
{
    const int width = paper == ReceiptPaper::Mm80 ? 80 : 58;
    const int columns = EscPos::Columns(width);
    // Half as many "- " pairs as columns, with the trailing blank trimmed: 32 columns give a rule
    // of 31 characters.
    const QString rule = QStringLiteral("- ").repeated(columns / 2).trimmed();
    PageWriter w;
    w.put(0, Stars, Kaiti);
    w.put(30, title, Kaiti, 12, true);
    w.put(68, Stars, Kaiti);
    w.put(98, slip.heading, Kaiti, 12, true);
    // After the 12-point heading at 98, the next line starts 38 lower, at 136.
    int y = 136;
    if (slip.reprintedAt) {
        w.put(y, QStringLiteral("补打  ") + ReceiptLayout::timeText(*slip.reprintedAt));
        y += 30;
    }
    // A blank record number prints no line, and the rule moves up.
    if (!slip.record.trimmed().isEmpty()) {
        w.put(y, QStringLiteral("单据号：") + slip.record.trimmed());
        y += 30;
    }
    w.put(y, rule);
    y += 30;
    for (const SlipLine &line : slip.lines) {
        // Body lines use the column font at 8 points, so SlipBodyLine's padding lands in the
        // printer's columns when drawn.
        w.put(y, SlipBodyLine(line, columns), Columns, 8);
        y += 30;
    }
    w.put(y, rule);
    w.put(y + 30, QStringLiteral("操作员：") + slip.operatorName.trimmed());
    w.put(y + 60, QStringLiteral("时间：") + ReceiptLayout::timeText(slip.at));
    // The footer starts two lines below the time, leaving one blank line.
    y = w.putEach(y + 120, footer);
    // 270 units of feed follow the last footer text.
    return w.page(y + 270, width);
}

ReceiptInputs ReceiptInputsOf(const ShopSettings &settings, qint64 operatorId,
                              const ReceiptFigures &figures, const QDateTime &printedAt)
{
    ReceiptInputs inputs;
    inputs.figures = figures;
    inputs.title = settings.Biaoti;
    // All five footer fields go in order, blank ones included; putEach drops the blanks at layout.
    inputs.footer = {settings.piaowei1, settings.piaowei2, settings.piaowei3, settings.piaowei4,
                     settings.piaowei5};
    inputs.operatorId = operatorId;
    inputs.printedAt = printedAt;
    return inputs;
}

ReceiptSale ReceiptSale::load(Database &db, qint64 saleId)
{
    ReceiptSale sale;
    sale.saleId = saleId;
    QSqlQuery q = db.exec(QStringLiteral("SELECT SaleDetailID, ProSortID, ProName, OrderOther, "
                                         "ProShuliang, ProSalePrice FROM S_SaleDetail "
                                         "WHERE SaleID = ? ORDER BY SaleDetailID"),
                          {saleId});
    // Details come back in SaleDetailID order. A sale without details yields an empty list, and
    // the receipt prints only headings and totals.
    while (q.next()) {
        ReceiptDetail d;
        d.saleDetailId = q.value(0).toLongLong();
        d.proSortId = q.value(1).toString().trimmed();
        d.proName = q.value(2).toString();
        d.orderOther = q.value(3).toString();
        d.quantity = q.value(4).toDouble();
        d.salePrice = q.value(5).toDouble();
        sale.details.append(d);
    }

    // Stays 0 when the sale row is missing, and the ledger and member lookups then search for user
    // 0.
    qint64 userId = 0;
    QString billNo;
    QSqlQuery s = db.exec(QStringLiteral("SELECT JiFenAll, UserID, FBillNo, AdminID FROM S_Sale "
                                         "WHERE SaleID = ? ORDER BY SaleID"),
                          {saleId});
    if (s.next()) {
        // Set only when the sale row exists, which is what leaves jifenAll absent otherwise.
        sale.jifenAll = s.value(0).toDouble();
        userId = s.value(1).toLongLong();
        billNo = s.value(2).toString().trimmed();
        sale.adminId = s.value(3).toLongLong();
    }
    // The ledger row the checkout wrote for the member's account: the member
    // sale's names the sale id, the retail sale's its bill number (the
    // ledger's checkout kinds). A walk-in sale wrote none.
    const QString saleRecord = QString::number(saleId);
    // A retail sale with no bill number is searched by its sale id under both kinds. The earliest
    // matching row by FID wins.
    QSqlQuery l = db.exec(
        QStringLiteral("SELECT FMoneyAfter, FPointsAfter FROM TblMemberLedger WHERE FUserID = ? "
                       "AND ((FKind = ? AND FRecord = ?) OR (FKind = ? AND FRecord = ?)) "
                       "ORDER BY FID LIMIT 1"),
        {userId, LedgerKindText(LedgerKind::Checkout), saleRecord,
         LedgerKindText(LedgerKind::RetailCheckout), billNo.isEmpty() ? saleRecord : billNo});
    // A ledger row supplies both balances and ends the lookup, so the member's current points are
    // not read.
    if (l.next()) {
        // The points right after the sale, also when the receipt is printed again later.
        sale.storedValueAfter = l.value(0).toDouble();
        sale.userNum = l.value(1).toDouble();
        return sale;
    }
    // Without a ledger row only the current points are known, and storedValueAfter stays absent.
    QSqlQuery u =
        db.exec(QStringLiteral("SELECT User_Num FROM User_Info WHERE User_ID = ? ORDER BY User_ID"),
                {userId});
    if (u.next())
        sale.userNum = u.value(0).toDouble();
    return sale;
}

ReceiptPaper ReceiptPaperFor(const ShopSettings &settings)
{
    // Any PrintBig other than 2, 0 included, means 58 mm.
    return settings.PrintBig == 2 ? ReceiptPaper::Mm80 : ReceiptPaper::Mm58;
}

int CopiesSet(Database &db)
{
    const int n =
        db.scalar(QStringLiteral("SELECT FPrintCount FROM DataSeting LIMIT 1"), {}, 0).toInt();
    // A negative stored count prints nothing rather than failing.
    return std::max(n, 0);
}

int ReceiptCopies(Database &db, const ShopSettings &settings)
{
    // Printing switched off gives 0 copies, whatever FPrintCount holds.
    return settings.PrintYesOrNo == 1 ? CopiesSet(db) : 0;
}

ReceiptFigures StoredReceiptFigures(Database &db, qint64 saleId)
{
    ReceiptFigures f;
    // The LEFT JOIN keeps a sale without a member, and its card number then comes back empty.
    QSqlQuery q = db.exec(QStringLiteral("SELECT s.PriceAll, s.FCashAll, s.FCardAll, u.User_Card "
                                         "FROM S_Sale s LEFT JOIN User_Info u "
                                         "ON u.User_ID = s.UserID WHERE s.SaleID = ?"),
                          {saleId});
    // A missing sale leaves the total, cash, stored value and card empty.
    if (q.next()) {
        f.total = TotalText(q.value(0).toDouble());
        f.cash = TotalText(q.value(1).toDouble());
        f.storedValue = TotalText(q.value(2).toDouble());
        f.cardNo = q.value(3).toString().trimmed();
    }
    // The change is not stored, so it always prints as 0.
    f.change = QStringLiteral("0");
    return f;
}
