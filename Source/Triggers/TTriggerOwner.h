// The macro a trigger belongs to, as the triggers see it. The macros sit above the triggers and
// implement this, so a trigger fires its macro and shows what it needs of it without knowing
// the macro class. Main thread only.
#pragma once

#include <QString>
#include <QUuid>

#include "Actions/Framework/HBaseAction.h"
#include "Actions/Framework/HExecutorInterface.h"
#include "MFramework/XIcon.h"

class MMacro;
class TBaseTrigger;
class THotKeyTrigger;

class TTriggerOwner
{
public:
    virtual QString GetUID() const = 0;
    virtual QString GetName() const = 0;
    virtual XIcon GetXIcon() const = 0;
    virtual XIcon GetXIconSeenMacros(HMacroSeenSet* seen) const = 0;
    virtual THotKeyTrigger* GetHotKeyTriggerFromMacro() const = 0;
    // Whether the macro's group shows its item in the menu bar; false without a group.
    virtual bool OwningGroupDisplaysInMenuBar() const = 0;
    // The name and icon of the macro's group; false, leaving both as they are, without one.
    virtual bool GetOwningGroupNameAndXIcon(QString& name, XIcon& icon) const = 0;
    // A trigger fired, with its value.
    virtual void DoActionList(ExecuteActionListDisplay display, const QString& triggerValue,
                              const TBaseTrigger* trigger, const QUuid& trackingID = QUuid()) = 0;
    virtual void DoActionList(ExecuteActionListDisplay display, const QString& triggerBase,
                              const QString& triggerName, const QString& triggerValue,
                              const QUuid& trackingID = QUuid()) = 0;
    // The macro itself, for the layers above that know it.
    virtual MMacro* GetAsMacro() = 0;

protected:
    ~TTriggerOwner() = default;
};
