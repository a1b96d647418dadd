// The folder, USB device and application trigger panes as a user meets them: the editor started
// on a macro file in the edit state, launching its engine; a macro chosen with clicks from another
// X client, its trigger's pop-up opened with a click and an item chosen from the keyboard, a file
// dropped into the watched folder running the macro in the engine; the USB name field focused with
// a click, a device notice posted on the session bus (as the engine's device monitor posts it)
// teaching the name, and the same notice ignored while another program (Qt, then GTK) is in
// front; an application trigger made to repeat while a test program (Qt, then GTK) runs, the
// interval typed into the field the choice focuses, and the engine running the macro every few
// seconds once the program starts; the MIDI, device key and gesture panes read by a screen reader
// and driven from the keyboard. What the editor saved is read back from the file with plistlib
// after each step.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include "AccessibleTestApplication.h"
#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "Macros/MMacroPreferenceFile.h"
#include "MFramework/XAXApplicationElement.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "Platform/DesktopEntries.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "Triggers/TApplicationTrigger.h"
#include "Triggers/TFolderTrigger.h"
#include "Triggers/TGestureTrigger.h"
#include "Triggers/TMIDITrigger.h"
#include "Triggers/TUSBDeviceTrigger.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace DeviceTriggerPaneRunTests
{
using TestSupport::RunMainLoopUntil;

// The first trigger of each macro as plistlib reads the saved file, by macro name, as JSON.
const char kDevRunReadTriggers[] = R"PY(
import json, plistlib, sys
with open(sys.argv[1], "rb") as f:
    root = plistlib.load(f)
print(json.dumps({m["Name"]: m["Triggers"][0] for g in root["MacroGroups"] for m in g.get("Macros", [])
                  if m.get("Triggers")}, default=str))
)PY";

QJsonObject DevRunSaved(const QString& macro)
{
    const TestSupport::OutsideRun read = TestSupport::RunPython(kDevRunReadTriggers, {MMacroPreferenceFile::MacroFilePath()});
    return read.exitCode == 0 ? QJsonDocument::fromJson(read.output.toUtf8()).object().value(macro).toObject()
                              : QJsonObject();
}

template <typename Check>
::testing::AssertionResult DevRunSavedUntil(const QString& macro, Check check)
{
    QJsonObject saved;
    if (RunMainLoopUntil([&] { return check(saved = DevRunSaved(macro)); }, 20))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the file holds " << QJsonDocument(saved).toJson(QJsonDocument::Compact).toStdString();
}

::testing::AssertionResult DevRunXdotool(const QString& display, const QStringList& arguments)
{
    const TestSupport::OutsideRun run = TestSupport::RunOnDisplay(display, TestSupport::OutsideProgram("xdotool"), arguments);
    if (run.exitCode != 0)
        return ::testing::AssertionFailure() << "xdotool: " << run.output.toStdString();
    return ::testing::AssertionSuccess();
}

QVariantMap DevRunMacro(int n, const QString& name, const QVariant& trigger)
{
    return {{u"UID"_qs, QStringLiteral("0E1D7A11-0000-4000-8000-0000000020B%1").arg(n)},
            {u"Name"_qs, name},
            {u"CreationDate"_qs, 788000000.0},
            {u"Triggers"_qs, QVariantList{trigger}},
            {u"Actions"_qs, QVariantList{QVariantMap{{u"MacroActionType"_qs, u"Comment"_qs},
                                                      {u"ActionUID"_qs, 2000 + n},
                                                      {u"Title"_qs, u"Step of "_qs + name},
                                                      {u"Text"_qs, QString()}}}}};
}

class DeviceTriggerPaneRun : public TestSupport::ScreenReaderRealRun
{
protected:
    void SetUp() override
    {
        ScreenReaderRealRun::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;

        mInbox = TestSupport::TestRoot() + u"/Inbox"_qs;
        ASSERT_TRUE(QDir().mkpath(mInbox));
        TFolderTrigger folder;
        folder.GetInterest().SetPath(mInbox);
        folder.GetInterest().mObserveWhen = kDirectoryMonitorObserveWhenImmediate;
        // Each application trigger names a test program's executable as its process shows it.
        QVariantList macros;
        for (const TestSupport::AccessibleToolkit toolkit : {TestSupport::AccessibleToolkit::Qt, TestSupport::AccessibleToolkit::Gtk})
        {
            TApplicationTrigger application;
            ApplicationTarget target;
            target.SetKind(kApplicationTargetSpecific);
            target.SetTargetApplication(IdentityOf(toolkit));
            application.SetTarget(target);
            application.SetFireType(kApplicationTriggerFireLaunch);
            // Shown in seconds, as the typed interval is meant.
            application.SetRepeatTime(7);
            macros << DevRunMacro(3 + int(toolkit), RepeatingMacro(toolkit), application.CopyToPropertyList());
        }
        // The panes that learn from the input, for a screen reader and the keyboard.
        TGestureTrigger gesture;
        gesture.SetGesture(u"←↑"_qs);
        gesture.SetRequirement(GestureRequirement::kNothing, 0, 0);
        QVariantMap pad{{u"MacroTriggerType"_qs, u"HID"_qs},        {u"ElementName"_qs, u"Pad Button 3"_qs},
                        {u"ElementShortName"_qs, u"Button 3"_qs},   {u"ElementVendorID"_qs, qint64(0x1234)},
                        {u"ElementProductID"_qs, qint64(0x5678)},   {u"ElementDeviceUsagePage"_qs, qint64(1)},
                        {u"ElementDeviceUsage"_qs, qint64(5)},      {u"ElementUsagePage"_qs, qint64(9)},
                        {u"ElementUsage"_qs, qint64(3)},            {u"ElementCookie"_qs, qint64(0x122)},
                        {u"ElementValue"_qs, qint64(1)},            {u"UseModifiers"_qs, false}};
        macros << DevRunMacro(5, u"Play Note"_qs, TMIDITrigger().CopyToPropertyList())
               << DevRunMacro(6, u"Press Pad"_qs, pad) << DevRunMacro(7, u"Draw Sign"_qs, gesture.CopyToPropertyList());
        TUSBDeviceTrigger usb;
        usb.mTargetType = TNamedThingTrigger::kTargetContaining;
        usb.mName = u"Old"_qs;
        const QVariantMap root{
            {u"MacroGroups"_qs,
             QVariantList{QVariantMap{{u"UID"_qs, u"0E1D7A11-0000-4000-8000-000000002001"_qs},
                                      {u"Name"_qs, u"Devices"_qs},
                                      {u"CreationDate"_qs, 788000000.0},
                                      {u"Macros"_qs, QVariantList{DevRunMacro(1, u"Watch Inbox"_qs, folder.CopyToPropertyList()),
                                                                  DevRunMacro(2, u"Plug Key"_qs, usb.CopyToPropertyList())} +
                                                                      macros}}}},
            {u"FavoriteActions"_qs, QVariantList()},
            {u"MacroDefaultsVersion"_qs, 102},
            {u"MacroPreferencesVersion"_qs, 102},
            {u"PreferenceSavedDate"_qs, u"2026_12_01"_qs},
            {u"PreferenceSaveUUID"_qs, u"0E1D7A11-0000-4000-8000-00000000F201"_qs},
            {u"Version"_qs, u"1.0"_qs}};
        const QVResult<QByteArray> data = PlistToData(QVariant(root), PlistFormat::Binary);
        ASSERT_TRUE(data);
        const QString written = TestSupport::TestRoot() + u"/device-panes.plist"_qs;
        ASSERT_TRUE(TestSupport::WriteFile(written, *data));

        QVPreferences::SetBoolean(QVPreferences::kMacroWindowEditStateID, true);
        ASSERT_TRUE(TestSupport::StartEditorOnX11(mEditor, {.path = written}));
        ASSERT_TRUE(mEditor.WaitUntilLaunched()) << TestSupport::EditorLogLines().join(u'\n').right(4000).toStdString();
        mPid = mEditor.Process().processId();
        qint64 engine = 0;
        ASSERT_TRUE(mEditor.WaitForEngine(engine));
        ASSERT_TRUE(TestSupport::ChooseInEditorWindow(mDisplay, mPid, u"Devices"_qs));
    }

    void TearDown() override
    {
        ScreenReaderRealRun::TearDown();
        QVPreferences::Remove(QVPreferences::kMacroWindowEditStateID);
    }

    // Waits for the control named `title` and clicks it from another X client.
    ::testing::AssertionResult Click(const QString& title)
    {
        std::optional<XAXUIElement> element;
        if (!RunMainLoopUntil([&] { return (element = TestSupport::ElementTitled(mPid, title)).has_value(); }, 20))
            return ::testing::AssertionFailure() << "nothing named " << title.toStdString() << " shows";
        return TestSupport::ClickOnElement(mDisplay, *element);
    }
    // Opens the pop-up named `title` with a click and chooses the item `downs` Down presses away.
    ::testing::AssertionResult ChooseFromKeyboard(const QString& title, int downs)
    {
        if (::testing::AssertionResult clicked = Click(title); !clicked)
            return clicked;
        QStringList keys{u"key"_qs, u"--delay"_qs, u"100"_qs};
        for (int i = 0; i < downs; ++i)
            keys << u"Down"_qs;
        keys << u"Return"_qs;
        return DevRunXdotool(mDisplay, keys);
    }
    ::testing::AssertionResult ActivateWindow(const QString& namePattern)
    {
        return DevRunXdotool(mDisplay, {u"search"_qs, u"--sync"_qs, u"--onlyvisible"_qs, u"--name"_qs, namePattern,
                                        u"windowactivate"_qs, u"--sync"_qs});
    }
    // Whether the control named `title` holds the keyboard focus, as a screen reader is told.
    bool Focused(const QString& title) const
    {
        const std::optional<XAXUIElement> element = TestSupport::ElementTitled(mPid, title);
        return element && element->CopyAttributeValueAsBoolean(u"AXFocused"_qs).value_or(false);
    }
    static void PostDevice(const QString& name)
    {
        XNotificationCenter::PostNotification(u"QV_USBDeviceChange"_qs,
                                              QVariantMap{{u"Name"_qs, name}, {u"Attached"_qs, true}});
    }

    // The test program as the application menu names it while it runs: its executable, and for the
    // GTK program's interpreter the desktop entry the desktop describes its windows by.
    static XApplicationIdentifier IdentityOf(TestSupport::AccessibleToolkit toolkit)
    {
        const QString executable = TestSupport::AccessibleTestExecutable(toolkit);
        if (toolkit == TestSupport::AccessibleToolkit::Gtk)
            if (const auto entry = Platform::DesktopEntries::Installed().Find({}, {}, executable, {executable}))
                return XApplicationIdentifier(QVariant(QVariantMap{
                    {u"BundleIdentifier"_qs, entry->id}, {u"Name"_qs, entry->name}, {u"NewFile"_qs, executable}}));
        return XApplicationIdentifier(executable);
    }
    static QString RepeatingMacro(TestSupport::AccessibleToolkit toolkit)
    {
        return u"While "_qs + QString::fromLatin1(TestSupport::ToolkitName(toolkit)) + u" Runs"_qs;
    }

    QString mInbox;
    TestSupport::EditorOnX11 mEditor;
    qint64 mPid = 0;
};

TEST_F(DeviceTriggerPaneRun, AFolderChoiceIsSavedAndAFileDroppedInRunsTheMacro)
{
    ASSERT_TRUE(TestSupport::ChooseInEditorWindow(mDisplay, mPid, u"Watch Inbox"_qs));
    // "when an item is added or removed" is the third item.
    ASSERT_TRUE(ChooseFromKeyboard(u"Folder Change"_qs, 3));
    EXPECT_TRUE(DevRunSavedUntil(u"Watch Inbox"_qs, [&](const QJsonObject& t) {
        const QJsonObject interest = t.value(u"Interest").toObject();
        return interest.value(u"Observe").toString() == u"Both"_qs && interest.value(u"Path").toString() == mInbox;
    }));

    TestSupport::EngineMacroRuns runs;
    ASSERT_TRUE(TestSupport::WriteFile(mInbox + u"/note.txt"_qs, "dropped"));
    EXPECT_TRUE(runs.WaitFor(u"Watch Inbox"_qs, 1, 20));
}

TEST_F(DeviceTriggerPaneRun, TheFocusedNameFieldLearnsADeviceOnlyWhileTheEditorIsInFront)
{
    ASSERT_TRUE(TestSupport::ChooseInEditorWindow(mDisplay, mPid, u"Plug Key"_qs));
    ASSERT_TRUE(Click(u"USB Device Name"_qs));
    ASSERT_TRUE(RunMainLoopUntil([&] { return Focused(u"USB Device Name"_qs); }, 20)) << "the click did not focus the field";
    PostDevice(u"Kingston DataTraveler"_qs);
    EXPECT_TRUE(DevRunSavedUntil(u"Plug Key"_qs, [&](const QJsonObject& t) {
        return t.value(u"Name").toString() == u"Kingston DataTraveler"_qs && t.value(u"TargetType").toString() == u"Named"_qs;
    }));

    for (const TestSupport::AccessibleToolkit toolkit : {TestSupport::AccessibleToolkit::Qt, TestSupport::AccessibleToolkit::Gtk})
    {
        const QString title = u"Device Bystander "_qs + QString::fromLatin1(TestSupport::ToolkitName(toolkit));
        SCOPED_TRACE(title.toStdString());
        if (TestSupport::ToolkitUnavailable(toolkit))
            continue;
        TestSupport::AccessibleTestApplication other(mDisplay, {u"--focus-field"_qs, u"--window-title"_qs, title}, toolkit);
        ASSERT_TRUE(other.WaitUntilReady());
        ASSERT_TRUE(ActivateWindow(u'^' + title + u'$'));
        // The editor knows it is in the background once the field tells the screen reader it has
        // lost the keyboard: Qt takes the focus from the window as it marks the editor inactive.
        ASSERT_TRUE(RunMainLoopUntil([&] { return !Focused(u"USB Device Name"_qs); }, 20));
        PostDevice(u"Background Disk"_qs);
        // The editor has handled the notice once it answers a later call on the same bus.
        ASSERT_EQ(TestSupport::EditorBusCall(u"Elements"_qs, u"{'key': <'macroGroups'>}"_qs).exitCode, 0);
        other.Stop();
        ASSERT_TRUE(ActivateWindow(u"^Quavrel Editor —"_qs));
        ASSERT_TRUE(RunMainLoopUntil([&] { return Focused(u"USB Device Name"_qs); }, 20))
            << "the field did not take the keyboard back";
    }
    // A later edit saves the pane's whole copy: the background notice taught it nothing.
    ASSERT_TRUE(ChooseFromKeyboard(u"USB Device Attached or Detached"_qs, 2));
    EXPECT_TRUE(DevRunSavedUntil(u"Plug Key"_qs, [](const QJsonObject& t) {
        return !t.value(u"Attach").toBool(true) && t.value(u"Name").toString() == u"Kingston DataTraveler"_qs &&
               t.value(u"TargetType").toString() == u"Named"_qs;
    }));
}

TEST_F(DeviceTriggerPaneRun, ARepeatChosenFromTheKeyboardRunsTheMacroWhileTheProgramRuns)
{
    for (const TestSupport::AccessibleToolkit toolkit : {TestSupport::AccessibleToolkit::Qt, TestSupport::AccessibleToolkit::Gtk})
    {
        const QString macro = RepeatingMacro(toolkit);
        SCOPED_TRACE(macro.toStdString());
        if (TestSupport::ToolkitUnavailable(toolkit))
            continue;
        ASSERT_TRUE(TestSupport::ChooseInEditorWindow(mDisplay, mPid, macro));
        // Every control of the pane has a name for a screen reader.
        for (const QString& control : {u"Application"_qs, u"Application Fire Type"_qs})
            EXPECT_TRUE(TestSupport::ElementTitled(mPid, control).has_value()) << control.toStdString();
        // "is running, every" is the third item.
        ASSERT_TRUE(ChooseFromKeyboard(u"Application Fire Type"_qs, 3));
        ASSERT_TRUE(DevRunSavedUntil(macro, [](const QJsonObject& t) {
            return t.value(u"FireType2").toString() == u"WhileRunning"_qs;
        }));
        ASSERT_TRUE(RunMainLoopUntil([&] { return Focused(u"Repeat Every"_qs); }, 20))
            << "the choice did not put the focus into the interval";
        ASSERT_TRUE(DevRunXdotool(mDisplay, {u"key"_qs, u"--delay"_qs, u"100"_qs, u"ctrl+a"_qs, u"5"_qs, u"Return"_qs}));
        EXPECT_TRUE(DevRunSavedUntil(macro, [](const QJsonObject& t) {
            return t.value(u"FireType2").toString() == u"WhileRunning"_qs && t.value(u"RepeatTime").toInt() == 5;
        }));
        for (const QString& control : {u"Repeat Every"_qs, u"Repeat Every Stepper"_qs, u"Repeat Units"_qs})
            EXPECT_TRUE(TestSupport::ElementTitled(mPid, control).has_value()) << control.toStdString();

        TestSupport::EngineMacroRuns runs;
        TestSupport::AccessibleTestApplication program(mDisplay, {u"--window-title"_qs, macro}, toolkit);
        ASSERT_TRUE(program.WaitUntilReady());
        // At once, and again after the interval.
        EXPECT_TRUE(runs.WaitFor(macro, 2, 20)) << QJsonDocument(DevRunSaved(macro)).toJson().toStdString();
        program.Stop();
    }
}

TEST_F(DeviceTriggerPaneRun, TheLearningPanesAreNamedForAScreenReaderAndWorkFromTheKeyboard)
{
    const struct
    {
        const char* macro;
        QStringList controls;
    } panes[] = {
        {"Play Note",
         {u"MIDI Device"_qs, u"MIDI Channel"_qs, u"Learn the Next MIDI Message"_qs, u"MIDI Message Kind"_qs,
          u"MIDI Note or Controller"_qs, u"MIDI Note Fire Type"_qs}},
        {"Press Pad",
         {u"Pad Button 3"_qs, u"Device Key Fire Type"_qs, u"With Any Modifiers"_qs, u"With These Modifiers"_qs,
          u"Device Key Option"_qs}},
        {"Draw Sign",
         {u"←↑"_qs, u"Gesture Requirement"_qs, u"Gesture Shift Key"_qs, u"Gesture Mouse Button"_qs,
          u"Allow Reverse Gesture"_qs}},
    };
    for (const auto& pane : panes)
    {
        SCOPED_TRACE(pane.macro);
        ASSERT_TRUE(TestSupport::ChooseInEditorWindow(mDisplay, mPid, QString::fromUtf8(pane.macro)));
        for (const QString& control : pane.controls)
            EXPECT_TRUE(RunMainLoopUntil([&] { return TestSupport::ElementTitled(mPid, control).has_value(); }, 20))
                << control.toStdString() << " has no name a screen reader reads";
    }

    // The packet layout chosen from the keyboard takes the focus into its first range field.
    ASSERT_TRUE(TestSupport::ChooseInEditorWindow(mDisplay, mPid, u"Play Note"_qs));
    // "Packet" is the third item.
    ASSERT_TRUE(ChooseFromKeyboard(u"MIDI Message Kind"_qs, 3));
    EXPECT_TRUE(DevRunSavedUntil(u"Play Note"_qs, [](const QJsonObject& t) { return t.value(u"Kind").toString() == u"Packet"_qs; }));
    EXPECT_TRUE(RunMainLoopUntil([&] { return Focused(u"MIDI Minimum Length"_qs); }, 20));

    // A modifier box clicked: these modifiers, Option among them; Space on the box takes it off.
    ASSERT_TRUE(TestSupport::ChooseInEditorWindow(mDisplay, mPid, u"Press Pad"_qs));
    ASSERT_TRUE(Click(u"Device Key Option"_qs));
    EXPECT_TRUE(DevRunSavedUntil(u"Press Pad"_qs, [](const QJsonObject& t) {
        return t.value(u"UseModifiers").toBool() && t.value(u"Modifiers").toInt() == 0x800;
    }));
    ASSERT_TRUE(DevRunXdotool(mDisplay, {u"key"_qs, u"space"_qs}));
    EXPECT_TRUE(DevRunSavedUntil(u"Press Pad"_qs, [](const QJsonObject& t) {
        return t.value(u"UseModifiers").toBool() && t.value(u"Modifiers").toInt() == 0;
    }));
}
} // namespace DeviceTriggerPaneRunTests
