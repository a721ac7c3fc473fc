/*
 * Helpers for operator text: quote replacement, digit checks, number formatting and parsing, LIKE
 * escaping, stamps and receipt width.
 */
#include "data/TextRules.h"

#include <QDateTime>

#include <QLocale>
#include <cmath>

QString ReplaceQuote(const QString &text)
{
    QString out = text;
    // 0x2019 is the right single quotation mark.
    out.replace(QLatin1Char('\''), QChar(0x2019));
    return out;
}

bool IsNumberText(const QString &text)
{
    for (const QChar c : text) {
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('.'))
            return false;
    }
    return true;
}

bool IsDigitsText(const QString &text)
{
    for (const QChar c : text) {
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return false;
    }
    return true;
}

QString CleanText(const QString &text)
{
    return NotNullText(ReplaceQuote(text.trimmed()));
}

QString NotNullText(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QString NumberText(double value)
{
    // Zero, NaN and infinities all give "0", so a negative zero never shows as "-0".
    if (value == 0.0 || !std::isfinite(value))
        return QStringLiteral("0");
    // At most 15 significant digits (what a double holds for certain), then
    // the shortest plain decimal text of that value: never an exponent.
    const double rounded = QString::number(value, 'g', 15).toDouble();
    // 'f' with the shortest precision gives the fewest digits that read back to the same double,
    // without an exponent: 0.1 + 0.2 becomes "0.3" after the 15-digit rounding.
    return QString::number(rounded, 'f', QLocale::FloatingPointShortest);
}

QString ValueText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberText(value.toDouble());
    default:
        return value.toString();
    }
}

QString TotalText(double value)
{
    // Round half away from zero at the third decimal, as the "0.00" pattern shows it.
    const double cents = std::round(value * 100.0 + (value >= 0 ? 1e-9 : -1e-9));
    QString out = QString::number(cents / 100.0, 'f', 2);
    // -0.001 rounds to a negative zero, which would print as "-0.00".
    if (out == QLatin1String("-0.00"))
        out = QStringLiteral("0.00");
    return out;
}

std::optional<double> ParseNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    // Infinite or NaN results are refused even when the conversion reports success.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> ParseTypedNumber(const QString &text)
{
    // The empty text passes this check and is then refused by ParseNumber; "1.2.3" passes too and
    // fails there.
    if (!IsNumberText(text))
        return std::nullopt;
    return ParseNumber(text);
}

QString LikeEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

bool AcceptsAmountKey(const QString &currentText, QChar typed)
{
    // The < 128 test keeps out full-width and other non-ASCII digits that isDigit accepts.
    if (typed.isDigit() && typed.unicode() < 128)
        return true;
    if (typed == QLatin1Char('\b'))
        return true;
    return typed == QLatin1Char('.') && !currentText.trimmed().contains(QLatin1Char('.'));
}

QString StampText(const QDateTime &at)
{
    return at.toString(StampFormat);
}

QDateTime StampTime(const QString &text)
{
    return QDateTime::fromString(text.trimmed(), StampFormat);
}

int ReceiptColumns(const QString &text)
{
    int n = 0;
    for (const QChar c : text)
        n += c.unicode() < 0x80 ? 1 : 2;
    return n;
}
