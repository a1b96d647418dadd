// What the rest of the system repeatedly needs from any text: nil-safe reading and comparing,
// the fallback chains between texts and bytes, and editing in place. Paths are in
// Utility/Files/QVPathExtension.h; quoting, title matching and display texts have headers of
// their own beside this one.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRange.h"

// Compare options for the in-place literal replacement, numbered as stored settings number them.
enum QVStringCompareOptions : uint32_t
{
    kQVCompareNoOptions = 0,
    kQVCaseInsensitiveSearch = 1,
    kQVLiteralSearch = 2,
    kQVBackwardsSearch = 4,
    kQVAnchoredSearch = 8,
};
constexpr QVStringCompareOptions operator|(QVStringCompareOptions a, QVStringCompareOptions b)
{
    return QVStringCompareOptions(uint32_t(a) | uint32_t(b));
}

// "ABC…XYZabc…xyz0123456789".
const QVCharacterSet& kSafeCharacterSet();

// The text, or "" for nil (a null QString or nullopt).
QString NonNullString(const QString& text);
QString NonNullString(const std::optional<QString>& text);
// True when both are nil, or both are present and equal.
bool IsEqualPossiblyNullString(const QString& a, const QString& b);
bool IsEqualPossiblyNullString(const std::optional<QString>& a, const std::optional<QString>& b);

namespace qvr
{

// ---- Bytes and encodings ----

QString qvr_stringByAddingPercentEncoding(const QString& text);
QByteArray qvr_dataForString(const QString& text);
QString qvr_stringWithData(const QByteArray& data);
std::optional<QString> qvr_stringWithContentsOfFile(const QString& path);

// ---- Editing in place ----

qsizetype replaceOccurrencesOfString(QString& text, const QString& target, const QString& replacement);
qsizetype replaceOccurrencesOfString(QString& text, const QString& target, const QString& replacement,
                                     QVStringCompareOptions options);
void concealPassword(QString& text);
// Out of range is a caller error and changes nothing.
void qvr_uppercaseRange(QString& text, QVRange range, QVRange* updatedRange);
void qvr_lowercaseRange(QString& text, QVRange range, QVRange* updatedRange);

} // namespace qvr
