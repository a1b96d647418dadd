// What every Macros-window benchmark sets up before its window: a simulated desktop of one
// 1920×1080 screen, the trigger managers, and the classes the window's layouts name.
#pragma once

#include <memory>

#include <QRectF>
#include <QVariantList>
#include <QVariantMap>

#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Triggers/TTriggerManagerDomain.h"

inline void InstallMacrosWindowWorld()
{
    auto desktop = std::make_shared<Platform::SimulatedDesktop>();
    desktop->SetScreens({Platform::DesktopScreen{QRectF(0, 0, 1920, 1080), true}});
    Platform::XDesktop::Install(desktop);
    TTriggerManagerDomain::CreateTriggerManagers();
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    MacrosWindowController::InstallClasses();
}

// A macro's actions: `count` comments titled "Step 1", "Step 2" …, their UIDs 1 to `count`.
inline QVariantList CommentActions(int count, int firstUID = 1)
{
    QVariantList actions;
    for (int i = firstUID; i < firstUID + count; ++i)
        actions.append(QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
                                   {QStringLiteral("Title"), QStringLiteral("Step %1").arg(i)},
                                   {QStringLiteral("Text"), QStringLiteral("text")},
                                   {QStringLiteral("ActionUID"), qint64(i)}});
    return actions;
}
