// Activate Application: launches or brings forward one application and, when it is already in
// front, does the alternative its settings choose. Completion follows the application: the
// action waits until it is active (switching to it again on every poll while it stays back) or,
// for the alternatives that send it away, until it is no longer active.
#pragma once

#include "Actions/Framework/HActionOf.h"
#include "MFramework/XApplicationIdentifier.h"
#include "XCAF/XPlistFields.h"

enum AlreadyActivatedActionType : int32_t
{
    kAlreadyActivatedNormal = 0,
    kAlreadyActivatedSwitchToLast = 1,
    kAlreadyActivatedBringAllWindows = 2,
    kAlreadyActivatedReopen = 3,
    kAlreadyActivatedHide = 4,
    kAlreadyActivatedHideOthers = 5,
    kAlreadyActivatedQuit = 6,
};

class AActivateApplication : public HActionOf<AActivateApplication, HActionType::ActivateApplication>
{
public:
    AActivateApplication() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    void UpdateToDefaultValues(bool forNewAction) override;
    float DoAction() override;
    bool IsActionCompleted() override;
    bool CanBeInstigatedByClickAction() const override { return true; }
    XIcon GetActionDescriptionXIcon() const override { return mApplication.GetXIcon(); }

    const XApplicationIdentifier& GetApplication() const { return mApplication; }
    void SetApplication(const XApplicationIdentifier& application) { mApplication = application; }
    void SetAllWindows(bool allWindows) { mAllWindows = allWindows; }
    void SetReopenWindows(bool reopen) { mReopenWindows = reopen; }
    bool GetAllWindows() const { return mAllWindows; }
    bool GetReopenWindows() const { return mReopenWindows; }
    AlreadyActivatedActionType GetAlreadyActivated() const { return mAlreadyActivated; }
    void SetAlreadyActivated(AlreadyActivatedActionType type) { mAlreadyActivated = type; }

private:
    friend HActionOf;
    static const PlistFields<AActivateApplication>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AActivateApplication& from) { mApplication = from.mApplication; }

    XApplicationIdentifier mApplication;
    bool mReopenWindows{};
    bool mAllWindows{};
    AlreadyActivatedActionType mAlreadyActivated{};
    // 0 finished, 1 waiting for it to become active, 2 waiting for it to leave the front.
    int mActionState = 0;
};
