// The action panes built from their layouts over fixture actions: Set Action Delay with a
// calculation, Set Next Engine Window moving and resizing.
#include <memory>

#include "../ActionEditors/ActionPaneTest.h"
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
