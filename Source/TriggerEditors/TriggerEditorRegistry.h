// The trigger panes by class name: each registers itself from an explicit Install call; a name
// nobody registered gets the generic pane and one log line. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "Triggers/TBaseTrigger.h"
#include "TriggerEditors/TriggerEditorProtocol.h"

class TriggerEditorRegistry
{
public:
    using Factory = std::function<std::unique_ptr<TriggerEditorProtocol>()>;

    // The panes built so far, each under its class name, with their layouts' owner classes;
    // every call registers them afresh (tests put their own in and take them out again).
    static void InstallTriggerEditors();
    static void Register(const QString& paneClassName, Factory factory);
    // Tests take their panes out again.
    static void Unregister(const QString& paneClassName);
    // The pane class that edits triggers of `type`, as its factory names it; empty for the types
    // without settings.
    static QString PaneClassNameFor(TriggerType type);
    // A type whose triggers have settings may stand more than once in a macro; one shown by the
    // generic pane only once.
    static bool CanAddMultipleTriggersOfThisType(TriggerType type);
    // The registered pane of that name, else the generic one.
    static std::unique_ptr<TriggerEditorProtocol> Create(const QString& paneClassName);
};
