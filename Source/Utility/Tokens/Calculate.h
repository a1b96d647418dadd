// Stand-in: calculations. Evaluates numbers, + - * / %, unary signs and parentheses; anything
// else (functions, variables, tokens) fails as an error, logging once that full calculations
// are not available.
#pragma once

#include <optional>

#include <QString>
#include <QVariantMap>

namespace Calculate
{

struct Error
{
    int position = 0; // character index where evaluation stopped
    QString state;
};

// nullopt with `error` filled when the expression cannot be evaluated.
std::optional<QString> Calculate(const QString& expression, Error* error, const QVariantMap* context = nullptr);
// "" on error.
QString Calculate(const QString& expression, const QVariantMap* context = nullptr);
bool CalculateValue(const QString& expression, double& value, const QVariantMap* context = nullptr);
// "%20.8lf", trimmed, without trailing zeros and then without a trailing point.
QString DoubleValue(double value);

} // namespace Calculate
