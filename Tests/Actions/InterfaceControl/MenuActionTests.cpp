// Select Menu Item, Select Menu by Name and Press Button on the simulated desktop, run by the
// executor on the test clock: the failures with their texts and codes, bringing a target forward
// and the previous application back, and the pick-by-name choice through a recording window. The
// same actions against a real application run in the X11 tests.
#include <gtest/gtest.h>

#include <QDir>

#include "Actions/ActionTestSupport.h"
#include "Actions/Executor/HEngineWindows.h"
#include "Actions/ExecutorFixture.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/InterfaceControl/APressButton.h"
#include "Actions/InterfaceControl/ASelectMenuByName.h"
#include "Actions/InterfaceControl/ASelectMenuItem.h"
#include "Platform/Simulated/SimulatedAccessibility.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "XCAF/XRunningApplicationsList.h"

using namespace ExecutorTest;
using namespace Platform;

namespace MenuActionTests
{

DesktopApplication AppInMenuAction(const QString& name, const QString& bundle)
{
    const QString folder = QDir::homePath() + QStringLiteral("/apps");
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name.toLower();
    TestSupport::WriteFile(path, "#!/bin/sh\n");
    DesktopApplication application;
    application.name = name;
    application.path = path;
    application.bundleIdentifier = bundle;
    return application;
}

DesktopMenuItem Item(const char* title, std::vector<DesktopMenuItem> items = {}, bool enabled = true)
{
    DesktopMenuItem item;
    item.title = QString::fromUtf8(title);
    item.items = std::move(items);
    item.enabled = enabled;
    return item;
}

// A pick-by-name window that records how it was opened and answers as the test says.
struct RecordingWindows : HEngineWindows
{
    struct Window : HSelectMenuByNameController
    {
        explicit Window(RecordingWindows& owner) : owner(owner) {}
        bool IsComplete() override { return owner.complete; }
        void ActionDestroyed() override { owner.destroyed = true; }
        bool Good() override { return owner.answer.has_value(); }
        QStringList AnswerMenuPath() override { return owner.answer.value_or(QStringList()); }
        QString AnswerText() override { return QStringLiteral("sea"); }
        RecordingWindows& owner;
    };
    QVResult<std::unique_ptr<HSelectMenuByNameController>>
    NewSelectMenuByNameWindow(const QList<QStringList>& shown, const QString& initialSearch,
                              ByNameWidth::Type width, bool sort, bool fullPath,
                              const QString& promptUID) override
    {
        paths = shown;
        opened = QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(initialSearch)
                     .arg(int(width))
                     .arg(sort)
                     .arg(fullPath)
                     .arg(promptUID);
        return std::unique_ptr<HSelectMenuByNameController>(std::make_unique<Window>(*this));
    }
    QList<QStringList> paths;
    QString opened;
    bool complete = false;
    bool destroyed = false;
    std::optional<QStringList> answer;
};

class MenuActionRun : public ExecutorFixture
{
protected:
    void SetUp() override
    {
        ExecutorFixture::SetUp();
        XDesktop::Install(mDesktop);
        Accessibility::Install(mElements);
        mEditor = mDesktop->Launch(AppInMenuAction(QStringLiteral("Editor"), QStringLiteral("org.example.Editor")));
        DesktopMenuItem created = Item("New");
        created.keyEquivalent = QStringLiteral("N");
        created.keyModifiers = 0x0900;
        mDesktop->SetMenuBar(mEditor, {Item("File", {created, Item("Revert", {}, false)}),
                                       Item("Format", {Item("Indent", {Item("More"), Item("Less")})})});
        mMail = mDesktop->LaunchInFront(AppInMenuAction(QStringLiteral("Mail"), QStringLiteral("org.example.Mail")));
        mDesktop->SetMenuBar(mMail, {Item("Message", {Item("Send")})});
        XRunningApplicationsList::Start();
    }
    void TearDown() override
    {
        ExecutorFixture::TearDown();
        XRunningApplicationsList::Stop();
        HEngineWindows::Install(nullptr);
        Accessibility::Install(nullptr);
        XDesktop::Install(nullptr);
    }

    // Runs the action; the execution's action result after it (its failure, if any).
    QString Run(std::unique_ptr<HBaseAction> action, const std::function<void()>& meanwhile = {})
    {
        QString result = QStringLiteral("(not run)");
        auto after = NewProbe();
        after->onDo = [&]
        {
            result = HExecuteActionListManager::ExecutingActionResult();
            mByNameText = HExecuteActionListManager::ExecutingSelectMenuByNameText();
        };
        auto list = std::make_shared<HActionList>();
        // Failing goes on to the probe, which reads the failure.
        action->SetStopOnFailure(0);
        list->AppendAction(std::move(action));
        list->AppendAction(std::make_unique<ScriptedAction>(after, Settings{}));
        ExecutorFixture::Run(list);
        EXPECT_TRUE(TickUntil(
            [&]
            {
                TestSupport::RunPendingEvents();
                if (meanwhile)
                    meanwhile();
                return !HExecuteActionListManager::IsExecuting();
            }));
        return result;
    }
    qint64 Front() const { return XRunningApplicationsList::GetApplication(1)->processIdentifier(); }
    std::unique_ptr<HBaseAction> SelectInEditor(const QVariantList& path)
    {
        return Load({{"MacroActionType", "SelectMenuItem"},
                     {"Menu", path},
                     {"TargetingType", "Specific"},
                     {"TargetApplication",
                      QVariantMap{{"Name", "Editor"}, {"BundleIdentifier", "org.example.Editor"}}}});
    }
    size_t Pressed(const QString& title) const
    {
        const auto log = mElements->EventLog();
        return size_t(std::count(log.begin(), log.end(), QStringLiteral("perform AXPress on ") + title));
    }

    std::shared_ptr<SimulatedDesktop> mDesktop = std::make_shared<SimulatedDesktop>();
    std::shared_ptr<SimulatedAccessibility> mElements = std::make_shared<SimulatedAccessibility>();
    qint64 mEditor = 0, mMail = 0;
    QString mByNameText;
};

TEST_F(MenuActionRun, SelectMenuItemFailsWithItsKeyAndCodeAndBringsTheFrontApplicationBack)
{
    const struct
    {
        QVariantList path;
        const char* failure;
    } cases[] = {
        {{"File", "New"}, "OK"},
        {{"File", "Revert"}, "Select Menu Item “File➤Revert” failed: the menu item is disabled (error -2)"},
        {{"File", "Open"}, "Select Menu Item “File➤Open” failed: Editor has no such menu item (error -2)"},
        {{"Format", "Indent", ""}, "OK"}, // shown: the menus stay open and Editor stays in front
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.failure);
        ASSERT_TRUE(mDesktop->ActivateApplication(mMail, false));
        TestSupport::RunPendingEvents();
        XRunningApplicationsList::UpdateNow();
        ASSERT_EQ(Front(), mMail);
        EXPECT_EQ(Run(SelectInEditor(c.path)), QString::fromUtf8(c.failure));
        XRunningApplicationsList::UpdateNow();
        const bool shown = c.path.last().toString().isEmpty();
        EXPECT_EQ(Front(), shown ? mEditor : mMail);
    }
    EXPECT_EQ(Pressed("New"), 1u);
    EXPECT_EQ(Pressed("Revert"), 0u);
    EXPECT_EQ(Pressed("Format"), 1u);
    EXPECT_EQ(Pressed("Indent"), 1u);

    // The chosen application's key equivalent, for the keystroke recorder.
    auto select = SelectInEditor({"File", "New"});
    uint32_t modifiers = 9;
    char16_t character = 0;
    EXPECT_TRUE(static_cast<ASelectMenuItem&>(*select).GetMenuKeyCommand(modifiers, character));
    EXPECT_EQ(character, u'N');
    EXPECT_EQ(modifiers, 0x0900u);
    auto front = Load({{"MacroActionType", "SelectMenuItem"}, {"Menu", QVariantList{"File", "New"}}});
    EXPECT_FALSE(static_cast<ASelectMenuItem&>(*front).GetMenuKeyCommand(modifiers, character))
        << "only a chosen application";
    EXPECT_EQ(modifiers, 0u);

    // A target that is not running, and no permission at all.
    auto absent = Load(
        {{"MacroActionType", "SelectMenuItem"},
         {"Menu", QVariantList{"File", "New"}},
         {"TargetingType", "Specific"},
         {"TargetApplication", QVariantMap{{"Name", "Absent"}, {"BundleIdentifier", "org.example.Absent"}}}});
    EXPECT_EQ(Run(std::move(absent)),
              QStringLiteral("Select Menu Item “File➤New” failed: Absent is not running (error -5620)"));
    mElements->SetEnabled(false);
    EXPECT_EQ(Run(SelectInEditor({"File", "New"})),
              QStringLiteral("Select Menu Item “File➤New” needs the accessibility permission (error -1)"));
    EXPECT_EQ(Run(Load({{"MacroActionType", "PressButton"}, {"ButtonName", "OK"}})),
              QStringLiteral("Press Button “OK” needs the accessibility permission"));
    EXPECT_EQ(Run(Load({{"MacroActionType", "SelectMenuByName"}})),
              QStringLiteral("Select Menu By Name needs the accessibility permission"));
}

TEST_F(MenuActionRun, SelectMenuByNameOffersEveryEnabledPathAndSelectsTheChoice)
{
    // Without a window to show, it says so.
    EXPECT_EQ(Run(Load({{"MacroActionType", "SelectMenuByName"}})),
              QStringLiteral("The Select Menu By Name window is not available on this system"));

    auto windows = std::make_shared<RecordingWindows>();
    HEngineWindows::Install(windows);
    const QVariantMap byName{
        {"MacroActionType", "SelectMenuByName"},
        {"PromptUID", "5A1E4B00-0000-4000-8000-0000000C0001"},
        {"InitialSearch", "In%Calculate%1+1%"},
        {"WindowWidth", "Narrow"},
        {"TargetingType", "Specific"},
        {"TargetApplication", QVariantMap{{"Name", "Editor"}, {"BundleIdentifier", "org.example.Editor"}}}};

    // Cancelled.
    EXPECT_EQ(Run(Load(byName), [&] { windows->complete = true; }),
              QStringLiteral("Select Menu By Name was cancelled"));
    EXPECT_EQ(windows->opened, QStringLiteral("In2 1 1 1 5A1E4B00-0000-4000-8000-0000000C0001"));
    const QList<QStringList> expected{
        {"File", "New"}, {"Format", "Indent", "More"}, {"Format", "Indent", "Less"}};
    EXPECT_EQ(windows->paths, expected) << "the disabled Revert is not offered";
    XRunningApplicationsList::UpdateNow();
    EXPECT_EQ(Front(), mMail) << "the application in front before comes back";

    windows->complete = false;
    // Chosen: pressed once the target is active, and the typed text is kept for the token.
    windows->answer = QStringList{"Format", "Indent", "Less"};
    EXPECT_EQ(Run(Load(byName), [&] { windows->complete = true; }), QStringLiteral("OK"));
    EXPECT_EQ(Pressed("Less"), 1u);
    EXPECT_EQ(mByNameText, QStringLiteral("sea"));

    // Chosen, but disabled meanwhile.
    windows->answer = QStringList{"File", "New"};
    windows->complete = false;
    windows->opened.clear();
    EXPECT_EQ(Run(Load(byName),
                  [&]
                  {
                      if (windows->complete || windows->opened.isEmpty())
                          return;
                      mDesktop->SetMenuBar(mEditor, {Item("File", {Item("New", {}, false)})});
                      windows->complete = true;
                  }),
              QStringLiteral("Select Menu By Name failed: the menu item “New” is disabled"));
    EXPECT_EQ(Pressed("New"), 0u);
}

TEST_F(MenuActionRun, PressButtonKeysAndDescriptions)
{
    const auto press = Load({{"MacroActionType", "PressButton"}});
    QVariantMap saved;
    press->SaveToDictionary(saved);
    EXPECT_EQ(saved, (QVariantMap{{"ButtonName", "Untitled"}}));
    const auto showMenu = Load({{"MacroActionType", "PressButton"},
                                {"ButtonName", "Actions"},
                                {"AXAction", "AXShowMenu"},
                                {"WaitForEnabledButton", true}});
    EXPECT_EQ(showMenu->GetActionDescriptionString(),
              QStringLiteral("Show Menu of Button “Actions” When Enabled"));
    EXPECT_TRUE(showMenu->HasTimeOut());
    EXPECT_EQ(showMenu->DefaultTimeOutPeriod(), 60.0);
    EXPECT_FALSE(press->HasTimeOut());
    EXPECT_EQ(APressButton::ActionToCodeName(QStringLiteral("AXDecrement")), QStringLiteral("Decrement"));
}

} // namespace MenuActionTests
