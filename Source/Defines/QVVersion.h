// Ordering of the product's version texts: one to three dot-separated numbers and an optional
// stage (d development, a alpha, b beta, f final) with its number, e.g. "1.2.3b4".
#pragma once

#include <QString>

class QVVersion
{
public:
    enum Ordering
    {
        Ascending = -1,
        Same = 0,
        Descending = 1,
    };

    // 1.2.3d1 < 1.2.3a1 < 1.2.3b2 < 1.2.3 (= 1.2.3f0); 2 = 2.0.0.
    static Ordering Compare(const QString& a, const QString& b);
    // Five dot-separated numbers: three version numbers, the stage (1-4) and its number.
    static QString Normalise(const QString& version);
};
