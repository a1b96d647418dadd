// The one case-insensitive comparison of names and keys: Unicode simple case folding, so
// that "Straße"/"STRASSE" style differences in length never split one index into two.
#pragma once

#include <QString>

// The folded form that case-insensitive containers use as their index.
QString QVCaseFold(const QString& text);
bool QVCaseInsensitiveEqual(const QString& a, const QString& b);
// Negative, zero or positive, ordering by the folded forms.
int QVCaseInsensitiveCompare(const QString& a, const QString& b);
