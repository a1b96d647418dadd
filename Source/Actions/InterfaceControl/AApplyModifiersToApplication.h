// Apply Modifiers to Application: what a click with modifier keys does to an application in
// palettes and menus (switch, switch and hide the others, hide, quit, show in the file manager),
// chosen by the glyphs of its expanded text; a text that names an existing file opens that file
// with the application instead. Completion follows the application's state.
#pragma once

#include "Actions/Framework/HActionOf.h"
#include "Actions/Framework/VariableTransformationAction.h"
#include "MFramework/XApplicationIdentifier.h"
#include "XCAF/XPlistFields.h"

class AApplyModifiersToApplication
    : public HActionOf<AApplyModifiersToApplication, HActionType::ApplyModifiersToApplication>,
      public VariableTransformationAction
{
public:
    AApplyModifiersToApplication() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    void UpdateToDefaultValues(bool forNewAction) override;
    float DoAction() override;
    bool IsActionCompleted() override;
    XIcon GetActionDescriptionXIcon() const override { return mApplication.GetXIcon(); }

    const XApplicationIdentifier& GetApplication() const { return mApplication; }
    void SetApplication(const XApplicationIdentifier& application) { mApplication = application; }
    void SetModifiers(const QString& modifiers) { mModifiers = modifiers; }
    const QString& GetModifiers() const { return mModifiers; }
    void SetHideOthersWhenSwitching(bool hide) { mHideOthersWhenSwitching = hide; }
    ApplyModifiersToApplicationResult GetResult() const { return mResult; }

private:
    friend HActionOf;
    static const PlistFields<AApplyModifiersToApplication>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AApplyModifiersToApplication& from) { mApplication = from.mApplication; }

    XApplicationIdentifier mApplication;
    QString mModifiers;
    bool mHideOthersWhenSwitching{};
    ApplyModifiersToApplicationResult mResult = kApplyModifiersActivate;
    // The folder handler when the file was revealed, found once rather than on every poll.
    XApplicationIdentifier mFolderHandler;
};
