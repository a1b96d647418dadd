#include "MacrosWindow/RecentMacrosController.h"

#include <algorithm>
#include <unordered_set>

#include "Defines/QVPreferences.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVSegmentedControl.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroSerializedObject.h"
#include "Utility/Keyboard/Modifiers.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr uint32_t kDefaultMaxMacroHistory = 20;
constexpr uint32_t kDefaultMaxMacroUsed = 20;

struct RecentState
{
    QStringList history;
    bool loaded = false;
    uint32_t maxHistory = kDefaultMaxMacroHistory;
    uint32_t maxUsed = kDefaultMaxMacroUsed;
    std::function<QStringList()> displayedSource;
};

RecentState& S()
{
    static RecentState state;
    return state;
}

bool NamesMacro(const QString& uid)
{
    return MMacroSerializedObject::FindMacroByUID(uid) != nullptr;
}

QVMenuItem* MacroItem(QObject* target, const MMacro* macro)
{
    auto* item = new QVMenuItem(macro->GetName(), QByteArrayLiteral("doSelectMacroMenuItem:"));
    item->setTarget(target);
    item->setRepresentedObject(macro->GetUID());
    item->setEnabled(true);
    return item;
}

// Option held while the menu opened lists by name, case-insensitively.
void SortByNameWhenOption(std::vector<const MMacro*>& macros, uint64_t modifiers)
{
    if (!(modifiers & kCocoaOption))
        return;
    std::stable_sort(macros.begin(), macros.end(), [](const MMacro* lhs, const MMacro* rhs)
                     { return lhs->GetName().compare(rhs->GetName(), Qt::CaseInsensitive) < 0; });
}

void FillMenu(QVMenu* menu, QObject* target, const std::vector<const MMacro*>& macros)
{
    menu->clear();
    for (const MMacro* macro : macros)
        menu->addItem(MacroItem(target, macro));
}

std::optional<QString> UIDOfChosenItem(QObject* sender)
{
    auto* item = qobject_cast<QVMenuItem*>(sender);
    QVAssertMessage(item && item->representedObject().isValid(), "[sender representedObject]");
    if (!item)
        return std::nullopt;
    const QVariant object = item->representedObject();
    QVAssertMessage(object.typeId() == QMetaType::QString, "[[sender representedObject] isKindOfClass:[NSString class]]");
    if (object.typeId() != QMetaType::QString)
        return std::nullopt;
    return object.toString();
}

uint32_t LimitFrom(const QVPreferences::Preference<std::optional<uint32_t>>& id, uint32_t current)
{
    return QVPreferences::Get(id).value_or(current);
}
} // namespace

RecentMacrosController::RecentMacrosController(QVSegmentedControl* control, RecentMacrosControllerDelegate* delegate)
    : mControl(control), mDelegate(delegate)
{
}

RecentMacrosController::~RecentMacrosController() = default;

void RecentMacrosController::awakeFromNib()
{
    load();
    S().maxHistory = LimitFrom(QVPreferences::kMacroHistoryMaxHistoryID, S().maxHistory);
    validateEntries();
    updateEnables();
    mHistoryMenu = std::make_unique<QVMenu>();
    mHistoryMenu->setDelegate(this);
    mHistoryMenu->setAutoenablesItems(false);
    if (mControl)
    {
        mControl->setMenu(mHistoryMenu.get(), 0);
        // A click goes to the macro; the menu comes when the segment is held down.
        mControl->setMenuOnHold(true);
    }
}

void RecentMacrosController::load()
{
    RecentState& s = S();
    if (s.loaded)
        return;
    s.loaded = true;
    for (const QVariant& uid : QVPreferences::Get(QVPreferences::kMacroHistorySavedHistoryID))
        if (uid.typeId() == QMetaType::QString)
            s.history.append(uid.toString());
}

void RecentMacrosController::save()
{
    if (S().history.isEmpty())
        return;
    QVariantList saved;
    for (const QString& uid : S().history)
        saved.append(uid);
    QVPreferences::Set(QVPreferences::kMacroHistorySavedHistoryID, QVariant(saved));
}

void RecentMacrosController::selectionChanged(const std::optional<QString>& uid)
{
    validateEntries();
    updateHistory(uid);
    updateEnables();
}

void RecentMacrosController::updateHistory(const std::optional<QString>& uid)
{
    if (!uid || uid->isEmpty())
        return;
    RecentState& s = S();
    s.history.removeAll(*uid);
    s.history.append(*uid);
    if (uint32_t(s.history.size()) <= s.maxHistory)
        return;
    // Over the limit: the most recent ones stay, and so do the macros other windows show.
    const QStringList shown = s.displayedSource ? s.displayedSource() : QStringList();
    const std::unordered_set<QString> keep(shown.begin(), shown.end());
    const qsizetype firstKept = s.history.size() - qsizetype(s.maxHistory);
    QStringList trimmed;
    for (qsizetype i = 0; i < s.history.size(); ++i)
        if (i >= firstKept || keep.count(s.history[i]))
            trimmed.append(s.history[i]);
    s.history = trimmed;
}

void RecentMacrosController::validateEntries()
{
    S().history.removeIf([](const QString& uid) { return !NamesMacro(uid); });
}

std::optional<QString> RecentMacrosController::CurrentMacro() const
{
    return mDelegate ? mDelegate->recentMacrosControllerCurrentMacro() : std::nullopt;
}

std::optional<QString> RecentMacrosController::mostRecentMacro() const
{
    const QStringList& history = S().history;
    if (history.isEmpty())
        return std::nullopt;
    if (history.last() != CurrentMacro())
        return history.last();
    if (history.size() == 1)
        return std::nullopt;
    return history[history.size() - 2];
}

void RecentMacrosController::updateEnables()
{
    if (mControl)
        mControl->setEnabled(historyEnabled());
}

void RecentMacrosController::doHistory()
{
    validateEntries();
    if (const std::optional<QString> uid = mostRecentMacro(); uid && mDelegate)
        mDelegate->recentMacrosControllerSelectMacroUID(*uid);
}

void RecentMacrosController::doHistory(QObject*)
{
    if (mControl && mControl->selectedSegment() == 0)
        doHistory();
    else
        QVAssertMessage(false, "false");
}

void RecentMacrosController::menuNeedsUpdate(QVMenu* menu)
{
    if (menu == mHistoryMenu.get())
        historyMenuNeedsUpdate(menu, menu->modifierFlagsAtOpening());
}

void RecentMacrosController::historyMenuNeedsUpdate(QVMenu* menu, uint64_t modifiers)
{
    const std::optional<QString> current = CurrentMacro();
    std::vector<const MMacro*> macros;
    const QStringList& history = S().history;
    for (qsizetype i = history.size() - 1; i >= 0; --i)
    {
        if (history[i] == current)
            continue;
        if (const MMacro* macro = MMacroSerializedObject::FindMacroByUID(history[i]))
            macros.push_back(macro);
    }
    SortByNameWhenOption(macros, modifiers);
    FillMenu(menu, this, macros);
}

void RecentMacrosController::doSelectMacroMenuItem(QObject* sender)
{
    if (const std::optional<QString> uid = UIDOfChosenItem(sender); uid && mDelegate)
        mDelegate->recentMacrosControllerSelectMacroUID(*uid);
}

void RecentMacrosController::fillSelectMacroMenu(QVMenu* menu)
{
    std::unordered_set<QString> uids(S().history.begin(), S().history.end());
    for (const MMacro* macro : RecentUsedMacrosController::executionOrderedMacroVector())
        uids.insert(macro->GetUID());
    const std::optional<QString> current = CurrentMacro();
    std::vector<const MMacro*> macros;
    for (const QString& uid : uids)
        if (uid != current)
            if (const MMacro* macro = MMacroSerializedObject::FindMacroByUID(uid))
                macros.push_back(macro);
    std::sort(macros.begin(), macros.end(), [](const MMacro* lhs, const MMacro* rhs)
              { return MMacro::CompareAlphabetically(lhs, rhs) < 0; });
    for (const MMacro* macro : macros)
        menu->addItem(MacroItem(this, macro));
}

const QStringList& RecentMacrosController::history()
{
    return S().history;
}

uint32_t RecentMacrosController::maxHistory()
{
    return S().maxHistory;
}

void RecentMacrosController::SetDisplayedMacroUIDsSource(std::function<QStringList()> source)
{
    S().displayedSource = std::move(source);
}

void RecentMacrosController::ResetForTesting()
{
    auto source = std::move(S().displayedSource);
    S() = RecentState();
    S().displayedSource = std::move(source);
}

RecentUsedMacrosController::RecentUsedMacrosController(QVSegmentedControl* control,
                                                       RecentUsedMacrosControllerDelegate* delegate)
    : mControl(control), mDelegate(delegate)
{
}

RecentUsedMacrosController::~RecentUsedMacrosController() = default;

void RecentUsedMacrosController::awakeFromNib()
{
    S().maxUsed = LimitFrom(QVPreferences::kMacroHistoryMaxUsedID, S().maxUsed);
    mUsedMenu = std::make_unique<QVMenu>();
    mUsedMenu->setDelegate(this);
    mUsedMenu->setAutoenablesItems(false);
    if (mControl)
    {
        mControl->setMenu(mUsedMenu.get(), 0);
        // A click goes to the macro; the menu comes when the segment is held down.
        mControl->setMenuOnHold(true);
    }
}

std::vector<MMacro*> RecentUsedMacrosController::executionOrderedMacroVector()
{
    std::vector<MMacro*> macros;
    MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* macro) { macros.push_back(macro); });
    // Equal times, never executed among them, fall back to the name order.
    std::sort(macros.begin(), macros.end(), MMacro::StrictWeakCompareByExecution);
    if (macros.size() > S().maxUsed)
        macros.resize(S().maxUsed);
    return macros;
}

MMacro* RecentUsedMacrosController::lastUsedMacro()
{
    MMacro* first = nullptr;
    MMacroDomain::DoForEveryMacro(
        [&](MMacroGroup*, MMacro* macro)
        {
            if (!first || MMacro::CompareByExecution(macro, first) < 0)
                first = macro;
        });
    return first;
}

void RecentUsedMacrosController::doUsed()
{
    if (MMacro* macro = lastUsedMacro(); macro && mDelegate)
        mDelegate->recentUsedMacrosControllerSelectMacroUID(macro->GetUID());
}

void RecentUsedMacrosController::doUsed(QObject*)
{
    if (mControl && mControl->selectedSegment() == 0)
        doUsed();
    else
        QVAssertMessage(false, "false");
}

void RecentUsedMacrosController::menuNeedsUpdate(QVMenu* menu)
{
    if (menu == mUsedMenu.get())
        usedMenuNeedsUpdate(menu, menu->modifierFlagsAtOpening());
}

void RecentUsedMacrosController::usedMenuNeedsUpdate(QVMenu* menu, uint64_t modifiers)
{
    std::vector<const MMacro*> macros;
    for (const MMacro* macro : executionOrderedMacroVector())
        macros.push_back(macro);
    SortByNameWhenOption(macros, modifiers);
    FillMenu(menu, this, macros);
}

void RecentUsedMacrosController::doSelectMacroMenuItem(QObject* sender)
{
    if (const std::optional<QString> uid = UIDOfChosenItem(sender); uid && mDelegate)
        mDelegate->recentUsedMacrosControllerSelectMacroUID(*uid);
}

uint32_t RecentUsedMacrosController::maxUsed()
{
    return S().maxUsed;
}
