#include "Defines/QVVersion.h"

#include <QRegularExpression>

#include "XCAF/XErrorHandler.h"

namespace
{
// Digit runs compare by value, everything else unit by unit.
int NumericCompare(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    while (i < n && j < m)
    {
        const QChar ca = a[i];
        const QChar cb = b[j];
        if (ca.isDigit() && cb.isDigit() && ca.unicode() < 128 && cb.unicode() < 128)
        {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < n && a[ei].unicode() >= '0' && a[ei].unicode() <= '9')
                ++ei;
            while (ej < m && b[ej].unicode() >= '0' && b[ej].unicode() <= '9')
                ++ej;
            qsizetype si = i;
            qsizetype sj = j;
            while (si + 1 < ei && a[si] == QLatin1Char('0'))
                ++si;
            while (sj + 1 < ej && b[sj] == QLatin1Char('0'))
                ++sj;
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            for (qsizetype k = 0; k < ei - si; ++k)
                if (a[si + k] != b[sj + k])
                    return a[si + k] < b[sj + k] ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < n)
        return 1;
    return j < m ? -1 : 0;
}
} // namespace

QString QVVersion::Normalise(const QString& version)
{
    static const QRegularExpression valid(QStringLiteral("^\\d+(\\.\\d+(\\.\\d+)?)?([dabf]\\d+)?$"));
    static const QRegularExpression one(QStringLiteral("^(\\d+)([dabf]\\d+)?$"));
    static const QRegularExpression two(QStringLiteral("^(\\d+\\.\\d+)([dabf]\\d+)?$"));
    static const QRegularExpression three(QStringLiteral("^(\\d+\\.\\d+\\.\\d+)$"));
    static const QRegularExpression normalised(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+\\.\\d+$"));

    QVAssert(valid.match(version).hasMatch());
    QString result = version;
    result.replace(one, QStringLiteral("\\1.0.0\\2"));
    result.replace(two, QStringLiteral("\\1.0\\2"));
    result.replace(three, QStringLiteral("\\1f0"));
    result.replace(QLatin1Char('d'), QLatin1String(".1."));
    result.replace(QLatin1Char('a'), QLatin1String(".2."));
    result.replace(QLatin1Char('b'), QLatin1String(".3."));
    result.replace(QLatin1Char('f'), QLatin1String(".4."));
    QVAssert(normalised.match(result).hasMatch());
    return result;
}

QVVersion::Ordering QVVersion::Compare(const QString& a, const QString& b)
{
    const int result = NumericCompare(Normalise(a), Normalise(b));
    return result < 0 ? Ascending : result > 0 ? Descending : Same;
}

QString QVVersion::NumericVersionAsString(uint32_t version)
{
    const int major = int((version >> 28) & 0xF) * 10 + int((version >> 24) & 0xF);
    const int minor = int((version >> 20) & 0xF);
    const int bugFix = int((version >> 16) & 0xF);
    const int stage = int((version >> 8) & 0xFF);
    const int preRelease = int(version & 0xFF);
    QString text = QStringLiteral("%1.%2").arg(major).arg(minor);
    if (bugFix != 0)
        text += QStringLiteral(".%1").arg(bugFix);
    if ((version & 0xFFFF) != 0x8000)
    {
        switch (stage)
        {
        case 0x20: text += QLatin1Char('d'); break;
        case 0x40: text += QLatin1Char('a'); break;
        case 0x60: text += QLatin1Char('b'); break;
        case 0x80: text += QLatin1Char('f'); break;
        default: text += QStringLiteral("<%1>").arg(stage); break;
        }
        if (preRelease != 0)
            text += QString::number(preRelease);
    }
    return text;
}
