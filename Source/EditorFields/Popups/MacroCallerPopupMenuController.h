// The pull-down that lists where the macro being edited is called: every Execute Macro (for the
// macro editor) or Execute Subroutine (for the subroutine trigger) action naming it, at any
// depth of any macro. Built anew each time it opens; choosing an entry opens the calling macro
// with the calling action selected. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include "HIFramework/QVMenu.h"

class MMacro;
class MacroCallerPopupMenuController;
class QVPopUpButton;

class MacroCallerPopupMenuProtocol
{
public:
    virtual ~MacroCallerPopupMenuProtocol() = default;
    // The macro whose callers are listed; none when there is no macro.
    virtual std::optional<QString> macroCallerPopupMenuControllerMacroUID(MacroCallerPopupMenuController* controller) = 0;
    // Which calls to list; not implemented (none) counts as false.
    virtual std::optional<bool> macroCallerPopupMenuControllerMatchExecuteMacros(MacroCallerPopupMenuController*)
    {
        return std::nullopt;
    }
    virtual std::optional<bool> macroCallerPopupMenuControllerMatchExecuteSubroutines(MacroCallerPopupMenuController*)
    {
        return std::nullopt;
    }
};

class MacroCallerPopupMenuController : public QObject, public QVMenuDelegate
{
    Q_OBJECT
public:
    // One call found.
    struct CallerEntry
    {
        MMacro* macro = nullptr;
        int64_t actionUID = 0;
        int32_t index = 0; // among the matching calls of that macro, from 1
        int32_t count = 0; // the matching calls in that macro
    };

    MacroCallerPopupMenuController(QVPopUpButton* button, MacroCallerPopupMenuProtocol* delegate,
                                   QObject* parent = nullptr);
    ~MacroCallerPopupMenuController() override;

    QVPopUpButton* popUpButton() const { return mButton; }
    void menuNeedsUpdate(QVMenu* menu) override;
    Q_INVOKABLE void selectActionUID(QObject* sender);

    // The calls of the macro `uid`, in the menu's order.
    static std::vector<CallerEntry> Callers(const QString& uid, bool executeMacros, bool executeSubroutines);
    // The strict weak order of the entries: the macros' order, then their groups' names, then the
    // call's index.
    static bool StrictWeakAndGroupCompareAlphabetically(const CallerEntry& a, const CallerEntry& b);

private:
    QPointer<QVPopUpButton> mButton;
    MacroCallerPopupMenuProtocol* mDelegate;
};
