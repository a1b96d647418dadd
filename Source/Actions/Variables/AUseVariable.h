// Use Variable: applies a variable's value to the desktop. The variable holds one value, two or
// four comma-separated calculations, or a window or application name, substring or pattern; it
// moves the pointer, moves or resizes the front application's focused window, makes a window of
// the front application its main window by title, activates a running application by name, or
// sets the default output's volume. Size and position calculations may use WINDOW, the window's
// current frame.
#pragma once

#include "Actions/Framework/HActionOf.h"
#include "Actions/Sources/VariableContainer.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "XCAF/XPlistFields.h"

enum UseVariableActionType : int32_t
{
    kSetMouse = 0,
    kSetWindowPosition = 1,
    kSetWindowSize = 2,
    kSetWindowFrame = 3,
    kSetWindowByName = 4,
    kSetWindowByNameContains = 5,
    kSetWindowByNameMatches = 6,
    kSetApplicationByName = 7,
    kSetApplicationByNameContains = 8,
    kSetApplicationByNameMatches = 9,
    kSetSystemVolume = 10,
};
inline constexpr const char* kUseVariableActionTypeNames[] = {
    "SetMouse",
    "SetWindowPosition",
    "SetWindowSize",
    "SetWindowFrame",
    "SetWindowByName",
    "SetWindowByNameContains",
    "SetWindowByNameMatches",
    "SetApplicationByName",
    "SetApplicationByNameContains",
    "SetApplicationByNameMatches",
    "SetSystemVolume",
};
inline constexpr PlistEnum<UseVariableActionType> kUseVariableActionTypes{kUseVariableActionTypeNames,
                                                                          kSetMouse};

class AUseVariable : public HActionOf<AUseVariable, HActionType::UseVariable>
{
public:
    AUseVariable() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    void UpdateToDefaultValues(bool forNewAction) override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    UseVariableActionType GetAction() const { return mAction; }
    void SetAction(UseVariableActionType action) { mAction = action; }
    QString GetVariable() const { return mVariable.GetName(); }
    void SetVariable(const QString& name) { mVariable = name; }

private:
    friend HActionOf;
    static const PlistFields<AUseVariable>& Fields();
    void LoadOtherKeys(const QVariantMap& dictionary);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void CopyOtherMembers(const AUseVariable& from);

    void SetWindowGeometry();
    void SetWindowByName();
    void SetApplicationByName();
    void SetSystemVolume();

    UseVariableActionType mAction{};
    VariableContainer mVariable{QStringLiteral("Variable")};
    ThreadFinishedActionToken mMouseToken;
    ThreadFinishedActionToken mVolumeToken;
};
