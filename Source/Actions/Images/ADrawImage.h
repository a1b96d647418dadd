// Draw Image: a line, rectangle (square or rounded corners) or oval drawn onto the image on a
// clipboard, filled and then stroked.
#pragma once

#include <cstdint>

#include <QtGui/QColor>
#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "MFramework/ClipboardTarget.h"
#include "Utility/Text/ArrowString.h"
#include "XCAF/XPlistFields.h"

enum DrawImageActionType : int32_t
{
    kDrawImageLine = 0,
    kDrawImageRectangle = 1,
    kDrawImageOval = 2,
};

inline constexpr const char* kDrawImageActionTypeNames[] = {"Line", "Rectangle", "Oval"};
inline constexpr PlistEnum<DrawImageActionType> kDrawImageActionTypes{kDrawImageActionTypeNames, kDrawImageLine};

class ADrawImage : public HActionOf<ADrawImage, HActionType::DrawImage>
{
public:
    ADrawImage();

    QString GetActionDescriptionShortString() const;
    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;

    void SetKind(DrawImageActionType kind) { mKind = kind; }
    void SetTarget(const ClipboardTarget& target) { mTarget = target; }

    // A new action writes to the clipboards and variables the user last chose.
    void UpdateToDefaultValues(bool forNewAction) override;
    const ClipboardTarget& GetTarget() const { return mTarget; }
    DrawImageActionType GetKind() const { return mKind; }
    const QString& GetLeft() const { return mLeft; }
    const QString& GetTop() const { return mTop; }
    const QString& GetWidth() const { return mWidth; }
    const QString& GetHeight() const { return mHeight; }
    const QString& GetThickness() const { return mThickness; }
    const QString& GetCorner() const { return mCorner; }
    const QColor& GetFillColor() const { return mFill; }
    const QColor& GetStrokeColor() const { return mStroke; }
    // Kept as copies in RGB; a colour that does not convert is kept as none.
    void SetFillColor(const QColor& colour) { mFill = colour.toRgb(); }
    void SetStrokeColor(const QColor& colour) { mStroke = colour.toRgb(); }
    // An oval is placed by its centre, a rectangle by its corner, a line by its two ends.
    ArrowString::StyleSet GetArrowStyles() const
    {
        if (mKind == kDrawImageOval)
            return ArrowString::StyleSet::kRightDownToCenterWidthHeight;
        if (mKind == kDrawImageRectangle)
            return ArrowString::StyleSet::kRightDownWidthHeight;
        return ArrowString::StyleSet::kRightDownRightDown;
    }
private:
    friend HActionOf;
    void CopyOtherMembers(const ADrawImage& from);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    static const PlistFields<ADrawImage>& Fields();

    DrawImageActionType mKind{};
    ClipboardTarget mTarget;
    QString mLeft;
    QString mTop;
    QString mWidth;
    QString mHeight;
    QColor mFill = QColor(0, 0, 0, 0);
    QColor mStroke = QColor(255, 0, 0);
    QString mThickness;
    QString mCorner;
};
