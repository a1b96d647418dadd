#include "StatusItem/GroupStatusMenuController.h"

#include <map>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QPainter>
#include <QPalette>

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Defines/QVPreferences.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "HIFramework/QVMenuItem.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XIcon.h"
#include "Macros/GroupStatusMenuItemMacro.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSerializedObject.h"
#include "Macros/MMacroText.h"
#include "StatusItem/GroupStatusItemImage.h"
#include "StatusItem/StatusMenuItemIcon.h"
#include "StatusItem/StatusMenuModifiers.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVCaseFolding.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
using StatusMenuModifiers::kControl;
using StatusMenuModifiers::kOption;
using StatusMenuModifiers::kShift;

const QString kVariableChanged = QStringLiteral("QV_VariableChanged");
constexpr double kMenuTextPeriod = 0.5;

// During a reload: the controllers let go by their groups, by group UID, waiting to be taken
// back or killed. None at other times.
std::optional<std::map<QString, std::shared_ptr<GroupStatusMenuController>>> gGroupStatusMenuControllersToKill;

std::vector<GroupStatusMenuController*> gLiveControllers;

// Read once per run, as the item sizes are.
int ItemIconPoints()
{
    static const int points = QVPreferences::Get(QVPreferences::kLargerStatusMenuIconsID) ? 18 : 16;
    return points;
}

using StatusMenuItemIcon::Sized;

// The item's picture is asked for on every title change: an icon drawn once stays drawn for as
// long as it is the same image.
std::optional<QImage> CachedIconImage(const XIcon& icon, int side, std::optional<QVImage>& source, QImage& sized)
{
    const std::optional<QVImage> image = icon.GetImageForDisplay();
    if (!image || !image->HasPixels())
        return std::nullopt;
    if (!source || !source->IsSameObject(*image) || sized.width() != side)
    {
        source = image;
        sized = Sized(*image, side);
    }
    return sized;
}

std::optional<QImage> NamedClipboardImage(const QString& uid, int side)
{
    const std::shared_ptr<CSClipboardDataSet> clip = CSClipboardDomain::GetClipDataSetByUID(uid);
    if (!clip || !clip->GetClipboardDataSet())
        return std::nullopt;
    const std::optional<QVImage> image = clip->GetClipboardDataSet()->Image();
    if (!image || !image->HasPixels())
        return std::nullopt;
    return Sized(*image, side);
}

QString Cut(const QString& text)
{
    return text.size() > GroupStatusMenuController::kMostTitleLength
               ? text.left(GroupStatusMenuController::kMostTitleLength)
               : text;
}

QKeySequence KeySequence(const QString& key, uint64_t cocoaModifiers)
{
    int modifiers = 0;
    if (cocoaModifiers & kShift)
        modifiers |= Qt::SHIFT;
    if (cocoaModifiers & kControl)
        modifiers |= Qt::CTRL;
    if (cocoaModifiers & kOption)
        modifiers |= Qt::ALT;
    if (cocoaModifiers & StatusMenuModifiers::kCommand)
        modifiers |= Qt::META;
    const QKeySequence plain(key.toUpper());
    if (plain.isEmpty())
        return QKeySequence();
    return QKeySequence(QKeyCombination::fromCombined(plain[0].toCombined() | modifiers));
}

// The group's hold on its controller.
class GroupStatusMenuHandle final : public MacroGroupDisplayController
{
public:
    explicit GroupStatusMenuHandle(std::shared_ptr<GroupStatusMenuController> controller)
        : mController(std::move(controller))
    {
    }
    ~GroupStatusMenuHandle() override { Kill(); }
    void Kill() override
    {
        if (std::shared_ptr<GroupStatusMenuController> controller = std::move(mController))
            controller->Kill();
    }
    void Resetup() override
    {
        if (mController)
            mController->Resetup();
    }

private:
    std::shared_ptr<GroupStatusMenuController> mController;
};
} // namespace

QString GroupStatusMenuController::MenuText(const QString& text)
{
    return QVMenuItem::LiteralTitle(Cut(text));
}

std::unique_ptr<MacroGroupDisplayController>
GroupStatusMenuController::newGroupStatusMenuControllerWithMacroGroup(MMacroGroup& group)
{
    if (gGroupStatusMenuControllersToKill)
    {
        const auto waiting = gGroupStatusMenuControllersToKill->find(group.GetUID());
        if (waiting != gGroupStatusMenuControllersToKill->end())
        {
            std::shared_ptr<GroupStatusMenuController> controller = std::move(waiting->second);
            gGroupStatusMenuControllersToKill->erase(waiting);
            QVLog("StatusMenu", "Reusing the status item of %@", group.GetName());
            controller->ResetupWitMacroGroup(&group);
            return std::make_unique<GroupStatusMenuHandle>(std::move(controller));
        }
    }
    // Deleted later: a controller may be let go from inside its own menu's signal.
    std::shared_ptr<GroupStatusMenuController> controller(new GroupStatusMenuController,
                                                          [](GroupStatusMenuController* gone) { gone->deleteLater(); });
    controller->SetupWitMacroGroup(group);
    return std::make_unique<GroupStatusMenuHandle>(std::move(controller));
}

bool GroupStatusMenuController::groupStatusMenuControllerWaitingToReopenForMacroGroup(const MMacroGroup& group)
{
    return gGroupStatusMenuControllersToKill && gGroupStatusMenuControllersToKill->count(group.GetUID()) > 0;
}

void GroupStatusMenuController::DeferKills()
{
    QVAssertMessage(!gGroupStatusMenuControllersToKill, "!gGroupStatusMenuControllersToKill");
    gGroupStatusMenuControllersToKill.emplace();
}

void GroupStatusMenuController::CompleteKills()
{
    QVAssertMessage(bool(gGroupStatusMenuControllersToKill), "gGroupStatusMenuControllersToKill");
    if (!gGroupStatusMenuControllersToKill)
        return;
    const auto waiting = std::move(*gGroupStatusMenuControllersToKill);
    gGroupStatusMenuControllersToKill.reset();
    for (const auto& [uid, controller] : waiting)
        controller->Kill();
}

GroupStatusMenuController* GroupStatusMenuController::ofGroupUID(const QString& uid)
{
    for (GroupStatusMenuController* controller : gLiveControllers)
        if (controller->mMacroGroupUID == uid)
            return controller;
    return nullptr;
}

GroupStatusMenuController::GroupStatusMenuController()
{
    gLiveControllers.push_back(this);
}

GroupStatusMenuController::~GroupStatusMenuController()
{
    std::erase(gLiveControllers, this);
    stopUpdatingMenuText();
    stopUpdatingTitle();
    listenForVariableChanges(QString());
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    XNotificationCenter::RemoveApplicationInternalObserver(this);
    dropItem();
    delete mStatusMenu.data();
}

MMacroGroup* GroupStatusMenuController::Group() const
{
    if (mMacroGroupUID.isEmpty())
        return nullptr;
    if (mGroupDuringSetup)
        return mGroupDuringSetup;
    return MMacroSerializedObject::FindMacroGroupByUID(mMacroGroupUID);
}

void GroupStatusMenuController::SetupWitMacroGroup(MMacroGroup& group)
{
    ResetupWitMacroGroup(&group);
}

void GroupStatusMenuController::dropItem()
{
    mAutosaveName.clear();
    if (!mStatusItem)
        return;
    // Hidden now, so the panel loses it at once; deleted once any signal it is in has returned.
    mStatusItem->hide();
    mStatusItem->setContextMenu(nullptr);
    mStatusItem->deleteLater();
    mStatusItem = nullptr;
}

void GroupStatusMenuController::ResetupWitMacroGroup(MMacroGroup* group)
{
    QVAssertMessage(group, "inMacroGroup");
    if (!group)
        return;
    mMacroGroupUID = group->GetUID();
    mGroupDuringSetup = group;
    const bool iconOnly = group->GetDisplayInMenuBar().GetTitleType() == kMacroDisplayInMenuBarTitleNo;
    if (mStatusItem && iconOnly != mItemIsIconOnly)
    {
        if (mStatusMenu)
            mStatusMenu->hide();
        dropItem();
    }
    mItemIsIconOnly = iconOnly;
    if (!mStatusMenu)
    {
        mStatusMenu = new QMenu();
        connect(mStatusMenu, &QMenu::aboutToShow, this, [this] {
            menuNeedsUpdate();
            menuWillOpen();
        });
        connect(mStatusMenu, &QMenu::aboutToHide, this, [this] { menuDidClose(); });
    }
    mStatusMenu->setTitle(MenuText(MMacroText::WithoutSortingCharacters(group->GetName())));
    if (!mStatusItem)
    {
        mStatusItem = new QSystemTrayIcon(this);
        // The panel orders items by their registration: the same object stays registered for as
        // long as the group displays, across reloads.
        mAutosaveName = QStringLiteral("Group Status Menu %1").arg(mMacroGroupUID);
        mStatusItem->setObjectName(mAutosaveName);
        mStatusItem->setContextMenu(mStatusMenu);
        mItemPainted = false;
        updateIcon();
        updateTitle();
        mStatusItem->show();
    }
    else
    {
        updateIcon();
        updateTitle();
    }
    mGroupDuringSetup = nullptr;
}

void GroupStatusMenuController::Resetup()
{
    if (MMacroGroup* group = Group())
        ResetupWitMacroGroup(group);
}

void GroupStatusMenuController::Kill()
{
    MMacroGroup* group = Group();
    const QString uid = mMacroGroupUID;
    mMacroGroupUID.clear();
    if (gGroupStatusMenuControllersToKill && group)
    {
        (*gGroupStatusMenuControllersToKill)[uid] = shared_from_this();
        return;
    }
    stopUpdatingMenuText();
    stopUpdatingTitle();
    if (mStatusMenu)
        mStatusMenu->hide();
    listenForVariableChanges(QString());
    stopListeningForNamedClipboardChanges();
    dropItem();
}

void GroupStatusMenuController::showItem()
{
    if (!mStatusItem)
        return;
    const QColor text = QApplication::palette().color(QPalette::WindowText);
    mStatusItem->setIcon(GroupStatusItemImage::ItemIcon(mShownImage, mItemIsIconOnly ? QString() : mShownTitle, text));
    mStatusItem->setToolTip(mItemIsIconOnly ? QString() : mShownTitle);
    mItemPainted = true;
}

void GroupStatusMenuController::updateIcon()
{
    MMacroGroup* group = Group();
    if (!group)
        return;
    const MMacroDisplayInMenuBar& display = group->GetDisplayInMenuBar();
    const int side = ItemIconPoints();
    std::optional<QImage> image;
    switch (display.GetIconType())
    {
    case kMacroDisplayInMenuBarIconMacroGroup:
        image = CachedIconImage(group->GetXIcon(), side, mIconSource, mIconSourceSized);
        break;
    case kMacroDisplayInMenuBarIconCustom:
        image = CachedIconImage(display.GetIcon(), side, mIconSource, mIconSourceSized);
        break;
    case kMacroDisplayInMenuBarIconNamedClipboard:
        image = NamedClipboardImage(display.GetClipboardUID(), side);
        break;
    case kMacroDisplayInMenuBarIconNo:
        break;
    }
    const bool titleOnly = display.GetIconType() == kMacroDisplayInMenuBarIconNo &&
                           display.GetTitleType() != kMacroDisplayInMenuBarTitleNo;
    if (!image && !titleOnly)
        image = CachedIconImage(XIcon(QVIconRegistry::kQuavrel), side, mIconSource, mIconSourceSized);
    const QImage shown = image.value_or(QImage());
    if (display.GetIconType() == kMacroDisplayInMenuBarIconNamedClipboard)
        startListeningForNamedClipboardChanges();
    else
        stopListeningForNamedClipboardChanges();
    if (mItemPainted && shown == mShownImage)
        return;
    mShownImage = shown;
    showItem();
}

QString GroupStatusMenuController::expanded(const QString& text) const
{
    // An expansion that fails gives back what the token engine made of it: that is shown.
    return TokenText::GetResult(text, {.conceal = kYes});
}

void GroupStatusMenuController::updateTitle()
{
    MMacroGroup* group = Group();
    if (!group)
        return;
    const MMacroDisplayInMenuBar& display = group->GetDisplayInMenuBar();
    QString title;
    double period = 0;
    QString variable;
    switch (display.GetTitleType())
    {
    case kMacroDisplayInMenuBarTitleMacroGroup:
        title = MMacroText::WithoutSortingCharacters(group->GetName());
        break;
    case kMacroDisplayInMenuBarTitleCustom:
        title = expanded(display.GetTitle());
        period = double(display.GetTitleRefreshPeriod());
        break;
    case kMacroDisplayInMenuBarTitleVariable:
        variable = display.GetTitleVariable();
        title = QVVariables::GetConcealPassword(VariableInstanceInformation(), variable);
        break;
    case kMacroDisplayInMenuBarTitleNo:
        break;
    }
    if (display.GetTitleType() != kMacroDisplayInMenuBarTitleNo)
    {
        if (title.isEmpty() && display.GetIconType() == kMacroDisplayInMenuBarIconNo)
            title = QStringLiteral("Quavrel");
        title = Cut(title);
        if (!mItemPainted || title != mShownTitle)
        {
            mShownTitle = title;
            showItem();
        }
    }
    listenForVariableChanges(variable);
    if (period >= 1)
        startUpdatingTitle(period);
    else
        stopUpdatingTitle();
}

void GroupStatusMenuController::listenForVariableChanges(const QString& name)
{
    if (name.isEmpty())
    {
        if (mListeningForVariableObserver)
            XNotificationCenter::RemoveCocoaObserver(this, kVariableChanged);
        mListeningForVariableObserver = false;
        if (!mListeningForVariableChange.isEmpty())
            QVVariables::UnlistenForChanges(mListeningForVariableChange);
        mListeningForVariableChange.clear();
        return;
    }
    if (name == mListeningForVariableChange)
        return;
    if (!mListeningForVariableObserver)
    {
        XNotificationCenter::AddCocoaObserver(
            this, [this](const XNotification& notification) {
                // Every followed variable's change is posted to every follower: another group's
                // variable leaves this title as it is (names ignore case, as the store's do).
                const QString changed =
                    notification.userInfo ? notification.userInfo->value(QStringLiteral("Variable")).toString() : QString();
                if (!changed.isEmpty() && QVCaseInsensitiveCompare(changed, mListeningForVariableChange) != 0)
                    return;
                updateTitle();
                updateIcon();
            },
            kVariableChanged);
        mListeningForVariableObserver = true;
    }
    if (!mListeningForVariableChange.isEmpty())
        QVVariables::UnlistenForChanges(mListeningForVariableChange);
    QVVariables::ListenForChanges(name);
    mListeningForVariableChange = name;
}

void GroupStatusMenuController::startListeningForNamedClipboardChanges()
{
    if (mListeningForNamedClipboardChanges)
        return;
    mListeningForNamedClipboardChanges = true;
    XNotificationCenter::AddApplicationInternalObserver(
        this, [this](const XNotification&) {
            updateTitle();
            updateIcon();
        },
        kQVClipDataChangedNotification);
}

void GroupStatusMenuController::stopListeningForNamedClipboardChanges()
{
    if (!mListeningForNamedClipboardChanges)
        return;
    mListeningForNamedClipboardChanges = false;
    XNotificationCenter::RemoveApplicationInternalObserver(this);
}

void GroupStatusMenuController::startUpdatingMenuText()
{
    if (mUpdateMenuTimer)
        return;
    mUpdateMenuTimer = Platform::Clock::Get().CreateMainTimer([this] { updateMenuText(); });
    mUpdateMenuTimer->Arm(kMenuTextPeriod, kMenuTextPeriod);
}

void GroupStatusMenuController::stopUpdatingMenuText()
{
    mUpdateMenuTimer.reset();
}

void GroupStatusMenuController::startUpdatingTitle(double seconds)
{
    if (!mUpdateTitleTimer)
        mUpdateTitleTimer = Platform::Clock::Get().CreateMainTimer([this] { updateTitle(); });
    else if (mTitlePeriod == seconds && mUpdateTitleTimer->IsArmed())
        return;
    mTitlePeriod = seconds;
    mUpdateTitleTimer->Arm(seconds, seconds);
}

void GroupStatusMenuController::stopUpdatingTitle()
{
    mUpdateTitleTimer.reset();
    mTitlePeriod = 0;
}

void GroupStatusMenuController::menuNeedsUpdate()
{
    const uint64_t held = StatusMenuModifiers::Held();
    const bool editMode = Modifiers::CocoaModifiersMeanEdit(held);
    if (Modifiers::CocoaModifiersHave(held, kShift | kControl | kOption, 0))
        HExecuteActionListManager::CancelAllExecution();
    if (!mStatusMenu)
        return;
    mStatusMenu->clear();
    mMacroList.clear();
    MMacroGroup* group = Group();
    if (!group || !group->GetDisplayInMenuBar().GetDisplay())
        return;
    group->GetGroupStatusMenuItemList(mMacroList);
    const bool withIcons = group->GetDisplayInMenuBar().GetIncludeMacroIcons();
    if (mMacroList.empty())
    {
        QAction* empty = mStatusMenu->addAction(MenuText(qvr::localized(QStringLiteral("GroupStatusMenuEmptyItem"))));
        connect(empty, &QAction::triggered, this, [this] { doEditMacroGroup(); });
    }
    for (size_t index = 0; index < mMacroList.size(); ++index)
    {
        const GroupStatusMenuItem& item = mMacroList[index];
        const int tag = int(index);
        QAction* action = nullptr;
        if (editMode)
        {
            action = mStatusMenu->addAction(
                MenuText(qvr::localized(QStringLiteral("GroupStatusMenuEditItem")).replace(QStringLiteral("%@"), item.name)));
            connect(action, &QAction::triggered, this, [this, tag] { doEditItem(tag); });
        }
        else
        {
            action = mStatusMenu->addAction(MenuText(expanded(item.displayText)));
            connect(action, &QAction::triggered, this, [this, tag] { doTriggerItem(tag); });
            if (!item.keyEquivalent.isEmpty())
            {
                // Shown only: the hot key itself is the engine's; the menu never takes it.
                action->setShortcut(KeySequence(item.keyEquivalent, item.modifierMask));
                action->setShortcutContext(Qt::WidgetShortcut);
                action->setShortcutVisibleInContextMenu(true);
            }
            if (withIcons)
                if (std::optional<QImage> icon = StatusMenuItemIcon::Image(item.icon, StatusMenuItemIcon::kPoints))
                    action->setIcon(QIcon(QPixmap::fromImage(*icon)));
            if (GroupStatusMenuItemMacro::IsMarked(item))
            {
                action->setCheckable(true);
                action->setChecked(true);
            }
        }
        action->setData(tag);
    }
    if (editMode)
    {
        mStatusMenu->addSeparator();
        QAction* editGroup = mStatusMenu->addAction(MenuText(
            qvr::localized(QStringLiteral("GroupStatusMenuEditGroup")).replace(QStringLiteral("%@"), group->GetName())));
        connect(editGroup, &QAction::triggered, this, [this] { doEditMacroGroup(); });
        stopUpdatingMenuText();
        return;
    }
    if (mMacroList.empty())
        stopUpdatingMenuText();
    else
        startUpdatingMenuText();
    // Copied: a fired macro may change the group and so this list.
    const std::vector<GroupStatusMenuItem> items = mMacroList;
    for (const GroupStatusMenuItem& item : items)
        if (item.runOnOpen)
            GroupStatusMenuItemMacro::XFire(item, qvr::localized(QStringLiteral("TriggerByGroupStatusMenu")),
                                            qvr::localized(QStringLiteral("TriggerByGroupStatusMenuAutoTrigger")), held);
}

void GroupStatusMenuController::updateMenuText()
{
    if (!mStatusMenu)
        return;
    const QList<QAction*> actions = mStatusMenu->actions();
    if (actions.size() != qsizetype(mMacroList.size()))
    {
        QVAssertFailed("i_statusMenu.numberOfItems == (NSInteger)i_macroList.size()");
        return;
    }
    for (qsizetype index = 0; index < actions.size(); ++index)
    {
        QAction* action = actions[index];
        if (action->data().toInt() != int(index))
        {
            QVAssertFailed("i.tag == index");
            continue;
        }
        const QString text = MenuText(expanded(mMacroList[size_t(index)].displayText));
        if (action->text() != text)
            action->setText(text);
    }
}

void GroupStatusMenuController::doTriggerItem(int index)
{
    if (index < 0 || size_t(index) >= mMacroList.size())
        return;
    const uint64_t held = StatusMenuModifiers::Held();
    if (Modifiers::CocoaModifiersMeanEdit(held))
    {
        GroupStatusMenuItemMacro::XEdit(mMacroList[size_t(index)]);
        return;
    }
    const GroupStatusMenuItem item = mMacroList[size_t(index)];
    GroupStatusMenuItemMacro::XFire(item, qvr::localized(QStringLiteral("TriggerByGroupStatusMenu")),
                                    qvr::localized(QStringLiteral("TriggerByGroupStatusMenuTrigger")), held);
}

void GroupStatusMenuController::doEditItem(int index)
{
    if (index < 0 || size_t(index) >= mMacroList.size())
        return;
    GroupStatusMenuItemMacro::XEdit(mMacroList[size_t(index)]);
}

void GroupStatusMenuController::doEditMacroGroup()
{
    MMacroGroup* group = Group();
    QVAssertMessage(group, "mg");
    if (group)
        group->Edit();
}
