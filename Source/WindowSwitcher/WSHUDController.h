// The window switcher: a heads-up panel listing the titled windows of one application above a
// strip of the running applications. The user steps through the windows (the trigger's hot key
// held steps on, letting go of its modifiers commits), marks windows to close or minimise, and
// moves between applications; committing carries out the marks, makes the chosen window its
// application's main window and brings that application forward. At most one is open.
//
// Windows come from the desktop's window list (the process is the application), so nothing
// here needs accessibility. The keyboard comes from the hot-key registrar's grab while the panel
// lives, else from the panel's focus; the grab ends with the panel on every path out.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QString>

#include "Platform/Desktop.h"
#include "Platform/QVResult.h"
#include "Themed/SwitcherPanelController.h"
#include "Views/IconArrayController.h"
#include "Views/IconArrayBase.h"
#include "Views/QVCoverFlowView.h"

class AWindowSwitcher;
class HUDDrawing;
class HUDPanel;
class QVMenu;
class QVMenuItem;

// The kept windows of one process, in the desktop's stacking order (front first).
class WSWindowList
{
public:
    struct WSWindowEntry
    {
        qint64 window = 0;
        QString title;
        bool closeMark = false;
        bool minimizeMark = false;
        // What the desktop said when the list was built.
        bool minimized = false;
        bool main = false;
    };

    // Fails where the desktop cannot list windows.
    static QVResult<std::unique_ptr<WSWindowList>> Build(qint64 processIdentifier);
    explicit WSWindowList(std::vector<WSWindowEntry> entries) : mEntries(std::move(entries)) {}
    virtual ~WSWindowList() = default;

    // Whether a window of this subrole is one the user switches to (others are panels, menus,
    // tool windows).
    static bool KeepsSubrole(const QString& subrole);

    size_t GetCount() const { return mEntries.size(); }
    WSWindowEntry& At(size_t index) { return mEntries[index]; }
    const WSWindowEntry& At(size_t index) const { return mEntries[index]; }
    void SortAlphabetically();
    // Minimises or restores when the mark differs from the window's state, then closes when
    // marked. A window that has gone makes its marks no-ops; the desktop's refusal is returned.
    QVResult<void> PerformWindowActionAtIndex(size_t index);

private:
    std::vector<WSWindowEntry> mEntries;
};

class WSHUDController : public SwitcherPanelController, public IconArrayController
{
    Q_OBJECT
    Q_PROPERTY(IconArrayBase* mWindowArrayView READ windowArrayView WRITE setWindowArrayView)
    Q_PROPERTY(QVCoverFlowView* mApplicationsCoverFlow READ coverFlow WRITE setCoverFlow)
public:
    static QString PanelName() { return QStringLiteral("window switcher"); }
    static QVResult<bool> TriggerFired(const AWindowSwitcher& action, const QString& actionUUID, uint32_t modifiers);
    static WSHUDController* Current() { return SwitcherPanelController::Current<WSHUDController>(); }
    static void CloseAllNow() { CloseAllNowOf(staticMetaObject); }

    WSHUDController();
    ~WSHUDController() override;

    void SetupWithAction(const AWindowSwitcher& action, const QString& actionUUID, uint32_t modifiers);
    void TriggerFired() override;

    // ---- Keys and modifiers; every key is consumed while open.
    bool performKeyEquivalent(const SwitcherKeyEvent& event) override;
    void flagsChanged(uint32_t carbonModifiers) override;

    // ---- Commands
    void MarkSelectionToClose();
    void MarkSelectionToMinimize();
    void SelectCurrent();
    void MoveToApplication(int index);
    void MoveApplication(int offset);
    void MoveToNextApplication() { MoveApplication(1); }
    void MoveToPreviousApplication() { MoveApplication(-1); }
    void JustCommitChanges();
    void CommitChangesAndClose() override;
    // The menu over the selected window, at a global position.
    void openContextualMenu(const QPoint& global) override;
    QVMenu* contextualMenu() const { return mContextualMenu.get(); }
    // The window's name at the head of the menu: switches to it.
    Q_INVOKABLE void popupSwitch(QObject*) { CommitChangesAndClose(); }
    Q_INVOKABLE void popupClose(QObject*) { MarkSelectionToClose(); }
    Q_INVOKABLE void popupMinimize(QObject*) { MarkSelectionToMinimize(); }

    // ---- State, for the views and tests
    const WSWindowList* windowList() const { return mWindowList.get(); }
    qint64 currentApplication() const { return mCurrentApplication; }
    // The strip's applications, alphabetical.
    const std::vector<Platform::DesktopApplication>& runningApplications() const { return mRunningApplications; }
    int applicationIndex() const;

    // ---- IconArrayController
    int Count() override;
    int selectionIndex() override { return mSelectionIndex; }
    void setSelectionIndex(int index) override;
    QString nameAtIndex(int index) override;
    QImage iconAtIndex(int index) override;
    bool disabledAtIndex(int index) override;
    bool stopAtIndex(int) override { return false; }
    bool killAtIndex(int) override { return false; }
    bool startAtIndex(int) override { return false; }
    bool questionAtIndex(int) override { return false; }
    bool closeAtIndex(int index) override;
    bool minimizeAtIndex(int index) override;
    QString emptyMessage() override { return mEmptyMessage; }
    QString windowTitleForAccessibility() const override { return QStringLiteral("Quavrel Window Switcher"); }

    IconArrayBase* windowArrayView() const { return mWindowArrayView; }
    void setWindowArrayView(IconArrayBase* view) { mWindowArrayView = view; }
    QVCoverFlowView* coverFlow() const { return mApplicationsCoverFlow; }
    void setCoverFlow(QVCoverFlowView* view) { mApplicationsCoverFlow = view; }

protected:
    bool HasOutlets() const override { return !mWindowArrayView.isNull(); }
    void WindowWillClose() override;

private:
    bool ValidIndex(int index) const;
    void RebuildWindowList(qint64 application);
    void RebuildSwitcherWindow();
    void PlaceWindow();
    void Redraw();

    QPointer<IconArrayBase> mWindowArrayView;
    QPointer<QVCoverFlowView> mApplicationsCoverFlow;
    uint32_t mTrippedModifiers = 0;
    std::unique_ptr<WSWindowList> mWindowList;
    int mSelectionIndex = 0;
    QString mEmptyMessage;
    bool mSortAlphabetically = false;
    qint64 mCurrentApplication = 0;
    QRectF mOriginalContentBounds;
    QRectF mOriginalIconArrayBounds;
    std::vector<Platform::DesktopApplication> mRunningApplications;

    std::unique_ptr<QVMenu> mContextualMenu;
    QVMenuItem* mTitleMenuItem = nullptr;
};
