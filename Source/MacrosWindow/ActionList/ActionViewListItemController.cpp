#include "MacrosWindow/ActionList/ActionViewListItemController.h"

#include <QLineEdit>
#include <QMessageBox>

#include "ActionEditors/ActionEditorRegistry.h"
#include "Actions/Framework/HBaseAction.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVImageView.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenuItem.h"
#include "MacrosWindow/ActionList/ActionMenuController.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindowExtensions.h"
#include "HIFramework/RyViewAnimation.h"
#include "HIFramework/XiblessLabelView.h"
#include "MacrosWindow/ActionList/ActionViewListItem.h"
#include "MacrosWindow/ActionList/ActionViewListItemActionButton.h"
#include "MacrosWindow/ActionListUpdater.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowUndo.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Text/StringSearcher.h"
#include "Views/ViewList.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kTitleOnlyRow = QStringLiteral("ActionViewListItemController");
constexpr double kIndentPerDepth = 16;
// Time-outs of 99 hours or more are as good as none: the gear marks them without highlight.
constexpr double kLongTimeOut = 356400;
// What the regular-expression check reads of an action's texts.
constexpr qsizetype kMaximumRegexStrings = 1000;
constexpr qsizetype kMaximumRegexStringLength = 64 * 1024;

double gUndisclosedRowHeight = 0;

QHash<QString, int>& LiveRows()
{
    static QHash<QString, int> rows;
    return rows;
}

QHash<QString, std::weak_ptr<ActionViewListItemController>>& CurrentRows()
{
    // Weak: a row that leaves without saying so cannot be kept alive by the table.
    static QHash<QString, std::weak_ptr<ActionViewListItemController>> rows;
    return rows;
}

QString UIDText(int64_t uid)
{
    return qvr::qvr_stringWithUInt64(uint64_t(uid));
}
} // namespace

const QString& ActionViewListItemController::kRegexWarning()
{
    static const QString text = QStringLiteral(
        "The action is doing a string contains test, but it looks like you are searching for a regular expression.  "
        "If so, use a regular expression match test instead.");
    return text;
}

const QString& ActionViewListItemController::kPressHoldWarning()
{
    static const QString text = QStringLiteral(
        "A held key, modifier or button will be released when the macro completes, so doing it in the last action "
        "may not accomplish anything (unless this macro is executed from another macro). Consider adding a Pause or "
        "Pause Until action after this action (or a Comment to disable the warning).");
    return text;
}

void ActionViewListItemController::InstallClasses()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QVLayoutLoader::RegisterClass<ActionViewListItem>();
    QVLayoutLoader::RegisterClass<ActionViewListItemActionButton>();
    QVLayoutLoader::RegisterClass<XiblessLabelView>();
    QVLayoutLoader::RegisterOwnerClass(ActionViewListItemController::staticMetaObject,
                                       [] { return new ActionViewListItemController(nullptr, 0, nullptr, 0); });
}

ActionViewListItemController::ActionViewListItemController(ActionViewListItemProtcol* holder, int64_t actionUID,
                                                           HBaseAction* temporary, int depth)
    : i_controller(holder), i_macroActionUID(actionUID), i_temporaryMacroActionForImage(temporary), mDepth(depth)
{
}

std::shared_ptr<ActionViewListItemController> ActionViewListItemController::Create(ActionViewListItemProtcol* holder,
                                                                                   int64_t actionUID, int depth)
{
    auto row = std::make_shared<ActionViewListItemController>(holder, actionUID, nullptr, depth);
    return row->Init() ? row : nullptr;
}

std::shared_ptr<ActionViewListItemController>
ActionViewListItemController::CreateForImageOnly(ActionViewListItemProtcol* holder, HBaseAction* action)
{
    auto row = std::make_shared<ActionViewListItemController>(holder, 0, action, 0);
    return row->Init() ? row : nullptr;
}

bool ActionViewListItemController::Init()
{
    QVAssertText(i_macroActionUID != 0 || i_temporaryMacroActionForImage, "inActionUID || inTemporaryAction");
    HBaseAction* action = safeMacroAction();
    if (!action)
    {
        QVAssertFailed("self.safeMacroAction");
        return false;
    }
    mPane = ActionEditorRegistry::Create(ActionEditorRegistry::PaneClassNameFor(*action));
    if (mPane)
        mPane->setOwner(this);
    mClassName = mPane ? QString::fromLatin1(mPane->metaObject()->className()) : kTitleOnlyRow;
    InstallClasses();
    const double height = UndisclosedRowHeight();
    if (height <= 0)
        return false;
    gUndisclosedRowHeight = height;
    i_view = new ActionViewListItem(QRectF(0, 0, 400, height));
    i_view->setController(shared_from_this());
    i_view->setContentPending(true);
    if (i_temporaryMacroActionForImage)
        i_view->setForImageOnly(true);
    const bool hasPane = mPane && mPane->detailNibName();
    const bool nests = i_controller && i_controller->showsNestedActionsOf(*action);
    mCanDisclose = hasPane || nests;
    updateTitle();
    updateGearIcon();
    updateColor();
    if (mPane)
        mPane->parentViewDidInit();
    if (action->IsDisclosed() && canDisclose())
        setDisclosed(true, false, false);
    else
    {
        // An image-only row draws an action it does not own (a template, a favourite): it
        // writes nothing to it.
        if (!MacrosWindowUndo::ReloadInProgress() && !i_temporaryMacroActionForImage)
            action->SetIsDisclosed(false);
    }
    LiveRows()[mClassName] += 1;
    i_trackingLive = true;
    if (!i_temporaryMacroActionForImage)
    {
        CurrentRows().insert(UIDText(i_macroActionUID), weak_from_this());
        const MacrosWindowController* window = parentEditorWindow();
        updateIsMatched(window ? window->macroList().copyOfStringSearcher() : StringSearcher(QString()));
    }
    else
        EnsureTitleBar(); // drawn at once
    return true;
}

void ActionViewListItemController::EnsureTitleBar() const
{
    if (mTitleBarLoaded || !i_view)
        return;
    mTitleBarLoaded = true;
    auto* self = const_cast<ActionViewListItemController*>(this);
    if (!qvr::qvr_cachedNibNamed(QString::fromLatin1(kLayoutName), self) || !i_titleBar)
    {
        QVAssertFailed("i_titleBar");
        return;
    }
    i_titleBar->setFrame(QRectF(0, 0, i_view->bounds().width(), i_titleBar->frame().height()));
    i_view->addSubview(i_titleBar);
    // Made after the row may have shown: a new child stays hidden until told.
    i_titleBar->setHidden(false);
    self->IndentTitleBar();
    if (i_actionDisclosureButton)
    {
        i_actionDisclosureButton->setHidden(!mCanDisclose);
        i_actionDisclosureButton->setState(i_disclosed ? 1 : 0);
    }
    if (i_actionName)
        i_actionName->setHidden(true);
    if (i_warningButton)
        i_warningButton->setHidden(true);
    self->updateWarningDisplay();
    self->updateTitle();
    self->updateGearIcon();
    if (i_actionPopupButton && !i_temporaryMacroActionForImage)
    {
        // A pull-down's first item is its face, never shown: the commands follow it.
        QVMenu* gear = i_actionPopupButton->menu();
        if (gear->items().isEmpty())
            gear->addItemWithTitle(QStringLiteral("Action menu"), QByteArray());
        ActionMenuController::sharedActionMenuController()->actionViewListItemControllerSetGearMenuDelegate(self, gear);
    }
    i_view->controllerAddedSubview();
}

ActionViewListItemController::~ActionViewListItemController()
{
    if (i_trackingLive)
    {
        auto found = LiveRows().find(mClassName);
        QVAssertText(found != LiveRows().end() && found.value() > 0, "liveCount > 0");
        if (found != LiveRows().end() && --found.value() <= 0)
            LiveRows().erase(found);
    }
    if (i_macroActionUID != 0)
        if (auto found = CurrentRows().find(UIDText(i_macroActionUID));
            found != CurrentRows().end() && found.value().expired())
            CurrentRows().erase(found);
    QObject::disconnect(mRenameEnded);
    mPane.reset();
    if (i_view)
    {
        i_view->removeFromSuperview();
        delete i_view.data();
    }
}

std::shared_ptr<ActionViewListItemController>
ActionViewListItemController::actionViewListItemControllerForActionUID(const QString& uid)
{
    const auto found = CurrentRows().constFind(uid);
    return found == CurrentRows().constEnd() ? nullptr : found.value().lock();
}

double ActionViewListItemController::UndisclosedRowHeight()
{
    if (gUndisclosedRowHeight == 0)
        if (const QVResult<std::shared_ptr<const QVLayoutLoader::Layout>> layout =
                QVLayoutLoader::Read(QString::fromLatin1(kLayoutName));
            layout && !(*layout)->objects.empty() && (*layout)->objects.front().frame)
            gUndisclosedRowHeight = std::trunc((*layout)->objects.front().frame->height());
    return gUndisclosedRowHeight;
}

QHash<QString, int> ActionViewListItemController::LiveRowCounts()
{
    return LiveRows();
}

void ActionViewListItemController::ActionViewListItemControllerDumpOutstanding(bool anyRowsShown,
                                                                               bool creationInProgress)
{
    if (anyRowsShown || creationInProgress || LiveRows().isEmpty())
        return;
    QVariantMap table;
    for (auto it = LiveRows().cbegin(); it != LiveRows().cend(); ++it)
        table.insert(it.key(), it.value());
    QVLog("always", "ActionViewListItemController remaining allocated %@", table);
}

int64_t ActionViewListItemController::macroActionUID() const
{
    QVAssertText(i_macroActionUID != 0, "i_macroActionUID");
    return i_macroActionUID;
}

HBaseAction* ActionViewListItemController::safeMacroAction() const
{
    if (i_temporaryMacroActionForImage)
        return i_temporaryMacroActionForImage;
    return i_macroActionUID != 0 ? HBaseAction::GetActionForActionUID(i_macroActionUID) : nullptr;
}

HBaseAction* ActionViewListItemController::macroAction() const
{
    HBaseAction* action = safeMacroAction();
    QVAssertText(action != nullptr, "result");
    return action;
}

ViewListItem* ActionViewListItemController::view() const
{
    return i_view;
}

ActionViewListController* ActionViewListItemController::actionViewListController() const
{
    return i_controller ? i_controller->asActionViewListController() : nullptr;
}

MacrosWindowController* ActionViewListItemController::parentEditorWindow() const
{
    return i_controller ? i_controller->parentEditorWindow() : nullptr;
}

QVView* ActionViewListItemController::actionDetailView() const
{
    return mPane ? mPane->actionDetailView() : nullptr;
}

bool ActionViewListItemController::canDisclose() const
{
    return mCanDisclose;
}

std::optional<QString> ActionViewListItemController::currentWarning() const
{
    return i_warning ? i_warning : i_regexWarning;
}

ActionListUpdatees ActionViewListItemController::actionListUpdatees() const
{
    return i_disclosed ? i_actionListUpdatees : ActionListUpdatees();
}

void ActionViewListItemController::IndentTitleBar()
{
    if (mDepth <= 0)
        return;
    const double indent = kIndentPerDepth * mDepth;
    for (QVView* control : std::initializer_list<QVView*>{i_actionDisclosureButton, i_actionTitleImageView})
        if (control)
            control->setFrameOrigin(control->frame().topLeft() + QPointF(indent, 0));
    for (QVView* field : std::initializer_list<QVView*>{i_actionTitleTextField, i_actionName})
        if (field)
        {
            QRectF frame = field->frame();
            frame.setLeft(frame.left() + std::min(indent, std::max(0.0, frame.width() - 40)));
            field->setFrame(frame);
        }
}

// ---- Commit ----

bool ActionViewListItemController::reloadInProgress() const
{
    return MacrosWindowUndo::ReloadInProgress();
}

void ActionViewListItemController::madeChange(const QString& undoTitle)
{
    // While the model is replaced from a snapshot or the file, nothing is written back.
    if (MacrosWindowUndo::ReloadInProgress() || !safeMacroAction())
        return;
    // The holder may rebuild its rows, and let this one go, while it reports the change.
    const std::shared_ptr<ActionViewListItemController> self = shared_from_this();
    if (i_controller)
        i_controller->actionDidChange(this, undoTitle);
    if (!safeMacroAction())
        return;
    updateTitle();
    updateColor();
    updateGearIcon();
    checkRegexWarning();
}

// ---- Title and look ----

void ActionViewListItemController::updateTitle()
{
    HBaseAction* action = safeMacroAction();
    if (!action)
        return;
    if (i_actionTitleTextField)
        i_actionTitleTextField->setStringValue(qvr::ShownText(action->GetActionDescriptionString()));
    doUpdateEnableDisplay();
}

void ActionViewListItemController::doUpdateEnableDisplay()
{
    HBaseAction* action = safeMacroAction();
    if (!action)
        return;
    if (i_actionTitleImageView)
        i_actionTitleImageView->setImage(action->GetActionDescriptionXIcon().GetImageForDisplay());
    if (i_view)
        i_view->setDisabled(!action->IsActive());
}

void ActionViewListItemController::updateColor()
{
    if (HBaseAction* action = safeMacroAction(); action && i_view)
        i_view->setActionColor(action->GetActionColor());
}

void ActionViewListItemController::updateGearIcon()
{
    HBaseAction* action = safeMacroAction();
    if (!action || !i_actionPopupButton)
        return;
    const int timeoutState = !action->HasTimeOut() ? 0 : action->TimeOutPeriod() < kLongTimeOut ? 2 : 1;
    int extraState = 0;
    if (!action->GetActionNotes().isEmpty())
        extraState = 1;
    else if (mPane)
    {
        std::vector<QVMenuItem*> items = mPane->actionMenuExtraItemsJustGear(true);
        extraState = items.empty() ? 0 : 1;
        for (QVMenuItem* item : items)
            delete item;
    }
    i_actionPopupButton->setStates(timeoutState, extraState);
}

// ---- Warnings ----

void ActionViewListItemController::setWarning(const std::optional<QString>& warning)
{
    i_warning = warning;
    updateWarningDisplay();
}

void ActionViewListItemController::setRegexWarning(const std::optional<QString>& warning)
{
    i_regexWarning = warning;
    updateWarningDisplay();
}

void ActionViewListItemController::updateWarningDisplay()
{
    if (!i_warningButton)
        return;
    const double shift = i_warningButton->frame().width() + 5;
    const bool shown = !i_warningButton->isHidden();
    const bool want = currentWarning().has_value();
    if (shown == want)
        return;
    for (QVView* field : std::initializer_list<QVView*>{i_actionTitleTextField, i_actionName})
        if (field)
        {
            QRectF frame = field->frame();
            frame.setWidth(frame.width() + (want ? -shift : shift));
            field->setFrame(frame);
        }
    i_warningButton->setHidden(!want);
}

void ActionViewListItemController::doWarning(QObject*)
{
    const std::optional<QString> warning = currentWarning();
    QVWindow* window = i_view ? i_view->qvWindow() : nullptr;
    if (!warning || !window)
        return;
    auto* alert = new QMessageBox(QMessageBox::Warning, QString(),
                                  qvr::localized(QStringLiteral("ActionViewListItemWarningTitle")), QMessageBox::NoButton,
                                  window);
    alert->setObjectName(QStringLiteral("ActionViewListItemWarning"));
    alert->setInformativeText(*warning);
    alert->addButton(qvr::localized(QStringLiteral("qvOKButton")), QMessageBox::AcceptRole);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    qvr::qvr_safeBeginSheetModalForWindow(alert, window, [](int) {});
}

bool ActionViewListItemController::LooksLikeRegex(const QString& text)
{
    if (text.startsWith(QLatin1Char('^')) || text.endsWith(QLatin1Char('$')))
        return true;
    static const QString pattern = QStringLiteral(R"([\)\].][\*\+])");
    return qvr::isMatchedByRegex(text.left(kMaximumRegexStringLength), pattern);
}

void ActionViewListItemController::checkRegexWarning()
{
    HBaseAction* action = safeMacroAction();
    QVAssertText(action != nullptr, "self.safeMacroAction");
    if (!action)
        return;
    bool suspicious = false;
    if (const std::optional<QStringList> strings = action->ActionCouldBeRegExStrings())
        for (qsizetype i = 0; i < strings->size() && i < kMaximumRegexStrings && !suspicious; ++i)
            suspicious = LooksLikeRegex(strings->at(i));
    setRegexWarning(suspicious ? std::optional<QString>(kRegexWarning()) : std::nullopt);
}

void ActionViewListItemController::updatePressHoldWarning(int pressMode)
{
    updatePressHoldBooleanWarning(pressMode == 1 || pressMode == 2);
}

void ActionViewListItemController::updatePressHoldBooleanWarning(bool holds)
{
    if (holds && i_controller && i_controller->isRootController() && i_controller->isLastActionController(this))
        setWarning(kPressHoldWarning());
    else
        setWarning(std::nullopt);
}

// ---- Disclosure ----

void ActionViewListItemController::loadDetailView()
{
    if (!mPane || !mPane->detailNibName() || mPane->actionDetailView() || !i_view)
        return;
    const bool loaded = qvr::qvr_cachedNibNamed(*mPane->detailNibName(), mPane.get());
    QVAssertText(loaded, "[NSNib qvr_cachedNibNamed:self.detailNibName instantiateWithOwner:self]");
    QVView* detail = mPane->actionDetailView();
    if (!loaded || !detail)
        return;
    mPane->detailViewAwakeFromNib();
    if (i_view->isFlipped())
        qvr::flipAutoresizingMask(detail);
    updateGearIcon();
    detail->setFrame(QRectF(0, 0, i_view->frame().width(), detail->frame().height()));
    if (i_actionDisclosureButton)
        i_actionDisclosureButton->setHidden(false);
    detail->setHidden(true);
    mPane->initializeDetailView();
    i_actionListUpdatees = ActionListUpdater::actionListUpdateesForController(*mPane);
    i_view->addSubview(detail);
    detail->lower();
    i_view->controllerAddedSubview();
}

void ActionViewListItemController::setDisclosed(bool disclosed, bool makeFirstResponder, bool animate)
{
    HBaseAction* action = macroAction();
    if (!action || disclosed == i_disclosed || !canDisclose())
        return;
    const bool hasPane = mPane && mPane->detailNibName();
    QVView* detail = nullptr;
    if (hasPane)
    {
        loadDetailView();
        detail = mPane->actionDetailView();
        QVAssertText(detail != nullptr, "i_actionDetailView");
        if (!detail)
            return;
        if (disclosed)
            mPane->willDiscloseDetailView();
    }
    i_disclosed = disclosed;
    if (!MacrosWindowUndo::ReloadInProgress() && !i_temporaryMacroActionForImage)
        action->SetIsDisclosed(disclosed);
    if (i_actionDisclosureButton)
        i_actionDisclosureButton->setState(disclosed ? 1 : 0);
    if (!detail || !i_view)
        return;
    const int height = int(disclosed ? detail->frame().height() : UndisclosedRowHeight());
    const bool animating = animate && !qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(i_view);
    QObject* responder = nullptr;
    if (disclosed && makeFirstResponder && mPane->detailDisclosedFirstResponderSafe())
        responder = mPane->detailDisclosedFirstResponder();
    RyViewAnimation::Animations batch;
    RyViewAnimation::addAnimationsForSlidingToHeight(height, i_view, batch);
    RyViewAnimation::addAnimationsForSettingHidden(!disclosed, detail, responder, batch);
    if (!disclosed && qvr::isOrOwnsFirstResponder(detail))
        if (ViewList* list = i_view->viewList())
            list->setFocus(Qt::OtherFocusReason);
    RyViewAnimation::processQVAnimations(batch, animating);
    if (!disclosed)
    {
        qvr::qvr_deactivateContainedColorWells(detail);
        mPane->didCloseDetailView();
    }
}

void ActionViewListItemController::doDisclose(QObject*)
{
    if (!i_actionDisclosureButton || !safeMacroAction())
        return;
    const bool disclosed = i_actionDisclosureButton->state() != 0;
    if ((QVEvent::CurrentModifierFlags() & kCocoaOption) && i_controller)
    {
        i_controller->setAllDisclosed(disclosed);
        return;
    }
    setDisclosed(disclosed, true, true);
    madeChange(QStringLiteral("Disclosure Change"));
}

void ActionViewListItemController::viewListItemDidDoubleClick()
{
    if (!canDisclose() || !safeMacroAction())
        return;
    setDisclosed(!i_disclosed, true, true);
    madeChange(QStringLiteral("Disclosure Change"));
}

std::optional<QVView*> ActionViewListItemController::viewListItemHitTest(const QPointF& point, QVView* hitView)
{
    // The title bar's own background is the row's.
    if ((!hitView || hitView == i_view || hitView == i_titleBar) && i_view && i_view->frame().contains(point))
        return static_cast<QVView*>(i_view.data());
    return hitView;
}

// ---- Renaming ----

QVMenu* ActionViewListItemController::viewListItemContextualMenu()
{
    if (i_temporaryMacroActionForImage || !i_view)
        return nullptr;
    if (!mContextualMenu)
    {
        mContextualMenu = new QVMenu(QString(), i_view);
        ActionMenuController::sharedActionMenuController()->actionViewListItemControllerSetContextualMenuDelegate(
            this, mContextualMenu);
    }
    return mContextualMenu;
}

void ActionViewListItemController::doRename()
{
    HBaseAction* action = macroAction();
    EnsureTitleBar();
    if (!action || !i_actionName)
        return;
    QVAssertText(i_actionName->isHidden(), "i_actionName.hidden");
    i_actionName->setStringValue(action->GetActionDescriptionString());
    i_actionName->setPlaceholderString(action->InternalGetActionDescriptionString());
    i_actionName->setHidden(false);
    if (QLineEdit* edit = i_actionName->lineEdit())
    {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        QObject::disconnect(mRenameEnded);
        // Connected after the field's own end of editing, which sends doNameChanged first.
        mRenameEnded = QObject::connect(edit, &QLineEdit::editingFinished, this, [this] { doActionNameDidEndEditing(); });
    }
}

void ActionViewListItemController::doNameChanged(QObject*)
{
    HBaseAction* action = safeMacroAction();
    if (!action || !i_actionName)
        return;
    const QString text = i_actionName->stringValue();
    const bool automatic = text.isEmpty() || text == action->InternalGetActionDescriptionString();
    action->SetActionName(automatic ? QString() : text);
    madeChange(QStringLiteral("Action Name Change"));
}

void ActionViewListItemController::doActionNameDidEndEditing()
{
    QObject::disconnect(mRenameEnded);
    if (i_actionName)
        i_actionName->setHidden(true);
}

// ---- Search ----

void ActionViewListItemController::updateIsMatched(const StringSearcher& searcher)
{
    HBaseAction* action = safeMacroAction();
    if (!action || !i_view)
        return;
    const bool matched = !searcher.Useless() && action->MatchesTextSearch(searcher);
    const bool justContainer = action->MatchesTextSearchJustContainer(matched, searcher);
    if (i_view->setMatched(matched, justContainer) && mPane)
        mPane->matchedChanged(searcher);
}

bool ActionViewListItemController::isMatched() const
{
    return i_view && i_view->matched();
}

// ---- Accessibility and removal ----

std::optional<QString> ActionViewListItemController::viewListItemAccessibilityString()
{
    HBaseAction* action = safeMacroAction();
    if (!action)
        return std::nullopt;
    QString text = qvr::ShownText(action->GetActionDescriptionString());
    if (!action->IsActive())
        text += QStringLiteral(". Disabled");
    return text;
}

std::optional<QString> ActionViewListItemController::viewListItemAccessibilityRoleDescription()
{
    return QStringLiteral("Action Group");
}

void ActionViewListItemController::viewListItemWillBeRemovedFromViewList()
{
    if (mPane)
        mPane->viewListItemWillBeRemovedFromViewList();
    i_actionListUpdatees.clear();
    if (!i_temporaryMacroActionForImage && i_macroActionUID != 0)
        if (auto found = CurrentRows().find(UIDText(i_macroActionUID));
            found != CurrentRows().end() && found.value().lock().get() == this)
            CurrentRows().erase(found);
}

void ActionViewListItemController::clearMacroAction()
{
    QVLog("ScriptEditor", "ActionViewListItemController %@ clearMacroAction", mClassName);
    viewListItemWillBeRemovedFromViewList();
    i_macroActionUID = 0;
    i_temporaryMacroActionForImage = nullptr;
}

void ActionViewListItemController::detachHolder()
{
    i_controller = nullptr;
}
