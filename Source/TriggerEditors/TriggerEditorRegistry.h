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

    static void Register(const QString& paneClassName, Factory factory);
    // Tests take their panes out again.
    static void Unregister(const QString& paneClassName);
    // The pane class that edits triggers of `type`, as its factory names it; empty for the types
    // without settings.
    static QString PaneClassNameFor(TriggerType type);
    // The registered pane of that name, else the generic one.
    static std::unique_ptr<TriggerEditorProtocol> Create(const QString& paneClassName);
};
