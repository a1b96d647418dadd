// Stand-in: token expansion and calculations. This offers the processing modes with their saved
// form, quoting, and GetResult for texts that hold nothing to expand; a text with tokens comes
// back as typed (unknown tokens stay as typed) and the first such text logs that expansion is
// not available.
#pragma once

#include <QString>
#include <QVariantMap>

#include "XCAF/XPlistFields.h"

enum TokenTextProcessingModeType : int32_t
{
    kNormal = 0,
    kTextTokensOnly = 1,
    kNothing = 2,
};

inline constexpr PlistEnumName<TokenTextProcessingModeType> kTokenTextProcessingModeNames[] = {
    {kNormal, "Normal"},
    {kTextTokensOnly, "TextTokensOnly"},
    {kNothing, "Nothing"},
};
inline constexpr PlistEnum<TokenTextProcessingModeType> kTokenTextProcessingModes{
    kTokenTextProcessingModeNames, kNormal};

enum ConcealPasswords : int32_t
{
    kNo = 0,
    kYes = 1,
};

namespace TokenText
{

// `timeSaved` (may be null) receives the seconds of the user's time the expansion saved.
QString GetResult(const QString& text, float* timeSaved, bool allTokens, ConcealPasswords conceal,
                  const QVariantMap* context = nullptr);
QString GetResult(const QString& text, float* timeSaved, TokenTextProcessingModeType mode,
                  ConcealPasswords conceal, const QVariantMap* context = nullptr);

// kNormal is not written; a missing, mistyped or unknown name reads as kNormal.
void SaveProcessingModeToDictionary(QVariantMap& dictionary, TokenTextProcessingModeType mode,
                                    const QString& key = QStringLiteral("ProcessingMode"));
TokenTextProcessingModeType GetProcessingModeFromDictionary(const QVariantMap& dictionary,
                                                            const QString& key = QStringLiteral("ProcessingMode"));

// Every "%" doubled and, with `backslashesToo`, every "\" doubled, so that expansion gives the
// text back unchanged.
QString Quote(const QString& text, bool backslashesToo);

} // namespace TokenText
