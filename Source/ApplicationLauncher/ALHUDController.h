// The application launcher: a heads-up panel with a large strip of applications (installed,
// utilities, running and recently quit, as the action chooses). The user picks one by arrows,
// single keys, typing part of its name or the mouse; committing switches to it with all its
// windows, launching it when it does not run, and optionally hides the others. Letting go of the
// trigger's modifiers does not commit here. At most one is open.
//
// The keyboard comes from the hot-key registrar's grab while the panel lives, else from the
// panel's focus; the grab ends with the panel on every path out. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QPointer>
#include <QString>

#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "MFramework/XApplicationList.h"
#include "Platform/QVResult.h"
#include "Themed/SwitcherPanelController.h"
#include "Utility/Text/TypeAhead.h"
#include "Views/QVCoverFlowView.h"

class AApplicationLauncher;
class HUDDrawing;
class HUDPanel;

class ALHUDController : public SwitcherPanelController
{
    Q_OBJECT
    Q_PROPERTY(QVCoverFlowView* mApplicationsCoverFlow READ coverFlow WRITE setCoverFlow)
public:
    static QString PanelName() { return QStringLiteral("application launcher"); }
    static QVResult<bool> TriggerFired(const AApplicationLauncher& action, const QString& actionUUID,
                                       uint32_t modifiers);
    static ALHUDController* Current() { return SwitcherPanelController::Current<ALHUDController>(); }
    static void CloseAllNow() { CloseAllNowOf(staticMetaObject); }

    ALHUDController();
    ~ALHUDController() override;

    void SetupWithAction(const AApplicationLauncher& action, const QString& actionUUID, uint32_t modifiers);
    void TriggerFired() override;

    // ---- Selection; each move clears the typed text.
    void AdvanceSelection();
    void RetreatSelection();
    void AdvanceSelectionToEnd();
    void RetreatSelectionToStart();
    bool bigArrowMovement(uint32_t modifiers) const;

    // ---- Keys and modifiers; every key is consumed while open.
    bool performKeyEquivalent(const SwitcherKeyEvent& event) override;
    void flagsChanged(uint32_t carbonModifiers) override;

    void CommitChangesAndClose();
    // The contextual menu's actions.
    Q_INVOKABLE void popupLaunch(QObject*) { CommitChangesAndClose(); }
    Q_INVOKABLE void popupLaunchAndHideOthers(QObject*);
    Q_INVOKABLE void popupQuit(QObject*);
    Q_INVOKABLE void popupQuitRelaunch(QObject*);
    Q_INVOKABLE void popupGetInfo(QObject*);
    Q_INVOKABLE void popupReveal(QObject*);
    // Whether a menu item of this action is enabled for the selected application.
    bool validateAction(const QByteArray& action) const;
    Q_INVOKABLE bool validateMenuItem(QVMenuItem* item) { return item && validateAction(item->action()); }
    // The menu of the selected application, at a global position (the strip asks for it when
    // its selected item is clicked).
    void openContextualMenu(const QPoint& global);
    QVMenu* contextualMenu() const { return mContextualMenu.get(); }

    // ---- State, for tests
    const XApplicationList& applications() const { return mApplications; }
    int selectionIndex() const;
    QString selectedName() const;
    QString typeAheadText() const { return mTypeAhead.string(); }

    QVCoverFlowView* coverFlow() const { return mApplicationsCoverFlow; }
    void setCoverFlow(QVCoverFlowView* view) { mApplicationsCoverFlow = view; }

protected:
    bool HasOutlets() const override { return !mApplicationsCoverFlow.isNull(); }

private:
    bool ValidSelection() const;
    void Select(int index);
    void PlaceWindow();
    uint32_t mTrippedModifiers = 0;
    uint32_t mPreviousModifiers = 0;
    // The modifiers of the event being handled, for the commit's Option test.
    uint32_t mCurrentModifiers = 0;
    bool mHideOthers = false;
    XApplicationList mApplications;
    bool mCanOptionArrow = false;
    bool mCanCommandArrow = false;
    TypeAhead mTypeAhead;
    QPointer<QVCoverFlowView> mApplicationsCoverFlow;

    std::unique_ptr<QVMenu> mContextualMenu;
    QHash<QString, QVMenuItem*> mMenuItems;
};
