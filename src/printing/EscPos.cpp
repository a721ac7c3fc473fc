#include "printing/EscPos.h"

#include "data/TextRules.h"

#include <QStringEncoder>

#include <algorithm>
#include <optional>

namespace
{

constexpr char ESC = 0x1B;
constexpr char FS = 0x1C;
constexpr char GS = 0x1D;
constexpr char LF = 0x0A;

// Receipt units (dots of a 203 dpi printer) a printed line moves the paper:
// the layout places its lines 30 units apart.
constexpr int UnitsPerLine = 30;
// The layout's title font; anything this large prints double height.
constexpr int LargePointSize = 12;

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (const int v : values)
        b.append(char(v));
    return b;
}

// The printer's code page. Without it (a Qt built without ICU) only
// ASCII can be printed.
QStringEncoder &gb18030()
{
    static QStringEncoder encoder("GB18030");
    return encoder;
}

bool isRuleChar(QChar c)
{
    return c == QLatin1Char('-') || c == QLatin1Char('*') || c == QLatin1Char('=') ||
           c == QLatin1Char('_') || c == QLatin1Char(' ');
}

// The longest start of `text` that takes at most `columns`.
QString leftColumns(const QString &text, int columns)
{
    int used = 0;
    int n = 0;
    for (; n < text.size(); ++n) {
        const int w = ReceiptColumns(text.mid(n, 1));
        if (used + w > columns)
            break;
        used += w;
    }
    return text.left(n);
}

// The longest end of `text` that takes at most `columns`.
QString rightColumns(const QString &text, int columns)
{
    int used = 0;
    int n = 0;
    for (; n < text.size(); ++n) {
        const int w = ReceiptColumns(text.mid(text.size() - 1 - n, 1));
        if (used + w > columns)
            break;
        used += w;
    }
    return text.right(n);
}

QString rightTrimmed(QString text)
{
    while (!text.isEmpty() && text.back() == QLatin1Char(' '))
        text.chop(1);
    return text;
}

// A rule of dashes or stars, with or without a label in it, cut to the
// width; nothing when the text is not such a rule.
std::optional<QString> fittedRule(const QString &text, int columns)
{
    qsizetype lead = 0;
    while (lead < text.size() && isRuleChar(text[lead]))
        ++lead;
    if (lead == text.size())
        return rightTrimmed(leftColumns(text, columns));
    qsizetype tail = text.size();
    while (tail > lead && isRuleChar(text[tail - 1]))
        --tail;
    const QString left = text.left(lead);
    const QString label = text.mid(lead, tail - lead);
    const QString right = text.mid(tail);
    if (left.trimmed().isEmpty() || right.trimmed().isEmpty())
        return std::nullopt;
    const int room = columns - ReceiptColumns(label);
    if (room < 2)
        return std::nullopt;
    QString leftPart = rightColumns(left, room / 2);
    while (leftPart.startsWith(QLatin1Char(' ')))
        leftPart.remove(0, 1);
    return rightTrimmed(leftPart + label + leftColumns(right, room - room / 2));
}

// Takes blanks out of the longest gaps until the text fits: leading blanks
// may all go, one blank stays between words.
QString shrunkGaps(QString text, int columns)
{
    while (ReceiptColumns(text) > columns) {
        qsizetype bestAt = -1;
        qsizetype bestLength = 0;
        for (qsizetype i = 0; i < text.size();) {
            if (text[i] != QLatin1Char(' ')) {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < text.size() && text[j] == QLatin1Char(' '))
                ++j;
            const qsizetype keep = i == 0 ? 0 : 1;
            if (j - i - keep > 0 && j - i > bestLength) {
                bestAt = i;
                bestLength = j - i;
            }
            i = j;
        }
        if (bestAt < 0)
            break;
        text.remove(bestAt, 1);
    }
    return text;
}

} // namespace

namespace EscPos
{

int Columns(int paperWidthMm)
{
    return paperWidthMm >= 80 ? 48 : 32;
}

QString Printable(const QString &text)
{
    QStringEncoder &encoder = gb18030();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            out += QLatin1Char(' ');
            continue;
        }
        if (c.unicode() < 0x80) {
            out += c;
            continue;
        }
        // A character the printer's double-byte font has takes two bytes.
        const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString one = text.mid(i, length);
        i += length - 1;
        const QByteArray encoded = encoder.isValid() ? encoder.encode(one) : QByteArray();
        out += length == 1 && encoded.size() == 2 ? one : QStringLiteral("？");
    }
    return out;
}

QStringList FitLine(const QString &text, int columns)
{
    const QString line = rightTrimmed(Printable(text));
    if (ReceiptColumns(line) <= columns)
        return {line};
    if (const std::optional<QString> rule = fittedRule(line, columns))
        return {*rule};
    QString rest = shrunkGaps(line, columns);
    QStringList lines;
    while (ReceiptColumns(rest) > columns) {
        const QString piece = leftColumns(rest, columns);
        lines.append(rightTrimmed(piece));
        rest = rest.mid(piece.size());
    }
    lines.append(rest);
    return lines;
}

// ESC @: initialise the printer (default font, modes and line spacing).
QByteArray Initialise()
{
    return bytes({ESC, '@'});
}

// FS &: Chinese character mode, two-byte codes print as one Chinese character.
QByteArray ChineseMode()
{
    return bytes({FS, '&'});
}

// ESC E n: emphasised (bold) on when n is 1, off when 0.
QByteArray Bold(bool on)
{
    return bytes({ESC, 'E', on ? 1 : 0});
}

// GS ! n: character size, low bits the height, high bits the width
// magnification; 0x01 is double height at normal width, 0x00 normal.
QByteArray DoubleHeight(bool on)
{
    return bytes({GS, '!', on ? 0x01 : 0x00});
}

// ESC d n: print what is buffered and feed n lines (at most 255).
QByteArray Feed(int lines)
{
    return bytes({ESC, 'd', std::clamp(lines, 0, 255)});
}

// GS V m n with m 65 (full) or 66 (partial): feed the paper to the cutter,
// then n more dots (none here), and cut.
QByteArray Cut(PaperCut cut)
{
    switch (cut) {
    case PaperCut::Full:
        return bytes({GS, 'V', 65, 0});
    case PaperCut::Partial:
        return bytes({GS, 'V', 66, 0});
    case PaperCut::None:
        break;
    }
    return {};
}

// ESC p m t1 t2: a pulse on drawer pin 2 (m 0), on for t1 x 2 ms and off
// for t2 x 2 ms: 50 ms on, 500 ms off, what drawers expect.
QByteArray DrawerKick()
{
    return bytes({ESC, 'p', 0, 25, 250});
}

QByteArray Text(const QString &text)
{
    // Printable leaves only ASCII when there is no encoder.
    const QString printable = Printable(text);
    QStringEncoder &encoder = gb18030();
    return encoder.isValid() ? QByteArray(encoder.encode(printable)) : printable.toLatin1();
}

QByteArray Receipts(const QList<ReceiptPage> &pages, PaperCut cut, bool openDrawer)
{
    QByteArray job = Initialise() + ChineseMode();
    if (openDrawer)
        job += DrawerKick();
    for (const ReceiptPage &page : pages) {
        const int columns = Columns(page.paperWidthMm);
        int at = 0; // where the paper stands, in receipt units
        for (const ReceiptLine &line : page.lines) {
            if (line.endMark && cut != PaperCut::None)
                continue;
            const int gap = (line.y - at + UnitsPerLine / 2) / UnitsPerLine;
            if (gap > 0)
                job += Feed(gap);
            const bool large = line.pointSize >= LargePointSize;
            if (line.bold)
                job += Bold(true);
            if (large)
                job += DoubleHeight(true);
            const QStringList printed = FitLine(line.text, columns);
            for (const QString &text : printed)
                job += Text(text) + LF;
            if (large)
                job += DoubleHeight(false);
            if (line.bold)
                job += Bold(false);
            at = std::max(at, line.y + int(printed.size()) * UnitsPerLine * (large ? 2 : 1));
        }
        job += Cut(cut);
    }
    return job;
}

QByteArray DrawerOnly()
{
    return Initialise() + DrawerKick();
}

} // namespace EscPos
