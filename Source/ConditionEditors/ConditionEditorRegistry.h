// The condition panes by class name: each registers itself from an explicit Install call; a
// name nobody registered gets the generic pane and one log line. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "ConditionEditors/ConditionEditorProtocol.h"
#include "Conditions/CConditionType.h"

class ConditionEditorRegistry
{
public:
    using Factory = std::function<std::unique_ptr<ConditionEditorProtocol>()>;

    // The panes built so far, each under its class name, with their layouts' owner classes;
    // every call registers them afresh.
    static void InstallConditionEditors();
    static void Register(const QString& paneClassName, Factory factory);
    static void Unregister(const QString& paneClassName);
    // The pane class that edits conditions of `type` (the condition's ConditionEditor).
    static QString PaneClassNameFor(ConditionType type);
    // The registered pane of that name, else the generic one; null only when no layout loads.
    static std::unique_ptr<ConditionEditorProtocol> Create(const QString& paneClassName);
};
