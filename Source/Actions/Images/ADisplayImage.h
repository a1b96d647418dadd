// Display Image: shows the picture on a clipboard (or its styled text when it has none) in a
// floating window that stays after the macro; an empty clipboard shows nothing.
#pragma once

#include <QString>
#include <QVariantMap>

#include "Actions/Framework/HActionOf.h"
#include "MFramework/ClipboardTarget.h"
#include "XCAF/XPlistFields.h"

class ADisplayImage : public HActionOf<ADisplayImage, HActionType::DisplayImage>
{
public:
    ADisplayImage() = default;

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;

    const ClipboardTarget& GetTarget() const { return mTarget; }
    void SetTarget(const ClipboardTarget& target) { mTarget = target; }

    // A new action writes to the clipboards and variables the user last chose.
    void UpdateToDefaultValues(bool forNewAction) override;
private:
    friend HActionOf;
    static const PlistFields<ADisplayImage>& Fields();
    void CopyOtherMembers(const ADisplayImage& from) { mTarget = from.mTarget; }
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);

    ClipboardTarget mTarget;
};
