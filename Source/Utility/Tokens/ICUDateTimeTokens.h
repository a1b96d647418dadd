// The date and time tokens: five styles (LongDate … ShortTime) in the user's locale, and ICU
// patterns (ICUDateTime, ICUDateTimePlus, ICUDateTimeMinus, ICUDateTimeFor) in the clean locale.
// Each function answers the text for the token whose name the scanner matched in `range`, extends
// `range` over the arguments it read, and adds to `timeSaved`; nothing means the token stays as
// typed. Formatters are kept per thread, by pattern, locale and zone, so a token in a loop does
// not build one each time.
#pragma once

#include <optional>

#include <QString>
#include <QVariantMap>

#include "Utility/Text/QVRange.h"

class CachedLazyCleanLocale;

class ICUDateTimeTokens
{
public:
    // "LongDate", "ShortDate", "NumberDate", "LongTime", "ShortTime" of `moment` (seconds since
    // 2001).
    static std::optional<QString> Style(const QString& name, double moment, CachedLazyCleanLocale& locale,
                                        float& timeSaved);
    // "ICUDateTime", "ICUDateTimePlus", "ICUDateTimeMinus" and "ICUDateTimeFor".
    static std::optional<QString> Pattern(const QString& name, const QString& text, QVRange& range,
                                          double moment, CachedLazyCleanLocale& locale,
                                          const QVariantMap* context, float& timeSaved);

    // `moment` (seconds since 2001) in `pattern`, in the local zone.
    static QString Format(const QString& pattern, double moment, CachedLazyCleanLocale& locale);
};
