#include "EditorFields/Recording/HotKeyView.h"

#include <QApplication>
#include <QMenu>
#include <QSet>

#include "HIFramework/ContextualMenuImages.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVWindow.h"
#include "MFramework/AssistiveDevices.h"
#include "EditorKit/MacrosWindowSelector.h"
#include "Platform/Clock.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr uint16_t kSeparator = 32766;
constexpr uint16_t kEnd = 32767;

// Every menu of the application that opens or closes, told to the hot-key fields: the grab
// goes while one is open, so its own keys (arrows, Return) drive it.
class HotKeyMenuWatcher final : public QObject
{
public:
    static HotKeyMenuWatcher& Shared()
    {
        static HotKeyMenuWatcher* watcher = [] {
            auto* made = new HotKeyMenuWatcher;
            QCoreApplication::instance()->installEventFilter(made);
            return made;
        }();
        return *watcher;
    }
    void Add(HotKeyView* view) { mViews.insert(view); }
    void Remove(HotKeyView* view) { mViews.remove(view); }
    bool AnyOpen() const { return !mOpen.isEmpty(); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Hide)
            return false;
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu)
            return false;
        const bool wasOpen = AnyOpen();
        if (type == QEvent::Show)
            mOpen.insert(menu);
        else
            mOpen.remove(menu);
        if (wasOpen != AnyOpen())
            for (HotKeyView* view : QSet<HotKeyView*>(mViews))
                AnyOpen() ? view->menuDidBeginTracking() : view->menuDidEndTracking();
        return false;
    }

private:
    QSet<HotKeyView*> mViews;
    QSet<QObject*> mOpen;
};
} // namespace

const uint16_t HotKeyView::kMainKeys[] = {48,  36,  76,  49,  53,  kSeparator, 117, 114, 71,  51,  115,
                                           119, 116, 121, kSeparator, 123, 124, 126, 125, kSeparator, 10,  93,
                                           94,  95,  102, 104, kSeparator, kEnd};
const uint16_t HotKeyView::kNumberPadKeys[] = {82, 83, 84, 85, 86, 87, 88, 89, 91, 92, 81, 75, 67, 78, 69, 65, 95, kEnd};
const uint16_t HotKeyView::kFunctionKeys[] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103,
                                              111, 105, 107, 113, 106, 64, 79, 80, 90, kEnd};

HotKeyView::HotKeyView(const QRectF& frame, QWidget* parent) : KeySelectionView(frame, parent)
{
    HotKeyMenuWatcher::Shared().Add(this);
}

HotKeyView::~HotKeyView()
{
    HotKeyMenuWatcher::Shared().Remove(this);
    StopBeforeDestruction();
}

uint32_t HotKeyView::cleanModifiers(uint32_t modifiers) const
{
    if (mIncludeModifiers == HotKeyViewModifiers::kExclude)
        return 0;
    return Modifiers::ClearCarbonModifiers(modifiers, ModifiersWithoutAlpha,
                                           mIncludeModifiers == HotKeyViewModifiers::kIncludeExtras
                                               ? ModifiersWithExtras
                                               : ModifiersWithoutExtras);
}

void HotKeyView::setIncludeModifiers(int32_t mode)
{
    if (mode == mIncludeModifiers)
        return;
    mIncludeModifiers = mode;
    update();
}

void HotKeyView::setModifiers(uint32_t modifiers, uint16_t keyCode)
{
    mOtherMenuSelectionTime = 0;
    modifiers = cleanModifiers(modifiers);
    if (modifiers == mModifiers && keyCode == mKeyCode)
        return;
    mModifiers = modifiers;
    mKeyCode = keyCode;
    update();
}

void HotKeyView::setKeyCode(uint16_t keyCode)
{
    QVAssertText(mIncludeModifiers == HotKeyViewModifiers::kExclude,
                 "i_includeModifiers == HotKeyViewModifiers::kExclude");
    mKeyCode = keyCode;
    mModifiers = 0;
    update();
}

void HotKeyView::SendTheAction()
{
    qvr::sendTargetAction(this);
}

void HotKeyView::clearPressed()
{
    setModifiers(0, kNoKeyCode);
    SendTheAction();
    resignFirstResponderIfFirst();
}

void HotKeyView::keyMonitorGotModifiers(KeyMonitor&, uint32_t modifiers, uint16_t keyCode)
{
    // Escape alone leaves the field as it was (the pop-up still offers it as a hot key).
    if (keyCode != kEscapeKeyCode || cleanModifiers(modifiers) != 0)
    {
        setModifiers(modifiers, keyCode);
        SendTheAction();
    }
    LeaveAfterRecording();
}

void HotKeyView::LeaveAfterRecording()
{
    if (!isFirstResponder())
        return;
    // On to the next control, where the next Tab continues from; a window with nothing else
    // to focus takes the focus itself.
    if (!focusNextPrevChild(true) || isFirstResponder())
        resignFirstResponderIfFirst();
}

void HotKeyView::noteKeyAndFirstResponder(bool keyAndFirst)
{
    setKeyTapEnable(keyAndFirst);
}

void HotKeyView::setKeyTapEnable(bool enable)
{
    QVAssertMainThread();
    if (enable && !mTrackingPopupMenu)
    {
        if (!mMonitor)
            mMonitor = KeyMonitor::keyMonitorWithReceiver(this);
        return;
    }
    if (mMonitor)
        std::exchange(mMonitor, nullptr)->stop();
}

bool HotKeyView::becomeFirstResponder()
{
    // The warning comes after the focus has settled (and, when the engine must answer first,
    // once it has).
    if (!std::exchange(mWarnedAboutAccessibility, true))
        AssistiveDevices::WarnUnlessEnabledForBoth([field = QPointer<HotKeyView>(this)] {
            if (field)
                PerformCoalesced::Perform<KeySelectionView>(
                    field->CoalesceTarget(), QStringLiteral("warnIfAccessibilityOff"), 0.0001,
                    [](const std::shared_ptr<KeySelectionView>& view) {
                        static_cast<HotKeyView*>(view.get())->warnIfAccessibilityOff();
                    });
        });
    return KeySelectionView::becomeFirstResponder();
}

void HotKeyView::warnIfAccessibilityOff()
{
    // Only a Macros window has the warning to show.
    MacrosWindowSelector::FromView(this).forceShowAccessibilityWarning(this);
}

void HotKeyView::keyDown(const QVKeyEvent&)
{
    QVLog("KeyMonitor", "keyDown?");
}

KeySelectionView::DrawString HotKeyView::getDrawString() const
{
    const double now = Platform::Clock::Get().AbsoluteTime();
    const bool otherPrompt = mOtherMenuSelectionTime != 0 && now - mOtherMenuSelectionTime < kOtherKeyPromptTime;
    if (otherPrompt || !goodKey())
        return {qvr::localized(isFirstResponder() ? QStringLiteral("TypeHotKey") : QStringLiteral("ClickHotKey")), true,
                false};
    return {SystemDefinedKeys::GetKeystrokeText(mModifiers, mKeyCode, KeyTextFormatLong), false, false};
}

// ---- The pop-up of other keys ----

void HotKeyView::setOtherKeysPopUp(QVPopUpButton* popUp)
{
    if (mMenu && mMenu->menu()->delegate() == this)
        mMenu->menu()->setDelegate(nullptr);
    mMenu = popUp;
    if (popUp)
        popUp->menu()->setDelegate(this);
}

void HotKeyView::menuDidBeginTracking()
{
    mTrackingPopupMenu = true;
    setKeyTapEnable(false);
}

void HotKeyView::menuDidEndTracking()
{
    mTrackingPopupMenu = false;
    // Told at once as well as at the next draw: the window may draw nothing now.
    setKeyTapEnable(isKeyAndFirstResponder());
    update();
}

void HotKeyView::menuNeedsUpdate(QVMenu* menu)
{
    mMenuModifiers = cleanModifiers(
        Modifiers::CocoaToCarbon(menu->modifierFlagsAtOpening(), ModifiersWithoutAlpha, ModifiersWithoutExtras));
    const QList<QAction*> actions = menu->actions();
    for (qsizetype i = actions.size() - 1; i >= 1; --i)
    {
        menu->removeAction(actions.at(i));
        actions.at(i)->deleteLater();
    }
    AddAdjustModifiers(menu);
    FillMenu(menu, kMainKeys, KeyTextFormatName);
    AddSubmenu(menu, qvr::localized(QStringLiteral("NumberPadSubmenu")), kNumberPadKeys);
    AddSubmenu(menu, qvr::localized(QStringLiteral("FunctionKeySubmenu")), kFunctionKeys);
    menu->addItem(QVMenuItem::separatorItem());
    QVMenuItem* other = menu->addItemWithTitle(qvr::localized(QStringLiteral("OtherHotKeyMenu")), "doOtherMenuItem:");
    other->setTarget(this);
}

void HotKeyView::FillMenu(QVMenu* menu, const uint16_t* codes, int keyFormat)
{
    for (const uint16_t* code = codes; *code != kEnd; ++code)
    {
        if (*code == kSeparator)
        {
            menu->addItem(QVMenuItem::separatorItem());
            continue;
        }
        QVMenuItem* item = menu->addItemWithTitle(
            SystemDefinedKeys::GetKeystrokeText(mMenuModifiers, *code, KeyTextFormat(keyFormat)), "doPopupMenu:");
        item->setTag(*code);
        item->setTarget(this);
    }
}

void HotKeyView::AddSubmenu(QVMenu* menu, const QString& title, const uint16_t* codes)
{
    auto* submenu = new QVMenu(title, menu);
    FillMenu(submenu, codes, KeyTextFormatLong);
    auto* item = new QVMenuItem(title, QByteArray(), QString(), menu);
    item->setSubmenu(submenu);
    menu->addItem(item);
}

void HotKeyView::AddAdjustModifiers(QVMenu* menu)
{
    if (!goodKey() || mIncludeModifiers == HotKeyViewModifiers::kExclude)
        return;
    auto* submenu = new QVMenu(QStringLiteral("Adjust Modifiers"), menu);
    AddAdjustModifierItem(submenu, QStringLiteral("⌘ Command"), kCarbonCommand);
    AddAdjustModifierItem(submenu, QStringLiteral("⌥ Option"), kCarbonOption);
    AddAdjustModifierItem(submenu, QStringLiteral("⌃ Control"), kCarbonControl);
    AddAdjustModifierItem(submenu, QStringLiteral("⇧ Shift"), kCarbonShift);
    if (mIncludeModifiers == HotKeyViewModifiers::kIncludeExtras)
    {
        submenu->addItem(QVMenuItem::separatorItem());
        AddAdjustModifierItem(submenu, QStringLiteral("Numeric Pad"), kCarbonNumberPad);
        AddAdjustModifierItem(submenu, QStringLiteral("Function"), kCarbonFunction);
    }
    auto* item = new QVMenuItem(QStringLiteral("Adjust Modifiers"), QByteArray(), QString(), menu);
    item->setSubmenu(submenu);
    menu->addItem(item);
    menu->addItem(QVMenuItem::separatorItem());
}

void HotKeyView::AddAdjustModifierItem(QVMenu* menu, const QString& title, uint32_t bit)
{
    QVMenuItem* item = menu->addItemWithTitle(title, "doAdjustModifierMenu:");
    item->setState((mModifiers & bit) ? 1 : 0);
    qvr::qvr_setContextualMenuImagesClearOffState(item);
    item->setTag(bit);
    item->setTarget(this);
}

void HotKeyView::doPopupMenu(QObject* sender)
{
    auto* item = qobject_cast<QVMenuItem*>(sender);
    if (!item)
        return;
    const auto key = uint16_t(item->tag());
    setModifiers(mMenuModifiers | SystemDefinedKeys::ExtraModifiersForKeyCode(key), key);
    SendTheAction();
}

void HotKeyView::doOtherMenuItem(QObject*)
{
    mOtherMenuSelectionTime = Platform::Clock::Get().AbsoluteTime();
    if (QVWindow* window = qvWindow())
        window->makeFirstResponder(this);
    update();
    PerformCoalesced::Perform<KeySelectionView>(CoalesceTarget(), QStringLiteral("doOtherMenuItem"),
                                                kOtherKeyPromptTime + 0.2,
                                                [](const std::shared_ptr<KeySelectionView>& view) { view->update(); });
}

void HotKeyView::doAdjustModifierMenu(QObject* sender)
{
    auto* item = qobject_cast<QVMenuItem*>(sender);
    if (!item)
        return;
    setModifiers(mModifiers ^ uint32_t(item->tag()), mKeyCode);
    SendTheAction();
}
