// The fixture of the trigger pane tests: the macro editor of an offscreen Macros window over one
// group of macros, each with the triggers the test gives, and the ways a user reaches a pane's
// controls: the macro chosen through the window, the row's pane, a pop-up item chosen from its
// opened menu.
#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include "../AppWindows/MacroEditWindowTest.h"
#include "EditorFields/Recording/KeyMonitor.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVPopUpButton.h"
#include "Macros/MMacro.h"
#include "MacrosWindow/AddRemoveTriggerEntryController.h"
#include "Platform/Clock.h"
#include "TestSupport.h"
#include "TriggerEditors/TriggerEditorRegistry.h"
#include "UITestSupport.h"

class TriggerPaneTest : public MacroEditWindowTest
{
protected:
    static QString PaneUID(int n) { return QStringLiteral("7E1B0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

    // Macro 101, 102, … holds the triggers of the list's first, second, … entry, and the actions
    // of the same entry of `actionsOfMacros`; `group` adds to the settings of their group.
    void OpenWithMacros(const QList<QVariantList>& triggersOfMacros, const QVariantMap& group = {},
                        const QList<QVariantList>& actionsOfMacros = {})
    {
        KeyMonitor::ResetForTesting();
        KeyMonitor::SetSuspendHook([](bool) {});
        TriggerEditorRegistry::InstallTriggerEditors();
        QVariantList macros;
        for (int i = 0; i < triggersOfMacros.size(); ++i)
            macros << QVariantMap{{QStringLiteral("UID"), PaneUID(101 + i)},
                                  {QStringLiteral("Name"), QStringLiteral("Macro %1").arg(101 + i)},
                                  {QStringLiteral("Triggers"), triggersOfMacros[i]},
                                  {QStringLiteral("Actions"), actionsOfMacros.value(i)}};
        QVariantMap settings = group;
        settings.insert(QStringLiteral("UID"), PaneUID(1));
        settings.insert(QStringLiteral("Name"), QStringLiteral("Work"));
        settings.insert(QStringLiteral("Macros"), macros);
        OpenOver(QVariantList{settings});
    }
    void TearDown() override
    {
        KeyMonitor::ResetForTesting();
        MacroEditWindowTest::TearDown();
    }

    static MMacro* Macro(int n) { return MMacroSerializedObject::FindMacroByUID(PaneUID(n)); }
    // The macro shown through the window's own selection, so that the window's later look at
    // its selection keeps it shown.
    ::testing::AssertionResult Show(int n)
    {
        mWindow->editMacro(Macro(n));
        auto& clock = static_cast<Platform::TestClock&>(*Platform::Clock::Current());
        if (TestSupport::RunMainLoopUntil(
                [&]
                {
                    clock.Advance(0.01);
                    return mWindow->isMacroEditDetail() && mPane->macro() == Macro(n);
                }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the window never showed macro " << n;
    }
    AddRemoveTriggerEntryController* Row(int index) const
    {
        return qobject_cast<AddRemoveTriggerEntryController*>(mPane->triggersController()->entryControllerAtIndex(index));
    }
    template <class Pane>
    Pane* PaneOf(int index) const
    {
        AddRemoveTriggerEntryController* row = Row(index);
        return row ? dynamic_cast<Pane*>(row->triggerEditor()) : nullptr;
    }
    template <class Trigger>
    static const Trigger* Stored(int n)
    {
        const TTriggerList& triggers = Macro(n)->GetTriggerList();
        return triggers.empty() ? nullptr : dynamic_cast<const Trigger*>(triggers.front().get());
    }
    // Opens the pop-up as a click does and chooses the item.
    static ::testing::AssertionResult Choose(QVPopUpButton* popUp, const QString& title)
    {
        TestSupport::MenuDriver driver(popUp->menu());
        popUp->performClick(nullptr);
        if (!TestSupport::RunMainLoopUntil([&] { return popUp->menu()->isVisible(); }, 5))
            return ::testing::AssertionFailure() << "the menu of " << popUp->objectName().toStdString() << " did not open";
        return driver.Choose(title);
    }
};
