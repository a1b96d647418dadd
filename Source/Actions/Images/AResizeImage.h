// Resize Image: scales, fits, re-canvases, adds margins to, crops or sets the resolution of the
// image on a clipboard.
#pragma once

#include <cstdint>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "MFramework/ClipboardTarget.h"
#include "Utility/Text/ArrowString.h"
#include "XCAF/XPlistFields.h"

enum ResizeImageActionType : int32_t
{
    kResizeImageScaleTo = 0,
    kResizeImageScaleToFit = 1,
    kResizeImageResizeTo = 2,
    kResizeImageAddMargin = 3,
    kResizeImageCrop = 4,
    kResizeImageSetDPI = 5,
};

inline constexpr const char* kResizeImageActionTypeNames[] = {
    "ScaleTo", "ScaleToFit", "ResizeTo", "AddMargin", "Crop", "SetDPI",
};
inline constexpr PlistEnum<ResizeImageActionType> kResizeImageActionTypes{kResizeImageActionTypeNames,
                                                                          kResizeImageResizeTo};

class AResizeImage : public HActionOf<AResizeImage, HActionType::ResizeImage>
{
public:
    AResizeImage();

    QString GetNewActionTitle() const override;
    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;

    ResizeImageActionType GetAction() const { return mAction; }
    void SetAction(ResizeImageActionType action) { mAction = action; }
    void SetTarget(const ClipboardTarget& target) { mTarget = target; }
    void SetValues(const QString& left, const QString& top, const QString& width, const QString& height)
    {
        mLeft = left;
        mTop = top;
        mWidth = width;
        mHeight = height;
    }

    // A new action writes to the clipboards and variables the user last chose.
    void UpdateToDefaultValues(bool forNewAction) override;
    const ClipboardTarget& GetTarget() const { return mTarget; }
    const QString& GetLeft() const { return mLeft; }
    const QString& GetTop() const { return mTop; }
    const QString& GetWidth() const { return mWidth; }
    const QString& GetHeight() const { return mHeight; }
    // A crop takes a corner and a size, a margin four sides, the rest a size.
    ArrowString::StyleSet GetArrowStyles() const
    {
        if (mAction == kResizeImageCrop)
            return ArrowString::StyleSet::kRightDownWidthHeight;
        if (mAction == kResizeImageAddMargin)
            return ArrowString::StyleSet::kLeftUpRightDown;
        return ArrowString::StyleSet::kWidthHeight;
    }
private:
    friend HActionOf;
    void CopyOtherMembers(const AResizeImage& from);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    // Throws XException "v >= 0" without a known "ResizeAction".
    void LoadOtherKeys(const QVariantMap& dictionary);
    static const PlistFields<AResizeImage>& Fields();

    ResizeImageActionType mAction = kResizeImageResizeTo;
    ClipboardTarget mTarget;
    QString mLeft;
    QString mTop;
    QString mWidth;
    QString mHeight;
};
