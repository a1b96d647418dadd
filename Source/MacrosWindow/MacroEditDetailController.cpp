#include "MacrosWindow/MacroEditDetailController.h"

#include <cmath>

#include <QApplication>
#include <QFileInfo>
#include <QTextDocumentFragment>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Descriptions/Template/TemplateEngine.h"
#include "EditorKit/FilePanelSheets.h"
#include "HIFramework/QVOpenPanel.h"
#include "HIFramework/QVSavePanel.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "MacrosWindow/MacrosWindowHTML.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/NSTextFieldClickable.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/RyViewAnimation.h"
#include "EditorKit/ErrorAlert.h"
#include "Defines/QVOpen.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVWindowExtensions.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroInsertion.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Views/ViewList.h"
#include "MacrosWindow/MacrosWindowUndo.h"
#include "Triggers/TTriggerFactory.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Text/StringSearcher.h"
#include "MacrosWindow/MacroHistoryController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "Platform/Clock.h"
#include "Preferences/PreferencesWebServerController.h"
#include "Triggers/TBaseTrigger.h"
#include "Triggers/THotKeyTrigger.h"
#include "TriggerEditors/TriggerEditorRegistry.h"
#include "Utility/Files/FileReference.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Descriptions/Template/TemplateEngine.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{
// Raised while setMacro runs, across every pane: the scrolling it causes itself is not the user's.
int gMacroEditSetMacroNesting = 0;
// Shared by every pane: the format of the most recently loaded layout.
std::optional<QVStyledText> gMacroEditDefaultTextFormat;

const QString kMacroEditNameChangedNotification = QStringLiteral("QV_MacroNameChanged");

// The model's triggers are never changed in place: each change stores a changed copy.
TTriggerList MacroEditCopyOfTriggers(const MMacro& macro)
{
    TTriggerList triggers;
    for (const auto& trigger : macro.GetTriggerList())
        triggers.push_back(trigger->Clone());
    return triggers;
}
constexpr uint32_t kMacroEditNoKeyCode = 32767;

const QString kMacroEditActionsFileType = QStringLiteral("qvactions");
const QString kMacroEditHTMLFlavor = QStringLiteral("public.html");

// The action a row of an action list shows, or null.
HBaseAction* MacroEditActionOfRow(ViewListItem* row)
{
    const auto controller = row ? std::dynamic_pointer_cast<ActionViewListItemController>(row->controller()) : nullptr;
    return controller ? controller->safeMacroAction() : nullptr;
}

// The list a row is in.
ViewList* MacroEditListOfRow(ViewListItem* row)
{
    for (QObject* at = row ? row->parent() : nullptr; at; at = at->parent())
        if (auto* list = qobject_cast<ViewList*>(at))
            return list;
    return nullptr;
}

// Each action row inside `row`, at any depth, that is on the screen.
void MacroEditForEachNestedRow(QVView* row, const std::function<void(ActionViewListItemController*)>& visit)
{
    for (QVView* child : row->subviews())
    {
        if (child->isHidden())
            continue;
        if (auto* nested = qobject_cast<ViewListItem*>(child))
            if (const auto controller = std::dynamic_pointer_cast<ActionViewListItemController>(nested->controller()))
                visit(controller.get());
        MacroEditForEachNestedRow(child, visit);
    }
}

} // namespace

void MacroEditDetailController::InstallClasses()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    AddRemoveEntryController::InstallClasses();
    AddRemoveTriggerEntryController::InstallClasses();
    QVLayoutLoader::RegisterClass<EditDetailIsRecordingView>();
    if (!QVLayoutLoader::MetaObjectForClass(QStringLiteral("NSTextFieldClickable")))
        QVLayoutLoader::RegisterClass<NSTextFieldClickable>();
    QVLayoutLoader::RegisterOwnerClass(MacroEditDetailController::staticMetaObject,
                                       [] { return new MacroEditDetailController(nullptr); });
}

MacroEditDetailController::MacroEditDetailController(MacrosWindowController* controller)
    : i_macrosWindowController(controller)
{
    if (!controller)
        return;
    InstallClasses();
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("MacroEditDetailView"), this) || !mView)
    {
        QVLog("always", "The macro editor could not be built");
        return;
    }
    i_triggersController = std::make_unique<AddRemoveController>(i_triggersInsertionSpot, this);
    i_scriptTriggerViewController = std::make_unique<ScriptTriggerViewController>(mScriptMenu, mScriptText, mScriptContainer);
    i_scriptTriggerViewController->hideScript();
    if (mExecuteMacroCallersButton)
    {
        mExecuteMacroCallersButton->setPullsDown(true);
        i_executeMacroCallers = std::make_unique<MacroCallerPopupMenuController>(mExecuteMacroCallersButton, this);
    }
    if (QVScrollView* scroll = controller->macroEditDetailScrollView())
    {
        const double width = scroll->documentView() ? scroll->documentView()->frame().width() : scroll->frame().width();
        mView->setFrame(QRectF(0, 0, width, mView->frame().height()));
        mView->setAutoresizingMask(QVView::WidthSizable);
        scroll->setDocumentView(mView);
        // The clip view's bounds change as the document scrolls.
        if (auto* area = scroll->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly))
            mScrollObservation = connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
                                         [this] { doBoundsDidChangeNotification(); });
    }
    webServerStatusChanged();
    if (i_newActionButton)
        i_newActionButton->setTitleBaselineOffset(1);
    i_triggersController->setEntryListNeedAdd(true, AddRemoveController::LastRowAdds, false);
    // The action list sits below the line above the actions, 10 points above the pane's bottom
    // edge. It comes after the script field was hidden, which moved the views below the field
    // up and shortened the pane: it is placed by the pane's height, not at the layout's place.
    constexpr double kActionsListHeight = 120;
    constexpr double kActionsListBottomMargin = 10;
    auto* actionsList = new ViewList(QRectF(20, mView->frame().height() - kActionsListBottomMargin - kActionsListHeight,
                                            mView->frame().width() - 40, kActionsListHeight));
    actionsList->setAutoresizingMask(QVView::WidthSizable);
    actionsList->setAccessibleName(QStringLiteral("Action list"));
    mView->addSubview(actionsList);
    i_actionViewListController = std::make_unique<ActionViewListController>(actionsList, this);
    i_actionViewListController->setRootController(true);
    XNotificationCenter::AddCocoaObserver(
        this, [this](const XNotification& note) { addRecordedAction(note.userInfo); }, QStringLiteral("QV_RecordedAction"));
    XNotificationCenter::AddCocoaObserver(
        this, [this](const XNotification&) { webServerStatusChanged(); }, QStringLiteral("QV_WebServerStatusChanged"));
    XNotificationCenter::AddApplicationInternalObserver(
        this, [this](const XNotification&) { doActionViewListDidSetSelection(); }, kActionViewListDidSetSelectionNotification);
    XNotificationCenter::AddApplicationInternalObserver(
        this, [this](const XNotification& note) { doActionEmptyViewListDragTargetClick(note.object.value<QObject*>()); },
        kActionEmptyViewListDragTargetClickNotification);
    doActionListChangedVisible();
}

MacroEditDetailController::~MacroEditDetailController()
{
    disconnect(mScrollObservation);
    i_executeMacroCallers.reset();
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    XNotificationCenter::RemoveApplicationInternalObserver(this);
    i_actionViewListController.reset();
    i_triggersController.reset();
    if (mView)
    {
        // The scroll view does not own the document view it shows.
        mView->removeFromSuperview();
        delete mView.data();
    }
}

void MacroEditDetailController::webServerStatusChanged()
{
    if (!i_webServerStatus)
        return;
    const QString status = PreferencesWebServerController::webServerTriggerStatusDescription();
    i_webServerStatus->setStringValue(status);
    i_webServerStatus->setHidden(status.isEmpty());
}

void MacroEditDetailController::awakeFromNib()
{
    if (i_titleTextField)
        i_titleTextField->setStringValue(QStringLiteral("Macro"));
    if (i_defaultTextFieldTextViewFormat)
    {
        const QFont font = i_defaultTextFieldTextViewFormat->font();
        QVTextAttributes attributes;
        attributes.fontFamily = font.family();
        attributes.fontSize = font.pointSizeF() > 0 ? font.pointSizeF() : 0;
        attributes.bold = font.bold();
        attributes.italic = font.italic();
        gMacroEditDefaultTextFormat = QVStyledText(i_defaultTextFieldTextViewFormat->stringValue(), attributes);
        i_defaultTextFieldTextViewFormat->setHidden(true);
    }
    if (i_recordingView)
        i_recordingView->setHidden(true);
}

void MacroEditDetailController::viewWillShow()
{
    if (i_scriptTriggerViewController)
        i_scriptTriggerViewController->hideScript();
}

QVStyledText MacroEditDetailController::defaultTextFieldFormat()
{
    if (!gMacroEditDefaultTextFormat)
    {
        QVAssertFailed("gDefaultTextFieldFormat");
        return QVStyledText();
    }
    return *gMacroEditDefaultTextFormat;
}

void MacroEditDetailController::viewDidShow()
{
    if (i_actionListUpdater)
    {
        QVAssertFailed("!i_actionListUpdater");
        return;
    }
    if (i_actionViewListController)
        i_actionListUpdater = ActionListUpdater::start(i_actionViewListController->actionsViewList());
}

void MacroEditDetailController::viewWillHide()
{
    if (i_actionListUpdater)
        i_actionListUpdater->stop();
    i_actionListUpdater.reset();
}

MMacro* MacroEditDetailController::macro() const
{
    MMacroSerializedObject* shown = i_macro.Get();
    return shown ? shown->GetAsMacro() : nullptr;
}

QVScrollView* MacroEditDetailController::EnclosingScrollView() const
{
    return mView ? mView->enclosingScrollView() : nullptr;
}

void MacroEditDetailController::ScrollToRemembered(const MMacro& macro)
{
    QVScrollView* scroll = EnclosingScrollView();
    MacroHistoryController* history = i_macrosWindowController ? i_macrosWindowController->macroHistoryController() : nullptr;
    if (!scroll || !history)
        return;
    scroll->scrollToPoint(QPointF(0, history->macroScrollPositionForMacro(macro.GetUID())));
}

void MacroEditDetailController::setMacro(const MMacro* given)
{
    RyViewAnimation::disableAnimations();
    if (gMacroEditSetMacroNesting++ > 0)
        QVLog("always", "MacroEditDetailController setMacro re-entered");
    if (auto* edited = const_cast<MMacro*>(given))
        edited->UpdateForStartingEdit();
    i_macro = given;
    if (MMacro* shown = macro())
    {
        ScrollToRemembered(*shown);
        RefreshIcon(*shown);
        if (i_titleTextField)
            i_titleTextField->setStringValue(shown->GetName());
        updateGroupName();
        setEnabled(shown->IsActive());
        updateDescriptionText();
        setTriggers();
        setActions();
        // The lists changed the pane's height.
        ScrollToRemembered(*shown);
        if (i_scriptTriggerViewController)
            i_scriptTriggerViewController->setMacroName(shown->GetName(), shown->GetUID(), true);
    }
    --gMacroEditSetMacroNesting;
    RyViewAnimation::enableAnimations();
}

void MacroEditDetailController::clearMacro()
{
    if (MMacro* shown = macro())
    {
        TTriggerList kept;
        bool removed = false;
        for (const auto& trigger : shown->GetTriggerList())
        {
            if (trigger->TriggerIsUseless())
                removed = true;
            else
                kept.push_back(trigger->Clone());
        }
        if (removed)
        {
            shown->SetTriggerList(std::move(kept));
            save(QStringLiteral("Trigger Change"));
        }
    }
    i_macro = nullptr;
    if (i_actionViewListController)
        i_actionViewListController->clearActions();
    if (i_triggersController)
        i_triggersController->setEntryListNeedAdd(true, AddRemoveController::LastRowAdds, false);
}

void MacroEditDetailController::save(const QString& undoTitle)
{
    MMacro* shown = macro();
    if (!shown)
        return;
    shown->SetModificationTime(Platform::Clock::Get().AbsoluteTime());
    shown->ClearSizeCache();
    RefreshIcon(*shown);
    // A name being typed is never overwritten.
    if (i_titleTextField && i_titleTextField->stringValue() != shown->GetName() &&
        !qvr::isOrOwnsFirstResponder(i_titleTextField))
        i_titleTextField->setStringValue(shown->GetName());
    if (i_scriptTriggerViewController)
        i_scriptTriggerViewController->setMacroName(shown->GetName(), shown->GetUID(), true);
    updateDescriptionText();
    MacrosWindowInterface::NoteChange(undoTitle, MacrosWindowChange(kMacrosWindowChangeMacrosChanged,
                                                                    MacrosWindowChange::Source(this), shown));
}

void MacroEditDetailController::RefreshIcon(const MMacro& macro)
{
    if (i_titleImage)
        i_titleImage->setIcon(macro.GetXIconWithDisabledBadge(), macro.HasCustomIcon());
}

void MacroEditDetailController::setEnabled(bool enabled)
{
    if (i_triggerEnableButton)
        i_triggerEnableButton->setState(enabled ? 1 : 0);
    if (MMacro* shown = macro())
        RefreshIcon(*shown);
}

void MacroEditDetailController::doEnableAction(QObject*)
{
    MMacro* shown = macro();
    if (!shown || !i_triggerEnableButton)
        return;
    const bool enabled = qvr::qvr_booleanControlValue(i_triggerEnableButton);
    // The flag first, so the icon drawn for the new state is the dimmed one or not.
    shown->SetIsActive(enabled);
    setEnabled(enabled);
    save(enabled ? QStringLiteral("Enable Macro") : QStringLiteral("Disable Macro"));
}

void MacroEditDetailController::doUpdateEnableDisplay()
{
    if (MMacro* shown = macro())
        setEnabled(shown->IsActive());
}

void MacroEditDetailController::doTitleChangedAction(QObject*)
{
    MMacro* shown = macro();
    if (!shown || !i_titleTextField)
        return;
    shown->SetName(i_titleTextField->stringValue());
    save(QStringLiteral("Title Change"));
    XNotificationCenter::PostNotification(kMacroEditNameChangedNotification,
                                          QVariantMap{{QStringLiteral("MacroUID"), shown->GetUID()}}, true);
}

void MacroEditDetailController::doIconChangedAction(QObject*)
{
    if (i_titleImage)
        iconChooserImageViewChooseXIcon(i_titleImage, i_titleImage->icon());
}

void MacroEditDetailController::iconChooserImageViewChooseXIcon(IconChooserImageView*, const XIcon& icon)
{
    MMacro* shown = macro();
    if (!shown)
        return;
    shown->SetCustomIcon(icon);
    save(QStringLiteral("Icon Change"));
}

std::optional<QString> MacroEditDetailController::macroCallerPopupMenuControllerMacroUID(MacroCallerPopupMenuController*)
{
    if (MMacro* shown = macro())
        return shown->GetUID();
    QVAssertFailed("macro");
    return std::nullopt;
}

void MacroEditDetailController::doGoToMacroGroup(QObject*)
{
    MMacro* shown = macro();
    if (shown && shown->GetOwningGroup() && i_macrosWindowController)
        i_macrosWindowController->selectMacroGroup(shown->GetOwningGroup());
}

QString MacroEditDetailController::TriggerDescription(const MMacro& macro)
{
    const MMacroGroup* group = macro.GetOwningGroup();
    QString part;
    QString application;
    if (!macro.IsActive())
        part = QStringLiteral("when macro is enabled");
    else if (group && !group->IsActiveForThisMac())
        part = QStringLiteral("when macro group is enabled");
    else if (!group || group->IsAlwaysActive())
        return QStringLiteral("Triggered by any of the following:");
    else if (group->IsAlwaysActiveInOneApplication(application))
    {
        if (application.endsWith(QStringLiteral(".app")))
            application.chop(4);
        part = QStringLiteral("when %1 is at front").arg(application);
    }
    else
        part = QStringLiteral("when macro group is active");
    return QStringLiteral("Triggered by any of the following (%1):").arg(part);
}

QString MacroEditDetailController::ActionsDescription(const MMacro& macro)
{
    const auto actions = macro.GetActionList();
    if (actions && !actions->IsEmpty() && !actions->AnyEnabled())
        return QStringLiteral("Will execute the following actions (all actions currently disabled):");
    return QStringLiteral("Will execute the following actions:");
}

void MacroEditDetailController::updateDescriptionText()
{
    MMacro* shown = macro();
    if (!shown)
        return;
    if (i_triggerEnableButton)
        i_triggerEnableButton->setTitle(TriggerDescription(*shown));
    if (i_actionsTextField)
        i_actionsTextField->setStringValue(ActionsDescription(*shown));
}

void MacroEditDetailController::updateGroupName()
{
    if (!i_groupNameTextField)
        return;
    MMacro* shown = macro();
    const MMacroGroup* group = shown ? shown->GetOwningGroup() : nullptr;
    if (!group || !i_macrosWindowController || !i_macrosWindowController->groupList().needParentMacroGroupDisplay())
    {
        i_groupNameTextField->setStringValue(QString());
        i_groupNameTextField->setHidden(true);
        return;
    }
    i_groupNameTextField->setStringValue(group->GetName());
    i_groupNameTextField->sizeToFit();
    QRectF frame = i_groupNameTextField->frame();
    frame.setWidth(frame.width() + 5);
    if (mView)
        frame.moveLeft(mView->bounds().width() - 5 - frame.width());
    i_groupNameTextField->setFrame(frame);
    i_groupNameTextField->setHidden(false);
}

void MacroEditDetailController::editName()
{
    if (!i_titleTextField)
        return;
    if (QVWindow* window = i_titleTextField->qvWindow())
        window->makeFirstResponder(i_titleTextField);
    i_titleTextField->setSelectedRange(QVRange{0, i_titleTextField->stringValue().size()});
    if (mView)
        qvr::qvr_scrollToTop(mView);
}

void MacroEditDetailController::setRecording(bool recording)
{
    if (recording == i_recording)
        return;
    i_recording = recording;
    if (i_recordingView)
        i_recordingView->setHidden(!recording);
    doActionListChangedVisible();
    if (recording && i_recordingView)
        if (QVWindow* window = i_recordingView->qvWindow())
            window->makeFirstResponder(i_recordingView);
}

void MacroEditDetailController::turnOffRecording(QObject*)
{
    if (i_macrosWindowController)
        i_macrosWindowController->stopRecording();
}

void MacroEditDetailController::doActionListChangedVisible()
{
    if (!i_newActionButton)
        return;
    const bool libraryShows = i_macrosWindowController && i_macrosWindowController->isActionsListVisible();
    i_newActionButton->setHidden(libraryShows || i_recording);
    // Of the two tools the button opens, only the insert-by-name picker is built here.
    i_newActionButton->setEnabled(QVPreferences::GetAutoShow() == QVPreferences::kAutoShowInsertActionByName);
}

void MacroEditDetailController::doAddActionAction(QObject*)
{
    if (!i_macrosWindowController)
        return;
    // Without a tool chosen the button still opens the library: it is the button's own tool.
    if (QVPreferences::GetAutoShow() == QVPreferences::kAutoShowInsertActionByName)
        i_macrosWindowController->showInsertActionByName();
    else
        i_macrosWindowController->showActionsList();
}

void MacroEditDetailController::doActionEmptyViewListDragTargetClick(QObject* clicked)
{
    bool inPane = false;
    for (QObject* at = clicked; at && !inPane; at = at->parent())
        inPane = at == mView;
    if (!inPane || !i_macrosWindowController)
        return;
    switch (QVPreferences::GetAutoShow())
    {
    case QVPreferences::kAutoShowActionsLibrary:
        i_macrosWindowController->showActionsList();
        break;
    case QVPreferences::kAutoShowInsertActionByName:
        i_macrosWindowController->showInsertActionByName();
        break;
    default:
        break;
    }
}

void MacroEditDetailController::setTriggers()
{
    if (i_triggersController)
        i_triggersController->setEntryListNeedAdd(true, AddRemoveController::LastRowAdds,
                                                  !MacrosWindowUndo::ReloadInProgress());
}

void MacroEditDetailController::setActions()
{
    MMacro* shown = macro();
    if (shown && i_actionsTextField)
        i_actionsTextField->setStringValue(ActionsDescription(*shown));
    if (!i_actionViewListController)
        return;
    if (shown)
        i_actionViewListController->setActions(shown->GetActionList());
    else
        i_actionViewListController->clearActions();
}

void MacroEditDetailController::doBoundsDidChangeNotification()
{
    if (gMacroEditSetMacroNesting > 0)
        return;
    MMacro* shown = macro();
    QVScrollView* scroll = EnclosingScrollView();
    MacroHistoryController* history = i_macrosWindowController ? i_macrosWindowController->macroHistoryController() : nullptr;
    if (!shown || !scroll || !history)
        return;
    history->setMacroScrollPosition(float(scroll->documentVisibleRect().y()), shown->GetUID());
}

int64_t MacroEditDetailController::tutorialValueFor(const QString& key)
{
    MMacro* shown = macro();
    if (!shown)
    {
        QVAssertFailed("i_macro");
        return -1;
    }
    const TTriggerList& triggers = shown->GetTriggerList();
    const auto actions = shown->GetActionList();
    const qsizetype actionCount = actions ? actions->Count() : 0;
    if (key == u"#triggers")
        return int64_t(triggers.size());
    if (key == u"#actions")
        return actionCount;
    if (key == u"macro untitled")
        return shown->UntitledMacro() ? 1 : 0;
    if (key == u"has hot key trigger")
    {
        if (triggers.size() != 1 || triggers.front()->GetTriggerType() != kTriggerTypeHotKey)
            return 0;
        const auto* hotKey = static_cast<const THotKeyTrigger*>(triggers.front().get());
        return hotKey->GetKeyCode() == kMacroEditNoKeyCode ? 1 : 2;
    }
    if (key == u"has open file action")
    {
        if (actionCount != 1 || actions->GetAction(0)->GetActionType() != HActionType::Open1File)
            return 0;
        const auto path = PlistString(actions->GetAction(0)->CopyToPropertyList().value(QStringLiteral("Path")));
        const auto actual = FileReference::PathToActualPath(path.value_or(QString()));
        return actual && QFileInfo::exists(*actual) ? 2 : 1;
    }
    return -1;
}

int64_t MacroEditDetailController::addRemoveControllerCountEntries(AddRemoveController*)
{
    MMacro* shown = macro();
    return shown ? int64_t(shown->GetTriggerList().size()) : 0;
}

std::unique_ptr<AddRemoveEntryController>
MacroEditDetailController::addRemoveControllerEntryControllerForIndex(AddRemoveController*, int64_t index,
                                                                      QPointer<QObject>* desiredFirstResponder)
{
    auto row = AddRemoveEntryController::create<AddRemoveTriggerEntryController>(this);
    if (!row)
    {
        QVAssertFailed("theController");
        return nullptr;
    }
    if (index == kNotFound)
    {
        row->setCanRemove(false);
        row->setHasInfo(false);
        return row;
    }
    MMacro* shown = macro();
    if (!shown || index < 0 || index >= int64_t(shown->GetTriggerList().size()))
    {
        QVAssertFailed("m && index < [m triggers count]");
        return row;
    }
    QObject* responder = setEntryInfoForController(row.get(), index);
    // Only the row of a trigger just added takes the focus.
    if (desiredFirstResponder)
        *desiredFirstResponder = i_adding ? responder : nullptr;
    return row;
}

QObject* MacroEditDetailController::setEntryInfoForController(AddRemoveTriggerEntryController* row, int64_t index)
{
    MMacro* shown = macro();
    if (!shown || index < 0 || index >= int64_t(shown->GetTriggerList().size()))
        return nullptr;
    QObject* responder = row->setTrigger(*shown->GetTriggerList()[size_t(index)]);
    if (i_macrosWindowController)
        row->updateIsMatched(i_macrosWindowController->macroList().copyOfStringSearcher());
    return responder;
}

bool MacroEditDetailController::addRemoveControllerIsDifferentToIndex(AddRemoveController*,
                                                                      AddRemoveEntryController* entry, int64_t index)
{
    MMacro* shown = macro();
    if (!shown)
        return true;
    auto* row = qobject_cast<AddRemoveTriggerEntryController*>(entry);
    const TBaseTrigger* mine = row ? row->trigger() : nullptr;
    const TTriggerList& triggers = shown->GetTriggerList();
    const TBaseTrigger* listed = index >= 0 && index < int64_t(triggers.size()) ? triggers[size_t(index)].get() : nullptr;
    if (!mine && !listed)
        return false;
    if (!mine || !listed)
        return true;
    return mine->CompareWith(*listed) != 0;
}

void MacroEditDetailController::addRemoveControllerSetInfoToIndex(AddRemoveController*, AddRemoveEntryController* entry,
                                                                  int64_t index)
{
    if (auto* row = qobject_cast<AddRemoveTriggerEntryController*>(entry); row && macro())
        setEntryInfoForController(row, index);
}

void MacroEditDetailController::addRemoveEntryReplaceWith(AddRemoveEntryController* entry,
                                                          const QVector<AddRemoveEntryController*>& replacements)
{
    MMacro* shown = macro();
    if (!shown || !i_triggersController)
        return;
    const int64_t index = i_triggersController->indexOfEntry(entry);
    if (index == kNotFound)
    {
        QVAssertFailed("edcIndex != NSNotFound");
        return;
    }
    TTriggerList triggers = MacroEditCopyOfTriggers(*shown);
    const bool triggerRow = index < int64_t(triggers.size());
    bool rebuild = true;
    if (replacements.isEmpty())
    {
        if (!triggerRow || !entry->hasInfo())
            QVAssertFailed("edcIndex < [triggers count] && [entry hasInfo]");
        else
            triggers.erase(triggers.begin() + index);
    }
    else if (replacements.size() == 1)
    {
        auto* row = qobject_cast<AddRemoveTriggerEntryController*>(entry);
        if (replacements.first() != entry || !triggerRow || !entry->hasInfo() || !row || !row->trigger())
        {
            QVAssertFailed("entries[0] == entry && [entry hasInfo]");
            return;
        }
        triggers[size_t(index)] = row->trigger()->Clone();
        if (i_macrosWindowController)
            row->updateIsMatched(i_macrosWindowController->macroList().copyOfStringSearcher());
        // The row shows the new state already.
        rebuild = false;
    }
    else
        QVAssertFailed("[entries count] <= 1");
    shown->SetTriggerList(std::move(triggers));
    if (rebuild)
        setTriggers();
    save(QStringLiteral("Trigger Change"));
    XNotificationCenter::PostApplicationInternalNotification(QStringLiteral("MacroTriggersChanged"), QVariant(),
                                                             QVariantMap{{QStringLiteral("MacroUUID"), shown->GetUID()}});
}

QVPopUpButton* MacroEditDetailController::addRemoveEntryAddPopupButtonCell(AddRemoveEntryController*)
{
    if (i_newTriggerMenuButton)
        i_newTriggerMenuButton->selectItemAtIndex(0);
    return i_newTriggerMenuButton;
}

QVMenuItem* MacroEditDetailController::menuItemForNewTrigger(TriggerType type, bool help)
{
    const QString title = TTriggerFactory::GetTriggerTypeDescription(type);
    auto* item = new QVMenuItem(help ? QStringLiteral("Help: %1").arg(title) : title,
                                help ? QByteArray("doHelpOnTrigger:") : QByteArray("doAddNewTrigger:"));
    item->setTarget(this);
    item->setTag(type);
    item->setEnabled(help || canAddNewTriggerItemEnabled(type));
    return item;
}

bool MacroEditDetailController::canAddNewTriggerItemEnabled(TriggerType type)
{
    if (TriggerEditorRegistry::CanAddMultipleTriggersOfThisType(type))
        return true;
    MMacro* shown = macro();
    if (!shown)
        return true;
    for (const auto& trigger : shown->GetTriggerList())
        if (trigger->GetTriggerType() == type)
            return false;
    return true;
}

void MacroEditDetailController::addRemoveEntryAddButtonWillPopup(AddRemoveEntryController*, QVButton*)
{
    if (!i_newTriggerMenuButton)
        return;
    const bool help = Modifiers::CocoaModifiersMeanEdit(QVEvent::CurrentModifierFlags());
    QVMenu* menu = i_newTriggerMenuButton->menu();
    menu->clear();
    menu->setAutoenablesItems(false);
    static constexpr TriggerType kLeading[] = {kTriggerTypeHotKey, kTriggerTypeMacroPalette, kTriggerTypeStatusMenu,
                                               kTriggerTypeTypedString};
    for (TriggerType type : kLeading)
        menu->addItem(menuItemForNewTrigger(type, help));
    menu->addItem(QVMenuItem::separatorItem());
    std::vector<QVMenuItem*> others;
    for (int type = 0; type < kTriggerTypeCount; ++type)
        if (std::find(std::begin(kLeading), std::end(kLeading), TriggerType(type)) == std::end(kLeading))
            others.push_back(menuItemForNewTrigger(TriggerType(type), help));
    std::sort(others.begin(), others.end(),
              [](const QVMenuItem* a, const QVMenuItem* b) { return a->title().compare(b->title()) < 0; });
    for (QVMenuItem* item : others)
        menu->addItem(item);
}

void MacroEditDetailController::doAddNewTrigger(QObject* sender)
{
    auto* item = qobject_cast<QVMenuItem*>(sender);
    const TTriggerFactory* factory = item ? TTriggerFactory::GetTriggerFactory(TriggerType(item->tag())) : nullptr;
    if (!factory)
        return;
    std::unique_ptr<TBaseTrigger> added = factory->CreateTrigger();
    added->UpdateForNew();
    MMacro* shown = macro();
    if (!shown)
        return;
    i_adding = true;
    TTriggerList triggers = MacroEditCopyOfTriggers(*shown);
    triggers.push_back(std::move(added));
    shown->SetTriggerList(std::move(triggers));
    setTriggers();
    i_adding = false;
    save(QStringLiteral("Trigger Add"));
    XNotificationCenter::PostApplicationInternalNotification(QStringLiteral("MacroTriggersChanged"), QVariant(),
                                                             QVariantMap{{QStringLiteral("MacroUUID"), shown->GetUID()}});
}

QString MacroEditDetailController::TriggerHelpAnchor(const QString& title)
{
    QString anchor = title;
    anchor.remove(QStringLiteral("Help: "));
    anchor.remove(QStringLiteral(" Trigger"));
    anchor.replace(u' ', u'_');
    return anchor;
}

void MacroEditDetailController::doHelpOnTrigger(QObject* sender)
{
    // The wiki link encodes the anchor as a URL field.
    if (auto* item = qobject_cast<QVMenuItem*>(sender))
        QVOpen::OpenWikiLinkURL(QStringLiteral("trigger"), TriggerHelpAnchor(item->title()));
}

MMacroGroup* MacroEditDetailController::addRemoveTriggerEntryGetOwningGroup()
{
    MMacro* shown = macro();
    return shown ? shown->GetOwningGroup() : nullptr;
}

void MacroEditDetailController::updateForSearchChanged(StringSearcher& searcher)
{
    if (ViewList* list = i_actionViewListController ? i_actionViewListController->actionsViewList() : nullptr)
        for (ViewListItem* row : list->visibleSubviews())
        {
            if (const auto controller = std::dynamic_pointer_cast<ActionViewListItemController>(row->controller()))
                controller->updateIsMatched(searcher);
            MacroEditForEachNestedRow(row, [&searcher](ActionViewListItemController* nested) {
                nested->updateIsMatched(searcher);
            });
        }
    updateTriggersForSearch(searcher);
}

void MacroEditDetailController::updateTriggersForSearch(const StringSearcher& searcher)
{
    if (!i_triggersController)
        return;
    i_triggersController->forEachEntryController([&searcher](AddRemoveEntryController* entry) {
        if (auto* row = qobject_cast<AddRemoveTriggerEntryController*>(entry))
            row->updateIsMatched(searcher);
    });
}

void MacroEditDetailController::warnRemoteTrigger()
{
    if (!QVPreferences::Get(QVPreferences::kWarnRemoteTriggerID))
        return;
    QVWindow* window = mView ? mView->qvWindow() : nullptr;
    if (!window || !qvr::qvr_cachedNibNamed(QStringLiteral("RemoteTriggerWarningSheet"), this) ||
        !mRemoteTriggerWarningView)
        return;
    // A sheet is a dialog of its parent window here; the layout's view goes into it.
    auto* sheet = new QDialog;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    mRemoteTriggerWarningView->setParent(sheet);
    mRemoteTriggerWarningView->setFrameOrigin(QPointF(0, 0));
    mRemoteTriggerWarningView->show();
    sheet->resize(mRemoteTriggerWarningView->frame().size().toSize());
    i_remoteTriggerWarningSheet = sheet;
    qvr::qvr_safeBeginSheet(window, sheet, [](int) {});
}

bool MacroEditDetailController::EndRemoteTriggerWarning()
{
    if (!i_remoteTriggerWarningSheet)
    {
        QVAssertFailed("i_remoteTriggerWarningSheet");
        return false;
    }
    if (QVWindow* window = mView ? mView->qvWindow() : nullptr)
        qvr::qvr_safeEndSheet(window, i_remoteTriggerWarningSheet, qvr::kModalResponseContinue);
    i_remoteTriggerWarningSheet = nullptr;
    return true;
}

void MacroEditDetailController::remoteTriggerWarningOK(QObject*)
{
    EndRemoteTriggerWarning();
}

void MacroEditDetailController::remoteTriggerWarningHelp(QObject*)
{
    if (EndRemoteTriggerWarning())
        QVOpen::OpenWikiLinkURL(QStringLiteral("trigger"), QStringLiteral("Remote_Trigger"));
}

void MacroEditDetailController::remoteTriggerWarningDontWarn(QObject*)
{
    if (EndRemoteTriggerWarning())
        QVPreferences::SetBoolean(QVPreferences::kWarnRemoteTriggerID, false);
}

void MacroEditDetailController::actionViewListChange(ActionViewListController*, const QString& undoTitle)
{
    if (!macro())
        return;
    if (i_macrosWindowController)
    {
        StringSearcher searcher = i_macrosWindowController->macroList().copyOfStringSearcher();
        updateForSearchChanged(searcher);
    }
    save(undoTitle);
}

void MacroEditDetailController::saveActionListSelectionStateTo(QVariantMap& state) const
{
    ViewList* list = i_actionViewListController ? i_actionViewListController->actionsViewList() : nullptr;
    if (!list)
        return;
    QVariantList indices;
    const QList<ViewListItem*> visible = list->visibleSubviews();
    for (qsizetype i = 0; i < visible.size(); ++i)
        if (visible[i]->selected())
            indices.append(qint64(i));
    state.insert(QStringLiteral("SelectedActionIndicies"), indices);
    if (QVWindow* window = list->qvWindow(); window && window->firstResponder() == list)
        state.insert(QStringLiteral("ActionsViewListIsFirstResponder"), true);
}

void MacroEditDetailController::restoreActionListSelectionState(const QVariantMap& state)
{
    ViewList* list = i_actionViewListController ? i_actionViewListController->actionsViewList() : nullptr;
    if (!list)
        return;
    const QList<ViewListItem*> visible = list->visibleSubviews();
    QList<ViewListItem*> selected;
    for (const QVariant& index : PlistArray(state.value(QStringLiteral("SelectedActionIndicies"))).value_or(QVariantList()))
        if (const auto position = PlistInteger(index); position && *position >= 0 && *position < visible.size())
            selected.append(visible[*position]);
    list->setSelectedViews(selected);
    if (state.contains(QStringLiteral("ActionsViewListIsFirstResponder")))
        if (QVWindow* window = list->qvWindow())
            window->makeFirstResponder(list);
}

void MacroEditDetailController::addRecordedAction(const std::optional<QVariantMap>& userInfo)
{
    if (!macro() || !i_macrosWindowController || !i_macrosWindowController->recording() || !userInfo ||
        !i_actionViewListController)
        return;
    const QVariant entry = userInfo->value(QStringLiteral("Action"));
    if (!entry.isValid())
        return;
    MMacroInsertion::Start();
    std::unique_ptr<HBaseAction> action;
    try
    {
        action = HBaseAction::CreateFromPropertyList(entry);
    }
    catch (const XException&)
    {
        QVAssertFailed("action");
    }
    if (action)
        MMacroInsertion::Finish(std::vector<HBaseAction*>{action.get()});
    else
        MMacroInsertion::Finish();
    if (action)
        i_actionViewListController->addRecordedAction(std::move(action));
}

QVariantList MacroEditDetailController::actionsForExport(std::optional<QString>* name, std::optional<QVImage>* image) const
{
    QVariantList result;
    if (name)
        *name = std::nullopt;
    if (image)
        *image = std::nullopt;
    QList<ViewListItem*> rows = actionsForCopyAs();
    if (rows.isEmpty())
    {
        QVAssertFailed("!IsEmpty( actionViews )");
        return result;
    }
    // Without a selection, the macro's own actions: the nested rows come inside their containers.
    if (ViewList* list = i_actionViewListController ? i_actionViewListController->actionsViewList() : nullptr;
        list && list->selectedViews().isEmpty())
        rows.removeIf([this](ViewListItem* row) {
            const ActionViewListItemController* controller = i_actionViewListController->controllerForView(row);
            return controller && controller->depth() > 0;
        });
    for (ViewListItem* row : rows)
        if (HBaseAction* action = MacroEditActionOfRow(row))
        {
            result.append(action->CopyToPropertyList(false));
            if (name && rows.size() == 1)
                *name = action->GetActionTitle();
        }
    if (image)
        *image = actionsAsLazyImageForViewListItems(rows);
    return result;
}

void MacroEditDetailController::doExportActions()
{
    QVWindow* window = mView ? mView->qvWindow() : nullptr;
    std::optional<QString> name;
    if (actionsForExport(&name).isEmpty())
        return;
    auto* panel = new QVSavePanel();
    panel->setWindowTitle(qvr::localized(QStringLiteral("ExportActionsSaveTitle")));
    panel->setNameFilter(QStringLiteral("*.%1").arg(kMacroEditActionsFileType));
    panel->setDefaultSuffix(kMacroEditActionsFileType);
    panel->setNameFieldStringValue(name.value_or(qvr::localized(QStringLiteral("ExportActionsDefaultFileName"))));
    QPointer<MacroEditDetailController> self(this);
    qvr::qvr_safeBeginSheetModalForWindow(panel, window, [self, panel](int response) {
        const QUrl chosen = panel->URL();
        panel->hide();
        panel->deleteLater();
        if (self && response == QVSavePanel::kModalResponseOK && chosen.isLocalFile())
            self->exportActionsToPath(chosen.toLocalFile());
    });
}

void MacroEditDetailController::doImportActions()
{
    QVWindow* window = mView ? mView->qvWindow() : nullptr;
    auto* panel = new QVOpenPanel();
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setAllowsMultipleSelection(false);
    panel->setNameFilter(QStringLiteral("*.%1").arg(kMacroEditActionsFileType));
    QPointer<MacroEditDetailController> self(this);
    qvr::qvr_safeBeginSheetModalForWindow(panel, window, [self, panel](int response) {
        const QUrl chosen = panel->URL();
        panel->hide();
        panel->deleteLater();
        if (self && response == QVSavePanel::kModalResponseOK && chosen.isLocalFile())
            self->importActionsFromURL(chosen.toLocalFile());
    });
}

void MacroEditDetailController::actionViewListChangedActionAtIndex(ActionViewListController* list, int64_t index,
                                                                   const QString& undoTitle)
{
    if (!macro())
        return;
    if (i_macrosWindowController && list)
    {
        const StringSearcher searcher = i_macrosWindowController->macroList().copyOfStringSearcher();
        if (!searcher.Useless())
        {
            ActionViewListItemController* row = list->controllerAtIndex(index);
            if (!row)
                QVAssertFailed("controller");
            else
            {
                row->updateIsMatched(searcher);
                // The actions nested in the changed one have rows inside its row.
                if (ViewListItem* view = row->view())
                    MacroEditForEachNestedRow(view, [&searcher](ActionViewListItemController* nested) {
                        nested->updateIsMatched(searcher);
                    });
            }
        }
    }
    save(undoTitle);
}

void MacroEditDetailController::doActionViewListDidSetSelection()
{
    if (!i_macrosWindowController)
        return;
    i_macrosWindowController->updateButtons();
    i_macrosWindowController->saveSelectionState();
}

ActionViewListController* MacroEditDetailController::actionViewListControllerParentOf(QObject* view)
{
    for (QObject* at = view; at; at = at->parent())
        if (auto* list = qobject_cast<ViewList*>(at))
            if (ActionViewListController* controller = ActionViewListController::ForViewList(list))
                return controller;
    return nullptr;
}

ActionViewListController* MacroEditDetailController::deepestActionViewListController() const
{
    QVWindow* window = i_macrosWindowController ? i_macrosWindowController->window() : nullptr;
    if (!window && mView)
        window = mView->qvWindow();
    return window ? actionViewListControllerParentOf(qvr::realFirstResponder(window)) : nullptr;
}

ViewListControllers MacroEditDetailController::actionControllersForContextualMenuForItem(ActionViewListItemController* row) const
{
    if (!row || !row->view())
    {
        QVAssertFailed("item");
        return {};
    }
    ViewList* list = MacroEditListOfRow(row->view());
    return list ? list->controllersForContextualMenuClickOnView(row->view()) : ViewListControllers{};
}

QList<ViewListItem*> MacroEditDetailController::actionsForCopyAsForViewListItem(ActionViewListItemController* row) const
{
    if (row)
    {
        ViewListItem* own = row->view();
        ViewList* list = own ? MacroEditListOfRow(own) : nullptr;
        if (!list)
            return {};
        const QList<ViewListItem*> selected = list->selectedViews();
        return selected.contains(own) ? selected : QList<ViewListItem*>{own};
    }
    ActionViewListController* focused = deepestActionViewListController();
    ViewList* list = focused ? focused->actionsViewList() : nullptr;
    if (!list)
        return {};
    QList<ViewListItem*> result = list->selectedViews();
    if (result.isEmpty())
        result = list->visibleSubviews();
    if (result.isEmpty())
        // An empty nested list stands for the action that holds it.
        for (QObject* at = list->parent(); at; at = at->parent())
            if (auto* holder = qobject_cast<ViewListItem*>(at))
                return {holder};
    return result;
}

QString MacroEditDetailController::htmlForCopyActionsAsTextForViewListItems(const QList<ViewListItem*>& rows)
{
    if (rows.isEmpty())
    {
        QVAssertFailed("!IsEmpty( items )");
        return QString();
    }
    QVariantList actions;
    for (ViewListItem* row : rows)
        if (HBaseAction* action = MacroEditActionOfRow(row))
            actions.append(HBaseActionDescription::ActionDisplayHTML(*action));
    static const QString kTemplate = QStringLiteral("\n<ul class=\"IconList\">\n\t{% for action in actions %}\n"
                                                    "\t\t<li>{{ action }}</li>\n\t{% /for %}\n</ul>\n");
    return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(kTemplate,
                                                                            {{QStringLiteral("actions"), actions}});
}

void MacroEditDetailController::performCopyAsTextForHTML(const QString& html)
{
    const QString page = html.isEmpty() ? QString() : MacrosWindowHTML::DisplayContentForDetail(html);
    if (page.isEmpty())
    {
        QVAssertFailed("result");
        return;
    }
    // The page goes as HTML with its text beside it: applications that take no markup paste the
    // text.
    const QString text = QTextDocumentFragment::fromHtml(page).toPlainText();
    QMetaObject::invokeMethod(qApp, [page, text] {
        const QVariantList flavors{
            QVariantMap{{QStringLiteral("Key"), kMacroEditHTMLFlavor}, {QStringLiteral("Data"), page.toUtf8()}},
            QVariantMap{{QStringLiteral("Key"), ClipboardType::kUTF8PlainText}, {QStringLiteral("Data"), text.toUtf8()}}};
        XClipboardHistory::PlaceInClipboard(XClipboardDataSet::MakeShared(flavors), false);
    }, Qt::QueuedConnection);
}

std::optional<QVImage> MacroEditDetailController::actionsAsImage() const
{
    const QList<ViewListItem*> rows = actionsForCopyAs();
    return rows.isEmpty() ? std::nullopt : actionsAsLazyImageForViewListItems(rows);
}

void MacroEditDetailController::performCopyActionsAsImageForViewListItems(const QList<ViewListItem*>& rows)
{
    if (rows.isEmpty())
        return;
    if (const std::optional<QVImage> image = actionsAsLazyImageForViewListItems(rows))
        XClipboardHistory::PlaceInClipboard(XClipboardDataSet::MakeShared(*image), false);
}

bool MacroEditDetailController::shouldShareActions() const
{
    ActionViewListController* focused = deepestActionViewListController();
    return focused && focused->actionsViewList() && focused->actionsViewList()->countOfSelectedViews() > 0;
}

bool MacroEditDetailController::exportActionsToPath(const QString& path)
{
    const QVariantList actions = actionsForExport(nullptr);
    QVWindow* window = mView ? mView->qvWindow() : nullptr;
    if (const QVResult<void> written = PlistWriteFile(actions, path, PlistFormat::XML); !written)
    {
        ErrorAlert::Error(window, qvr::localized(QStringLiteral("ExportActionsFailedHeader")),
                          qvr::localized(QStringLiteral("ExportActionsFailedMessage")));
        return false;
    }
    const qsizetype count = actions.size();
    const QString format =
        qvr::localized(QStringLiteral("ExportActions_Success_Description%1").arg(std::min<qsizetype>(count, 2)));
    ErrorAlert::Message(window, qvr::localized(QStringLiteral("ExportActions_Success_Title")),
                        QVFormat(format, qint64(count)), count != 0);
    return true;
}

void MacroEditDetailController::importActionsFromURL(const QString& path)
{
    // Only a property list is ever read from the file.
    const QVResult<QVariant> read = PlistReadFile(path, kImportActionsMaximumSize);
    importActionsFromArray(read ? PlistArray(*read) : std::nullopt);
}

void MacroEditDetailController::importActionsFromArray(const std::optional<QVariantList>& array)
{
    QVWindow* window = mView ? mView->qvWindow() : nullptr;
    try
    {
        if (!array)
            QVThrow(QStringLiteral("array"));
        HActionList loaded;
        loaded.LoadActionsFromPropertyList(*array);
        const qsizetype count = loaded.Count();
        if (!i_actionViewListController || !i_actionViewListController->actions())
        {
            QVAssertFailed("vlc");
            return;
        }
        i_actionViewListController->importSwallowActions(loaded,
                                                         ActionViewListController::kActionListInsertAfterSelection);
        QVAssertText(loaded.IsEmpty(), "IsEmpty( actions )");
        QVPreferences::SetBoolean(QVPreferences::kEvaluateConditionResultsID, false);
        const QString format =
            qvr::localized(QStringLiteral("ImportActions_Success_Description%1").arg(std::min<qsizetype>(count, 2)));
        ErrorAlert::Message(window, qvr::localized(QStringLiteral("ImportActions_Success_Title")),
                            QVFormat(format, qint64(count)), count >= 1);
    }
    catch (const XException&)
    {
        ErrorAlert::Error(window, qvr::localized(QStringLiteral("ImportActions_CantImportErrorTitle")),
                          qvr::localized(QStringLiteral("ImportActions_CantImportError_UnknownExplanation")));
    }
}

std::optional<QVImage> MacroEditDetailController::actionsAsLazyImageForViewListItems(const QList<ViewListItem*>& rows)
{
    if (rows.isEmpty())
    {
        QVAssertFailed("!IsEmpty( items )");
        return std::nullopt;
    }
    double height = 0;
    QList<QPointer<ViewListItem>> held;
    for (ViewListItem* row : rows)
    {
        height = std::trunc(height + row->bounds().height());
        held.append(row);
    }
    const QSizeF size(rows.last()->bounds().width() + 20, height + 20);
    auto composed = std::make_shared<QImage>();
    return QVImage::Drawn(size, [held, size, composed](QPainter& painter, const QRectF& rect) {
        if (composed->isNull())
        {
            QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
            image.fill(NamedColors::editorBoxBackgroundForImage().Resolve());
            QPainter drawing(&image);
            double y = 10;
            for (const QPointer<ViewListItem>& row : held)
            {
                if (!row)
                    continue;
                const QSizeF rowSize = row->bounds().size();
                qvr::pdfImageWithSubviews(row).Draw(drawing, QRectF(QPointF(10, y), rowSize),
                                                    QPainter::CompositionMode_SourceOver);
                y += rowSize.height();
            }
            drawing.end();
            *composed = image;
        }
        painter.drawImage(rect, *composed);
    });
}
