// The action panes built from their layouts over fixture actions: Set Action Delay with a
// calculation, Set Next Engine Window moving and resizing, the text action panes; and the
// screen area sub-editor in one kind of each set of fields.
#include <memory>

#include "../ActionEditors/ActionPaneTest.h"
#include "ActionEditors/Shared/ScreenAreaController.h"
#include "ScreenRegistry.h"

namespace
{
// Keeps the pane and the action it edits as long as the window shows them.
class ActionPaneScreenKeeper : public QObject
{
public:
    std::unique_ptr<ActionPaneTestOwner> owner;
    std::unique_ptr<ActionEditorPane> pane;
};

std::unique_ptr<QWidget> ActionPaneScreen(const QString& fixture, const QString& title)
{
    auto keeper = std::make_unique<ActionPaneScreenKeeper>();
    keeper->owner = std::make_unique<ActionPaneTestOwner>(ActionPaneFixture(fixture));
    ActionPaneUnderTest built = BuildActionPane(*keeper->owner);
    if (!built.pane)
        return nullptr;
    built.window->setWindowTitle(title);
    keeper->pane = std::move(built.pane);
    keeper.release()->setParent(built.window.get());
    return std::move(built.window);
}
} // namespace

QV_REGISTER_SCREEN(ActionPaneSetActionDelay, "ActionPaneSetActionDelay")
{
    return ActionPaneScreen(QStringLiteral("ASetActionDelay"), QStringLiteral("Set Action Delay"));
}

QV_REGISTER_SCREEN(ActionPaneSetNextEngineWindow, "ActionPaneSetNextEngineWindow")
{
    return ActionPaneScreen(QStringLiteral("ASetNextEngineWindow"), QStringLiteral("Set Next Engine Window"));
}

// The text action panes, each over its fixture.
static const bool kTextActionPaneScreensRegistered = [] {
    const std::pair<const char*, const char*> panes[] = {
        {"AInsertText", "Insert Text"},
        {"ASearchReplace", "Search and Replace"},
        {"AApplyTextFactory", "Apply Text Factory"},
        {"APasteByName", "Paste by Name"},
        {"ASearchRegEx", "Search using Regular Expression"},
        {"ASubstring", "Substring"},
        {"AFilter", "Filter"},
    };
    for (const auto& [fixture, title] : panes)
        Screens::Register(u"ActionPane"_qs + QString::fromLatin1(fixture).mid(1), [fixture, title] {
            return ActionPaneScreen(QString::fromLatin1(fixture), QString::fromLatin1(title));
        });
    return true;
}();

namespace
{
class ScreenAreaScreenWindow : public QVWindow, public ScreenAreaControllerProtocol
{
public:
    using QVWindow::QVWindow;
    void screenAreaControllerSetScreenArea(ScreenAreaController*, const HScreenArea&) override {}
    std::vector<std::unique_ptr<ScreenAreaController>> editors;
};
} // namespace

// A sub-editor of one kind in a window of its own: a kind without the rectangle slides the
// rectangle's fields away, and the window with them.
std::unique_ptr<QWidget> ScreenAreaScreen(ScreenAreaType kind)
{
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    ActionEditorRegistry::InstallActionEditors();
    auto window = std::make_unique<ScreenAreaScreenWindow>(QRectF(100, 100, 560, 60));
    window->setWindowTitle(QStringLiteral("Screen Area"));
    HScreenArea area;
    area.SetType(kind);
    area.SetWindowName(QStringLiteral("Notes"));
    if (auto editor = ScreenAreaController::Setup(window.get(), window->contentView(), area))
        window->editors.push_back(std::move(editor));
    return window;
}

// One kind of each set of fields: none, an index, a window name, a window index, a rectangle.
QV_REGISTER_SCREEN(ScreenAreaScreenAll, "ScreenAreaScreenAll")
{
    return ScreenAreaScreen(ScreenAreaType::ScreenAll);
}
QV_REGISTER_SCREEN(ScreenAreaScreenIndex, "ScreenAreaScreenIndex")
{
    return ScreenAreaScreen(ScreenAreaType::ScreenIndex);
}
QV_REGISTER_SCREEN(ScreenAreaWindowName, "ScreenAreaWindowName")
{
    return ScreenAreaScreen(ScreenAreaType::WindowName);
}
QV_REGISTER_SCREEN(ScreenAreaWindowIndex, "ScreenAreaWindowIndex")
{
    return ScreenAreaScreen(ScreenAreaType::WindowIndex);
}
QV_REGISTER_SCREEN(ScreenAreaArea, "ScreenAreaArea")
{
    return ScreenAreaScreen(ScreenAreaType::Area);
}
