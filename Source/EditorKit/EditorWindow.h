// An editor window as the floors below the Macros window reach it: the Macros window's
// controller implements it, so a field, a menu or a picker can ask the window that shows it
// for a selection or a banner without knowing the window's class. The Macros windows install
// what answers the front one as they start. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QString>

class HActionList;
class MMacro;
class QObject;
class QVWindow;

class EditorWindow
{
public:
    // The window itself; null when it has none.
    virtual QVWindow* editorWindow() const = 0;
    virtual bool selectObjectWithUID(const QString& uid) = 0;
    virtual QString selectedObjectUID() const = 0;
    // The macro whose editor the window shows; null without one.
    virtual MMacro* currentlyEditingMacro() const = 0;
    virtual void addNewActionFromTemplateActions(const std::shared_ptr<HActionList>& templates,
                                                 int64_t position) = 0;
    virtual void forceShowAccessibilityWarning(QObject* sender) = 0;
    // Shows the warning that the editor or the engine runs from a moved, read-only copy.
    virtual void forceShowTranslocationWarning(QObject* sender) = 0;
    virtual void toggleEvaluateConditionResultsWithSheet() = 0;

    // The front editor window; null while there is none (by default: before the Macros windows
    // start them).
    static EditorWindow* Front();
    static void SetFrontHook(std::function<EditorWindow*()> hook);

    // Offered first every paste into a text view: true when the macro window took it (as copied
    // actions or macros). Until the window pastes in its own way the hook answers false.
    static bool TryPasteForView(QObject* view);
    static void SetTryPasteForViewHook(std::function<bool(QObject*)> hook);

protected:
    ~EditorWindow() = default;
};
