// Palette theme texts on arbitrary input: the old comma form, the JSON form and everything
// between, as a user may hand-edit the custom theme preference. The details are made current,
// every fill is painted into a small image and every colour must be a valid one within range.
// Dropping trailing commas must leave every text the JSON reader already accepts unchanged. Any
// crash, hang, leak or broken invariant is a finding.
#include <cstdint>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include <QString>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "FuzzSupport.h"
#include "MFramework/ThemedPaletteThemeCustom.h"
#include "Platform/Platform.h"

namespace
{
class FuzzedTheme : public ThemedPaletteThemeStandardCustomWithString
{
public:
    QString preference() override { return text; }
    QString text;
};

void CheckColour(const std::optional<QColor>& colour)
{
    if (!colour)
        return;
    if (!colour->isValid())
        std::abort();
    for (const float component : {colour->redF(), colour->greenF(), colour->blueF(), colour->alphaF()})
        if (!(component >= 0 && component <= 1))
            std::abort();
}

void CheckFill(const GradientOrColor& fill)
{
    CheckColour(fill.color);
    if (fill.gradient)
    {
        CheckColour(fill.gradient->first);
        CheckColour(fill.gradient->second);
    }
    if (!std::isfinite(fill.angle))
        std::abort();
}

void Check(const QString& text)
{
    const std::string utf8 = text.toStdString();
    if (utf8.find('\0') == std::string::npos && nlohmann::json::accept(utf8) &&
        ThemedPaletteWithoutTrailingCommas(text) != text)
        std::abort();

    FuzzedTheme theme;
    theme.text = text;
    ThemedPaletteInfo info;
    info.mUseDefaultInstead = false;
    info.mOpacity = int32_t(text.size() % 130) - 10;
    theme.setThemedPaletteInfo(info);
    theme.updateDetails();
    const CustomDetails& d = theme.details();
    for (const GradientOrColor* fill : {&d.titleBackground, &d.titleBorder, &d.bodyBackground, &d.bodyBackgroundSelected})
        CheckFill(*fill);
    for (const auto* colour : {&d.frame, &d.titleText, &d.text, &d.textHighlighted, &d.textSelected, &d.textSelectedHighlighted})
        CheckColour(*colour);

    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    theme.drawTitleBarBackground(painter, QRectF(0, 0, 24, 6));
    theme.drawTitleBarLine(painter, QRectF(0, 6, 24, 1));
    theme.drawMainBackground(painter, QRectF(0, 7, 24, 17));
    theme.drawCellBackground(painter, QRectF(2, 8, 20, 10), true);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, 24, 24), 3, 3);
    theme.drawFrame(painter, outline);
    // The same text again is the same key: nothing is read a second time.
    const std::optional<QString> key = d.prefcode;
    theme.updateDetails();
    if (theme.details().prefcode != key)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QVFuzzPrivateFolder();
    Platform::RecordMainThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QVFuzzTexts(data, size, Check);
    return 0;
}
