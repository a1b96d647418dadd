// The editor pane of one action kind, shown below its row's title bar in a macro's action list.
// The row (the macros window's ActionViewListItemController) holds the pane, calls the hooks
// below at the moments their comments name and offers the pane its services through
// ActionEditorPaneOwner; the panes sit below the window's folders, so they reach their row only
// through that interface. Every hook has the base's behaviour as its default: a pane overrides
// what its kind needs. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include "HIFramework/QVView.h"

class ActionPaneBinder;
class HBaseAction;
class QVMenuItem;
class StringSearcher;

// The refreshers of live state that a row hands to the action list updater, in order.
using ActionListUpdatees = std::vector<std::function<void()>>;

// What a pane asks of its row.
class ActionEditorPaneOwner
{
public:
    virtual ~ActionEditorPaneOwner() = default;
    // The action the row shows, looked up afresh; null once it has gone.
    virtual HBaseAction* safeMacroAction() const = 0;
    // The row only draws a temporary action (an image, a preview): panes start no live work.
    virtual bool isTemporaryMacroActionForImage() const = 0;
    // The model is being replaced from a snapshot or the file: panes write nothing back.
    virtual bool reloadInProgress() const { return false; }
    // Commits the pane's edit of the action under `undoTitle`.
    virtual void madeChange(const QString& undoTitle) = 0;
    // The pane's own warning; none clears it.
    virtual void setWarning(const std::optional<QString>& warning) = 0;
    // The held-key warning of a pane whose action presses and holds (`pressMode` 1 or 2).
    virtual void updatePressHoldWarning(int pressMode) = 0;
    virtual void updatePressHoldBooleanWarning(bool holds) = 0;
};

class ActionEditorPane : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVView* actionDetailView READ actionDetailView WRITE setActionDetailView)
public:
    ~ActionEditorPane() override;

    ActionEditorPaneOwner* owner() const { return mOwner; }
    void setOwner(ActionEditorPaneOwner* owner) { mOwner = owner; }
    // The owner's action; null when the row has let it go.
    HBaseAction* macroAction() const;
    void madeChange() { madeChange(QStringLiteral("Action Change")); }
    void madeChange(const QString& undoTitle);

    QVView* actionDetailView() const { return mDetailView; }
    void setActionDetailView(QVView* view) { mDetailView = view; }

    // ---- Hooks ----
    // The pane's layout; none: the row shows its title only and cannot be disclosed.
    virtual std::optional<QString> detailNibName() const { return std::nullopt; }
    // Right after the layout was built.
    virtual void detailViewAwakeFromNib() {}
    // Once, after the layout loaded and before the pane first shows: fill every control.
    virtual void initializeDetailView() {}
    // At the end of the row's creation, before its saved disclosure is restored.
    virtual void parentViewDidInit() {}
    virtual void willDiscloseDetailView() {}
    virtual void didCloseDetailView() {}
    // The control to focus when the pane opens with focus asked for.
    virtual QObject* detailDisclosedFirstResponder() { return nullptr; }
    virtual bool detailDisclosedFirstResponderSafe() { return true; }
    // Extra items of the action's menu (of the gear alone when `justGear`); the caller owns them.
    virtual std::vector<QVMenuItem*> actionMenuExtraItemsJustGear(bool /*justGear*/) { return {}; }
    virtual std::optional<QString> alternateToTryButtonName() { return std::nullopt; }
    virtual bool canTry() { return true; }
    // A clone of the action for trying; null when the action has gone.
    virtual std::unique_ptr<HBaseAction> copyActionToTry();
    virtual void namedClipboardsChanged() {}
    virtual void largeTextChanged() {}
    virtual void matchedChanged(const StringSearcher& /*searcher*/) {}
    // The row leaves its list or lets its action go: drop observers.
    virtual void viewListItemWillBeRemovedFromViewList() {}

    // The pane's field-binding table, for a pane that has one.
    virtual ActionPaneBinder* paneFields() { return nullptr; }

    // ---- The action list updater ----
    // Whether the pane itself refreshes live state on the updater's steps.
    virtual bool respondsToActionListUpdaterUpdate() const { return false; }
    virtual void actionListUpdaterUpdate() {}
    // The pane's helpers that refresh live state (condition displays, transformation
    // displays, steppers), each as a call that does nothing once its helper has gone.
    virtual ActionListUpdatees actionListUpdateesOfPane() { return {}; }

private:
    ActionEditorPaneOwner* mOwner = nullptr;
    QPointer<QVView> mDetailView;
};
