// Trim Image: the transparent rows and columns around the image on a clipboard are cut away.
#pragma once

#include "Actions/Framework/HActionOf.h"
#include "MFramework/ClipboardTarget.h"
#include "XCAF/XPlistFields.h"

class ATrimImage : public HActionOf<ATrimImage, HActionType::TrimImage>
{
public:
    ATrimImage();

    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;

    void SetTarget(const ClipboardTarget& target) { mTarget = target; }

    // A new action writes to the clipboards and variables the user last chose.
    void UpdateToDefaultValues(bool forNewAction) override;
    const ClipboardTarget& GetTarget() const { return mTarget; }
private:
    friend HActionOf;
    void CopyOtherMembers(const ATrimImage& from);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    static const PlistFields<ATrimImage>& Fields();

    ClipboardTarget mTarget;
};
