// New Image: a clipboard gets a new image of a given pixel size filled with one colour.
#pragma once

#include <QtGui/QColor>
#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "MFramework/ClipboardTarget.h"
#include "XCAF/XPlistFields.h"

class ANewImage : public HActionOf<ANewImage, HActionType::NewImage>
{
public:
    ANewImage();

    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;

    const ClipboardTarget& GetTarget() const { return mTarget; }
    void SetTarget(const ClipboardTarget& target) { mTarget = target; }
    void SetWidth(const QString& width) { mWidth = width; }
    void SetHeight(const QString& height) { mHeight = height; }
    QColor GetColour() const { return mColour; }
    void SetColour(const QColor& colour) { mColour = colour; }

    // A new action writes to the clipboards and variables the user last chose.
    void UpdateToDefaultValues(bool forNewAction) override;
    const QString& GetWidth() const { return mWidth; }
    const QString& GetHeight() const { return mHeight; }
    // Kept as a copy in RGB; a colour that does not convert is kept as none.
    void SetColor(const QColor& colour) { mColour = colour.toRgb(); }
private:
    friend HActionOf;
    void CopyOtherMembers(const ANewImage& from);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    static const PlistFields<ANewImage>& Fields();

    ClipboardTarget mTarget;
    QString mWidth;
    QString mHeight;
    QColor mColour = QColor::fromRgb(0, 152, 255);
};
