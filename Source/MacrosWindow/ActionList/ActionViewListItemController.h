// One row of an action list: a title bar (disclosure triangle, icon, title, gear pull-down,
// warning button, and a rename field shown only while renaming) and, below it once disclosed,
// the editor pane of the action's kind, loaded the first time the row opens. The row does not
// own its action: it holds the action's UID and looks the action up on every call, so a row
// whose action was deleted or replaced does nothing. An image-only row draws a temporary action
// that belongs to no macro and holds it by pointer instead.
//
// The pane comes from ActionEditorRegistry under the name the action's describer gives; a name
// nobody registered gives the title-only row, which cannot be disclosed. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include "ActionEditors/ActionEditorPane.h"
#include "HIFramework/FlippedView.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVImageView.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/XiblessLabelView.h"
#include "MacrosWindow/ActionList/ActionViewListItem.h"
#include "MacrosWindow/ActionList/ActionViewListItemActionButton.h"
#include "Views/ViewListProtocol.h"

class ActionViewListController;
class HActionList;
class HBaseAction;
class MacrosWindowController;
class StringSearcher;

class ActionViewListItemController;

// The holder of rows: an action list, or another owner (a picker's preview).
class ActionViewListItemProtcol
{
public:
    virtual ~ActionViewListItemProtcol() = default;
    // The row changed its action: the holder reports it to its owner under `undoTitle`.
    virtual void actionDidChange(ActionViewListItemController* row, const QString& undoTitle) = 0;
    // The row's index in the holder, or -1.
    virtual int64_t indexOfController(const ActionViewListItemController* /*row*/) const { return -1; }
    // Moves every action of `actions` into the holder at `position` (an index, or -2, -3, -4).
    virtual void pasteSwallowActions(HActionList& /*actions*/, int64_t /*position*/) {}
    virtual void importSwallowActions(HActionList& /*actions*/, int64_t /*position*/) {}
    // Deletes the rows' actions and puts those of `actions` (when it has any) in their place.
    virtual void replaceActionControllers(const std::vector<ActionViewListItemController*>& /*rows*/,
                                          HActionList* /*actions*/, const QString& /*undoTitle*/)
    {
    }
    // Opens or closes every shown row of the holder, as one change.
    virtual void setAllDisclosed(bool /*disclosed*/) {}
    // The holder is a macro's own list, and `row` is its last shown row.
    virtual bool isRootController() const { return false; }
    virtual bool isLastActionController(const ActionViewListItemController* /*row*/) const { return false; }
    // The holder shows the actions nested in `action` as rows of its own, below the action's
    // row, while the action is disclosed.
    virtual bool showsNestedActionsOf(const HBaseAction& /*action*/) const { return false; }
    virtual ActionViewListController* asActionViewListController() { return nullptr; }
    // The editor window the holder is in, or null.
    virtual MacrosWindowController* parentEditorWindow() const { return nullptr; }
};

class ActionViewListItemController : public QObject,
                                     public ViewListItemProtocol,
                                     public ActionEditorPaneOwner,
                                     public std::enable_shared_from_this<ActionViewListItemController>
{
    Q_OBJECT
    Q_PROPERTY(FlippedView* titleBar READ titleBar WRITE setTitleBar)
    Q_PROPERTY(QVButton* actionDisclosureButton READ actionDisclosureButton WRITE setActionDisclosureButton)
    Q_PROPERTY(QVImageView* actionTitleImageView READ actionTitleImageView WRITE setActionTitleImageView)
    Q_PROPERTY(XiblessLabelView* actionTitleTextField READ actionTitleTextField WRITE setActionTitleTextField)
    Q_PROPERTY(ActionViewListItemActionButton* actionPopupButton READ actionPopupButton WRITE setActionPopupButton)
    Q_PROPERTY(QVTextField* actionName READ actionName WRITE setActionName)
    Q_PROPERTY(QVButton* warningButton READ warningButton WRITE setWarningButton)
public:
    static constexpr const char* kLayoutName = "ActionViewListItem";
    static const QString& kRegexWarning();
    static const QString& kPressHoldWarning();

    // A row of the action `actionUID` in `holder`, indented by `depth` levels; null (asserted)
    // when the action cannot be found or the row layout cannot be built.
    static std::shared_ptr<ActionViewListItemController> Create(ActionViewListItemProtcol* holder, int64_t actionUID,
                                                                int depth = 0);
    // A row that only draws `action`, which the caller keeps alive while the row lives.
    static std::shared_ptr<ActionViewListItemController> CreateForImageOnly(ActionViewListItemProtcol* holder,
                                                                            HBaseAction* action);
    // The row that currently shows the action of that UID text, or null.
    static std::shared_ptr<ActionViewListItemController> actionViewListItemControllerForActionUID(const QString& uid);
    // The height every row closes to: that of the row layout, measured by the first row.
    static double UndisclosedRowHeight();
    // Live rows by class name (the pane's, or the title-only row's).
    static QHash<QString, int> LiveRowCounts();
    // The developer check: writes the live rows to the console when no window shows rows.
    static void ActionViewListItemControllerDumpOutstanding(bool anyRowsShown, bool creationInProgress);
    // The row layout's classes.
    static void InstallClasses();

    ~ActionViewListItemController() override;

    // ---- Accessors ----
    int64_t macroActionUID() const;
    bool isTemporaryMacroActionForImage() const override { return i_temporaryMacroActionForImage != nullptr; }
    HBaseAction* safeMacroAction() const override;
    // The action, asserted to exist.
    HBaseAction* macroAction() const;
    ActionViewListItem* actionViewListItem() const { return i_view; }
    ViewListItem* view() const override;
    ActionViewListController* actionViewListController() const;
    ActionViewListItemProtcol* holder() const { return i_controller; }
    MacrosWindowController* parentEditorWindow() const;
    ActionEditorPane* pane() const { return mPane.get(); }
    QVView* actionDetailView() const;
    bool disclosed() const { return i_disclosed; }
    bool canDisclose() const;
    std::optional<QString> currentWarning() const;
    ActionListUpdatees actionListUpdatees() const;
    // The row has refreshers for the action list updater now (it is disclosed and has some).
    bool wantsActionListUpdates() const { return i_disclosed && !i_actionListUpdatees.empty(); }
    // 0 for an action of the macro's own list, one more for each container above it.
    int depth() const { return mDepth; }

    // ---- Services ----
    void madeChange() { madeChange(QStringLiteral("Action Change")); }
    void madeChange(const QString& undoTitle) override;
    bool reloadInProgress() const override;
    void setWarning(const std::optional<QString>& warning) override;
    void updatePressHoldWarning(int pressMode) override;
    void updatePressHoldBooleanWarning(bool holds) override;
    void updateTitle();
    void updateColor();
    void updateGearIcon();
    void doUpdateEnableDisplay();
    void checkRegexWarning();
    void updateIsMatched(const StringSearcher& searcher);
    bool isMatched() const;
    void setDisclosed(bool disclosed, bool makeFirstResponder, bool animate);
    void loadDetailView();
    void doRename();
    void clearMacroAction();
    // The holder is going away before the row.
    void detachHolder();
    // Whether `text` looks like a regular expression searched for as plain text.
    static bool LooksLikeRegex(const QString& text);

    // ---- Actions of the layout's controls ----
    Q_INVOKABLE void doDisclose(QObject* sender);
    Q_INVOKABLE void doWarning(QObject* sender);
    Q_INVOKABLE void doNameChanged(QObject* sender);
    void doActionNameDidEndEditing();

    // ---- ViewListItemProtocol ----
    std::optional<QVView*> viewListItemHitTest(const QPointF& point, QVView* hitView) override;
    void viewListItemDidDoubleClick() override;
    std::optional<QString> viewListItemAccessibilityString() override;
    std::optional<QString> viewListItemAccessibilityRoleDescription() override;
    void viewListItemWillBeRemovedFromViewList() override;
    // The row's contextual menu, made the first time it is asked for.
    QVMenu* viewListItemContextualMenu() override;

    // ---- Outlets ----
    // The title bar's controls: made from the row layout when the row is first shown or read (a
    // long list makes only the rows on the screen), so each getter makes them when asked.
    void viewListItemNeedsContent() override { EnsureTitleBar(); }
    bool titleBarLoaded() const { return mTitleBarLoaded; }
    FlippedView* titleBar() const { return i_titleBar; }
    void setTitleBar(FlippedView* view) { i_titleBar = view; }
    QVButton* actionDisclosureButton() const { return EnsureTitleBar(), i_actionDisclosureButton; }
    void setActionDisclosureButton(QVButton* button) { i_actionDisclosureButton = button; }
    QVImageView* actionTitleImageView() const { return EnsureTitleBar(), i_actionTitleImageView; }
    void setActionTitleImageView(QVImageView* view) { i_actionTitleImageView = view; }
    XiblessLabelView* actionTitleTextField() const { return EnsureTitleBar(), i_actionTitleTextField; }
    void setActionTitleTextField(XiblessLabelView* field) { i_actionTitleTextField = field; }
    ActionViewListItemActionButton* actionPopupButton() const { return EnsureTitleBar(), i_actionPopupButton; }
    void setActionPopupButton(ActionViewListItemActionButton* button) { i_actionPopupButton = button; }
    QVTextField* actionName() const { return EnsureTitleBar(), i_actionName; }
    void setActionName(QVTextField* field) { i_actionName = field; }
    QVButton* warningButton() const { return EnsureTitleBar(), i_warningButton; }
    void setWarningButton(QVButton* button) { i_warningButton = button; }

    ActionViewListItemController(ActionViewListItemProtcol* holder, int64_t actionUID, HBaseAction* temporary,
                                 int depth);

private:
    bool Init();
    // Builds the title bar from the row layout once and shows the row's state in it.
    void EnsureTitleBar() const;
    void setRegexWarning(const std::optional<QString>& warning);
    void updateWarningDisplay();
    void IndentTitleBar();

    QPointer<FlippedView> i_titleBar;
    QPointer<QVButton> i_actionDisclosureButton;
    QPointer<QVImageView> i_actionTitleImageView;
    QPointer<XiblessLabelView> i_actionTitleTextField;
    QPointer<ActionViewListItemActionButton> i_actionPopupButton;
    QPointer<QVTextField> i_actionName;
    QPointer<QVButton> i_warningButton;
    QPointer<ActionViewListItem> i_view;
    bool i_disclosed = false;
    bool i_trackingLive = false;
    ActionViewListItemProtcol* i_controller;
    int64_t i_macroActionUID;
    HBaseAction* i_temporaryMacroActionForImage;
    ActionListUpdatees i_actionListUpdatees;
    std::optional<QString> i_warning;
    std::optional<QString> i_regexWarning;

    std::unique_ptr<ActionEditorPane> mPane;
    bool mCanDisclose = false;
    mutable bool mTitleBarLoaded = false;
    QString mClassName;
    int mDepth;
    QMetaObject::Connection mRenameEnded;
    QPointer<QVMenu> mContextualMenu;
};
