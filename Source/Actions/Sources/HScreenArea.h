// The part of the screen an action or condition names: all screens, one screen, a window of the
// front application, or a rectangle of four calculations. Saved as a dictionary inside its
// owner's dictionary; captures itself as an image.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QRectF>
#include <QString>
#include <QVariant>

#include "MFramework/ScreenInfo.h"
#include "Platform/QVResult.h"
#include "Utility/Images/QVImage.h"

class StringSearchee;

enum class ScreenAreaType : int32_t
{
    ScreenAll = 0,
    ScreenMain,
    ScreenSecond,
    ScreenThird,
    ScreenInternal,
    ScreenExternal,
    ScreenFront,
    ScreenBack,
    ScreenBack2,
    ScreenMouse,
    ScreenIndex,
    WindowFront,
    WindowName,
    WindowNameContaining,
    WindowNameMatching,
    WindowIndex,
    Area,
};

bool ScreenAreaTypeUsesIndex(ScreenAreaType type);
bool ScreenAreaTypeUsesWindowName(ScreenAreaType type);
// What the area pop-up menu offers by the screens there are, and what each kind names.
bool ScreenAreaTypeSensibleOnlyWithAtLeastTwoScreens(ScreenAreaType type);
bool ScreenAreaTypeSensibleOnlyWithAtLeastThreeScreens(ScreenAreaType type);
bool ScreenAreaTypeIsScreen(ScreenAreaType type);
bool ScreenAreaTypeIsWindow(ScreenAreaType type);
bool ScreenAreaTypeUsesArea(ScreenAreaType type);
// The stored name of the kind ("ScreenAll", "Area"...).
QString ScreenAreaTypeName(ScreenAreaType type);

class HScreenArea
{
public:
    HScreenArea() = default;

    ScreenAreaType GetType() const { return mType; }
    void SetType(ScreenAreaType type) { mType = type; }
    const QString& GetIndexExpression() const { return mIndex; }
    void SetIndexExpression(const QString& text) { mIndex = text; }
    const QString& GetWindowName() const { return mWindowName; }
    void SetWindowName(const QString& text) { mWindowName = text; }
    void SetArea(const QString& left, const QString& top, const QString& width, const QString& height);
    void SetLeftNumber(const QString& text) { mLeft = text; }
    void SetTopNumber(const QString& text) { mTop = text; }
    void SetWidthNumber(const QString& text) { mWidth = text; }
    void SetHeightNumber(const QString& text) { mHeight = text; }
    const QString& GetLeft() const { return mLeft; }
    const QString& GetTop() const { return mTop; }
    const QString& GetWidth() const { return mWidth; }
    const QString& GetHeight() const { return mHeight; }

    // Resets every field, then reads them; an invalid value leaves the defaults; a value that is
    // not a dictionary throws XException.
    void LoadFromPropertyList(const QVariant& value);
    QVariantMap CopyToPropertyList() const;
    int CompareWithSame(const HScreenArea& other) const;
    // The strings the kind uses, for the macro search.
    void AddMatchStrings(StringSearchee& searchee) const;
    QStringList MatchStrings() const;
    QString GetDescription(bool lowercase) const;
    // Only a name looked for inside window titles may have been meant as a pattern.
    std::optional<QStringList> ActionCouldBeRegExStrings() const;

    static QRectF GetAllScreenImageFrame();
    // The screen a screen kind names; none, without a failure, when that screen is not there.
    QVResult<std::optional<ScreenInfo::Display>> ReferencedScreen() const;

    // Either an image or an error text; every out argument may be null.
    QVResult<QVImage> CaptureCGImage(bool nominalResolution, bool includeShadows, QRectF* rectOut,
                                     float* timeSaved) const;
    QVResult<QVImage> Capture(bool nominalResolution, bool includeShadows, float* timeSaved) const;

    // The window number of the found-image overlay (0 when none is shown), which screen captures
    // leave out with everything above it; bound by the interface layer, 0 while unbound.
    static void SetHighlightWindowHook(std::function<uint64_t()> hook);

    bool operator==(const HScreenArea& other) const { return CompareWithSame(other) == 0; }

private:
    ScreenAreaType mType = ScreenAreaType::ScreenAll;
    QString mIndex = QStringLiteral("2");
    QString mWindowName;
    QString mLeft = QStringLiteral("125");
    QString mTop = QStringLiteral("125");
    QString mWidth = QStringLiteral("300");
    QString mHeight = QStringLiteral("300");
};
