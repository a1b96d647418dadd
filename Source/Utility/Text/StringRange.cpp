#include "Utility/Text/StringRange.h"

#include <cmath>
#include <limits>

#include "Utility/Tokens/Calculate.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// The calculation's value rounded half away from zero, saturated into 64 bits.
bool Evaluate(const QString& calculation, const QVariantMap& context, int64_t& value)
{
    double result = 0;
    if (!Calculate::CalculateValue(calculation, result, &context))
        return false;
    const double rounded = std::round(result);
    if (std::isnan(rounded))
        return false;
    if (rounded >= 9.2e18)
        value = std::numeric_limits<int64_t>::max() / 4;
    else if (rounded <= -9.2e18)
        value = std::numeric_limits<int64_t>::min() / 4;
    else
        value = int64_t(rounded);
    return true;
}
} // namespace

int StringRange::CountTypeValues(StringRangeType type)
{
    switch (type)
    {
    case StringRangeType::kTo:
    case StringRangeType::kFrom:
    case StringRangeType::kLast:
        return 1;
    case StringRangeType::kRange:
    case StringRangeType::kFromTo:
        return 2;
    case StringRangeType::kAll:
        break;
    }
    return 0;
}

bool StringRange::FindMatch(QVRange& range, StringRangeType type, const std::optional<QString>& source,
                            const std::optional<QString>& first, const std::optional<QString>& second)
{
    if (!source)
    {
        QVAssertText(false, "source");
        return false;
    }
    const int values = CountTypeValues(type);
    if (values >= 1 && !first)
    {
        QVAssertText(false, "CountTypeValues( t ) < 1 || first");
        return false;
    }
    if (values >= 2 && !second)
    {
        QVAssertText(false, "CountTypeValues( t ) < 2 || second");
        return false;
    }

    // Lengths and values stay far inside 64 bits (saturated at a quarter of the range), so the
    // arithmetic below cannot overflow.
    const int64_t length = source->size();
    int64_t a = 0, b = 0;
    if (values >= 1)
    {
        const QVariantMap context{{QStringLiteral("LENGTH"), qint64(length)}};
        if (!Evaluate(*first, context, a))
            return false;
        if (values >= 2 && !Evaluate(*second, context, b))
            return false;
    }

    int64_t start = 0, count = 0;
    switch (type)
    {
    case StringRangeType::kAll:
        start = 0, count = length;
        break;
    case StringRangeType::kTo:
        start = 0, count = a;
        break;
    case StringRangeType::kFrom:
        start = a - 1, count = length - a + 1;
        break;
    case StringRangeType::kLast:
        start = length - a, count = a;
        break;
    case StringRangeType::kRange:
        start = a - 1, count = b;
        break;
    case StringRangeType::kFromTo:
        start = a - 1, count = b - a + 1;
        break;
    }

    if (count <= 0)
        start = 0, count = 0;
    else
    {
        if (start < 0)
        {
            count += start;
            start = 0;
        }
        if (count <= 0 || start >= length)
            start = 0, count = 0;
        else if (start + count > length)
            count = length - start;
    }
    range = QVRange(qsizetype(start), qsizetype(count));
    return true;
}
