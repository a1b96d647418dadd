#include "EditorKit/MacrosWindowSelector.h"

#include <QWidget>

#include "EditorKit/EditorWindow.h"
#include "HIFramework/QVWindow.h"
#include "XCAF/XErrorHandler.h"

MacrosWindowSelector MacrosWindowSelector::AlwaysFrontmost()
{
    MacrosWindowSelector selector;
    selector.mAlwaysFrontmost = true;
    return selector;
}

MacrosWindowSelector MacrosWindowSelector::CurrentWeakFrontmost()
{
    return FromWeakController(EditorWindow::Front());
}

MacrosWindowSelector MacrosWindowSelector::FromWeakController(EditorWindow* controller)
{
    MacrosWindowSelector selector;
    // A side cast: the window's controller is the object that goes with the window.
    selector.mObject = dynamic_cast<QObject*>(controller);
    selector.mWindow = selector.mObject ? controller : nullptr;
    return selector;
}

MacrosWindowSelector MacrosWindowSelector::FromWeakWindow(const QVWindow* window)
{
    EditorWindow* front = EditorWindow::Front();
    if (window && front && front->editorWindow() == window)
        return FromWeakController(front);
    QVAssertFailed("i != gMacrosWindowControllers.end()");
    return MacrosWindowSelector();
}

MacrosWindowSelector MacrosWindowSelector::FromView(const QWidget* view)
{
    EditorWindow* front = EditorWindow::Front();
    if (view && front && front->editorWindow() && front->editorWindow() == view->window())
        return FromWeakController(front);
    return MacrosWindowSelector();
}

EditorWindow* MacrosWindowSelector::controller() const
{
    if (mAlwaysFrontmost)
        return EditorWindow::Front();
    return mObject ? mWindow : nullptr;
}

QVWindow* MacrosWindowSelector::window() const
{
    EditorWindow* resolved = controller();
    return resolved ? resolved->editorWindow() : nullptr;
}

void MacrosWindowSelector::makeKeyed() const
{
    if (QVWindow* shown = window())
        shown->makeKeyAndOrderFront(nullptr);
}

bool MacrosWindowSelector::selectMacroObject(const QString& uid) const
{
    EditorWindow* resolved = controller();
    return resolved && resolved->selectObjectWithUID(uid);
}

bool MacrosWindowSelector::selectAction(int64_t) const
{
    // The window's action list cannot select an action by UID yet.
    return false;
}

void MacrosWindowSelector::forceShowAccessibilityWarning(QObject* sender) const
{
    if (EditorWindow* resolved = controller())
        resolved->forceShowAccessibilityWarning(sender);
}

void MacrosWindowSelector::forceShowTranslocationWarning(QObject* sender) const
{
    if (EditorWindow* resolved = controller())
        resolved->forceShowTranslocationWarning(sender);
}

void MacrosWindowSelector::toggleEvaluateConditionResultsWithSheet() const
{
    if (EditorWindow* resolved = controller())
        resolved->toggleEvaluateConditionResultsWithSheet();
}

QString MacrosWindowSelector::singleSelectionUID() const
{
    EditorWindow* resolved = controller();
    return resolved ? resolved->selectedObjectUID() : QString();
}

MMacro* MacrosWindowSelector::currentlyEditingMacro() const
{
    EditorWindow* resolved = controller();
    return resolved ? resolved->currentlyEditingMacro() : nullptr;
}

void MacrosWindowSelector::addNewActionFromTemplateActions(const std::shared_ptr<HActionList>& templates,
                                                           int64_t position) const
{
    EditorWindow* resolved = controller();
    if (!resolved)
        return;
    makeKeyed();
    resolved->addNewActionFromTemplateActions(templates, position);
}
