// Hides one chosen application (nothing happens when it is not running).
#pragma once

#include "Actions/Framework/HActionOf.h"
#include "MFramework/XApplicationIdentifier.h"
#include "XCAF/XPlistFields.h"

class AHideSpecificApplication : public HActionOf<AHideSpecificApplication, HActionType::HideSpecificApp>
{
public:
    AHideSpecificApplication() = default;

    QString InternalGetActionDescriptionString() const override;
    void UpdateToDefaultValues(bool forNewAction) override;
    float DoAction() override;
    bool MacroUseGetActionDescriptionStringForTitle() const override { return true; }

    const XApplicationIdentifier& GetApplication() const { return mApplication; }
    void SetApplication(const XApplicationIdentifier& application) { mApplication = application; }

private:
    friend HActionOf;
    static const PlistFields<AHideSpecificApplication>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AHideSpecificApplication& from) { mApplication = from.mApplication; }

    XApplicationIdentifier mApplication;
};
