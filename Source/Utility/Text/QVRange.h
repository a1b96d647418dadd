// A range of UTF-16 code units inside a text, and the "no match" marker that goes with it.
#pragma once

#include <limits>

#include <QString>
#include <QtGlobal>

constexpr qsizetype kQVNotFound = std::numeric_limits<qsizetype>::max();

struct QVRange
{
    qsizetype location = kQVNotFound;
    qsizetype length = 0;

    constexpr QVRange() = default;
    constexpr QVRange(qsizetype location, qsizetype length) : location(location), length(length) {}

    constexpr bool found() const { return location != kQVNotFound; }
    constexpr qsizetype end() const { return location + length; }
    constexpr bool operator==(const QVRange&) const = default;
};

constexpr QVRange kQVNoRange{};

// "{location, length}", the form log lines use.
inline QString QVRangeText(QVRange range)
{
    return QStringLiteral("{%1, %2}")
        .arg(range.found() ? QString::number(range.location) : QStringLiteral("NotFound"))
        .arg(range.length);
}
