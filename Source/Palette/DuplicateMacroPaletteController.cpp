#include "Palette/DuplicateMacroPaletteController.h"

#include <algorithm>

#include <QApplication>
#include <QPointer>

#include "Defines/QVPreferences.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroText.h"
#include "Platform/Clock.h"
#include "Themed/HUDPanel.h"
#include "Themed/ThemedPaletteController.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
const QString kDisplayed = QStringLiteral("QV_DuplicatePaletteDisplayed");
const QString kThemeEditorChanged = QStringLiteral("QV_ThemeEditorChanged");
constexpr double kListenDelay = 0.1;
// The palette's own "displayed" message comes back over the bus; it listens for the one-use
// deactivation only once it has, or it would close itself. Bounded, should the bus be slow.
constexpr double kEchoWait = 2.0;
constexpr double kEchoStep = 0.02;

uint32_t gDuplicatePaletteIndex = 0;
std::optional<bool> gSequentialPalette;
// The echo of the last "displayed" message has arrived.
bool gDisplayedEchoSeen = true;

bool Sequential()
{
    if (!gSequentialPalette)
        gSequentialPalette = QVPreferences::GetBoolean(QVPreferences::kSequentialConflictPaletteID, false);
    return *gSequentialPalette;
}

void NoteTouchBarPreference()
{
    static bool reported = false;
    if (!reported && QVPreferences::GetBoolean(QVPreferences::kDuplicatePaletteIncludeInTouchBarID, false))
    {
        reported = true;
        QVLog("always", "The Touch Bar is not available on this system");
    }
}

// Hears the palettes' own "displayed" messages come back.
void WatchDisplayedEcho()
{
    static bool watching = false;
    if (watching)
        return;
    watching = true;
    static const int owner = 0;
    XNotificationCenter::AddCocoaObserver(&owner, [](const XNotification&) { gDisplayedEchoSeen = true; }, kDisplayed);
}
} // namespace

// The palette's entry with the one-use deactivator, which holds it weakly.
class DuplicateMacroPaletteController::Deactivation final : public MacroDeactivatorProtocol
{
public:
    explicit Deactivation(DuplicateMacroPaletteController* palette) : mPalette(palette) {}
    void handleMacroDeactivator() override
    {
        QVLog("MacroGroupToggle", "DuplicateMacroPaletteController handleMacroDeactivator");
        if (mPalette)
            mPalette->CloseWindowNow();
    }

private:
    QPointer<DuplicateMacroPaletteController> mPalette;
};

DuplicateMacroPaletteController::DuplicateMacroPaletteController() = default;

DuplicateMacroPaletteController::~DuplicateMacroPaletteController()
{
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    i_macros.clear();
    StopListening();
}

DuplicateMacroPaletteController* DuplicateMacroPaletteController::Current()
{
    return qvr::windowControllerWithClass<DuplicateMacroPaletteController>();
}

QString DuplicateMacroPaletteController::NameOf(const MMacro& macro)
{
    return qvr::stringWithoutSortingCharacters(macro.GetName());
}

QVResult<uint32_t> DuplicateMacroPaletteController::Display(const std::vector<MMacro*>& macros, const QString& title)
{
    NoteTouchBarPreference();
    ThemedPaletteInfo settings(ThemedPaletteInfoKinds::kConflict);
    return Display(macros, title, false, settings, true);
}

QVResult<uint32_t> DuplicateMacroPaletteController::Display(const std::vector<MMacro*>& macros, const QString& title,
                                                            bool, const ThemedPaletteInfo& theme,
                                                            bool followConflictTheme)
{
    QVAssertMainThread();
    if (macros.empty())
    {
        QVAssertFailed("a conflict palette without macros");
        return QVFailure(QStringLiteral("The conflict palette has no macros to show"));
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QVFailure(QStringLiteral("The conflict palette is not available on this system"));
    if (DuplicateMacroPaletteController* open = Current())
        open->CloseWindow(nullptr);
    WatchDisplayedEcho();
    gDisplayedEchoSeen = false;
    XNotificationCenter::PostNotification(kDisplayed);
    auto* palette = new DuplicateMacroPaletteController;
    if (!palette->Setup())
    {
        delete palette;
        return QVFailure(QStringLiteral("The conflict palette could not be built"));
    }
    palette->SetupWithMacros(macros, title, theme, followConflictTheme);
    palette->ShowHide();
    return ++gDuplicatePaletteIndex;
}

bool DuplicateMacroPaletteController::IsOpen(uint32_t number)
{
    if (number == 0 || number != gDuplicatePaletteIndex)
        return false;
    const DuplicateMacroPaletteController* open = Current();
    return open && open->panel() && open->panel()->isVisible() && !open->i_macros.empty();
}

void DuplicateMacroPaletteController::Close(uint32_t number)
{
    if (number == 0 || number != gDuplicatePaletteIndex)
        return;
    if (DuplicateMacroPaletteController* open = Current())
        open->CloseWindow(nullptr);
}

void DuplicateMacroPaletteController::CloseAnyNow()
{
    for (QVWindowController* controller : qvr::windowControllersWithClass(staticMetaObject))
        static_cast<DuplicateMacroPaletteController*>(controller)->CloseWindowNow();
}

void DuplicateMacroPaletteController::SetupWithMacros(const std::vector<MMacro*>& macros, const QString& title,
                                                      const ThemedPaletteInfo& theme, bool followConflictTheme)
{
    mGivenMacros = macros;
    i_macros = macros;
    std::stable_sort(i_macros.begin(), i_macros.end(), [](const MMacro* a, const MMacro* b) {
        return MMacroText::LocalizedStandardCompare(a->GetName(), b->GetName()) < 0;
    });
    setTitle(title);
    setTheme(theme);
    MakeHotKeys(Sequential() ? 0 : DuplicateMacroPaletteHotKey::kNoPrefixLimit);
    ResyncMatrix(false);
    SetWindowPositionFromPref();
    QVLog("MacroGroupToggle", "DuplicateMacroPaletteController Listen");
    mListenLater = Platform::Clock::Get().After(kListenDelay, [this] {
        mListenLater = 0;
        ListenForDeactivation();
    });
    if (followConflictTheme && !mObservingTheme)
    {
        mObservingTheme = true;
        XNotificationCenter::AddCocoaObserver(
            this, [later = QPointer<DuplicateMacroPaletteController>(this)](const XNotification& notification) {
                if (later)
                    later->ThemeEditorChanged(notification.userInfo);
            },
            kThemeEditorChanged);
    }
}

void DuplicateMacroPaletteController::MakeHotKeys(size_t prefixLimit)
{
    DiscardHotKeys();
    std::vector<QString> names;
    names.reserve(i_macros.size());
    // The keys follow the caller's order on the first stage; later stages give their own.
    for (const MMacro* macro : mGivenMacros)
        names.push_back(NameOf(*macro));
    i_hotKeyHandler = std::make_unique<DuplicateMacroPaletteHotKey>(*this, names, prefixLimit, Sequential());
    i_titlePrefix = i_hotKeyHandler->TitlePrefix();
    i_titleEventcodes = i_hotKeyHandler->TitleEventcodes();
}

void DuplicateMacroPaletteController::DiscardHotKeys()
{
    i_hotKeyHandler.reset();
}

void DuplicateMacroPaletteController::ResetupWithMacros(const std::vector<MMacro*>& macros)
{
    const size_t previous = i_hotKeyHandler ? i_hotKeyHandler->PrefixLength() : 0;
    const bool hadHandler = i_hotKeyHandler != nullptr;
    i_macros = macros;
    mGivenMacros = macros;
    MakeHotKeys(Sequential() && hadHandler ? previous + 1 : DuplicateMacroPaletteHotKey::kNoPrefixLimit);
    ResyncMatrix(true);
}

void DuplicateMacroPaletteController::FireMacroWithEventCode(uint8_t code)
{
    std::vector<MMacro*> chosen;
    std::vector<int64_t> positions;
    for (size_t i = 0; i < i_macros.size(); ++i)
    {
        if (!i_titleEventcodes)
            break;
        const auto found = i_titleEventcodes->constFind(NameOf(*i_macros[i]));
        if (found != i_titleEventcodes->constEnd() && found.value() == code)
        {
            chosen.push_back(i_macros[i]);
            positions.push_back(int64_t(i));
        }
    }
    if (chosen.size() == 1)
    {
        if (const QVResult<void> fired = FireMacroByIndex(positions.front(), 0, false); !fired)
            QVLog("always", "The conflict palette could not run its macro: %@", fired.error());
    }
    else if (chosen.size() > 1)
        ResetupWithMacros(chosen);
    else
        QVAssertFailed("a conflict palette key of no name");
}

void DuplicateMacroPaletteController::HotKeyChoseCode(uint8_t code)
{
    FireMacroWithEventCode(code);
}

void DuplicateMacroPaletteController::HotKeyChosePosition(int position)
{
    if (const QVResult<void> fired = FireMacroByIndex(position, 0, false); !fired)
        QVLog("always", "The conflict palette could not run its macro: %@", fired.error());
}

void DuplicateMacroPaletteController::HotKeyEscape()
{
    CloseWindow(nullptr);
}

void DuplicateMacroPaletteController::UpdateMacroItemList(std::vector<MacroPaletteItem>& items)
{
    for (const MMacro* macro : i_macros)
        items.push_back(MacroPaletteItem::ForMacro(macro->GetUID(), QStringLiteral("TriggerByDuplicateMacroPalette")));
}

int64_t DuplicateMacroPaletteController::highlightLetterForName(const QString& name)
{
    if (name.isEmpty() || !i_titlePrefix || !i_titleEventcodes)
        return kNotFound;
    const QString shown = qvr::stringWithoutSortingCharacters(name);
    if (!i_titleEventcodes->contains(shown))
        return kNotFound;
    if (i_titlePrefix->size() > shown.size())
    {
        QVAssertFailed("the conflict palette's prefix is longer than a name");
        return kNotFound;
    }
    return i_titlePrefix->size();
}

void DuplicateMacroPaletteController::SetWindowPositionFromPref()
{
    HUDPanel* shown = panel();
    if (!shown)
        return;
    if (QVPreferences::GetBoolean(QVPreferences::kDuplicatePaletteUnderMouseID, false))
    {
        qvr::MoveWindowUnderMouse(shown);
        return;
    }
    qvr::CenterWindowOnScreen(shown);
    ThemedPaletteWindowController::SetWindowPositionFromPref(QVPreferences::kDuplicatePalettePositionID);
}

void DuplicateMacroPaletteController::SaveWindowPositionToPref()
{
    if (HUDPanel* shown = panel())
        qvr::SaveWindowPositionAndSizeToPref(shown, QVPreferences::kDuplicatePalettePositionID);
}

void DuplicateMacroPaletteController::ActionWasPerformed(ThemedPaletteController*)
{
    CloseWindowNow();
}

std::optional<bool> DuplicateMacroPaletteController::GotKeyDown(const QKeyEvent&)
{
    CloseWindow(nullptr);
    return true;
}

void DuplicateMacroPaletteController::ListenForDeactivation()
{
    if (!gDisplayedEchoSeen && mEchoWaited < kEchoWait)
    {
        mEchoWaited += kEchoStep;
        mListenLater = Platform::Clock::Get().After(kEchoStep, [this] {
            mListenLater = 0;
            ListenForDeactivation();
        });
        return;
    }
    if (i_hotKeyHandler && i_hotKeyHandler->RegistrationFailed())
        MakeHotKeys(Sequential() ? 0 : DuplicateMacroPaletteHotKey::kNoPrefixLimit);
    mDeactivation = std::make_shared<Deactivation>(this);
    MacroDeactivator::Listen(mDeactivation);
}

void DuplicateMacroPaletteController::StopListening()
{
    if (mDeactivation)
    {
        MacroDeactivator::Unlisten(mDeactivation.get());
        mDeactivation.reset();
    }
    if (mListenLater)
    {
        Platform::Clock::Get().Cancel(mListenLater);
        mListenLater = 0;
    }
    DiscardHotKeys();
}

void DuplicateMacroPaletteController::ThemeEditorChanged(const std::optional<QVariantMap>& userInfo)
{
    if (!userInfo)
        return;
    const QVariant uid = userInfo->value(QStringLiteral("UID"));
    const QVariant value = userInfo->value(QStringLiteral("Value"));
    if (uid.typeId() != QMetaType::QString || uid.toString() != ThemedPaletteInfo::UID(ThemedPaletteInfoKinds::kConflict) ||
        value.typeId() != QMetaType::QVariantMap)
        return;
    ThemedPaletteInfo settings(value.toMap());
    settings.mUseDefaultInstead = false;
    setTheme(settings);
}

void DuplicateMacroPaletteController::CloseWindowNow()
{
    i_macros.clear();
    StopListening();
    if (HUDPanel* shown = panel())
        shown->CloseWindowNow();
}

void DuplicateMacroPaletteController::windowWillClose()
{
    if (mListenLater)
    {
        Platform::Clock::Get().Cancel(mListenLater);
        mListenLater = 0;
    }
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    i_macros.clear();
    StopListening();
    ThemedPaletteWindowController::windowWillClose();
}
