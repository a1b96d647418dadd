#include "Platform/QVFormat.h"

#include <cstdio>
#include <vector>

#include <QDateTime>
#include <QTimeZone>

namespace
{
bool IsNullMarker(const QVariant& value)
{
    return value.typeId() == QMetaType::Nullptr;
}

QString DescribeReal(double value)
{
    QString text = QString::number(value, 'g', 15);
    return text;
}
} // namespace

QString QVDescribeValue(const QVariant& value)
{
    if (!value.isValid())
        return QStringLiteral("(null)");
    if (IsNullMarker(value))
        return QStringLiteral("<null>");
    switch (value.typeId())
    {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return DescribeReal(value.toDouble());
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QStringList:
    {
        QStringList parts = value.toStringList();
        return QStringLiteral("(") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    case QMetaType::QDateTime:
        return value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
               QStringLiteral(" +0000");
    case QMetaType::QByteArray:
    {
        const QByteArray data = value.toByteArray();
        return QStringLiteral("{length = %1, bytes = 0x%2}")
            .arg(data.size())
            .arg(QString::fromLatin1(data.left(32).toHex()) + (data.size() > 32 ? QStringLiteral("...") : QString()));
    }
    case QMetaType::QVariantList:
    {
        QStringList parts;
        for (const QVariant& item : value.toList())
            parts << QVDescribeValue(item);
        return QStringLiteral("(") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    case QMetaType::QVariantMap:
    {
        const QVariantMap map = value.toMap();
        QString text = QStringLiteral("{");
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            text += it.key() + QStringLiteral(" = ") + QVDescribeValue(it.value()) + QStringLiteral("; ");
        if (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        return text + QStringLiteral("}");
    }
    default:
        break;
    }
    const QString text = value.toString();
    if (!text.isEmpty())
        return text;
    return QString::fromLatin1(value.typeName() ? value.typeName() : "(value)");
}

long long QVFormatArg::AsSigned() const
{
    switch (mKind)
    {
    case Kind::Signed:
        return mSigned;
    case Kind::Unsigned:
        return static_cast<long long>(mUnsigned);
    case Kind::Real:
        return static_cast<long long>(mReal);
    case Kind::Pointer:
        return static_cast<long long>(reinterpret_cast<intptr_t>(mPointer));
    case Kind::Value:
        return mValue.toLongLong();
    case Kind::Text:
        return mText.toLongLong();
    case Kind::CString:
        return mCString ? std::atoll(mCString) : 0;
    }
    return 0;
}

unsigned long long QVFormatArg::AsUnsigned() const
{
    switch (mKind)
    {
    case Kind::Unsigned:
        return mUnsigned;
    case Kind::Pointer:
        return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(mPointer));
    default:
        return static_cast<unsigned long long>(AsSigned());
    }
}

double QVFormatArg::AsReal() const
{
    switch (mKind)
    {
    case Kind::Real:
        return mReal;
    case Kind::Signed:
        return double(mSigned);
    case Kind::Unsigned:
        return double(mUnsigned);
    case Kind::Value:
        return mValue.toDouble();
    case Kind::Text:
        return mText.toDouble();
    default:
        return 0;
    }
}

QString QVFormatArg::AsText() const
{
    switch (mKind)
    {
    case Kind::Text:
        return mText;
    case Kind::CString:
        return mCString ? QString::fromUtf8(mCString) : QStringLiteral("(null)");
    case Kind::Value:
        return QVDescribeValue(mValue);
    case Kind::Signed:
        return QString::number(mSigned);
    case Kind::Unsigned:
        return QString::number(mUnsigned);
    case Kind::Real:
        return DescribeReal(mReal);
    case Kind::Pointer:
        return mPointer ? QStringLiteral("0x") + QString::number(reinterpret_cast<uintptr_t>(mPointer), 16)
                        : QStringLiteral("(null)");
    }
    return QString();
}

QString QVFormatArgs(const QString& format, const QVFormatArg* args, size_t count)
{
    QString out;
    // Descriptions format texts of any length (summaries of up to 50 characters): growing the
    // output while appending would copy it.
    qsizetype expected = format.size();
    for (size_t i = 0; i < count; ++i)
        expected += args[i].ExpectedLength();
    out.reserve(expected);
    size_t next = 0;
    auto takeArg = [&]() -> const QVFormatArg* { return next < count ? &args[next++] : nullptr; };

    const QChar* p = format.constData();
    const QChar* end = p + format.size();
    while (p < end)
    {
        if (*p != QLatin1Char('%'))
        {
            const QChar* start = p;
            while (p < end && *p != QLatin1Char('%'))
                ++p;
            out.append(start, p - start);
            continue;
        }
        const QChar* directiveStart = p;
        ++p;
        if (p < end && *p == QLatin1Char('%'))
        {
            out += QLatin1Char('%');
            ++p;
            continue;
        }
        // The directives descriptions and log lines use most, without flags, width or
        // precision, straight into the output.
        if (p < end && (*p == QLatin1Char('@') || *p == QLatin1Char('d')))
        {
            const QVFormatArg* arg = takeArg();
            if (*p == QLatin1Char('@'))
                out += arg ? arg->AsText() : QStringLiteral("(null)");
            else
                out += QString::number(arg ? arg->AsSigned() : 0LL);
            ++p;
            continue;
        }
        std::string flags;
        while (p < end && QStringLiteral("-+ #0'").contains(*p))
            flags += char(p++->unicode());
        int width = -1;
        if (p < end && *p == QLatin1Char('*'))
        {
            ++p;
            const QVFormatArg* arg = takeArg();
            width = arg ? int(arg->AsSigned()) : 0;
            if (width < 0)
            {
                flags += '-';
                width = -width;
            }
        }
        else
        {
            while (p < end && p->isDigit())
                width = std::max(width, 0) * 10 + p++->digitValue();
        }
        int precision = -1;
        if (p < end && *p == QLatin1Char('.'))
        {
            ++p;
            precision = 0;
            if (p < end && *p == QLatin1Char('*'))
            {
                ++p;
                const QVFormatArg* arg = takeArg();
                precision = arg ? int(arg->AsSigned()) : 0;
            }
            else
                while (p < end && p->isDigit())
                    precision = precision * 10 + p++->digitValue();
        }
        while (p < end && QStringLiteral("hlqLzjt").contains(*p))
            ++p;
        if (p >= end)
        {
            out.append(directiveStart, end - directiveStart);
            break;
        }
        const char conversion = char(p->unicode());
        ++p;

        std::string spec = "%" + flags;
        if (width >= 0)
            spec += std::to_string(width);
        if (precision >= 0)
            spec.append(1, '.').append(std::to_string(precision));

        auto padText = [&](QString text) {
            if (precision >= 0 && (conversion == 's' || conversion == 'S'))
                text = text.left(precision);
            if (width > text.size())
            {
                const QString pad(width - text.size(), QLatin1Char(' '));
                text = flags.find('-') != std::string::npos ? text + pad : pad + text;
            }
            return text;
        };
        auto formatNumber = [&](const std::string& fullSpec, auto value) {
            char buffer[512];
            const int n = std::snprintf(buffer, sizeof buffer, fullSpec.c_str(), value);
            if (n < int(sizeof buffer))
                return QString::fromLatin1(buffer, std::max(0, n));
            std::vector<char> big(size_t(n) + 1);
            std::snprintf(big.data(), big.size(), fullSpec.c_str(), value);
            return QString::fromLatin1(big.data(), n);
        };

        const QVFormatArg* arg = nullptr;
        switch (conversion)
        {
        case '@':
        case 's':
        case 'S':
            arg = takeArg();
            out += padText(arg ? arg->AsText() : QStringLiteral("(null)"));
            break;
        case 'd':
        case 'i':
            arg = takeArg();
            out += formatNumber(spec + "lld", arg ? arg->AsSigned() : 0LL);
            break;
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            arg = takeArg();
            out += formatNumber(spec + "ll" + conversion, arg ? arg->AsUnsigned() : 0ULL);
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            arg = takeArg();
            out += formatNumber(spec + conversion, arg ? arg->AsReal() : 0.0);
            break;
        case 'c':
        case 'C':
            arg = takeArg();
            out += padText(QString(QChar(char16_t(arg ? arg->AsSigned() : 0))));
            break;
        case 'p':
            arg = takeArg();
            out += padText(QStringLiteral("0x") +
                           QString::number(static_cast<qulonglong>(arg ? arg->AsUnsigned() : 0), 16));
            break;
        default:
            out.append(directiveStart, p - directiveStart);
            break;
        }
    }
    return out;
}
