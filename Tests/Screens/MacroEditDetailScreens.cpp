// The macro editor of the Macros window: a macro with two triggers and five actions showing the
// AppleScript snippet, the same macro showing the URL snippet, a macro with no trigger (the
// add-only row), and the recording indicator; the hot-key and typed-string trigger panes, and
// the hot key's fire-type menu with its items for four to ten taps; the subroutine, remote, time,
// periodic, cron, idle, status-menu (with the status menu off) and group-status-menu panes, and
// the status menu's emphasised run drawn in bold; the USB device, volume, Wi-Fi network,
// focused-window and folder panes.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include "Defines/QVPreferences.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVWindow.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "MacrosWindow/MacroEditDetailController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/ScriptTriggerViewController.h"
#include "Platform/Platform.h"
#include "ScreenRegistry.h"
#include "Triggers/TApplicationTrigger.h"
#include "Triggers/TFocusedWindowTrigger.h"
#include "Triggers/TGestureTrigger.h"
#include "Triggers/TMIDITrigger.h"
#include "Triggers/TFolderTrigger.h"
#include "Triggers/TTriggerFactory.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Triggers/TUSBDeviceTrigger.h"
#include "Triggers/TVolumeTrigger.h"
#include "Triggers/TWirelessNetworkTrigger.h"
#include "TriggerEditors/TApplicationTriggerEditor.h"
#include "TriggerEditors/THotKeyTriggerEditor.h"
#include "TriggerEditors/TStatusMenuTriggerEditor.h"
#include "TriggerEditors/TTypedStringTriggerEditor.h"
#include "TriggerEditors/TapCountMenus.h"
#include "TriggerEditors/TriggerEditorRegistry.h"

namespace
{
QString EditScreenUID(int n)
{
    return QStringLiteral("7E5C0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// The window showing macro `macro` of a small domain, with snippet form `snippet` chosen and
// recording as asked. The window owns its controller; the widgets keep what they show after
// the domain has gone.
std::unique_ptr<QWidget> BuildMacroEditorWindow(int macro, int snippet, bool recording)
{
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    MacrosWindowController::InstallClasses();
    // The hot key shows in its own pane.
    TriggerEditorRegistry::InstallTriggerEditors();
    TTriggerManagerDomain::CreateTriggerManagers();
    // The action rows find their actions by number, which the editor alone keeps.
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    QVariantList actions;
    for (int i = 1; i <= 5; ++i)
        actions.append(QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
                                   {QStringLiteral("Title"), QStringLiteral("Step %1").arg(i)},
                                   {QStringLiteral("Text"), QStringLiteral("text")},
                                   {QStringLiteral("ActionUID"), qint64(i)}});
    const QVariantList triggers{QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
                                            {QStringLiteral("KeyCode"), qint64(38)},
                                            {QStringLiteral("Modifiers"), qint64(2304)}},
                                QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("MacroPalette")}}};
    auto domain = std::make_unique<MMacroDomain>();
    domain->LoadFromPropertyList(
        QVariantMap{{QStringLiteral("MacroGroups"),
                     QVariantList{QVariantMap{
                         {QStringLiteral("UID"), EditScreenUID(1)},
                         {QStringLiteral("Name"), QStringLiteral("Work")},
                         {QStringLiteral("Macros"),
                          QVariantList{QVariantMap{{QStringLiteral("UID"), EditScreenUID(101)},
                                                   {QStringLiteral("Name"), QStringLiteral("Tidy Desktop")},
                                                   {QStringLiteral("Triggers"), triggers},
                                                   {QStringLiteral("Actions"), actions}},
                                       QVariantMap{{QStringLiteral("UID"), EditScreenUID(102)},
                                                   {QStringLiteral("Name"), QStringLiteral("New Macro")},
                                                   {QStringLiteral("Triggers"), QVariantList()},
                                                   {QStringLiteral("Actions"), QVariantList()}}}}}}}},
        std::nullopt);
    MacrosWindowController* controller = MacrosWindowController::Create(
        {{QStringLiteral("EditState"), true},
         {QStringLiteral("SplitView"), QVariantList{220.0, 460.0}},
         {QStringLiteral("WindowPositionAndSize"), QStringLiteral("{{100, 100}, {1100, 700}}")}});
    if (!controller)
    {
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
        return std::make_unique<QWidget>();
    }
    controller->showMacroEditDetail();
    MacroEditDetailController* pane = controller->macroEditDetailController();
    pane->setMacro(MMacroSerializedObject::FindMacroByUID(EditScreenUID(macro)));
    if (ScriptTriggerViewController* snippets = pane->scriptTriggerViewController(); snippets && snippet > 0)
    {
        snippets->menu()->selectItemAtIndex(snippet);
        snippets->doScriptSelection(snippets->menu());
    }
    pane->setRecording(recording);
    QVWindow* window = controller->window();
    controller->setWindow(nullptr);
    controller->setParent(window);
    domain.reset();
    TTriggerManagerDomain::Terminate();
    Platform::SetProcessRole(Platform::ProcessRole::Engine);
    return std::unique_ptr<QWidget>(window);
}
// The panes of the triggers, one over the other, each filled from its trigger; the panes go with
// the widget.
std::unique_ptr<QWidget> BuildTriggerPanes(const QList<QVariantMap>& triggers)
{
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    TriggerEditorRegistry::InstallTriggerEditors();
    auto sheet = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(sheet.get());
    for (const QVariantMap& trigger : triggers)
    {
        std::unique_ptr<TriggerEditorProtocol> pane =
            TriggerEditorRegistry::Create(TriggerEditorRegistry::PaneClassNameFor(
                TBaseTrigger::CreateFromPropertyList(trigger)->GetTriggerType()));
        pane->setTrigger(*TBaseTrigger::CreateFromPropertyList(trigger));
        QVView* view = pane->view();
        view->setMinimumSize(view->size());
        layout->addWidget(view);
        if (auto* owned = dynamic_cast<QObject*>(pane.get()))
            owned->setParent(sheet.get());
        pane.release();
    }
    return sheet;
}

// The hot-key pane of a key tapped seven times over the typed-string pane of a string with
// modifier glyphs.
std::unique_ptr<QWidget> BuildKeyTriggerPanes()
{
    const QVariantMap hotKey{{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
                             {QStringLiteral("KeyCode"), qint64(40)},
                             {QStringLiteral("Modifiers"), qint64(256 | 512 | 2048)},
                             {QStringLiteral("FireType"), QStringLiteral("Tapped")},
                             {QStringLiteral("TapCount"), qint64(7)}};
    const QVariantMap typed{{QStringLiteral("MacroTriggerType"), QStringLiteral("TypedString")},
                            {QStringLiteral("TypedString"), QStringLiteral("⌘⌥;;qv")},
                            {QStringLiteral("Case"), QStringLiteral("Ignore")}};
    return BuildTriggerPanes({hotKey, typed});
}

QVariantMap NewTrigger(TriggerType type)
{
    return TTriggerFactory::GetTriggerFactory(type)->CreateTrigger()->CopyToPropertyList();
}

// The fire-type menu with items for four to ten taps.
std::unique_ptr<QWidget> BuildFireTypeMenu()
{
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    TriggerEditorRegistry::InstallTriggerEditors();
    std::unique_ptr<THotKeyTriggerEditor> pane = THotKeyTriggerEditor::New();
    auto label = std::make_unique<QLabel>();
    if (!pane)
        return label;
    const auto trigger = TBaseTrigger::CreateFromPropertyList(
        QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
                    {QStringLiteral("KeyCode"), qint64(40)},
                    {QStringLiteral("Modifiers"), qint64(256)},
                    {QStringLiteral("FireType"), QStringLiteral("TappedOnly")},
                    {QStringLiteral("TapCount"), qint64(4)}});
    pane->setTrigger(*trigger);
    QVPopUpButton* popUp = pane->hotKeyFireType();
    for (int taps = 5; taps <= 10; ++taps)
        for (const bool only : {false, true})
            TapCountMenus::selectTappedPopUpButton(popUp, only, taps);
    TapCountMenus::selectTappedPopUpButton(popUp, true, 10);
    popUp->menu()->adjustSize();
    const QPixmap sheet = popUp->menu()->grab();
    label->setPixmap(sheet);
    label->resize(sheet.size());
    return label;
}
} // namespace

QV_REGISTER_SCREEN(TriggerPanesHotKeyTypedString, "TriggerPanes-HotKey-TypedString")
{
    return BuildKeyTriggerPanes();
}

QV_REGISTER_SCREEN(TriggerPanesSubroutineRemoteTime, "TriggerPanes-Subroutine-Remote-Time")
{
    QVariantMap subroutine = NewTrigger(kTriggerTypeSubroutine);
    subroutine.insert(QStringLiteral("Parameters"), QStringList{QStringLiteral("Local Egg Count"), QStringLiteral("Local Timer")});
    const QVariantMap remote{{QStringLiteral("MacroTriggerType"), QStringLiteral("Remote")},
                             {QStringLiteral("Name"), QStringLiteral("team-kitchen/boil-eggs")},
                             {QStringLiteral("Shared"), true}};
    QVariantMap time = NewTrigger(kTriggerTypeTime);
    time.insert(QStringLiteral("TimeHour"), 17);
    time.insert(QStringLiteral("TimeMinutes"), 5);
    time.insert(QStringLiteral("WhichDays"), 0x1F);
    return BuildTriggerPanes({subroutine, remote, time});
}

QV_REGISTER_SCREEN(TriggerPanesPeriodicCronIdle, "TriggerPanes-Periodic-Cron-Idle")
{
    QVariantMap cron = NewTrigger(kTriggerTypeCron);
    cron.insert(QStringLiteral("Cron"), QStringLiteral("61 * * * *"));
    return BuildTriggerPanes({NewTrigger(kTriggerTypePeriodic), NewTrigger(kTriggerTypeCron), cron,
                              NewTrigger(kTriggerTypeIdle)});
}

QV_REGISTER_SCREEN(TriggerPanesStatusMenus, "TriggerPanes-StatusMenuOff-GroupStatusMenu")
{
    QVPreferences::SetBoolean(QVPreferences::kAlwayShowStatusItemID, false);
    std::unique_ptr<QWidget> sheet =
        BuildTriggerPanes({NewTrigger(kTriggerTypeStatusMenu), NewTrigger(kTriggerTypeGroupStatusMenu)});
    QVPreferences::Remove(QVPreferences::kAlwayShowStatusItemID);
    return sheet;
}

QV_REGISTER_SCREEN(TriggerPanesFireTypeMenu, "TriggerPanes-FireTypeMenu-FourToTenTaps")
{
    return BuildFireTypeMenu();
}

QV_REGISTER_SCREEN(MacroEditorAppleScript, "MacroEditor-TwoTriggersFiveActions-AppleScript")
{
    return BuildMacroEditorWindow(101, 1, false);
}

QV_REGISTER_SCREEN(MacroEditorURL, "MacroEditor-URLSnippet")
{
    return BuildMacroEditorWindow(101, 9, false);
}

QV_REGISTER_SCREEN(MacroEditorAddOnly, "MacroEditor-AddOnlyRow")
{
    return BuildMacroEditorWindow(102, 0, false);
}

QV_REGISTER_SCREEN(MacroEditorRecording, "MacroEditor-Recording")
{
    return BuildMacroEditorWindow(101, 0, true);
}

// With the status menu off, the explanation's run of capitals is drawn lower-cased in bold: the
// label carries more ink than the same words drawn plain.
TEST(TriggerPaneScreens, TheStatusMenuOffRunIsDrawnInBold)
{
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    TriggerEditorRegistry::InstallTriggerEditors();
    QVPreferences::SetBoolean(QVPreferences::kAlwayShowStatusItemID, false);
    std::unique_ptr<TStatusMenuTriggerEditor> pane = TStatusMenuTriggerEditor::New();
    ASSERT_NE(pane, nullptr);
    pane->setTrigger(*TTriggerFactory::GetTriggerFactory(kTriggerTypeStatusMenu)->CreateTrigger());
    QVPreferences::Remove(QVPreferences::kAlwayShowStatusItemID);
    QLabel* label = pane->statusMenuTriggerText()->label();
    ASSERT_EQ(label->textFormat(), Qt::RichText);
    const QString rich = label->text();
    const qsizetype start = rich.indexOf(u"<b>");
    const qsizetype end = rich.indexOf(u"</b>");
    ASSERT_TRUE(start >= 0 && end > start) << rich.toStdString();
    const auto ink = [&]
    {
        const QImage image = pane->view()->grab().toImage();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += image.pixelColor(x, y).lightness() < 128;
        return dark;
    };
    const int bold = ink();
    label->setText(QString(rich).remove(u"<b>"_qs).remove(u"</b>"_qs));
    const int plain = ink();
    EXPECT_GT(plain, 0) << "the label drew nothing";
    EXPECT_GT(bold, plain) << "the run is not drawn in bold";
}

// A USB device named by part of its name, a volume of any name, a Wi-Fi network by name (its
// remembered-networks pull-down beside the field), the focused window's title, and a folder
// whose path holds a token kept as typed.
QV_REGISTER_SCREEN(TriggerPanesDevicesAndPlaces, "TriggerPanes-USB-Volume-WiFi-FocusedWindow-Folder")
{
    TUSBDeviceTrigger usb;
    usb.mTargetType = TNamedThingTrigger::kTargetContaining;
    usb.mName = QStringLiteral("DataTraveler");
    TVolumeTrigger volume;
    volume.mTargetType = TNamedThingTrigger::kTargetAny;
    volume.mAppears = false;
    TWirelessNetworkTrigger wifi;
    wifi.mName = QStringLiteral("Café Guest");
    wifi.mConnected = false;
    TFocusedWindowTrigger window;
    window.SetChangeType(kFocusedWindowsTitleChanged);
    TFolderTrigger folder;
    folder.GetInterest().SetPath(QStringLiteral("~/In %Variable%Client%"));
    folder.GetInterest().mObserve = kDirectoryMonitorObserveBoth;
    return BuildTriggerPanes({usb.CopyToPropertyList(), volume.CopyToPropertyList(), wifi.CopyToPropertyList(),
                              window.CopyToPropertyList(), folder.CopyToPropertyList()});
}

// Any application as it activates (the repeat interval slid away), and one application while it
// runs, every 5 seconds.
QV_REGISTER_SCREEN(TriggerPanesApplication, "TriggerPanes-Application")
{
    TApplicationTrigger any;
    TApplicationTrigger running;
    ApplicationTarget one;
    one.SetKind(kApplicationTargetSpecific);
    one.SetTargetApplication(XApplicationIdentifier(QStringLiteral("/bin/sh")));
    running.SetTarget(one);
    running.SetFireType(kApplicationTriggerFireWhileRunning);
    running.SetRepeatTime(5);
    return BuildTriggerPanes({any.CopyToPropertyList(), running.CopyToPropertyList()});
}

// The alert the application pane's warning button opens.
QV_REGISTER_SCREEN(TriggerPanesApplicationWarning, "TriggerPanes-ApplicationWarningAlert")
{
    QVLayoutLoader::InstallToolkitClasses();
    return std::unique_ptr<QWidget>(TApplicationTriggerEditor::NewWarningAlert(nullptr));
}

// A MIDI note on channel 3, a control change compared with a value, and a packet's ranges and
// pattern: the three layouts of the MIDI pane.
QV_REGISTER_SCREEN(TriggerPanesMIDI, "TriggerPanes-MIDI-Note-ControlChange-Packet")
{
    TMIDITrigger note;
    note.SetChannel(3);
    note.SetNote(60);
    note.SetDevice(QStringLiteral("Alpha Keys"));
    TMIDITrigger control;
    control.SetKind(MIDITriggerKindType::kControlChange);
    control.SetCCFireType(MIDITriggerCCFireType::kGreaterThanOrEqual);
    control.SetNote(7);
    control.SetCCValue(64);
    TMIDITrigger packet;
    packet.SetKind(MIDITriggerKindType::kPacket);
    packet.SetLengthRange(1, 1);
    packet.SetByte1Range(248, 248);
    packet.SetPacketMatch(QStringLiteral("^F8$"));
    return BuildTriggerPanes({note.CopyToPropertyList(), control.CopyToPropertyList(), packet.CopyToPropertyList()});
}

// A one-stroke gesture that needs nothing held, drawn as unusable, over one drawn with Option
// and the right button.
QV_REGISTER_SCREEN(TriggerPanesGesture, "TriggerPanes-Gesture-Useless-And-Usable")
{
    TGestureTrigger useless;
    useless.SetGesture(QStringLiteral("R"));
    useless.SetRequirement(GestureRequirement::kNothing, 0, 0);
    TGestureTrigger usable;
    usable.SetGesture(QStringLiteral("RDL"));
    usable.SetRequirement(GestureRequirement::kUseModifiersAndMouse, 0x800, 3);
    return BuildTriggerPanes({useless.CopyToPropertyList(), usable.CopyToPropertyList()});
}
