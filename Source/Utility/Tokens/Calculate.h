// The entry points through which the rest of the system evaluates calculations and turns their
// result texts into numbers. Each evaluation runs its own CalculationEngine; the caller's
// context is read, never changed. No operation throws or logs for a malformed calculation:
// failure is the result (none, "", or false) and callers word their own messages.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>
#include <QVariantMap>

#include "Utility/Colors/QVColor.h"
#include "Utility/Tokens/CalculationEngine.h"

namespace Calculate
{

// What may follow a name and a full stop in a calculation, in the order offered.
const QStringList& CoordinateCompletions();
// The text colour of a calculation with this error: dull or normal for none (and for an
// undefined local variable, which is only a notice), the error colour for a syntax error, the
// warning colour for the rest.
QVColor ColorForError(CalculateErrorType type, bool dull);

// The result text ("12.5", "10,20,300,400"); nullopt when the calculation fails in any way, with
// `error` (when given) holding the kind and position. `error` is kNone with 0 on success.
std::optional<QString> Calculate(const QString& text, CalculateError* error,
                                 const QVariantMap* context = nullptr);
// "" when the calculation fails.
QString Calculate(const QString& text, const QVariantMap* context = nullptr);
// True when the calculation succeeds with exactly one number.
bool CalculateValue(const QString& text, double& value, const QVariantMap* context = nullptr);
// True for a text without commas that reads as one number (no calculation is done).
bool GetValue(const std::optional<QString>& text, double& value);
bool CalculateValuePair(const QString& text, double& a, double& b, const QVariantMap* context = nullptr);
bool CalculateValueQuad(const QString& text, double& a, double& b, double& c, double& d,
                        const QVariantMap* context = nullptr);
// Up to six values; false, with `count` untouched, for seven or more. Otherwise `count` is the
// number of values, read in order until one fails.
bool CalculateValueUpToHex(const QString& text, int32_t& count, double& a, double& b, double& c, double& d,
                           double& e, double& f, const QVariantMap* context = nullptr);
bool CalculateValueUpToQuad(const QString& text, int32_t& count, double& a, double& b, double& c, double& d,
                            const QVariantMap* context = nullptr);
// A variable of the executing macro whose parts are each a calculation ("10+5,20" is 15 and 20).
bool CalculateVariable(const QString& name, double& value, const QVariantMap* context = nullptr);
bool CalculateVariablePair(const QString& name, double& a, double& b, const QVariantMap* context = nullptr);
bool CalculateVariableQuad(const QString& name, double& a, double& b, double& c, double& d,
                           const QVariantMap* context = nullptr);
// True only for an optionally negative run of digits that evaluates; rounded half away from zero.
bool SimpleIntegerValue(const QString& text, int64_t& value);
// "%20.8lf", trimmed, without trailing zeros and then without a trailing point ("nan", "inf" and
// "-inf" for the values that are no numbers).
QString DoubleValue(double value);

} // namespace Calculate
