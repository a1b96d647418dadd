// The actions' pick-by-name windows built as the engine builds them, with fixture entries:
// Prompt With List after a search, Select Menu by Name with whole paths, and the macro
// inspector in its no-selection state, for a macro and for a group.
#include <gtest/gtest.h>

#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "ScreenRegistry.h"
#include "TestSupport.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Views/MacroInspectorViewController.h"
#include "Views/PromptWithListByName.h"
#include "Views/SelectMenuByName.h"

namespace ByNameWindowsScreens
{
// The controller's window, kept past its controller for the screenshot.
std::unique_ptr<QWidget> Kept(AddSimpleByName* controller)
{
    if (!controller)
        return std::make_unique<QWidget>();
    QVWindow* window = controller->window();
    controller->setWindow(nullptr);
    qvr::removeWindowController(controller);
    return std::unique_ptr<QWidget>(window);
}

// The inspector's view, shown for `uid` (none: no selection) among two fixture macros.
std::unique_ptr<QWidget> Inspector(const QString& uid)
{
    TTriggerManagerDomain::CreateTriggerManagers();
    auto domain = std::make_unique<MMacroDomain>();
    const QVariantMap f6{{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
                         {QStringLiteral("KeyCode"), qint64(97)},
                         {QStringLiteral("Modifiers"), qint64(0)},
                         {QStringLiteral("FireType"), QStringLiteral("Pressed")}};
    std::vector<MMacro*> added;
    domain->MergeMacroGroup(
        std::make_unique<MMacroGroup>(QVariantMap{
            {QStringLiteral("Name"), QStringLiteral("01)Writing")},
            {QStringLiteral("UID"), QStringLiteral("7B1E0000-0000-4000-8000-0000000B0000")},
            {QStringLiteral("Macros"),
             QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Insert Signature")},
                                      {QStringLiteral("UID"), QStringLiteral("7B1E0000-0000-4000-8000-0000000B0001")},
                                      {QStringLiteral("Triggers"), QVariantList{f6}},
                                      {QStringLiteral("Actions"), QVariantList()}},
                          QVariantMap{{QStringLiteral("Name"), QStringLiteral("Word Count")},
                                      {QStringLiteral("UID"), QStringLiteral("7B1E0000-0000-4000-8000-0000000B0002")},
                                      {QStringLiteral("Triggers"), QVariantList()},
                                      {QStringLiteral("Actions"), QVariantList()}}}}}),
        false, false, added);
    std::unique_ptr<MacroInspectorViewController> inspector = MacroInspectorViewController::Create();
    if (!inspector)
        return std::make_unique<QWidget>();
    inspector->setMacroEntryUID(uid);
    auto holder = std::make_unique<QWidget>();
    QVView* view = inspector->view();
    view->setParent(holder.get());
    holder->resize(view->size());
    view->show();
    inspector.reset();
    domain.reset();
    TTriggerManagerDomain::Terminate();
    return holder;
}
} // namespace ByNameWindowsScreens

QV_REGISTER_SCREEN(PromptWithListSearched, "PromptWithListSearched")
{
    HPromptWithListContents contents;
    contents.list = QStringLiteral("mail__Mail\ncal__Calendar\nnotes__Notes\nmaps__Maps\nmusic__Music");
    contents.title = QStringLiteral("Open which application?");
    contents.initialSearch = QStringLiteral("m");
    contents.promptUID = QStringLiteral("screen-prompt-with-list");
    return ByNameWindowsScreens::Kept(PromptWithListByName::newPromptWithList(contents));
}

QV_REGISTER_SCREEN(SelectMenuByNameFullPaths, "SelectMenuByNameFullPaths")
{
    const QList<QStringList> paths = {{"File", "Export", "PDF"}, {"File", "Print", "PDF"}, {"File", "Open…"},
                                      {"Edit", "Copy"},          {"Edit", "Paste"},        {"View", "Zoom", "In"}};
    return ByNameWindowsScreens::Kept(SelectMenuByName::newSelectMenuByName(
        paths, QString(), ByNameWidth::kNormal, true, true, QStringLiteral("screen-select-menu")));
}

QV_REGISTER_SCREEN(MacroInspectorNoSelection, "MacroInspectorNoSelection")
{
    return ByNameWindowsScreens::Inspector(QString());
}

QV_REGISTER_SCREEN(MacroInspectorMacro, "MacroInspectorMacro")
{
    return ByNameWindowsScreens::Inspector(QStringLiteral("7B1E0000-0000-4000-8000-0000000B0001"));
}

QV_REGISTER_SCREEN(MacroInspectorGroup, "MacroInspectorGroup")
{
    return ByNameWindowsScreens::Inspector(QStringLiteral("7B1E0000-0000-4000-8000-0000000B0000"));
}
