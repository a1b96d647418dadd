// One factory per trigger type: it creates the type's triggers and its manager and holds the
// type's icon. Each factory is a single static object that lives for the whole process.
#pragma once

#include <memory>

#include <QString>

#include "MFramework/XIcon.h"
#include "Triggers/TBaseTrigger.h"

class TBaseTriggerTypeManager;

class TTriggerFactory
{
public:
    virtual ~TTriggerFactory() = default;

    TriggerType GetTriggerType() const { return mType; }

    virtual const XIcon& GetTriggerIcon() const = 0;
    // A trigger of the type with its default settings; the caller owns it.
    virtual std::unique_ptr<TBaseTrigger> CreateTrigger() const = 0;
    // The type's manager; the caller owns it.
    virtual std::unique_ptr<TBaseTriggerTypeManager> CreateTriggerManager() const = 0;

    // The factory of `type`; any value outside 1 to 33 gives the hot-key factory.
    static const TTriggerFactory* GetTriggerFactory(TriggerType type);
    // The localized title of the type as a whole ("t<name><subtype>TriggerTitle"); a key without
    // a localization reports an assertion and is returned itself.
    static QString GetTriggerTypeDescription(TriggerType type);
    // The class name of the pane that edits triggers of the type (the trigger pane registry
    // makes it); empty for a type the generic pane shows.
    virtual QString TriggerEditor() const;
    // Whether one macro may hold several triggers of the type: exactly the types with a pane of
    // their own (a type without one is added once).
    virtual bool CanAddMultipleTriggersOfThisType() const;
    // The same, asked of the factory of `type`.
    static bool CanAddMultipleTriggersOfThisType(TriggerType type);
    // The title key that the type's trigger class describes itself with.
    static QString GetTriggerTitleKey(TriggerType type);

protected:
    explicit TTriggerFactory(TriggerType type) : mType(type) {}

private:
    TriggerType mType;
};
