// Ordering of the product's version texts: one to three dot-separated numbers and an optional
// stage (d development, a alpha, b beta, f final) with its number, e.g. "1.2.3b4".
#pragma once

#include <cstdint>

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

    // The running build's version as one packed number, from the top: the major version in two
    // binary-coded decimal digits (bits 31..24), the minor (23..20) and bug-fix version (19..16),
    // the stage (15..8: 0x20 development, 0x40 alpha, 0x60 beta, 0x80 final) and the stage's
    // number (7..0). Made by the build from the project's version and QV_VERSION_STAGE.
    static uint32_t BundleVersion();
    // A packed version as text: "11.0.2", "11.1b3", "11.0f1".
    static QString NumericVersionAsString(uint32_t version);
    // A release build's version is of the final stage.
    static bool IsFinalStage(uint32_t version) { return ((version >> 8) & 0xFF) == 0x80; }
};
