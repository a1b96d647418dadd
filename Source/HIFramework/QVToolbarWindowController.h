// The base of the editor's windows that switch between panes with a selectable toolbar (the
// preferences window, the icon chooser). A window's layout holds up to seven pane controllers;
// the toolbar gets one checkable item per pane, in one exclusive group, so the selection and the
// shown pane always agree. One pane shows at a time; a switch is one animation batch that hides
// the old pane, shows the new one and resizes the window to it with its top edge fixed. The
// selected pane is remembered in the editor preferences, and at most one controller of each
// subclass is open. Main thread only.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QToolBar>

#include "HIFramework/QVWindowController.h"

class QAction;
class QActionGroup;
class QToolBar;
class QVView;

// What a pane offers the window. Its toolbar item takes the pane's "toolbarItemIdentifier" and
// "toolbarItemLabel" properties (as its layout sets them), else its object name.
class QVToolbarViewController
{
public:
    virtual ~QVToolbarViewController() = default;
    virtual QVView* toolbarPaneView() const = 0;
    // The pane's name in the window title; empty: the toolbar item's label is used.
    virtual std::optional<QString> toolbarLabel() const { return std::nullopt; }
    // The view to focus when the pane is shown; null for none.
    virtual QObject* toolbarViewFirstResponder() { return nullptr; }
    virtual void toolbarViewWillUnhide() {}
    virtual void toolbarViewDidUnhide() {}
    virtual void toolbarViewWillHide() {}
    virtual void toolbarViewDidHide() {}
};

class QVToolbarWindowController : public QVWindowController
{
    Q_OBJECT
    Q_PROPERTY(QObject* i_controller0 READ controller0 WRITE setController0)
    Q_PROPERTY(QObject* i_controller1 READ controller1 WRITE setController1)
    Q_PROPERTY(QObject* i_controller2 READ controller2 WRITE setController2)
    Q_PROPERTY(QObject* i_controller3 READ controller3 WRITE setController3)
    Q_PROPERTY(QObject* i_controller4 READ controller4 WRITE setController4)
    Q_PROPERTY(QObject* i_controller5 READ controller5 WRITE setController5)
    Q_PROPERTY(QObject* i_controller6 READ controller6 WRITE setController6)
public:
    static constexpr int kMaximumPanes = 7;
    using Factory = std::function<QVToolbarWindowController*()>;

    QVToolbarWindowController();
    ~QVToolbarWindowController() override;

    // The open controller of that subclass, or a new one from its layout `nibName`, brought to
    // the front; with a pane class, that pane. The pane shown, or null when none could be.
    static QObject* showToolbar(const QMetaObject& windowClass, const Factory& make, const QString& nibName,
                                const QMetaObject* paneClass);
    template <typename Window>
    static QObject* showToolbar(const QString& nibName, const QMetaObject* paneClass = nullptr)
    {
        return showToolbar(Window::staticMetaObject, [] { return new Window; }, nibName, paneClass);
    }
    static QVWindow* toolbarWindow(const QMetaObject& windowClass);
    static bool isToolbarWindowOpen(const QMetaObject& windowClass);
    static bool isToolbarWindowFront(const QMetaObject& windowClass);
    static void closeToolbar(const QMetaObject& windowClass);

    // Loads the layout for this controller (unless the controller has its window already);
    // false (logged) when it cannot be built.
    bool initWithWindowNibName(const QString& nibName);
    // The first set-up once the window and the pane outlets are there: builds the toolbar,
    // hides every pane, shows the asked or remembered one and keeps the controller alive.
    void SetupWithPane(const QMetaObject* paneClass);
    void changeToController(QObject* pane);
    void changeToNoControllerForClose();
    QObject* controllerOfClass(const QMetaObject* paneClass) const;
    QObject* currentPane() const { return mCurrent; }
    const std::vector<QPointer<QObject>>& controllers() const { return mControllers; }
    QToolBar* toolbar() const { return mToolbar; }
    Q_INVOKABLE void doToolbarItem(QObject* sender);
    QStringList toolbarSelectableItemIdentifiers() const;
    void windowWillClose();

    // What every subclass names: the name the window frame is saved under (restored at set-up,
    // then saved whenever the frame changes and at close), the preference key of the selected
    // item and the title format (one %@ for the pane's label).
    virtual QString toolbarFrameName() const;
    virtual QString toolbarSelectionIdentifier() const;
    virtual QString toolbarTitleFormat() const;

    QObject* controller0() const { return mOutlets[0]; }
    void setController0(QObject* pane) { mOutlets[0] = pane; }
    QObject* controller1() const { return mOutlets[1]; }
    void setController1(QObject* pane) { mOutlets[1] = pane; }
    QObject* controller2() const { return mOutlets[2]; }
    void setController2(QObject* pane) { mOutlets[2] = pane; }
    QObject* controller3() const { return mOutlets[3]; }
    void setController3(QObject* pane) { mOutlets[3] = pane; }
    QObject* controller4() const { return mOutlets[4]; }
    void setController4(QObject* pane) { mOutlets[4] = pane; }
    QObject* controller5() const { return mOutlets[5]; }
    void setController5(QObject* pane) { mOutlets[5] = pane; }
    QObject* controller6() const { return mOutlets[6]; }
    void setController6(QObject* pane) { mOutlets[6] = pane; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QVToolbarWindowController* Open(const QMetaObject& windowClass);
    void Centre();
    void BuildToolbar();
    void SaveFrame();

    std::array<QPointer<QObject>, kMaximumPanes> mOutlets;
    std::vector<QPointer<QObject>> mControllers;
    QPointer<QObject> mCurrent;
    QPointer<QToolBar> mToolbar;
    QActionGroup* mGroup = nullptr;
    bool mClosing = false;
    bool mAutosaveFrame = false;
};
