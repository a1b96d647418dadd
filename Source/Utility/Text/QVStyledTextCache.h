// The process-wide cache of RTFD conversions, both ways, so that saving and showing the same
// styled text again does not convert it again. Bounded by the total size of the cached data:
// when that passes kMaximumTotal, everything is dropped. Main thread only (not locked).
#pragma once

#include <optional>

#include <QByteArray>

#include "Utility/Text/QVStyledText.h"

class QVStyledTextCache
{
public:
    static constexpr qint64 kMaximumTotal = 20000000;

    static std::optional<QByteArray> DataFor(const QVStyledText& text);
    static std::optional<QVStyledText> TextFor(const QByteArray& data);
    // Stores both directions (the text without its marks) and adds the data's size.
    static void Store(const QVStyledText& text, const QByteArray& data);

    static qint64 TotalSize();
    static void Clear();
};
