// Quits or force-quits the front or a chosen application, and for
// the relaunching kinds launches it again once it has gone (or after 20 seconds). The relaunch
// is reported by QV_DeferredRelaunchResult carrying the action's watch UUID; the action
// completes when that report has arrived and the application runs again.
#pragma once

#include <memory>
#include <optional>

#include "Actions/Framework/HActionOf.h"
#include "MFramework/ApplicationTarget.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "XCAF/XPlistFields.h"

class BlockNotificationObserver;

enum QuitApplicationKind : int32_t
{
    kQuitKindQuit = 0,
    kQuitKindQuitRelaunch = 1,
    kQuitKindForceQuit = 2,
    kQuitKindForceQuitRelaunch = 3,
};

class AQuitSpecificApplication : public HActionOf<AQuitSpecificApplication, HActionType::QuitSpecificApp>
{
public:
    AQuitSpecificApplication() { TakeFieldDefaults(); }
    ~AQuitSpecificApplication() override;

    QString GetActionTitle() const override;
    QString GetNewActionTitle() const override;
    QString InternalGetActionDescriptionString() const override;
    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;
    bool CanBeInstigatedByClickAction() const override { return true; }
    bool MacroUseGetActionDescriptionStringForTitle() const override { return true; }
    XIcon GetActionDescriptionXIcon() const override { return mTarget.GetXIcon(); }

    XApplicationIdentifier GetTargetApplication() const { return mTarget.GetTargetApplication(); }
    void SetTarget(const ApplicationTarget& target) { mTarget = target; }
    QuitApplicationKind GetQuitKind() const { return mQuitKind; }
    void SetQuitKind(QuitApplicationKind kind) { mQuitKind = kind; }
    // What the report of this run's relaunch carries; empty until a relaunching run starts.
    const QString& GetRelaunchWatchUUID() const { return mWatchUUID; }

private:
    friend HActionOf;
    static const PlistFields<AQuitSpecificApplication>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AQuitSpecificApplication& from);
    bool Relaunches() const
    {
        return mQuitKind == kQuitKindQuitRelaunch || mQuitKind == kQuitKindForceQuitRelaunch;
    }
    void StartObservingRelaunch();
    void StopObservingRelaunch();

    QuitApplicationKind mQuitKind{};
    ApplicationTarget mTarget;
    XApplicationIdentifier mQuitApplication;
    std::optional<QVRRunningApplication> mQuitInstance;
    QString mWatchUUID;
    std::shared_ptr<BlockNotificationObserver> mRelaunchObserver;
    ThreadFinishedActionToken mToken;
};
