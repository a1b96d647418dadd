// Shows one hidden application again (nothing happens when it is not running).
#pragma once

#include "Actions/Framework/HActionOf.h"
#include "MFramework/XApplicationIdentifier.h"
#include "XCAF/XPlistFields.h"

class AShowSpecificApplication : public HActionOf<AShowSpecificApplication, HActionType::ShowSpecificApp>
{
public:
    AShowSpecificApplication() = default;

    QString InternalGetActionDescriptionString() const override;
    void UpdateToDefaultValues(bool forNewAction) override;
    float DoAction() override;
    bool MacroUseGetActionDescriptionStringForTitle() const override { return true; }

    const XApplicationIdentifier& GetApplication() const { return mApplication; }
    void SetApplication(const XApplicationIdentifier& application) { mApplication = application; }

private:
    friend HActionOf;
    static const PlistFields<AShowSpecificApplication>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AShowSpecificApplication& from) { mApplication = from.mApplication; }

    XApplicationIdentifier mApplication;
};
