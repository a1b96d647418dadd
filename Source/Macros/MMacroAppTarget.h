// For which front applications a macro group is available.
#pragma once

#include <QString>
#include <QVariantMap>

#include "MFramework/XApplicationList.h"

class QVRRunningApplication;
class StringSearchee;

enum MacroAppTargetType : int32_t
{
    kMacroAppTargetAll = 0,
    kMacroAppTargetIncluded = 1,
    kMacroAppTargetExcluded = 2,
    kMacroAppTargetRunning = 3,
    kMacroAppTargetRunningNotActive = 4,
    kMacroAppTargetNotRunning = 5,
};

class MMacroAppTarget
{
public:
    static constexpr int kTypeCount = 6;
    // The stored names, indexed by the kind.
    static const char* const kTypeNames[kTypeCount];

    void Reset();
    MacroAppTargetType GetTargetingType() const { return mType; }
    void SetTargetingType(MacroAppTargetType type) { mType = type; }
    XApplicationList& GetApplicationList() { return mApplications; }
    const XApplicationList& GetApplicationList() const { return mApplications; }

    // Kinds equal and, unless the kind is All, lists equal.
    bool operator==(const MMacroAppTarget& other) const;
    // The kind's name.
    QString ConfigurationHash() const;

    // `application` null: the front application. Unknown kinds allow nothing.
    bool IsAllowedForApp(const QVRRunningApplication* application = nullptr) const;

    void AddGroupMatchStrings(StringSearchee& searchee) const;

    void SetAppTargetingList(const XApplicationList& list) { mApplications = list; }
    // Included with exactly one application: true, and `identity` is that application.
    bool TargetOneApplication(XApplicationIdentifier& identity) const;
    // Whether an application trigger of `kind` (0 Launch, 1 Activate, 2 Deactivate, 3 Quit,
    // 4 WhileActive, 5 WhileRunning) for `application` can ever fire while the group is available.
    bool CanTriggerFor(int kind, const XApplicationIdentifier& application) const;

    // {"Targeting": name, "TargetingApps": the list's array}.
    QVariantMap CopyToPropertyList() const;
    // Resets, then reads "Targeting" by exact name and "TargetingApps" when present.
    void LoadFromPropertyList(const QVariant& value);

private:
    MacroAppTargetType mType = kMacroAppTargetAll;
    XApplicationList mApplications;
};
