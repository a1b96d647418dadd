#include "ThemeEditor/ThemeEditorActivationView.h"

#include <algorithm>
#include <mutex>

#include <sys/random.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QPainter>

#include "Actions/Executor/MacroPaletteItemActions.h"
#include "HIFramework/QVEvent.h"
#include "MFramework/ThemedPaletteThemes.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroInsertion.h"
#include "ThemeEditor/ThemeEditorWindowController.h"
#include "Triggers/THotKeyTrigger.h"
#include "Triggers/TTriggerFactory.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"
#include "XCAF/XRunningApplicationsList.h"

namespace
{
const QString kDefaultThemeChanged = QStringLiteral("QV_ThemeEditorChangedDefaultTheme");
const QString kNone = QStringLiteral("None");

// Function keys of the random samples: 0 (no key) and F1 to F14.
constexpr uint32_t kSampleFunctionKeys = 15;

class AccessibleActivationView final : public QAccessibleWidget
{
public:
    explicit AccessibleActivationView(ThemeEditorActivationView* view) : QAccessibleWidget(view, QAccessible::Button) {}
    ThemeEditorActivationView* view() const { return static_cast<ThemeEditorActivationView*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return view()->accessibleName().isEmpty() ? view()->buttonTitle() : view()->accessibleName();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = view()->isSelected();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && !view()->isSelected())
            view()->selectShow(true);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* AccessibleActivationFactory(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<ThemeEditorActivationView*>(object))
        return new AccessibleActivationView(view);
    return nullptr;
}

MMacroGroup* GroupOf(const MCachedMacroSerializedObject& cached)
{
    return dynamic_cast<MMacroGroup*>(cached.Get());
}
} // namespace

ThemeEditorActivationView::ThemeEditorActivationView(const QRectF& frame, QWidget* parent) : QVView(frame, parent)
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(AccessibleActivationFactory); });
    setFocusPolicy(Qt::StrongFocus);
    // Group and owned palettes may follow the Default palette, so they redraw when it changes.
    XNotificationCenter::AddCocoaObserver(
        this,
        [this](const XNotification&)
        {
            if (mIsMacroGroupButton || mIsShowPaletteOfMacrosButton)
                update();
        },
        kDefaultThemeChanged);
}

ThemeEditorActivationView::~ThemeEditorActivationView()
{
    XNotificationCenter::RemoveEveryCocoaObserver(this);
}

const QStringList& ThemeEditorActivationView::kExampleMacroNames()
{
    static const QStringList names{
        QStringLiteral("Wombat Example"),       QStringLiteral("Example Kangaroo"),     QStringLiteral("Pelican Test"),
        QStringLiteral("Test Magpie"),          QStringLiteral("Wallaby Check"),        QStringLiteral("Check Bandicoot"),
        QStringLiteral("Sample Bilby"),         QStringLiteral("Black Swan Sample"),    QStringLiteral("Typical Blue Whale"),
        QStringLiteral("Bluebottle Jellyfish"), QStringLiteral("Goanna Instance"),      QStringLiteral("Instance of Dingo"),
    };
    return names;
}

uint32_t ThemeEditorActivationView::RandomBelow(uint32_t bound)
{
    uint32_t value = 0;
    while (::getrandom(&value, sizeof value, 0) != ssize_t(sizeof value))
    {
    }
    return bound ? value % bound : 0;
}

MacroPaletteItem ThemeEditorActivationView::SampleMacroItem(const QString& name, uint32_t modifiers, int functionKey)
{
    auto macro = std::make_shared<MMacro>(true);
    macro->SetName(name);
    std::unique_ptr<TBaseTrigger> trigger = TTriggerFactory::GetTriggerFactory(kTriggerTypeHotKey)->CreateTrigger();
    if (auto* hotKey = dynamic_cast<THotKeyTrigger*>(trigger.get()))
        hotKey->SetKeystroke(modifiers, SystemDefinedKeys::FnKeyCode(functionKey));
    TTriggerList triggers;
    triggers.push_back(std::move(trigger));
    macro->SetTriggerList(std::move(triggers));
    return MMacro::LoosePaletteItem(std::move(macro));
}

MacroPaletteItem ThemeEditorActivationView::RandomSampleMacroItem(const QString& name)
{
    uint32_t modifiers = 0;
    const uint32_t bits = RandomBelow(16);
    for (const auto& [bit, modifier] : {std::pair{1u, kCarbonCommand}, std::pair{2u, kCarbonOption},
                                        std::pair{4u, kCarbonControl}, std::pair{8u, kCarbonShift}})
        if (bits & bit)
            modifiers |= modifier;
    return SampleMacroItem(name, modifiers, int(RandomBelow(kSampleFunctionKeys)));
}

void ThemeEditorActivationView::setupForMacroGroup(const MMacroGroup* group)
{
    QVAssertText(group, "macroGroup");
    mGroup = group;
    mIsMacroGroupButton = true;
    update();
}

void ThemeEditorActivationView::clearMacroGroup()
{
    deselect();
    mGroup = nullptr;
    update();
}

void ThemeEditorActivationView::setupForShowPaletteOfMacros(ThemeEditorShowPaletteOwner* owner)
{
    QVAssertText(owner, "showPaletteOfMacrosEditor");
    mShowPaletteOwner = owner;
    mShowPaletteObject = dynamic_cast<QObject*>(owner);
    mIsShowPaletteOfMacrosButton = true;
    update();
}

void ThemeEditorActivationView::clearShowPaletteOfMacros()
{
    deselect();
    mShowPaletteOwner = nullptr;
    mShowPaletteObject = nullptr;
    update();
}

ThemeEditorShowPaletteOwner* ThemeEditorActivationView::ShowPaletteOwner() const
{
    return mShowPaletteObject ? mShowPaletteOwner : nullptr;
}

void ThemeEditorActivationView::setKind(int kind)
{
    if (kind == mKind)
        return;
    mKind = kind;
    update();
}

QString ThemeEditorActivationView::themeUID() const
{
    if (mIsMacroGroupButton)
    {
        const MMacroGroup* group = GroupOf(mGroup);
        return group ? group->GetUID() : kNone;
    }
    if (mIsShowPaletteOfMacrosButton)
    {
        const ThemeEditorShowPaletteOwner* owner = ShowPaletteOwner();
        return owner ? owner->getThemeEditorUID() : kNone;
    }
    return ThemedPaletteInfo::UID(mKind);
}

QString ThemeEditorActivationView::paletteTitle() const
{
    if (mIsMacroGroupButton)
    {
        const MMacroGroup* group = GroupOf(mGroup);
        return group ? group->GetName() : kNone;
    }
    if (mIsShowPaletteOfMacrosButton)
        return QStringLiteral("Macros");
    return ThemedPaletteInfo::Title(mKind);
}

QString ThemeEditorActivationView::buttonTitle() const
{
    if (mIsMacroGroupButton || mIsShowPaletteOfMacrosButton)
        return QStringLiteral("Palette Style");
    switch (mKind)
    {
    case 1:
        return QStringLiteral("Global Macro Palette Style");
    case 2:
        return QStringLiteral("Conflict Palette Style");
    case 3:
        return QStringLiteral("Applications Palette Style");
    default:
        return QStringLiteral("Default Palette Style");
    }
}

ThemedPaletteInfo ThemeEditorActivationView::themedPaletteInfo() const
{
    if (mIsMacroGroupButton)
    {
        const MMacroGroup* group = GroupOf(mGroup);
        return group ? group->GetPaletteStyle() : ThemedPaletteInfo();
    }
    if (mIsShowPaletteOfMacrosButton)
    {
        const ThemeEditorShowPaletteOwner* owner = ShowPaletteOwner();
        return owner ? owner->getTheme() : ThemedPaletteInfo();
    }
    return ThemedPaletteInfo(static_cast<ThemedPaletteInfoKinds>(std::clamp(mKind, 0, 3)));
}

bool ThemeEditorActivationView::isDefault() const
{
    return !mIsMacroGroupButton && !mIsShowPaletteOfMacrosButton && mKind == 0;
}

bool ThemeEditorActivationView::isConflict() const
{
    return !mIsMacroGroupButton && !mIsShowPaletteOfMacrosButton && mKind == 2;
}

bool ThemeEditorActivationView::isGlobal() const
{
    return !mIsMacroGroupButton && !mIsShowPaletteOfMacrosButton && mKind == 1;
}

std::vector<MacroPaletteItem> ThemeEditorActivationView::PreviewList() const
{
    std::vector<MacroPaletteItem> items;
    if (mIsMacroGroupButton)
    {
        if (const MMacroGroup* group = GroupOf(mGroup))
            group->GetMacroPaletteItemList(items);
        return items;
    }
    if (mIsShowPaletteOfMacrosButton)
    {
        if (const ThemeEditorShowPaletteOwner* owner = ShowPaletteOwner())
            owner->getMacroPaletteItemList(items);
        return items;
    }
    switch (mKind)
    {
    case 0:
        if (MMacroDomain* domain = MMacroDomain::Get())
            if (const MMacroGroup* group = domain->GetDefaultMacroGroup())
                group->GetMacroPaletteItemList(items);
        break;
    case 1:
        MMacroDomain::DoForEveryMacro(
            [&](MMacroGroup* group, MMacro* macro)
            {
                if (!group->IsActive() || !macro->IsActive())
                    return;
                for (const auto& trigger : macro->GetTriggerList())
                    if (trigger->GetTriggerType() == kTriggerTypeMacroPalette)
                        items.push_back(MMacro::LoosePaletteItem(
                            std::shared_ptr<MMacro>(macro->Clone(CloneFor::kDisplayOnlyReference))));
            });
        break;
    case 2:
        for (const QString& name : kExampleMacroNames())
            items.push_back(SampleMacroItem(name, kCarbonControl | kCarbonOption, 3));
        break;
    case 3:
        for (const QVRRunningApplication& application :
             XRunningApplicationsList::GetForegroundApplicationsSortedAlphabetically())
            items.push_back(MacroPaletteItem::ForApplication(application));
        return items;
    default:
        break;
    }
    const size_t wanted = size_t(kExampleMacroNames().size());
    if (items.size() < wanted)
    {
        QStringList names = kExampleMacroNames();
        MMacroInsertion::Start();
        while (items.size() < wanted && !names.isEmpty())
            items.push_back(RandomSampleMacroItem(names.takeAt(qsizetype(RandomBelow(uint32_t(names.size()))))));
        MMacroInsertion::Finish();
    }
    std::stable_sort(items.begin(), items.end(), &MacroPaletteItemActions::Less);
    return items;
}

void ThemeEditorActivationView::mouseDown(const QVMouseEvent&)
{
    if (!mSelected)
        selectShow(true);
}

void ThemeEditorActivationView::keyDown(const QVKeyEvent& event)
{
    const QString key = event.charactersIgnoringModifiers();
    if (key == QLatin1String(" ") || key == QLatin1String("\r"))
    {
        if (!mSelected)
            selectShow(true);
        return;
    }
    QVView::keyDown(event);
}

void ThemeEditorActivationView::selectShow(bool show)
{
    setSelected(true);
    ThemeEditorWindowController::setTitle(paletteTitle(), themedPaletteInfo(), PreviewList(), themeUID(), isDefault(),
                                          isConflict(), isGlobal(), show);
}

void ThemeEditorActivationView::setSelected(bool selected)
{
    if (selected == mSelected)
        return;
    if (selected)
    {
        XNotificationCenter::AddCocoaObserver(
            this, [this](const XNotification& notification) { themeEditorChanged(notification); }, ThemeEditorWindowController::kChangedNotification);
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { update(); });
    }
    else
    {
        XNotificationCenter::RemoveCocoaObserver(this, ThemeEditorWindowController::kChangedNotification);
        disconnect(qApp, &QGuiApplication::applicationStateChanged, this, nullptr);
        ThemeEditorWindowController::clearThemeEditorWindowConnectionUID(themeUID());
    }
    mSelected = selected;
    update();
    if (QAccessible::isActive())
    {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void ThemeEditorActivationView::updateDisplay()
{
    QVAssertText(mIsMacroGroupButton || mIsShowPaletteOfMacrosButton,
                 "i_isMacroGroupButton or i_isShowPaletteOfMacrosButton");
    update();
    if (mSelected)
        if (const MMacroGroup* group = GroupOf(mGroup))
            ThemeEditorWindowController::setMacroGroup(group, false);
}

void ThemeEditorActivationView::themeEditorChanged(const XNotification& notification)
{
    const std::optional<QString> uid =
        notification.userInfo ? PlistString(notification.userInfo->value(QStringLiteral("UID"))) : std::nullopt;
    if (uid && *uid == themeUID())
    {
        QVAssertText(mSelected, "self.selected");
        saveThemeProperties(*notification.userInfo);
        return;
    }
    deselect();
}

void ThemeEditorActivationView::saveThemeProperties(const QVariantMap& userInfo)
{
    const std::optional<QVariantMap> value = PlistDictionary(userInfo.value(QStringLiteral("Value")));
    if (!value)
        return;
    ThemedPaletteInfo info(*value);
    const bool useDefault = PlistBool(userInfo.value(QStringLiteral("UseDefaultInstead"))).value_or(false);
    if (mIsMacroGroupButton || mIsShowPaletteOfMacrosButton)
    {
        if (useDefault)
            info.mUseDefaultInstead = true;
        QVAssertText(mController, "self.controller");
        if (mIsMacroGroupButton)
            QVAssertText(GroupOf(mGroup), "g");
        const bool exists = mIsMacroGroupButton ? GroupOf(mGroup) != nullptr : ShowPaletteOwner() != nullptr;
        if (exists && mController)
            mController->themeEditorActivationViewSaveTheme(this, info);
    }
    else
    {
        info.mUseDefaultInstead = false;
        ThemedPaletteInfo::Save(info, static_cast<ThemedPaletteInfoKinds>(std::clamp(mKind, 0, 3)));
    }
    update();
}

void ThemeEditorActivationView::DrawButton(QPainter& painter, bool applicationActive) const
{
    ThemedPaletteInfo info = themedPaletteInfo();
    info.UpdateForDefault();
    info.mUseTitle = true;
    std::unique_ptr<ThemedPaletteThemeStandard> theme = GetThemedPaletteThemes(info);
    if (!theme)
        return;
    ThemedPaletteBoundsView bounds{QSizeF(size())};
    theme->drawButtonForView(painter, bounds, buttonTitle(), mSelected && applicationActive);
}

void ThemeEditorActivationView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawButton(painter, QGuiApplication::applicationState() == Qt::ApplicationActive);
    if (hasFocus())
    {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}
