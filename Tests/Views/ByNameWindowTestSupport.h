// What the tests of the pick-by-name windows of the actions share: a simulated desktop, the
// test clock, keys typed into the search field as a user types them, and the window's ending
// waited for as an event.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include "HIFramework/QVWindow.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "Views/AddSimpleByName.h"
#include "Views/SpotlightLikeSearchController.h"

namespace ByNameWindowTesting
{

inline QStringList Names(const AddSimpleByNameEntries& entries)
{
    QStringList names;
    for (const auto& entry : entries)
        names << entry->byNameText();
    return names;
}

class ByNameWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDesktop = std::make_shared<Platform::SimulatedDesktop>();
        Platform::XDesktop::Install(mDesktop);
        AddSimpleByName::InitialStrings().clear();
        SpotlightLikeSearchController::SetBeepHook([this] { ++beeps; });
    }
    void TearDown() override
    {
        for (const QPointer<AddSimpleByName>& window : mWindows)
            if (window)
            {
                window->Abandon();
                TestSupport::RunMainLoopUntil([&] { return window.isNull(); }, 5);
            }
        SpotlightLikeSearchController::SetBeepHook(nullptr);
        Platform::XDesktop::Install(nullptr);
    }

    // Keeps the window to close at the end and waits until it has the keyboard.
    template <typename Window>
    Window* Shown(Window* window)
    {
        if (!window)
        {
            ADD_FAILURE() << "the window could not be set up";
            return nullptr;
        }
        mWindows.push_back(window);
        EXPECT_TRUE(TestSupport::RunMainLoopUntil(
            [window]
            { return window->window()->isKeyWindow() && QApplication::activeWindow() == window->window(); },
            5));
        return window;
    }

    static QPlainTextEdit* Field(AddSimpleByName* window) { return window->searchField()->textEdit(); }
    static void Type(AddSimpleByName* window, const QString& text) { QTest::keyClicks(Field(window), text); }
    static void Key(AddSimpleByName* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Field(window), key, modifiers);
    }
    static void Advance(double seconds)
    {
        static_cast<Platform::TestClock&>(Platform::Clock::Get()).Advance(seconds);
    }
    // Past the search delay.
    static void Settle() { Advance(0.31); }
    template <typename Handle>
    static bool WaitComplete(Handle& handle)
    {
        return TestSupport::RunMainLoopUntil([&] { return handle->IsComplete(); }, 5);
    }

    std::shared_ptr<Platform::SimulatedDesktop> mDesktop;
    std::vector<QPointer<AddSimpleByName>> mWindows;
    int beeps = 0;
};

} // namespace ByNameWindowTesting
