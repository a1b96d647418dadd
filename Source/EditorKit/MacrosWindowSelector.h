// Names an editor window for code outside it (menus, pickers, panels) without keeping it
// alive: every call resolves the window at that moment and does nothing, answering the empty
// value, once it is gone. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include <QPointer>
#include <QString>

class EditorWindow;
class HActionList;
class MMacro;
class QObject;
class QVWindow;
class QWidget;

class MacrosWindowSelector
{
public:
    // Stands for whichever editor window is frontmost at each call.
    static MacrosWindowSelector AlwaysFrontmost();
    // Bound to the window that is frontmost now, even after another comes to the front.
    static MacrosWindowSelector CurrentWeakFrontmost();
    // Bound to `controller`, which is a QObject too (the Macros window's controller).
    static MacrosWindowSelector FromWeakController(EditorWindow* controller);
    // The controller of that window; an unbound selector when it is no editor window.
    static MacrosWindowSelector FromWeakWindow(const QVWindow* window);
    // The editor window `view` is in; an unbound selector, quietly, when it is in none.
    static MacrosWindowSelector FromView(const QWidget* view);

    EditorWindow* controller() const;
    bool valid() const { return controller() != nullptr; }
    QVWindow* window() const;
    // Orders the window front and makes it key.
    void makeKeyed() const;

    // Forwarded to the window; false or empty without one.
    bool selectMacroObject(const QString& uid) const;
    QString singleSelectionUID() const;
    // The macro whose editor the window shows; null without one.
    MMacro* currentlyEditingMacro() const;
    // Opens the macro that holds the action with that UID and selects the action; false while
    // the window cannot select actions, or when no loaded macro holds it.
    bool selectAction(int64_t actionUID) const;
    // Brings the window front, then its action list inserts copies of `templates` at
    // `position` (-3 after the selection, -4 before it).
    void addNewActionFromTemplateActions(const std::shared_ptr<HActionList>& templates, int64_t position) const;
    // Shows the window's accessibility warning now; `sender` is the control that asks.
    void forceShowAccessibilityWarning(QObject* sender) const;
    // Shows the window's warning that the editor or engine runs from a moved copy.
    void forceShowTranslocationWarning(QObject* sender) const;
    // Turns the live condition results on or off for the editor.
    void toggleEvaluateConditionResultsWithSheet() const;

private:
    // The controller as an object, to know when it is gone, and as the window it is.
    QPointer<QObject> mObject;
    EditorWindow* mWindow = nullptr;
    bool mAlwaysFrontmost = false;
};
