// Composite Image: a picture from another clipboard, or styled text, placed onto the image on a
// clipboard.
#pragma once

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "MFramework/ClipboardTarget.h"
#include "Utility/Text/StyledTextSource.h"
#include "XCAF/XPlistFields.h"

class ACompositeImage : public HActionOf<ACompositeImage, HActionType::CompositeImage>
{
public:
    ACompositeImage();

    QString InternalGetActionDescriptionString() const override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;

    void SetTarget(const ClipboardTarget& target) { mTarget = target; }
    void SetSource(const ClipboardTarget& source) { mSource = source; }

    // A new action writes to the clipboards and variables the user last chose.
    void UpdateToDefaultValues(bool forNewAction) override;
    const ClipboardTarget& GetTarget() const { return mTarget; }
    const ClipboardTarget& GetSource() const { return mSource; }
    const QString& GetLeft() const { return mLeft; }
    const QString& GetTop() const { return mTop; }
    const QString& GetWidth() const { return mWidth; }
    const QString& GetHeight() const { return mHeight; }
    void SetPlace(const QString& left, const QString& top, const QString& width, const QString& height)
    {
        mLeft = left;
        mTop = top;
        mWidth = width;
        mHeight = height;
    }
    const StyledTextSource& GetText() const { return mText; }
    bool GetUseText() const { return mUseText; }
    void SetUseText(bool use) { mUseText = use; }
private:
    friend HActionOf;
    void CopyOtherMembers(const ACompositeImage& from);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    static const PlistFields<ACompositeImage>& Fields();

    ClipboardTarget mTarget;
    QString mLeft;
    QString mTop;
    QString mWidth;
    QString mHeight;
    StyledTextSource mText;
    ClipboardTarget mSource;
    bool mUseText{};
};
