// The fixture of the macro editor tests: an edit-state Macros window, shown and active, over a
// domain of the test's own, its macro editor and the undo titles of the changes it commits.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include <QStringList>
#include <QVariantList>

#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "Macros/MMacroDomain.h"
#include "MacrosWindow/MacroEditDetailController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "MacrosWindow/MacrosWindowUndo.h"
#include "Platform/Platform.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "UITestSupport.h"

class MacroEditWindowTest : public ::testing::Test
{
protected:
    // Loads `groups` (with the other root keys in `root`) and opens the window; the editor
    // shows no macro yet.
    void OpenOver(const QVariantList& groups, QVariantMap root = {})
    {
        mSaved.clear();
        QVLayoutLoader::InstallToolkitClasses();
        EditorFields::InstallClasses();
        MacrosWindowController::InstallClasses();
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        auto desktop = std::make_shared<Platform::SimulatedDesktop>();
        desktop->SetScreens({Platform::DesktopScreen{QRectF(0, 0, 1920, 1080), true}});
        Platform::XDesktop::Install(desktop);
        TTriggerManagerDomain::CreateTriggerManagers();
        mDomain = std::make_unique<MMacroDomain>();
        root.insert(QStringLiteral("MacroGroups"), groups);
        mDomain->LoadFromPropertyList(root, std::nullopt);
        MacrosWindowInterface::SetNoteChangeObserverForTesting(
            [this](const QString& title, const MacrosWindowChange&) { mSaved << title; });
        mWindow = MacrosWindowController::Create({{QStringLiteral("EditState"), true}});
        ASSERT_NE(mWindow, nullptr);
        mPane = mWindow->macroEditDetailController();
        ASSERT_NE(mPane, nullptr);
        ASSERT_NE(mPane->view(), nullptr);
        ASSERT_TRUE(TestSupport::ActivateForTest(mWindow->window()));
        mWindow->showMacroEditDetail();
    }
    void TearDown() override
    {
        MacrosWindowInterface::SetNoteChangeObserverForTesting({});
        delete mWindow;
        mWindow = nullptr;
        mPane = nullptr;
        mDomain.reset();
        MacrosWindowUndo::ResetForTesting();
        TTriggerManagerDomain::Terminate();
        Platform::XDesktop::Install(nullptr);
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }

    MacrosWindowController* mWindow = nullptr;
    MacroEditDetailController* mPane = nullptr;
    std::unique_ptr<MMacroDomain> mDomain;
    QStringList mSaved;
};
