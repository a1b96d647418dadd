#include "Conditions/CPixelCondition.h"

#include <algorithm>
#include <cmath>

#include "MFramework/ScreenRecording.h"
#include "Platform/Desktop.h"
#include "Utility/Tokens/Calculate.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr const char* kGoodNames[] = {"Is",        "IsNot",       "IsBrighter",  "IsDarker",   "IsMoreRed",
                                      "IsLessRed", "IsMoreGreen", "IsLessGreen", "IsMoreBlue", "IsLessBlue"};
// The older table: the same kinds under names shifted by one, as older files hold them.
constexpr const char* kDeprecatedNames[] = {"IsNot",           "IsBrighter",  "IsDarker",    "IsMoreRed",
                                            "IsLessRed",       "IsMoreGreen", "IsLessGreen", "IsMoreBlue",
                                            "IsLessBlueIsNot", "IsLessBlue"};
static_assert(std::size(kGoodNames) == CPixelCondition::kKindCount);
static_assert(std::size(kDeprecatedNames) == CPixelCondition::kKindCount);
constexpr PlistEnum<CPixelCondition::Kind> kGoodKinds{kGoodNames, CPixelCondition::kIs};
constexpr PlistEnum<CPixelCondition::Kind> kDeprecatedKinds{kDeprecatedNames, CPixelCondition::kIs};

const QString kGoodKey = QStringLiteral("PixelConditionTypeGood");
const QString kDeprecatedKey = QStringLiteral("PixelConditionType");

// Components differing by less than this (on a scale of 0 to 1) count as the same.
constexpr double kSameLimit = 0.2;

double Unit(uint8_t component)
{
    return component / 255.0;
}

// The brightness of hue, saturation and brightness.
double Brightness(const CPixelCondition::Colour& colour)
{
    return Unit(std::max({colour.red, colour.green, colour.blue}));
}

double Evaluate(const QString& text)
{
    double value = 0;
    return Calculate::CalculateValue(text, value) && std::isfinite(value) ? value : 0;
}
} // namespace

const PlistFields<CPixelCondition>& CPixelCondition::Fields()
{
    static const PlistFields<CPixelCondition> fields{
        PlistKey<&CPixelCondition::mRed>(QStringLiteral("Red"), uint8_t(0), PlistWrite::Always),
        PlistKey<&CPixelCondition::mGreen>(QStringLiteral("Green"), uint8_t(128), PlistWrite::Always),
        PlistKey<&CPixelCondition::mBlue>(QStringLiteral("Blue"), uint8_t(128), PlistWrite::Always),
        PlistKey<&CPixelCondition::mHorizontal>(QStringLiteral("HorizontalPositionExpression"),
                                                QStringLiteral("0"), PlistWrite::Always),
        PlistKey<&CPixelCondition::mVertical>(QStringLiteral("VerticalPositionExpression"),
                                              QStringLiteral("0"), PlistWrite::Always),
    };
    return fields;
}

void CPixelCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(kDeprecatedKey, kDeprecatedKinds.StoredName(mKind));
    dictionary.insert(kGoodKey, kGoodKinds.StoredName(mKind));
    Fields().Save(*this, dictionary);
}

void CPixelCondition::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    if (const std::optional<Kind> good = kGoodKinds.Find(dictionary.value(kGoodKey)))
        mKind = *good;
    else
        mKind = kDeprecatedKinds.Read(dictionary.value(kDeprecatedKey));
    Fields().Load(*this, dictionary);
}

int CPixelCondition::CompareWithSame(const CBaseCondition& base) const
{
    using ConditionSupport::CompareValue;
    const auto& other = static_cast<const CPixelCondition&>(base);
    if (const int order = CompareValue(mKind, other.mKind))
        return order;
    if (const int order = ConditionSupport::CompareText(mHorizontal, other.mHorizontal))
        return order;
    if (const int order = ConditionSupport::CompareText(mVertical, other.mVertical))
        return order;
    // Alpha first, but no alpha is kept: every colour here is opaque.
    if (const int order = CompareValue(mRed, other.mRed))
        return order;
    if (const int order = CompareValue(mGreen, other.mGreen))
        return order;
    return CompareValue(mBlue, other.mBlue);
}

bool CPixelCondition::Matches(Kind kind, const Colour& wanted, const Colour& pixel)
{
    const double red = Unit(pixel.red) - Unit(wanted.red);
    const double green = Unit(pixel.green) - Unit(wanted.green);
    const double blue = Unit(pixel.blue) - Unit(wanted.blue);
    const bool same =
        std::abs(red) < kSameLimit && std::abs(green) < kSameLimit && std::abs(blue) < kSameLimit;
    switch (kind)
    {
    case kIs:
        return same;
    case kIsNot:
        return !same;
    case kIsBrighter:
        return Brightness(pixel) > Brightness(wanted);
    case kIsDarker:
        return Brightness(pixel) < Brightness(wanted);
    case kIsMoreRed:
        return pixel.red > wanted.red;
    case kIsLessRed:
        return pixel.red < wanted.red;
    case kIsMoreGreen:
        return pixel.green > wanted.green;
    case kIsLessGreen:
        return pixel.green < wanted.green;
    case kIsMoreBlue:
        return pixel.blue > wanted.blue;
    case kIsLessBlue:
        return pixel.blue < wanted.blue;
    }
    return false;
}

bool CPixelCondition::ConditionTrue()
{
    const double x = std::floor(Evaluate(mHorizontal));
    const double y = std::floor(Evaluate(mVertical));
    Platform::XDesktop& desktop = Platform::XDesktop::Current();
    // A pixel that cannot be read is no colour at all: reading it as black would make the
    // darker and less-of kinds true by accident.
    const QVResult<Platform::DesktopBitmap> bitmap = desktop.Capture(QRectF(x, y, 1, 1), 0, 0);
    if (!bitmap || bitmap->bgra.size() < 4)
    {
        QVLog("always", "Pixel condition cannot read the screen: %@",
              bitmap ? QStringLiteral("no pixel captured") : bitmap.error());
        return false;
    }
    if (!ScreenRecording::Enabled(kScreenRecordingAsk))
    {
        QVLog("always", "%@", QStringLiteral("Screen Recording is disabled"));
        return false;
    }
    const auto* bgra = reinterpret_cast<const uint8_t*>(bitmap->bgra.constData());
    return Matches(mKind, Colour{mRed, mGreen, mBlue}, Colour{bgra[2], bgra[1], bgra[0]});
}

QString CPixelCondition::GetDescription() const
{
    const QByteArray key = QByteArrayLiteral("cPixel_LongDescription_") + kGoodKinds.Name(mKind);
    return ConditionSupport::LocalizedFormat(key.constData(), mHorizontal, mVertical);
}
