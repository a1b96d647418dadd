// The action panes by class name (the names the pane table and the describers give): each
// registers itself from the explicit InstallActionEditors call; a name nobody registered gives
// the title-only row. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "ActionEditors/ActionEditorPane.h"

class HBaseAction;

class ActionEditorRegistry
{
public:
    using Factory = std::function<std::unique_ptr<ActionEditorPane>()>;

    // The panes built so far; every call registers them afresh.
    static void InstallActionEditors();
    static void Register(const QString& paneClassName, Factory factory);
    // Tests take their panes out again.
    static void Unregister(const QString& paneClassName);
    static bool IsRegistered(const QString& paneClassName);
    // The pane class that edits `action`, as its describer names it.
    static QString PaneClassNameFor(const HBaseAction& action);
    // The registered pane of that name; null (the title-only row) for any other name.
    static std::unique_ptr<ActionEditorPane> Create(const QString& paneClassName);
};
