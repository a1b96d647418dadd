// The debugger window: every listed execution that is running, one row each, oldest at the top,
// with a checkbox for whether macros that start now begin paused and a toggle for showing the
// variables each execution touched. A normal titled window on every desktop, shown without
// taking the keyboard. Closing it, by any path, ends debugging and sets every execution group
// running. Main thread only.
#pragma once

#include <QPointer>

#include "HIFramework/QVButton.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVWindowController.h"
#include "Views/ViewListProtocol.h"

#include "Views/ViewList.h"

class MacroDebuggerWindowController : public QVWindowController, public ViewListProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVButton* pauseNewMacros READ pauseNewMacrosButton WRITE setPauseNewMacrosButton)
    Q_PROPERTY(QVButton* viewVariableButton READ viewVariableButton WRITE setViewVariableButton)
    Q_PROPERTY(QVScrollView* scrollView READ scrollView WRITE setScrollView)
public:
    Q_INVOKABLE MacroDebuggerWindowController();
    ~MacroDebuggerWindowController() override;

    // Opens the window unless it is open; false (logged) where no window can be built.
    static bool Open();
    // Whether a window can be shown to the user: not without a GUI application, and not on the
    // offscreen platform, where a debugger nobody sees would hold every macro it paused.
    static bool CanOpen();
    // Tests look at the window on the offscreen platform.
    static void SetOffscreenCountsAsShownForTesting(bool counts);

    void Setup();
    // Rebuilds the rows from the executor's list: rows are matched to executions by their
    // order, updated in place, and the list is laid out again only when a row came, went or
    // changed height.
    void reload();

    ViewList* debuggerViewList() const { return i_debuggerViewList; }
    bool displayVariables() const;
    bool isPauseNewMacros() const;
    // Sets the checkbox, then stores its state.
    void setNewMactoPaused(bool paused);
    Q_INVOKABLE void doPauseNewMacrosAction(QObject* sender);
    Q_INVOKABLE void doViewVariablesAction(QObject* sender);
    Q_INVOKABLE void closeWindow(QObject* sender = nullptr);
    // The window never takes the keyboard by itself.
    bool ForceKey() const { return false; }
    // The file the window stands for ("Irrelevent", kept as written), and the answer to whoever
    // asks whether its title may pop up a path menu: never (this desktop's title bars have none).
    static constexpr const char* kRepresentedPath = "Irrelevent";
    bool shouldPopUpDocumentPathMenu() const { return false; }

    QVButton* pauseNewMacrosButton() const { return i_pauseNewMacros; }
    void setPauseNewMacrosButton(QVButton* button) { i_pauseNewMacros = button; }
    QVButton* viewVariableButton() const { return i_viewVariableButton; }
    void setViewVariableButton(QVButton* button) { i_viewVariableButton = button; }
    QVScrollView* scrollView() const { return i_scrollView; }
    void setScrollView(QVScrollView* view) { i_scrollView = view; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowWillClose();
    void JoinEveryDesktop();

    QPointer<QVButton> i_pauseNewMacros;
    QPointer<QVButton> i_viewVariableButton;
    QPointer<QVScrollView> i_scrollView;
    QPointer<ViewList> i_debuggerViewList;
    bool mClosing = false;
    bool mOnEveryDesktop = false;
};
