// Set Desktop Image: makes an image file the desktop picture of every screen or of one, fitted by
// one of four scalings over a background colour. On GNOME-family desktops that is their one
// picture for all screens; where no desktop program draws the desktop, the picture drawn behind
// every window, screen by screen.
#pragma once

#include <cstdint>
#include <optional>

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QString>
#include <QVariantMap>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Sources/HScreenArea.h"
#include "XCAF/XPlistFields.h"

enum class DesktopScalingType : int32_t
{
    FillScreen = 0,
    FitToScreen,
    StretchToFillScreen,
    CenterUnscaled,
};
inline constexpr const char* kDesktopScalingTypeNames[] = {"FillScreen", "FitToScreen", "StretchToFillScreen",
                                                           "CenterUnscaled"};
inline constexpr PlistEnum<DesktopScalingType> kDesktopScalingTypes{kDesktopScalingTypeNames,
                                                                    DesktopScalingType::FillScreen};

class ASetDesktopImage : public HActionOf<ASetDesktopImage, HActionType::SetDesktopImage>
{
public:
    ASetDesktopImage() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;

    // The background colour, opaque black when none is set.
    QColor SafeGetBackgroundColor() const;
    // `picture` drawn into a screen of `size` by `scaling` over `background`.
    static QImage Composed(const QImage& picture, QSize size, DesktopScalingType scaling, const QColor& background);

    DesktopScalingType GetScaling() const { return mScaling; }
    void SetScaling(DesktopScalingType scaling) { mScaling = scaling; }
    const QString& GetPath() const { return mPath; }
    void SetPath(const QString& path) { mPath = path; }
    const HScreenArea& GetArea() const { return mArea; }
    void SetArea(const HScreenArea& area) { mArea = area; }
    const std::optional<QColor>& GetBackgroundColor() const { return mBackgroundColor; }
    void SetBackgroundColor(const std::optional<QColor>& colour) { mBackgroundColor = colour; }
    // Kept as a copy in RGB; a colour that does not convert is kept as none.
    void SetBackgroundColor(const QColor& colour)
    {
        const QColor rgb = colour.toRgb();
        mBackgroundColor = rgb.isValid() ? std::optional<QColor>(rgb) : std::nullopt;
    }
    // The scalings that leave part of the screen uncovered, and so fill it.
    static bool NeedsBackgroundColor(DesktopScalingType scaling)
    {
        return scaling == DesktopScalingType::FitToScreen || scaling == DesktopScalingType::CenterUnscaled;
    }

private:
    friend HActionOf;
    static const PlistFields<ASetDesktopImage>& Fields();
    void CopyOtherMembers(const ASetDesktopImage& from);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    bool UsesColour() const { return NeedsBackgroundColor(mScaling); }
    QVResult<void> SetGNOMEPicture(const QString& path) const;
    QVResult<void> SetRootPicture(const QString& path, const std::vector<QRectF>& screens) const;

    DesktopScalingType mScaling = DesktopScalingType::FillScreen;
    QString mPath;
    HScreenArea mArea;
    std::optional<QColor> mBackgroundColor;
};
