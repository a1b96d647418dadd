// The application switcher on the simulated desktop: opening and stepping by action, the keys and
// modifier changes read through the keyboard grab, marks carried out on commit, the options that
// change the list, and that the grab and the hot keys it turned off end with the panel.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include "Actions/Framework/HBaseAction.h"
#include "Actions/InterfaceControl/AProgramSwitcher.h"
#include "Defines/QVPreferences.h"
#include "Defines/QVSwitcherWindowKeys.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVMenuLoader.h"
#include "HIFramework/QVSelector.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/PSSwitcherApplicationList.h"
#include "MFramework/QVExcludedApplications.h"
#include "MFramework/ScreenInfo.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/XApplicationList.h"
#include "MFramework/XRecentApplicationsList.h"
#include "Platform/Clock.h"
#include "Platform/Folders.h"
#include "Platform/HotKeyRegistrar.h"
#include "Platform/KeyboardLayout.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "ProgramSwitcher/PSDisplayViewAdapter.h"
#include "ProgramSwitcher/PSHUDController.h"
#include "Themed/HUDPanel.h"
#include "Triggers/THotKeyTrigger.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "Triggers/THotKeyTriggerManager.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "XCAF/XRunningApplicationsList.h"
#include "LogTestSupport.h"
#include "TestSupport.h"

using Platform::DesktopApplication;
using Platform::GrabbedKey;

namespace
{

constexpr uint32_t kCommand = 0x100;
constexpr uint32_t kShift = 0x200;
constexpr uint32_t kOption = 0x800;
constexpr uint32_t kControl = 0x1000;

Platform::TestClock& Clock()
{
    return *std::dynamic_pointer_cast<Platform::TestClock>(Platform::Clock::Current());
}

class HotKeyRecorder final : public THotKeyTrigger
{
public:
    HotKeyRecorder(int* fired, uint32_t modifiers, uint32_t keyCode) : mFired(fired)
    {
        SetKeystroke(modifiers, keyCode);
        SetFireType(kHotKeyTriggerFirePressed);
    }
    void DoActionList(const QString&) override { ++*mFired; }

private:
    int* mFired;
};

// Four applications with desktop entries: Alpha, Mail, Safari and Files (the file manager) run,
// Mail in front and Safari used before it; Zed is installed and not running.
class ProgramSwitcher : public ::testing::Test
{
public:
    void SetUp() override
    {
        Platform::KeyboardLayout::Install(*Platform::FixedKeyboardLayout::Compile(QStringLiteral("us")));
        SystemDefinedKeys::ResetForTesting();
        Platform::XDesktop::Install(mDesktop);
        Platform::HotKeyRegistrar::Install(mRegistrar);
        QDir().mkpath(Folder());
        for (const char* name : {"Alpha", "Mail", "Safari", "Zed", "Files"})
            TestSupport::WriteFile(Path(name), QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true\n")
                                                   .arg(QString::fromLatin1(name))
                                                   .toUtf8());
        TestSupport::WriteFile(Platform::ConfigHomeFolder() + QStringLiteral("/mimeapps.list"),
                               "[Default Applications]\ninode/directory=qvswitchfiles.desktop\n");
        mFiles = mDesktop->Launch(App("Files"));
        mAlpha = mDesktop->Launch(App("Alpha"));
        mSafari = mDesktop->LaunchInFront(App("Safari"));
        mMail = mDesktop->LaunchInFront(App("Mail"));
        TTriggerManagerDomain::CreateTriggerManagers();
        XRunningApplicationsList::Start();
        XRunningApplicationsList::UpdateNow();
        QVExcludedApplications::ResetForTesting();
        QVSwitcherWindowKeys::ResetForTesting();
        Clock().Advance(100);
    }
    void TearDown() override
    {
        PSHUDController::CloseAllNow();
        Settle();
        for (auto& trigger : mTriggers)
            TTriggerManagerDomain::RemoveTrigger(trigger.get());
        mTriggers.clear();
        TTriggerManagerDomain::Terminate();
        XRunningApplicationsList::Stop();
        Platform::HotKeyRegistrar::Install(nullptr);
        Platform::XDesktop::Install(nullptr);
        Platform::KeyboardLayout::Install(nullptr);
        SystemDefinedKeys::ResetForTesting();
        QVExcludedApplications::ResetForTesting();
        QFile::remove(Platform::ConfigHomeFolder() + QStringLiteral("/mimeapps.list"));
        QDir(Folder()).removeRecursively();
    }

    static QString Folder() { return Platform::DataHomeFolder() + QStringLiteral("/applications"); }
    static QString Path(const char* name)
    {
        return Folder() + QStringLiteral("/qvswitch") + QString::fromLatin1(name).toLower() + QStringLiteral(".desktop");
    }
    static DesktopApplication App(const char* name)
    {
        DesktopApplication application;
        application.name = QString::fromLatin1(name);
        application.path = Path(name);
        application.bundleIdentifier = QStringLiteral("qvswitch") + QString::fromLatin1(name).toLower();
        return application;
    }

    std::unique_ptr<AProgramSwitcher> Action(const char* windowType = "IconGrid", QVariantMap keys = {})
    {
        keys.insert(QStringLiteral("MacroActionType"), QStringLiteral("ProgramSwitcher"));
        keys.insert(QStringLiteral("WindowType"), QString::fromLatin1(windowType));
        std::unique_ptr<HBaseAction> action = HBaseAction::CreateFromPropertyList(keys);
        return std::unique_ptr<AProgramSwitcher>(static_cast<AProgramSwitcher*>(action.release()));
    }
    static QString UUIDOf(const AProgramSwitcher& action)
    {
        return action.GetUUID().toString(QUuid::WithoutBraces).toUpper();
    }
    PSHUDController* Open(const AProgramSwitcher& action, uint32_t modifiers)
    {
        const QVResult<bool> opened = PSHUDController::TriggerFired(action, UUIDOf(action), modifiers);
        EXPECT_TRUE(opened && *opened);
        mOpened.push_back(PSHUDController::Current());
        return PSHUDController::Current();
    }
    // Runs what the panel's close and the fade queued.
    void Settle()
    {
        for (int i = 0; i < 100 && (!qvr::windowControllersWithClass(PSHUDController::staticMetaObject).empty() ||
                                    mDeleted.size() != mOpened.size());
             ++i)
        {
            Clock().Advance(0.01);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            mDeleted.clear();
            for (const QPointer<PSHUDController>& opened : mOpened)
                if (!opened)
                    mDeleted.push_back(opened);
        }
    }

    void Key(const QString& characters, uint32_t modifiers, bool repeat = false)
    {
        ASSERT_TRUE(mRegistrar->SendGrabbedKey(GrabbedKey{GrabbedKey::Press, characters, characters.toLower(),
                                                          modifiers, repeat}));
    }
    void Modifiers(uint32_t modifiers)
    {
        ASSERT_TRUE(mRegistrar->SendGrabbedKey(GrabbedKey{GrabbedKey::ModifiersChanged, {}, {}, modifiers, false}));
    }
    static QString Selected(PSHUDController& switcher)
    {
        return switcher.nameAtIndex(switcher.selectionIndex());
    }
    int IndexOf(PSHUDController& switcher, const char* name)
    {
        for (int i = 0; i < switcher.Count(); ++i)
            if (switcher.nameAtIndex(i) == QLatin1String(name))
                return i;
        return -1;
    }
    QStringList Names(PSHUDController& switcher)
    {
        QStringList names;
        for (int i = 0; i < switcher.Count(); ++i)
            names << switcher.nameAtIndex(i);
        return names;
    }
    std::vector<QString> LogSince(size_t start) const
    {
        std::vector<QString> lines;
        const std::vector<QString> log = mDesktop->EventLog();
        for (size_t i = start; i < log.size(); ++i)
            lines.push_back(log[i].section(QStringLiteral(": "), 1));
        return lines;
    }
    QString Activated(size_t start) const
    {
        for (const QString& line : LogSince(start))
            if (line.startsWith(QLatin1String("activate ")))
                return line.section(u' ', 1, 1);
        return QString();
    }

    std::shared_ptr<Platform::SimulatedDesktop> mDesktop = std::make_shared<Platform::SimulatedDesktop>();
    std::shared_ptr<Platform::SimulatedHotKeyRegistrar> mRegistrar =
        std::make_shared<Platform::SimulatedHotKeyRegistrar>();
    std::vector<std::unique_ptr<THotKeyTrigger>> mTriggers;
    std::vector<QPointer<PSHUDController>> mOpened, mDeleted;
    qint64 mFiles = 0, mAlpha = 0, mSafari = 0, mMail = 0;
};

TEST_F(ProgramSwitcher, OpensOnThePreviousApplicationWithTheKeyboardGrabbed)
{
    const auto action = Action();
    PSHUDController* switcher = Open(*action, kCommand);
    ASSERT_TRUE(switcher);
    EXPECT_EQ(Selected(*switcher), QStringLiteral("Safari"));
    EXPECT_EQ(switcher->keySource(), PSHUDController::KeySource::Grab);
    EXPECT_TRUE(mRegistrar->KeyboardGrabbed());
    EXPECT_EQ(switcher->trippedModifiers(), kCommand);
    EXPECT_TRUE(switcher->hudPanel()->isVisible());
    EXPECT_EQ(switcher->hudPanel()->level(), 25);
    EXPECT_EQ(switcher->hudPanel()->windowTitle(), QStringLiteral("Quavrel Application Switcher"));
}

// What a sequence of keys and modifier changes does, the trigger being Command-Tab.
struct Sequence
{
    const char* name;
    std::function<void(ProgramSwitcher&, PSHUDController&)> steps;
    // Offset of the selection from where it opened, when still open; once closed, the
    // application brought forward: a name, or "+1" for the one after where it opened.
    bool open;
    int moved;
    const char* activated;
};

void PrintTo(const Sequence& c, std::ostream* os)
{
    *os << c.name;
}

class ProgramSwitcherSequence : public ProgramSwitcher, public ::testing::WithParamInterface<Sequence>
{
};

TEST_P(ProgramSwitcherSequence, MovesAndCommits)
{
    const Sequence& c = GetParam();
    const auto action = Action();
    PSHUDController* switcher = Open(*action, kCommand);
    ASSERT_TRUE(switcher);
    const int start = switcher->selectionIndex();
    const QString next = switcher->nameAtIndex((start + 1) % switcher->Count());
    const size_t log = mDesktop->EventLog().size();
    QPointer<PSHUDController> guard(switcher);
    c.steps(*this, *switcher);
    if (c.open)
    {
        ASSERT_TRUE(guard);
        EXPECT_FALSE(switcher->hudPanel()->IsClosing());
        const int count = switcher->Count();
        EXPECT_EQ(switcher->selectionIndex(), ((start + c.moved) % count + count) % count);
        EXPECT_EQ(Activated(log), QString());
        return;
    }
    Settle();
    EXPECT_FALSE(guard);
    EXPECT_EQ(Activated(log), c.activated == std::string("+1") ? next : QString::fromLatin1(c.activated));
    EXPECT_FALSE(mRegistrar->KeyboardGrabbed());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ProgramSwitcherSequence,
    ::testing::Values(
        Sequence{"TabAdvances", [](auto& t, auto&) { t.Key("\t", kCommand); }, true, 1, ""},
        Sequence{"ShiftTabRetreats", [](auto& t, auto&) { t.Key("\t", kCommand | kShift); }, true, -1, ""},
        Sequence{"ShiftDownRetreats", [](auto& t, auto&) { t.Modifiers(kCommand | kShift); }, true, -1, ""},
        Sequence{"OptionDownChangesNothing", [](auto& t, auto&) { t.Modifiers(kCommand | kOption); }, true, 0, ""},
        Sequence{"ReleasingCommandCommits", [](auto& t, auto&) { t.Modifiers(0); }, false, 0, "Safari"},
        Sequence{"AddingControlCommits", [](auto& t, auto&) { t.Modifiers(kCommand | kControl); }, false, 0,
                 "Safari"},
        Sequence{"TabThenRelease",
                 [](auto& t, auto&)
                 {
                     t.Key("\t", kCommand);
                     t.Modifiers(0);
                 },
                 false, 0, "+1"},
        Sequence{"ReturnCommits", [](auto& t, auto&) { t.Key("\r", kCommand); }, false, 0, "Safari"},
        // Closing without a commit gives the front back to the program that had it.
        Sequence{"EscapeClosesWithoutSwitching", [](auto& t, auto&) { t.Key(QString(QChar(27)), kCommand); }, false,
                 0, "Mail"},
        Sequence{"CommandWCloses", [](auto& t, auto&) { t.Key("w", kCommand); }, false, 0, "Mail"},
        Sequence{"SameActionAgainAdvances", [](auto&, auto& s) { s.TriggerFired(); }, true, 1, ""},
        Sequence{"ArrowRightAdvances", [](auto& t, auto&) { t.Key(QString(QChar(0xF703)), kCommand); }, true, 1, ""},
        Sequence{"HeldTabRepeats",
                 [](auto& t, auto&)
                 {
                     t.Key("\t", kCommand);
                     t.Key("\t", kCommand, true);
                 },
                 true, 2, ""},
        Sequence{"DigitSelectsInIconArrays", [](auto& t, auto&) { t.Key("1", kCommand); }, true, -1, ""}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

TEST_F(ProgramSwitcher, ADigitSelectsThatItem)
{
    const auto action = Action();
    PSHUDController* switcher = Open(*action, kCommand);
    Key("1", kCommand);
    EXPECT_EQ(switcher->selectionIndex(), 0);
    Key("3", kCommand);
    EXPECT_EQ(switcher->selectionIndex(), 2);
    Key("9", kCommand);
    EXPECT_EQ(switcher->selectionIndex(), 2) << "no ninth item";
}

TEST_F(ProgramSwitcher, WithoutModifiersAnyModifierButShiftOrOptionCommits)
{
    struct Case
    {
        uint32_t pressed;
        bool commits;
    };
    for (const Case c : {Case{kShift, false}, Case{kOption, false}, Case{kControl, true}, Case{kCommand, true}})
    {
        SCOPED_TRACE(c.pressed);
        const auto action = Action();
        PSHUDController* switcher = Open(*action, 0);
        QPointer<PSHUDController> guard(switcher);
        Modifiers(c.pressed);
        EXPECT_EQ(switcher->hudPanel()->IsClosing(), c.commits);
        PSHUDController::CloseAllNow();
        Settle();
        EXPECT_FALSE(guard);
    }
}

TEST_F(ProgramSwitcher, OptionAtCommitInvertsReopenWindows)
{
    ScopedLogPreferences logging({{QStringLiteral("Debug"), QStringLiteral("Activate")}});
    for (const bool withOption : {false, true})
    {
        SCOPED_TRACE(withOption);
        const auto action = Action();
        Open(*action, kCommand);
        if (withOption)
            Modifiers(kCommand | kOption);
        Modifiers(withOption ? kOption : 0);
        Settle();
    }
    QStringList switches;
    for (const QString& line : ScopedLogPreferences::Lines())
        if (line.contains(QLatin1String("Switch to Safari")))
            switches << line.section(QStringLiteral("reopen "), 1);
    EXPECT_EQ(switches, (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
}

TEST_F(ProgramSwitcher, AnotherSwitcherActionReplacesTheOpenOne)
{
    const auto first = Action();
    const auto second = Action("VerticalList");
    PSHUDController* one = Open(*first, kCommand);
    QPointer<PSHUDController> guard(one);
    const QVResult<bool> again = PSHUDController::TriggerFired(*first, UUIDOf(*first), kCommand);
    ASSERT_TRUE(again);
    EXPECT_FALSE(*again) << "the same action steps the open switcher";
    PSHUDController* two = Open(*second, kCommand);
    ASSERT_TRUE(two);
    EXPECT_NE(one, two);
    EXPECT_TRUE(!guard || one->hudPanel()->IsClosing()) << "the first fades";
    EXPECT_EQ(PSHUDController::Current(), two);
    EXPECT_TRUE(two->content()->isIconArray());
    EXPECT_EQ(two->content()->iconarray(), two->verticalView());
    EXPECT_TRUE(mRegistrar->KeyboardGrabbed()) << "the new one holds the keyboard";
}

// Marks and what the commit (without switching) then does to the applications; %1 is
// Safari's process, the one selected.
struct MarkCase
{
    const char* name;
    std::vector<std::pair<const char*, bool>> keys; // key, held (repeat)
    std::vector<const char*> expected;
};

void PrintTo(const MarkCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgramSwitcherMarks : public ProgramSwitcher, public ::testing::WithParamInterface<MarkCase>
{
};

TEST_P(ProgramSwitcherMarks, AreCarriedOutOnCommit)
{
    const MarkCase& c = GetParam();
    const auto action = Action();
    PSHUDController* switcher = Open(*action, kCommand);
    ASSERT_EQ(Selected(*switcher), QStringLiteral("Safari"));
    for (const auto& [key, held] : c.keys)
        Key(QString::fromLatin1(key), kCommand, held);
    const size_t start = mDesktop->EventLog().size();
    switcher->CommitChangesAndCloseAndDontSwitch();
    Settle();
    std::vector<QString> changes;
    for (const QString& line : LogSince(start))
        if (!line.startsWith(QLatin1String("activate")) && !line.startsWith(QLatin1String("front")))
            changes.push_back(line);
    std::vector<QString> expected;
    for (const char* line : c.expected)
        expected.push_back(QString::fromLatin1(line).arg(mSafari));
    EXPECT_EQ(changes, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Marks, ProgramSwitcherMarks,
    ::testing::Values(MarkCase{"QuitKey", {{"q", false}}, {"quit Safari (%1)"}},
                      MarkCase{"HeldQuitKeyTogglesOnce", {{"q", false}, {"q", true}, {"q", true}}, {"quit Safari (%1)"}},
                      MarkCase{"QuitTwiceUnmarks", {{"q", false}, {"q", false}}, {}},
                      MarkCase{"LaunchAloneOnARunningOneDoesNothing", {{"l", false}}, {}},
                      MarkCase{"HideKey", {{"h", false}}, {"hide Safari (%1)"}},
                      MarkCase{"ForceQuitNeedsTwoPresses", {{"k", false}}, {}},
                      MarkCase{"ForceQuitConfirmed", {{"k", false}, {"k", false}},
                               {"force terminate (%1)", "quit Safari (%1)"}}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

TEST_F(ProgramSwitcher, QuitThenLaunchRelaunches)
{
    const auto action = Action();
    PSHUDController* switcher = Open(*action, kCommand);
    Key("q", kCommand);
    Key("l", kCommand);
    EXPECT_TRUE(switcher->stopAtIndex(switcher->selectionIndex()));
    EXPECT_TRUE(switcher->startAtIndex(switcher->selectionIndex()));
}

TEST_F(ProgramSwitcher, ForceQuitAsksThenMarksAndAsksAgainElsewhere)
{
    const auto action = Action();
    PSHUDController* switcher = Open(*action, kCommand);
    const int safari = switcher->selectionIndex();
    Key("k", kCommand);
    EXPECT_EQ(switcher->lastForceQuitIndex(), safari) << "the question badge";
    EXPECT_FALSE(switcher->killAtIndex(safari));
    Key("k", kCommand);
    EXPECT_TRUE(switcher->killAtIndex(safari));
    EXPECT_EQ(switcher->lastForceQuitIndex(), -1);
    Key("\t", kCommand);
    Key("k", kCommand);
    EXPECT_EQ(switcher->lastForceQuitIndex(), switcher->selectionIndex()) << "asks again on another item";
    Key("\t", kCommand);
    EXPECT_EQ(switcher->lastForceQuitIndex(), -1) << "any other key removes the badge";
}

TEST_F(ProgramSwitcher, CoverFlowTypesLettersAheadAndDigitsDoNotSelect)
{
    const auto action = Action("CoverFlow");
    PSHUDController* switcher = Open(*action, kCommand);
    ASSERT_TRUE(switcher->content()->isCoverFlow());
    const size_t start = mDesktop->EventLog().size();
    Key("a", kCommand);
    EXPECT_EQ(Selected(*switcher), QStringLiteral("Alpha"));
    EXPECT_EQ(switcher->typeAheadText(), QStringLiteral("a"));
    Key("q", kCommand);
    EXPECT_FALSE(switcher->stopAtIndex(switcher->selectionIndex())) << "letters are no commands here";
    Key("\t", kCommand);
    EXPECT_EQ(switcher->typeAheadText(), QString());
    const int before = switcher->selectionIndex();
    Key("1", kCommand);
    EXPECT_TRUE(switcher->selectionIndex() == before || switcher->typeAheadText() == QStringLiteral("1"));
    EXPECT_EQ(LogSince(start), std::vector<QString>{}) << "no application changed";
    // Images are made only for the items the strip shows.
    EXPECT_TRUE(switcher->coverFlowView()->count() > 0);
}

TEST_F(ProgramSwitcher, OptionsChangeTheListAndAreRemembered)
{
    XApplicationList excluded;
    excluded.Append(XApplicationIdentifier(Path("Alpha")));
    QVPreferences::Set(QVPreferences::kExcludedApplicationsID, QVariant(excluded.CopyToPropertyList()));
    QVExcludedApplications::ResetForTesting();
    {
        const auto action = Action();
        PSHUDController* switcher = Open(*action, kCommand);
        EXPECT_EQ(IndexOf(*switcher, "Alpha"), -1);
        Key("e", kCommand);
        EXPECT_TRUE(switcher->showExcluded());
        EXPECT_NE(IndexOf(*switcher, "Alpha"), -1) << Names(*switcher).join(u',').toStdString();
        EXPECT_EQ(Selected(*switcher), QStringLiteral("Safari")) << "the selection stays on its application";
        Key(QString(QChar(27)), kCommand);
        Settle();
    }
    EXPECT_TRUE(QVPreferences::Get(QVPreferences::kProgramSwitcherShowExcludedID));
    const auto action = Action();
    PSHUDController* switcher = Open(*action, kCommand);
    EXPECT_TRUE(switcher->showExcluded()) << "remembered";
    EXPECT_NE(IndexOf(*switcher, "Alpha"), -1);
    QVPreferences::SetBoolean(QVPreferences::kProgramSwitcherShowExcludedID, false);
}

TEST_F(ProgramSwitcher, RecentApplicationsAddAtMostTwenty)
{
    for (int i = 0; i < 25; ++i)
    {
        const QString name = QStringLiteral("Recent%1").arg(i);
        const QString path = Folder() + QStringLiteral("/qvrecent%1.desktop").arg(i);
        TestSupport::WriteFile(path, QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true\n").arg(name).toUtf8());
        DesktopApplication application;
        application.name = name;
        application.path = path;
        application.bundleIdentifier = QStringLiteral("qvrecent%1").arg(i);
        const qint64 pid = mDesktop->Launch(application);
        XRunningApplicationsList::UpdateNow();
        mDesktop->Quit(pid);
        XRunningApplicationsList::UpdateNow();
    }
    const auto action = Action();
    PSHUDController* switcher = Open(*action, kCommand);
    const int running = switcher->Count();
    Key("j", kCommand);
    EXPECT_TRUE(switcher->showRecent());
    EXPECT_EQ(switcher->Count(), running + 20);
    EXPECT_TRUE(QVPreferences::Get(QVPreferences::kProgramSwitcherShowRecentID));
    Key("j", kCommand);
    EXPECT_EQ(switcher->Count(), running);
}

TEST_F(ProgramSwitcher, EveryApplicationExcludedLeavesTheFileManagerAlone)
{
    XApplicationList excluded;
    for (const char* name : {"Alpha", "Mail", "Safari", "Files"})
        excluded.Append(XApplicationIdentifier(Path(name)));
    QVPreferences::Set(QVPreferences::kExcludedApplicationsID, QVariant(excluded.CopyToPropertyList()));
    QVExcludedApplications::ResetForTesting();
    const auto action = Action();
    PSHUDController* switcher = Open(*action, kCommand);
    EXPECT_EQ(Names(*switcher), QStringList{QStringLiteral("Files")});
}

TEST_F(ProgramSwitcher, HotKeysOfTheCommandKeysAreOffWhileOpen)
{
    int fired = 0;
    constexpr uint32_t kQ = 12;
    mTriggers.push_back(std::make_unique<HotKeyRecorder>(&fired, kCommand, kQ));
    TTriggerManagerDomain::InsertTrigger(mTriggers.back().get());
    mTriggers.back()->Register();
    ASSERT_TRUE(mRegistrar->IsRegistered(kCommand, kQ));
    const auto action = Action();
    PSHUDController* switcher = Open(*action, kCommand);
    EXPECT_FALSE(mRegistrar->IsRegistered(kCommand, kQ));
    EXPECT_FALSE(mRegistrar->Press(kCommand, kQ)) << "Command-Q does not fire while open";
    EXPECT_FALSE(switcher->reenableKeys().empty());
    Key(QString(QChar(27)), kCommand);
    Settle();
    EXPECT_TRUE(mRegistrar->IsRegistered(kCommand, kQ)) << "back once it closed";
    EXPECT_EQ(fired, 0);
}

TEST_F(ProgramSwitcher, NothingOutlivesTheControllerDestroyedMidFade)
{
    int fired = 0;
    constexpr uint32_t kQ = 12;
    mTriggers.push_back(std::make_unique<HotKeyRecorder>(&fired, kCommand, kQ));
    TTriggerManagerDomain::InsertTrigger(mTriggers.back().get());
    mTriggers.back()->Register();
    const auto action = Action();
    PSHUDController* switcher = Open(*action, kCommand);
    switcher->CloseWindow();
    ASSERT_TRUE(switcher->hudPanel()->IsClosing());
    qvr::removeWindowController(switcher);
    Settle();
    EXPECT_FALSE(mRegistrar->KeyboardGrabbed());
    EXPECT_TRUE(mRegistrar->IsRegistered(kCommand, kQ));
    // Another client may now take the keyboard.
    auto other = mRegistrar->GrabKeyboard([](const GrabbedKey&) {});
    EXPECT_TRUE(other);
}

TEST_F(ProgramSwitcher, ARefusedGrabRetriesThenReadsKeysFromTheWindow)
{
    mRegistrar->RefuseKeyboardGrabs(true);
    const auto action = Action();
    PSHUDController* switcher = Open(*action, kCommand);
    EXPECT_EQ(switcher->keySource(), PSHUDController::KeySource::Focus);
    Clock().Advance(0.1);
    mRegistrar->RefuseKeyboardGrabs(false);
    Clock().Advance(0.03);
    EXPECT_EQ(switcher->keySource(), PSHUDController::KeySource::Grab) << "a retry within 200 ms succeeds";
    PSHUDController::CloseAllNow();
    Settle();

    mRegistrar->RefuseKeyboardGrabs(true);
    PSHUDController* second = Open(*action, kCommand);
    Clock().Advance(0.25);
    mRegistrar->RefuseKeyboardGrabs(false);
    Clock().Advance(0.1);
    EXPECT_EQ(second->keySource(), PSHUDController::KeySource::Focus) << "no retries after 200 ms";
    EXPECT_FALSE(mRegistrar->KeyboardGrabbed());
}

TEST_F(ProgramSwitcher, WithoutAGrabKeysComeFromTheWindow)
{
    Platform::HotKeyRegistrar::Install(nullptr);
    const auto action = Action();
    PSHUDController* switcher = Open(*action, kCommand);
    ASSERT_EQ(switcher->keySource(), PSHUDController::KeySource::Focus);
    QPointer<PSHUDController> guard(switcher);
    const int start = switcher->selectionIndex();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier, QStringLiteral("\t"));
    QCoreApplication::sendEvent(switcher->hudPanel(), &tab);
    EXPECT_EQ(switcher->selectionIndex(), (start + 1) % switcher->Count());
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier);
    QCoreApplication::sendEvent(switcher->hudPanel(), &shift);
    EXPECT_EQ(switcher->selectionIndex(), start) << "Shift added to the trigger's Command goes back one";
    const QString chosen = Selected(*switcher);
    const size_t log = mDesktop->EventLog().size();
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    QCoreApplication::sendEvent(switcher->hudPanel(), &release);
    Settle();
    EXPECT_FALSE(guard);
    EXPECT_EQ(Activated(log), chosen);
}

TEST_F(ProgramSwitcher, ALongPressOpensTheMenuWhoseItemsMark)
{
    QVPreferences::SetBoolean(QVPreferences::kProgramSwitcherReopenWindowsID, true);
    const auto action = Action();
    PSHUDController* switcher = Open(*action, kCommand);
    IconArrayBase* grid = switcher->iconGridView();
    const int safari = switcher->selectionIndex();
    const QRectF cell = grid->ItemRect(safari);
    const QPointF at(cell.center().x(), grid->bounds().height() - cell.center().y());
    QMouseEvent press(QEvent::MouseButtonPress, at, grid->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &press);
    EXPECT_FALSE(switcher->contextualMenu()) << "not before the press has lasted";
    Clock().Advance(IconArrayBase::kMenuPressSeconds + 0.01);
    PerformCoalesced::WaitForQueue();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return switcher->contextualMenu() != nullptr; }));
    QVMenu* menu = switcher->contextualMenu();
    ASSERT_TRUE(menu);
    QMouseEvent release(QEvent::MouseButtonRelease, at, grid->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &release);
    EXPECT_FALSE(switcher->hudPanel()->IsClosing()) << "the release after the menu chooses nothing";

    std::map<QString, QVMenuItem*> items;
    for (QVMenuItem* item : menu->items())
        items[item->title()] = item;
    ASSERT_TRUE(items.count(QStringLiteral("Safari"))) << "the application's name heads the menu";
    ASSERT_TRUE(items.count(QStringLiteral("Hide")));
    ASSERT_TRUE(items.count(QStringLiteral("Switch")));
    ASSERT_TRUE(items.count(QStringLiteral("Reopen Windows")));
    EXPECT_EQ(items[QStringLiteral("Reopen Windows")]->state(), QVMenuItem::OnState);
    EXPECT_EQ(items[QStringLiteral("Show Recent Applications")]->state(), QVMenuItem::OffState);
    EXPECT_TRUE(QVMenu::ValidateItem(items[QStringLiteral("Quit and Relaunch")]));
    items[QStringLiteral("Quit and Relaunch")]->trigger();
    EXPECT_TRUE(switcher->stopAtIndex(safari));
    EXPECT_TRUE(switcher->startAtIndex(safari));
    QVPreferences::SetBoolean(QVPreferences::kProgramSwitcherReopenWindowsID, false);
}

TEST_F(ProgramSwitcher, LocalFilesDroppedOnAnIconOpenWithThatApplication)
{
    const auto action = Action();
    PSHUDController* switcher = Open(*action, kCommand);
    const int alpha = IndexOf(*switcher, "Alpha");
    ASSERT_GE(alpha, 0);
    const size_t start = mDesktop->EventLog().size();
    QPointer<PSHUDController> guard(switcher);
    IconArrayBase* grid = switcher->iconGridView();
    const QRectF cell = grid->ItemRect(alpha);
    const QPoint at(int(cell.center().x()), int(grid->bounds().height() - cell.center().y()));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")), QUrl(QStringLiteral("https://example.com/b")),
                   QUrl::fromLocalFile(QStringLiteral("/tmp/c d.txt"))});
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &move);
    ASSERT_TRUE(move.isAccepted()) << "an unmarked application takes files";
    EXPECT_EQ(switcher->selectionIndex(), alpha);
    QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &drop);
    ASSERT_TRUE(drop.isAccepted());
    Settle();
    EXPECT_FALSE(guard);
    std::vector<QString> opened;
    for (const QString& line : LogSince(start))
        if (line.startsWith(QLatin1String("open ")))
            opened.push_back(line);
    EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("open /tmp/a.txt /tmp/c d.txt with qvswitchalpha.desktop")})
        << "only local files reach the application";
}

TEST(ProgramSwitcherMenus, EveryItemNamesAnActionOfTheSwitcher)
{
    for (const char* name : {"PSContextualMenu", "PSCFContextualMenu"})
    {
        SCOPED_TRACE(name);
        const QByteArray json = QVMenuLoader::Read(QString::fromLatin1(name));
        ASSERT_FALSE(json.isEmpty());
        EXPECT_EQ(QVMenuLoader::Lint(QString::fromLatin1(name), json,
                                     [](const QByteArray& action)
                                     { return QVSelector::FindInClass(&PSHUDController::staticMetaObject, action).isValid(); }),
                  QStringList());
    }
}

TEST_F(ProgramSwitcher, PanelSitsAtSeventyPercentOfTheScreenHeight)
{
    const auto action = Action();
    PSHUDController* switcher = Open(*action, kCommand);
    const QRectF frame = switcher->hudPanel()->frame();
    const std::vector<ScreenInfo::Display> screens = ScreenInfo::AllScreens();
    ASSERT_FALSE(screens.empty());
    const QRectF visible = qvr::ScreenVisibleFrame(screens.front()).adjusted(10, 10, -10, -10);
    EXPECT_NEAR(frame.center().x(), visible.x() + visible.width() / 2, 1);
    EXPECT_NEAR(frame.center().y(), visible.y() + visible.height() * 0.7, 1);
}

} // namespace
