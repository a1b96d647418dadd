// Cancel: stops executions (all, all others, this macro, just this macro, a specific instance)
// or steers the innermost loop (retry, continue, break). The executor does the unwinding.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

enum CancelActionType : int32_t
{
    kCancelAllMacros = 0,
    kCancelAllOtherMacros,
    kCancelThisMacro,
    kCancelJustThisMacro,
    kCancelSpecificMacro,
    kRetryThisLoop,
    kContinueLoop,
    kBreakFromLoop,
};
inline constexpr PlistEnumName<CancelActionType> kCancelActionTypeTypeNames[] = {
    {kCancelAllMacros, "CancelAllMacros"},
    {kCancelAllOtherMacros, "CancelAllOtherMacros"},
    {kCancelThisMacro, "CancelThisMacro"},
    {kCancelJustThisMacro, "CancelJustThisMacro"},
    {kCancelSpecificMacro, "CancelSpecificMacro"},
    {kRetryThisLoop, "RetryThisLoop"},
    {kContinueLoop, "ContinueLoop"},
    {kBreakFromLoop, "BreakFromLoop"},
};
// A missing or unknown kind cancels only this macro: a damaged file must not cancel every
// running macro.
inline constexpr PlistEnum<CancelActionType> kCancelActionTypes{kCancelActionTypeTypeNames, kCancelThisMacro};

class ACancel : public HActionOf<ACancel, HActionType::Cancel>
{
public:
    explicit ACancel(CancelActionType kind = kCancelThisMacro)
    {
        TakeFieldDefaults();
        mKind = kind;
    }

    QString GetActionTitle() const override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    // Every kind but those that leave this macro running ends its list.
    bool MustBeLastOfList() const;

    float DoAction() override;
    // Cancelling every macro ends paused ones too, even from a macro that started paused.
    bool RunsWhileDebuggerPaused() const override { return mKind == kCancelAllMacros; }

    CancelActionType GetKind() const { return mKind; }
    void SetKind(CancelActionType kind) { mKind = kind; }
    const QString& GetInstance() const { return mInstance; }
    void SetInstance(const QString& instance) { mInstance = instance; }

private:
    friend HActionOf;
    static const PlistFields<ACancel>& Fields();

    CancelActionType mKind{};
    QString mInstance;
};
