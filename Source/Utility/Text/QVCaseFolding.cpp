#include "Utility/Text/QVCaseFolding.h"

// Qt's case-insensitive comparison folds each character with the same simple folding as
// toCaseFolded(), so comparing never needs the folded copies.

QString QVCaseFold(const QString& text)
{
    return text.toCaseFolded();
}

bool QVCaseInsensitiveEqual(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int QVCaseInsensitiveCompare(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive);
}
