// How the tokens that take arguments read them from the text after the token name, and the
// number forms the calculation tokens give. Each reader starts at `from` (just after the "%"
// that ends the token name) and returns the index just past the "%" that ends the argument, or
// -1 when there is none; `argument` receives the text in between.
#pragma once

#include <optional>

#include <QString>

namespace TokenArguments
{
// Any characters up to the next "%", across lines.
qsizetype ToNextPercent(const QString& text, qsizetype from, QString& argument);
// At least one character with no "%", carriage return or line feed, then "%".
qsizetype ToNextPercentOnLine(const QString& text, qsizetype from, QString& argument);
// Up to the first "%" outside round and square brackets, on the same line.
qsizetype Calculation(const QString& text, qsizetype from, QString& argument);
// The same with curly brackets as a third pair.
qsizetype JSONPath(const QString& text, qsizetype from, QString& argument);

// Widths above this give no value: a token asking for more is a typing mistake, not a number.
inline constexpr int kMaxBaseWidth = 1000;

// `value` rounded half away from zero, in base 2, 8, 10 or 16 (upper-case digits), with "0"s in
// front up to `width` characters; a minus sign in front of a negative value, outside the width.
QString BaseText(double value, int base, int width);

// `value` in one of the named number styles (the word compared ignoring case: Decimal,
// Currency, Percent, Scientific, Ordinal, CurrencyISOCode, CurrencyPlural,
// CurrencyAccounting) for the user's locale, or else with `format` as a number pattern.
// Nothing when the pattern is not one.
std::optional<QString> FormatNumber(double value, const QString& format);
} // namespace TokenArguments
