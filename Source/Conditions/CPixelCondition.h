// Compares the colour of one screen pixel with a colour: the same, different, brighter, darker,
// or more or less of one component. The kind is stored twice, under its own name and under the
// older table that is shifted by one, so that older readers keep working.
#pragma once

#include <array>
#include <cstdint>

#include "Conditions/CBaseCondition.h"
#include "XCAF/XPlistFields.h"

class CPixelCondition : public CBaseCondition
{
public:
    enum Kind : int32_t
    {
        kIs = 0,
        kIsNot,
        kIsBrighter,
        kIsDarker,
        kIsMoreRed,
        kIsLessRed,
        kIsMoreGreen,
        kIsLessGreen,
        kIsMoreBlue,
        kIsLessBlue,
    };
    static constexpr int kKindCount = 10;

    // Components 0 to 255.
    struct Colour
    {
        uint8_t red = 0;
        uint8_t green = 0;
        uint8_t blue = 0;
    };

    CPixelCondition() = default;

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override
    {
        return std::make_unique<CPixelCondition>(*this);
    }
    ConditionType GetConditionType() const override { return ConditionType::Pixel; }
    bool ConditionTrue() override;
    QString GetDescription() const override;

    // The kind's answer for a pixel of `pixel` against `wanted`.
    static bool Matches(Kind kind, const Colour& wanted, const Colour& pixel);

    Kind mKind = kIs;
    QString mHorizontal = QStringLiteral("0");
    QString mVertical = QStringLiteral("0");
    uint8_t mRed = 0;
    uint8_t mGreen = 128;
    uint8_t mBlue = 128;

private:
    static const PlistFields<CPixelCondition>& Fields();
};
