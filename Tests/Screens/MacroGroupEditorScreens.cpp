// The macro group editor and the smart group editor built from their layouts over fixture
// groups: an ordinary group, the default group, the menu-bar section in each icon and title
// kind, a smart group of three searches and the built-in one of all macros. The menu-bar rows
// are probed for their 9-point spacing: the gap between two rows stays blank, the row below
// starts with ink.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVScrollView.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSmartGroup.h"
#include "MacrosWindow/MacroGroupEditDetailController.h"
#include "MacrosWindow/MacroSmartGroupEditDetailController.h"
#include "Platform/Platform.h"
#include "ScreenRegistry.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
QString GroupScreenUID(int n)
{
    return QStringLiteral("7C3A0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

struct GroupEditorScreen
{
    std::unique_ptr<QWidget> widget;
    MacroGroupEditDetailController* editor = nullptr;
};

// The editor in a scroll view tall enough to show all of it, over a domain of one ordinary and
// the default group; `configure` sets the shown group up. The controls keep what they show past
// the domain.
GroupEditorScreen BuildGroupEditor(bool defaultGroup, const std::function<void(MMacroGroup*)>& configure)
{
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + u"/applications"_qs;
    QDir().mkpath(folder);
    QStringList paths;
    for (const char* name : {"Mail", "Notes"})
    {
        paths << folder + u"/qvscreen-"_qs + QString::fromLatin1(name).toLower() + u".desktop"_qs;
        TestSupport::WriteFile(paths.last(),
                               QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=/bin/false\n")
                                   .arg(QString::fromLatin1(name))
                                   .toUtf8());
    }
    auto domain = std::make_unique<MMacroDomain>();
    const auto group = [](const QString& name, int n) {
        return QVariantMap{{QStringLiteral("UID"), GroupScreenUID(n)}, {QStringLiteral("Name"), name},
                           {QStringLiteral("Macros"), QVariantList()}};
    };
    domain->LoadFromPropertyList(
        QVariantMap{{QStringLiteral("MacroGroups"),
                     QVariantList{group(u"Mail Tools"_qs, 1), group(qvr::localized(u"hkDefaultMacroGroupName"_qs), 2)}}},
        std::nullopt);
    MMacroGroup* shown = MMacroSerializedObject::FindMacroGroupByUID(GroupScreenUID(defaultGroup ? 2 : 1));
    XApplicationList applications;
    for (const QString& path : paths)
        applications.Append(XApplicationIdentifier(path, kApplicationIdentifierMatchDefault));
    shown->GetAppTarget().SetAppTargetingList(applications);
    if (configure)
        configure(shown);
    GroupEditorScreen screen;
    auto* scroll = new QVScrollView(QRectF(0, 0, 480, 760));
    screen.widget.reset(scroll);
    auto editor = std::make_unique<MacroGroupEditDetailController>(scroll);
    screen.editor = editor.get();
    if (editor->loaded())
        editor->setMacroGroup(shown);
    editor.release()->setParent(scroll);
    domain.reset();
    Platform::SetProcessRole(Platform::ProcessRole::Engine);
    return screen;
}

void OrdinaryGroup(MMacroGroup* group)
{
    group->GetAppTarget().SetTargetingType(kMacroAppTargetIncluded);
    group->GetFrontWindowCondition() = kFrontWindowTitleContains;
    group->GetFrontWindowCondition().SetTitle(u"Inbox"_qs);
    group->SetActivateType(kMacroGroupActivateWithPalette);
    group->SetHotKey(35, kCarbonCommand | kCarbonOption);
    group->SetAddToMacroPalette(true);
}

void MenuBar(MMacroGroup* group, MacroDisplayInMenuBarIconType icon, MacroDisplayInMenuBarTitleType title)
{
    MMacroDisplayInMenuBar& display = group->GetDisplayInMenuBar();
    display.SetDisplay(true);
    display.SetIconType(icon);
    display.SetTitleType(title);
    display.SetTitle(u"%Variable%Unread% unread"_qs);
    display.SetTitleVariable(u"Unread"_qs);
}

std::unique_ptr<QWidget> BuildSmartGroupEditor(const QString& name, const QStringList& searches)
{
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    auto domain = std::make_unique<MMacroDomain>();
    QVariantList strings;
    for (const QString& search : searches)
        strings.append(search);
    domain->LoadFromPropertyList(
        QVariantMap{{QStringLiteral("MacroGroups"),
                     QVariantList{QVariantMap{{QStringLiteral("UID"), GroupScreenUID(9)},
                                              {QStringLiteral("Name"), name},
                                              {QStringLiteral("SearchStrings"), strings}}}}},
        std::nullopt);
    auto* scroll = new QVScrollView(QRectF(0, 0, 480, 320));
    std::unique_ptr<QWidget> widget(scroll);
    auto editor = std::make_unique<MacroSmartGroupEditDetailController>(scroll);
    if (editor->loaded())
        editor->setMacroSmartGroup(MMacroSerializedObject::FindMacroSmartGroupByUID(GroupScreenUID(9)));
    editor.release()->setParent(scroll);
    domain.reset();
    Platform::SetProcessRole(Platform::ProcessRole::Engine);
    return widget;
}
} // namespace

QV_REGISTER_SCREEN(MacroGroupEditorOrdinary, "MacroGroupEditorOrdinary")
{
    return BuildGroupEditor(false, [](MMacroGroup* group) {
               OrdinaryGroup(group);
               MenuBar(group, kMacroDisplayInMenuBarIconMacroGroup, kMacroDisplayInMenuBarTitleCustom);
           })
        .widget;
}

QV_REGISTER_SCREEN(MacroGroupEditorDefault, "MacroGroupEditorDefault")
{
    return BuildGroupEditor(true, {}).widget;
}

QV_REGISTER_SCREEN(MacroGroupMenuBarNone, "MacroGroupMenuBarNoIconNoTitle")
{
    return BuildGroupEditor(false, [](MMacroGroup* group) {
               MenuBar(group, kMacroDisplayInMenuBarIconNo, kMacroDisplayInMenuBarTitleNo);
           })
        .widget;
}

QV_REGISTER_SCREEN(MacroGroupMenuBarGroup, "MacroGroupMenuBarGroupIconGroupTitle")
{
    return BuildGroupEditor(false, [](MMacroGroup* group) {
               MenuBar(group, kMacroDisplayInMenuBarIconMacroGroup, kMacroDisplayInMenuBarTitleMacroGroup);
           })
        .widget;
}

QV_REGISTER_SCREEN(MacroGroupMenuBarCustom, "MacroGroupMenuBarCustomIconCustomTitle")
{
    return BuildGroupEditor(false, [](MMacroGroup* group) {
               MenuBar(group, kMacroDisplayInMenuBarIconCustom, kMacroDisplayInMenuBarTitleCustom);
               group->GetDisplayInMenuBar().SetIcon(XIcon(QVIconRegistry::kGear));
           })
        .widget;
}

QV_REGISTER_SCREEN(MacroGroupMenuBarClipboard, "MacroGroupMenuBarClipboardIconVariableTitle")
{
    return BuildGroupEditor(false, [](MMacroGroup* group) {
               MenuBar(group, kMacroDisplayInMenuBarIconNamedClipboard, kMacroDisplayInMenuBarTitleVariable);
           })
        .widget;
}

QV_REGISTER_SCREEN(MacroSmartGroupEditorThree, "MacroSmartGroupEditorThreeSearches")
{
    return BuildSmartGroupEditor(u"Mail"_qs, {u"mail"_qs, u"name:inbox"_qs, u"trigger:hotkey"_qs});
}

QV_REGISTER_SCREEN(MacroSmartGroupEditorAll, "MacroSmartGroupEditorAllMacros")
{
    return BuildSmartGroupEditor(u"All Macros"_qs, {u"all:"_qs});
}

TEST(MacroGroupEditorScreens, MenuBarRowsStandNinePointsApart)
{
    for (const auto& [icon, title] : {std::pair{kMacroDisplayInMenuBarIconNo, kMacroDisplayInMenuBarTitleNo},
                                      std::pair{kMacroDisplayInMenuBarIconCustom, kMacroDisplayInMenuBarTitleCustom},
                                      std::pair{kMacroDisplayInMenuBarIconNamedClipboard,
                                                kMacroDisplayInMenuBarTitleVariable}})
    {
        SCOPED_TRACE(QStringLiteral("icon %1, title %2").arg(icon).arg(title).toStdString());
        GroupEditorScreen screen =
            BuildGroupEditor(false, [icon = icon, title = title](MMacroGroup* group) { MenuBar(group, icon, title); });
        ASSERT_TRUE(screen.editor && screen.editor->loaded());
        QVView* section = screen.editor->displayInMenuBarView();
        ASSERT_FALSE(section->isHidden());
        const QImage image = screen.widget->grab().toImage();
        // Each pair of rows, by the control that ends the upper row and the one that starts
        // the lower.
        std::vector<std::pair<QVView*, QVView*>> rows;
        QVView* iconRow = icon == kMacroDisplayInMenuBarIconCustom ? static_cast<QVView*>(screen.editor->displayInMenuBarIcon())
                                                                   : screen.editor->displayInMenuBarIconPopUp();
        rows.push_back({iconRow, screen.editor->displayInMenuBarTitlePopUp()});
        QVView* titleRow = screen.editor->displayInMenuBarTitlePopUp();
        if (title == kMacroDisplayInMenuBarTitleCustom)
        {
            rows.push_back({titleRow, screen.editor->displayInMenuBarPeriodicUpdatePopUp()});
            titleRow = screen.editor->displayInMenuBarPeriodicUpdatePopUp();
        }
        rows.push_back({titleRow, screen.editor->displayInMenuBarIncludeAllMacros()});
        rows.push_back({screen.editor->displayInMenuBarIncludeAllMacros(), screen.editor->displayInMenuBarIncludeIcons()});
        const QColor background = TestSupport::PixelAt(image, screen.widget.get(), section, QPointF(2, 1));
        for (const auto& [upper, lower] : rows)
        {
            SCOPED_TRACE(lower->accessibleName().toStdString());
            const double gapTop = upper->frame().y() + upper->frame().height();
            const double lowerTop = lower->frame().y();
            EXPECT_EQ(lowerTop - gapTop, 9);
            // The gap is blank across the lower control's width.
            const double left = lower->frame().x();
            const double right = left + lower->frame().width();
            for (double y = gapTop + 1; y < lowerTop - 1; y += 1)
                for (double x = left + 2; x < right - 2; x += 3)
                    ASSERT_EQ(TestSupport::PixelAt(image, screen.widget.get(), section, QPointF(x, y)), background)
                        << x << "," << y;
            // The lower control draws something in its first few points.
            bool inked = false;
            for (double y = lowerTop; y < lowerTop + lower->frame().height() && !inked; y += 1)
                for (double x = left + 2; x < right - 2 && !inked; x += 1)
                    inked = TestSupport::PixelAt(image, screen.widget.get(), section, QPointF(x, y)) != background;
            EXPECT_TRUE(inked);
        }
    }
}
