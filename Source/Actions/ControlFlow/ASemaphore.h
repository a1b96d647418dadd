// The Semaphore action: Lock waits until the macro's execution group holds the named semaphore,
// Unlock gives one hold up, Reset cancels every group that holds or waits for it. Lock only
// joins the queue; the executor's completion poll does the waiting.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

enum SemaphoreAction : int32_t
{
    kSemaphoreLock = 0,
    kSemaphoreUnlock = 1,
    kSemaphoreReset = 2,
};
inline constexpr PlistEnumName<SemaphoreAction> kSemaphoreActionNames[] = {
    {kSemaphoreLock, "Lock"},
    {kSemaphoreUnlock, "Unlock"},
    {kSemaphoreReset, "Reset"},
};
inline constexpr PlistEnum<SemaphoreAction> kSemaphoreActions{kSemaphoreActionNames, kSemaphoreLock};

class ASemaphore : public HActionOf<ASemaphore, HActionType::Semaphore>
{
public:
    ASemaphore() { TakeFieldDefaults(); }

    QString GetActionTitle() const override;
    QString InternalGetActionDescriptionString() const override;

    float DoAction() override;
    bool IsActionCompleted() override;

    SemaphoreAction GetKind() const { return mKind; }
    void SetKind(SemaphoreAction kind) { mKind = kind; }
    QString GetSemaphoreName() const { return mName; }
    void SetSemaphoreName(const QString& name) { mName = name; }

protected:
    // Only a Lock waits; only an Unlock (of a semaphore the group does not hold) fails.
    bool HasTimeOutWithSettings() const override { return mKind == kSemaphoreLock; }
    bool CanFailWithSettings() const override { return mKind == kSemaphoreUnlock; }

private:
    friend HActionOf;
    static const PlistFields<ASemaphore>& Fields();

    SemaphoreAction mKind{};
    QString mName;
    QString mExpandedName;
};
