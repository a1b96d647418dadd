// Set Clipboard to Image: puts an image from a source of images (kept in the macro, an icon, a
// clipboard, a file or the screen) on a clipboard.
#pragma once

#include "Actions/Framework/HActionOf.h"
#include "Actions/Sources/ActionImageSource.h"
#include "MFramework/ClipboardTarget.h"
#include "XCAF/XPlistFields.h"

class ASetClipboardToImage : public HActionOf<ASetClipboardToImage, HActionType::SetClipboardToImage>
{
public:
    ASetClipboardToImage();

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;
    void UpdateToDefaultValues(bool forNewAction) override;

    const ClipboardTarget& GetTarget() const { return mTarget; }
    void SetTarget(const ClipboardTarget& target) { mTarget = target; }
    ActionImageSource& Source() { return mSource; }
    const ActionImageSource& GetSource() const { return mSource; }

private:
    friend HActionOf;
    void CopyOtherMembers(const ASetClipboardToImage& from);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    static const PlistFields<ASetClipboardToImage>& Fields();

    ClipboardTarget mTarget;
    ActionImageSource mSource;
};
