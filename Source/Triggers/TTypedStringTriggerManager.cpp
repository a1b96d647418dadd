#include "Triggers/TTypedStringTriggerManager.h"

#include <algorithm>

#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "Actions/Framework/HExecutorInterface.h"
#include "Defines/QVPreferences.h"
#include "Platform/GlobalInputStream.h"
#include "Platform/Platform.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Triggers/TTriggerOwner.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVCaseFolding.h"
#include "Utility/Text/QVRegexExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{

// Key-level lines: never under "all", and lengths only.
#define QVLogTypedKeys(format, ...) QVLog("PrivateTypedKeys", format __VA_OPT__(, ) __VA_ARGS__)

constexpr uint32_t kCommand = 0x0100;
constexpr uint32_t kShift = 0x0200;
constexpr uint32_t kOption = 0x0800;
constexpr uint32_t kControl = 0x1000;
constexpr uint32_t kModifierKeys = kCommand | kShift | kOption | kControl;

const QString kHotKeyTriggerPressed = QStringLiteral("QV_HotKeyTriggerPressed");
const QString kClearTypedStringSequence = QStringLiteral("QV_ClearTypedStringSequence");
const QString kClearTypedStringSequenceAndNextKey = QStringLiteral("QV_ClearTypedStringSequenceAndNextKey");

const Platform::EventTypeSpec kListenedEvents[] = {
    {Platform::kEventClassKeyboard, Platform::kEventRawKeyDown},
    {Platform::kEventClassKeyboard, Platform::kEventRawKeyRepeat},
    {Platform::kEventClassKeyboard, Platform::kEventRawKeyModifiersChanged},
    {Platform::kEventClassMouse, Platform::kEventMouseDown},
};

std::atomic<bool> gClearOnNextKey{false};

const QChar kShiftGlyph(0x21E7);
const QChar kOptionGlyph(0x2325);
const QChar kCommandGlyph(0x2318);
const QChar kControlGlyph(0x2303);

bool IsModifierGlyph(QChar unit)
{
    return unit == kShiftGlyph || unit == kOptionGlyph || unit == kCommandGlyph || unit == kControlGlyph;
}

// What may be logged of typed text: its length, never its characters.
QString Masked(const QString& text)
{
    return QStringLiteral("[%1 units]").arg(text.size());
}

double ClearTime()
{
    static const double seconds =
        std::max(1.0, double(QVPreferences::Get(QVPreferences::kTypedStringClearTimeID)));
    return seconds;
}

bool ClearWithShiftSpace()
{
    static const bool clear = QVPreferences::Get(QVPreferences::kTypedStringClearWithShiftSpaceID);
    return clear;
}

bool ClearWithMouse()
{
    static const bool clear = QVPreferences::Get(QVPreferences::kTypedStringClearWithMouseID);
    return clear;
}

QString CRAsLF(const QString& text)
{
    if (!text.contains(QChar(u'\r')))
        return text;
    QString copy = text;
    copy.replace(QChar(u'\r'), QChar(u'\n'));
    return copy;
}

QString FoldDiacritics(const QString& text)
{
    bool plain = true;
    for (const QChar unit : text)
        if (unit.unicode() >= 0x80)
        {
            plain = false;
            break;
        }
    if (plain)
        return text;
    QString decomposed = text.normalized(QString::NormalizationForm_D);
    decomposed.removeIf([](QChar unit) { return unit.category() == QChar::Mark_NonSpacing; });
    return decomposed.normalized(QString::NormalizationForm_C);
}

// The table key: case and diacritics ignored, carriage returns as line feeds.
QString FoldedKey(const QString& text)
{
    return QVCaseFold(FoldDiacritics(CRAsLF(text)));
}

bool EqualExact(const QString& a, const QString& b, bool diacriticalsMatter)
{
    return diacriticalsMatter ? CRAsLF(a) == CRAsLF(b)
                              : FoldDiacritics(CRAsLF(a)) == FoldDiacritics(CRAsLF(b));
}

bool EqualIgnoringCase(const QString& a, const QString& b, bool diacriticalsMatter)
{
    return diacriticalsMatter ? QVCaseInsensitiveEqual(CRAsLF(a), CRAsLF(b)) : FoldedKey(a) == FoldedKey(b);
}

// 0: no cased letters or a lower-case first letter; 1: a capital first letter; 2: all capitals.
int32_t TypedCaseOf(const QString& typed)
{
    const QString text = FoldDiacritics(typed);
    const QString upper = text.toUpper();
    if (upper == text.toLower())
        return 0;
    if (text == upper)
        return 2;
    for (const QChar unit : text)
        if (unit.toUpper() != unit.toLower())
            return unit.isUpper() ? 1 : 0;
    return 0;
}

uint32_t ReadUInt32(TCarbonEvent& event, uint32_t name, bool& ok)
{
    uint32_t value = 0;
    ok = event.GetParameter(name, Platform::typeUInt32, sizeof value, &value) == Platform::noErr;
    return value;
}

} // namespace

TTypedStringTriggerManager::TTypedStringTriggerManager()
    : XEventLoopTimer(kForeverTimeInterval, kForeverTimeInterval)
{
}

TTypedStringTriggerManager::~TTypedStringTriggerManager()
{
    UnregisterListeners();
}

TTypedStringTrigger* TTypedStringTriggerManager::CastTrigger(TBaseTrigger* trigger)
{
    return trigger ? trigger->GetAsTypedStringTrigger() : nullptr;
}

const TTypedStringTrigger* TTypedStringTriggerManager::CastTrigger(const TBaseTrigger* trigger) const
{
    return trigger ? const_cast<TBaseTrigger*>(trigger)->GetAsTypedStringTrigger() : nullptr;
}

TTypedStringTriggerManager* TTypedStringTriggerManager::GetManager()
{
    return dynamic_cast<TTypedStringTriggerManager*>(
        TTriggerManagerDomain::FindTriggerManagerOfType(kTriggerTypeTypedString));
}

TTypedStringTrigger* TTypedStringTriggerManager::LookUp(uint32_t serialNumber) const
{
    TBaseTrigger* trigger = GetTriggerBySerialNumber(serialNumber);
    return trigger ? trigger->GetAsTypedStringTrigger() : nullptr;
}

// ---- Registration

void TTypedStringTriggerManager::RegisterTrigger(TBaseTrigger* base)
{
    TTypedStringTrigger* trigger = CastTrigger(base);
    if (!trigger)
        return;
    const QString& typed = trigger->GetTypedString();
    if (trigger->GetCase() == kTypedStringTriggerCaseMatch)
    {
        const QString pattern = typed + QStringLiteral("\\z");
        if (!NSStringRegularExpressions::RegularExpressionWithPattern(pattern, kQVRegexNoOptions))
            QVLog("always", "Invalid regular expression for trigger %@", typed);
        else
            mRegexTypedStrings[trigger->GetSerialNumber()] = pattern;
    }
    else if (typed.size() > kMaximumTypedLength)
        QVLog("always", "Ignored too long typed string %@ for trigger %@", typed, typed);
    else
        mTypedStringMap[size_t(typed.size())].emplace(FoldedKey(typed), trigger->GetSerialNumber());
    if (mRegisteredTypedStringCount == 0)
        RegisterListeners();
    ++mRegisteredTypedStringCount;
}

void TTypedStringTriggerManager::UnregisterTrigger(TBaseTrigger* base)
{
    TTypedStringTrigger* trigger = CastTrigger(base);
    if (!trigger)
        return;
    const QString& typed = trigger->GetTypedString();
    if (trigger->GetCase() == kTypedStringTriggerCaseMatch)
        mRegexTypedStrings.erase(trigger->GetSerialNumber());
    else if (typed.size() <= kMaximumTypedLength)
    {
        auto& table = mTypedStringMap[size_t(typed.size())];
        auto [first, last] = table.equal_range(FoldedKey(typed));
        const auto found = std::find_if(
            first, last, [&](const auto& entry) { return entry.second == trigger->GetSerialNumber(); });
        QVAssertText(found != last, "found");
        if (found != last)
            table.erase(found);
    }
    QVAssertText(mRegisteredTypedStringCount > 0, "gRegisteredTypedStringCount > 0");
    if (mRegisteredTypedStringCount > 0 && --mRegisteredTypedStringCount == 0)
        UnregisterListeners();
}

bool TTypedStringTriggerManager::IsInMatchTables(const TTypedStringTrigger& trigger) const
{
    const uint32_t serialNumber = trigger.GetSerialNumber();
    if (trigger.GetCase() == kTypedStringTriggerCaseMatch)
        return mRegexTypedStrings.contains(serialNumber);
    const QString& typed = trigger.GetTypedString();
    if (typed.size() > kMaximumTypedLength)
        return false;
    const auto [first, last] = mTypedStringMap[size_t(typed.size())].equal_range(FoldedKey(typed));
    return std::any_of(first, last, [&](const auto& entry) { return entry.second == serialNumber; });
}

void TTypedStringTriggerManager::WillAdjustMacros()
{
    // Only an adjustment that starts with listeners holds them: counting one in before any
    // trigger is registered would keep the first registration from installing them.
    mDeferringDeregister = mRegisteredTypedStringCount > 0;
    if (mDeferringDeregister)
        ++mRegisteredTypedStringCount;
}

void TTypedStringTriggerManager::DidAdjustMacros()
{
    if (!mDeferringDeregister)
        return;
    mDeferringDeregister = false;
    if (--mRegisteredTypedStringCount == 0)
        UnregisterListeners();
}

void TTypedStringTriggerManager::DisableHotKeys()
{
    mMatchingEnabled = false;
    ZapCurrentTypedSequence(QStringLiteral("disabled hot keys"));
}

void TTypedStringTriggerManager::EnableHotKeys()
{
    mMatchingEnabled = true;
    ZapCurrentTypedSequence(QStringLiteral("enabled hot keys"));
}

void TTypedStringTriggerManager::Terminate()
{
    mTerminated = true;
    UnregisterListeners();
    RemoveEveryObserver();
}

void TTypedStringTriggerManager::RegisterListeners()
{
    if (mListenersRegistered || mTerminated || Platform::IsEditorBuild())
        return;
    QVLog("RegisterTypedStringListeners", "TTypedStringTriggerManager::RegisterListeners");
    ZapCurrentTypedSequence(QStringLiteral("we started listening"));
    RegisterForEvents(std::size(kListenedEvents), kListenedEvents);
    AddObserver(kHotKeyTriggerPressed);
    AddObserver(kClearTypedStringSequence);
    AddObserver(kClearTypedStringSequenceAndNextKey);
    Platform::GlobalInputStream::Retain();
    mListenersRegistered = true;
}

void TTypedStringTriggerManager::UnregisterListeners()
{
    if (!mListenersRegistered)
        return;
    QVLog("RegisterTypedStringListeners", "TTypedStringTriggerManager::UnregisterListeners");
    UnregisterForEvents(std::size(kListenedEvents), kListenedEvents);
    RemoveObserver(kHotKeyTriggerPressed);
    RemoveObserver(kClearTypedStringSequence);
    RemoveObserver(kClearTypedStringSequenceAndNextKey);
    Platform::GlobalInputStream::Release();
    mListenersRegistered = false;
}

// ---- Clearing

void TTypedStringTriggerManager::ZapCurrentTypedSequence(const QString& reason)
{
    QVLog("TypedString", "ZapCurrentTypedSequence because %@ was: %@", reason, Masked(mTypedBuffer));
    mTypedBuffer.clear();
    SetDelayUntilNextFire(kForeverTimeInterval);
    mDeadKeyState = 0;
    mLoneModifier = 0;
    mIgnoreModifiers = false;
}

void TTypedStringTriggerManager::ZapAndForgetNextKey(const QString& reason)
{
    ZapCurrentTypedSequence(reason);
    gClearOnNextKey = false;
}

void TTypedStringTriggerManager::ThreadSafeZapCurrentTypedSequence(const QString& reason)
{
    const QString copy(reason.constData(), reason.size());
    Platform::RunOnMainThread(
        [copy]
        {
            if (TTypedStringTriggerManager* manager = GetManager())
                manager->ZapCurrentTypedSequence(copy);
        });
}

void TTypedStringTriggerManager::ThreadSafeSetZapOnNextKey()
{
    QVLog("TypedString", "ThreadSafeSetZapOnNextKey");
    gClearOnNextKey = true;
}

bool TTypedStringTriggerManager::ClearOnNextKeyForTesting()
{
    return gClearOnNextKey;
}

void TTypedStringTriggerManager::RestartClearTimer()
{
    SetDelayUntilNextFire(ClearTime());
}

void TTypedStringTriggerManager::HandleTimerEvent()
{
    ZapCurrentTypedSequence(QStringLiteral("timer fired"));
}

void TTypedStringTriggerManager::NotificationCallback(const QString& name, const std::optional<QVariantMap>&)
{
    if (name == kHotKeyTriggerPressed)
        ZapAndForgetNextKey(QStringLiteral("hot key pressed"));
    else if (name == kClearTypedStringSequence)
        ZapCurrentTypedSequence(QStringLiteral("asked to clear sequence"));
    else if (name == kClearTypedStringSequenceAndNextKey)
    {
        ZapCurrentTypedSequence(QStringLiteral("asked to clear sequence and next key"));
        gClearOnNextKey = true;
    }
}

void TTypedStringTriggerManager::HandleFrontAppChanged(const QVRRunningApplication&,
                                                       const QVRRunningApplication&)
{
    if (mTerminated)
        return;
    ZapAndForgetNextKey(QStringLiteral("front application switched"));
}

// ---- Keys

EventTarget* TTypedStringTriggerManager::GetEventTarget()
{
    return EventTarget::EventMonitorTarget();
}

OSStatus TTypedStringTriggerManager::HandleEvent(TCarbonEvent& event)
{
    if (mTerminated)
        return Platform::eventNotHandledErr;
    const Platform::EventRef& ref = event.GetEventRef();
    if (ref->EventClass() == Platform::kEventClassKeyboard && ref->EventKind() == Platform::kEventRawKeyDown)
        HandleRawKeyDown(event);
    else if (ref->EventClass() == Platform::kEventClassKeyboard &&
             ref->EventKind() == Platform::kEventRawKeyModifiersChanged)
        HandleModifiersChanged(event);
    else if (ref->EventClass() == Platform::kEventClassKeyboard &&
             ref->EventKind() == Platform::kEventRawKeyRepeat)
        ZapAndForgetNextKey(QStringLiteral("key repeat"));
    else if (ref->EventClass() == Platform::kEventClassMouse && ref->EventKind() == Platform::kEventMouseDown)
    {
        if (ClearWithMouse())
            ZapAndForgetNextKey(QStringLiteral("mouse down"));
    }
    else
        ZapAndForgetNextKey(QStringLiteral("unknown event"));
    return Platform::eventNotHandledErr;
}

void TTypedStringTriggerManager::HandleRawKeyDown(TCarbonEvent& event)
{
    if (!mMatchingEnabled)
    {
        QVLog("TypedString", "Ignore raw key down, currently disabled");
        return;
    }
    bool ok = false;
    uint32_t modifiers = ReadUInt32(event, Platform::kEventParamKeyModifiers, ok);
    if (!ok)
    {
        QVAssertFailed("GetEventParameter( kEventParamKeyModifiers )");
        modifiers = 0;
    }
    const uint32_t keyCode = ReadUInt32(event, Platform::kEventParamKeyCode, ok);
    if (!ok)
    {
        QVAssertFailed("GetEventParameter( kEventParamKeyCode )");
        return;
    }
    const uint32_t held = modifiers & kModifierKeys;
    if (held == 0 && mIgnoreModifiers)
    {
        QVLog("TypedString", "Allow modifiers (1)");
        mLoneModifier = 0;
        mIgnoreModifiers = false;
    }
    if (modifiers & (kCommand | kControl))
        ZapAndForgetNextKey(QStringLiteral("command or control key pressed"));
    else
    {
        const QString text = SystemDefinedKeys::CharactersForKeyEvent(modifiers >> 8, keyCode, mDeadKeyState)
                                 .value_or(QString());
        if ((modifiers & kShift) && text == QLatin1String(" ") && ClearWithShiftSpace())
            ZapCurrentTypedSequence(QStringLiteral("shift space pressed"));
        else
        {
            QVLogTypedKeys("TTypedStringTriggerManager::HandleEvent %@ => dead key %d", Masked(text),
                           int(mDeadKeyState != 0));
            const bool control =
                std::any_of(text.begin(), text.end(), [](QChar unit) { return unit.unicode() < 32; });
            if (text.isEmpty())
            {
            }
            else if (text == QStringLiteral("\b"))
            {
                QVLog("TypedString", "TTypedStringTriggerManager::HandleEvent processing delete key");
                if (gClearOnNextKey.exchange(false))
                    ZapCurrentTypedSequence(QStringLiteral("asked to ignore next key"));
                while (!mTypedBuffer.isEmpty())
                {
                    const QChar removed = mTypedBuffer.back();
                    mTypedBuffer.chop(1);
                    if (!IsModifierGlyph(removed))
                        break;
                }
            }
            else if (control)
            {
                if (text == QStringLiteral("\x03") || text == QStringLiteral("\t") ||
                    text == QStringLiteral("\r"))
                    AddTypedCharacter(text);
                else
                    ZapAndForgetNextKey(QStringLiteral("odd key pressed"));
            }
            else
                AddTypedCharacter(text);
        }
    }
    if (held)
    {
        QVLog("TypedString", "Ignore modifiers (0)");
        mIgnoreModifiers = true;
    }
}

void TTypedStringTriggerManager::HandleModifiersChanged(TCarbonEvent& event)
{
    if (mMatchingEnabled && TTypedStringTrigger::AllowModifiersInTypedStrings())
    {
        bool ok = false;
        uint32_t modifiers = ReadUInt32(event, Platform::kEventParamKeyModifiers, ok);
        if (!ok)
        {
            QVAssertFailed("GetEventParameter( kEventParamKeyModifiers )");
            modifiers = 0;
        }
        QVLog("TypedString", "See modifiers %@ (previous %@)", SystemDefinedKeys::GetModifierText(modifiers),
              SystemDefinedKeys::GetModifierText(mLoneModifier));
        const uint32_t held = modifiers & kModifierKeys;
        if (held && mIgnoreModifiers)
            return;
        if (!held && mIgnoreModifiers)
        {
            QVLog("TypedString", "Allow modifiers (2)");
            mLoneModifier = 0;
            mIgnoreModifiers = false;
        }
        if (held)
        {
            if (held == kShift || held == kOption || held == kCommand || held == kControl)
            {
                RestartClearTimer();
                mLoneModifier = held;
                return;
            }
            QVLog("TypedString", "Ignore modifiers (3)");
            mIgnoreModifiers = true;
        }
        else
        {
            switch (mLoneModifier)
            {
            case kShift:
                AddTypedCharacter(QString(kShiftGlyph));
                break;
            case kOption:
                AddTypedCharacter(QString(kOptionGlyph));
                break;
            case kCommand:
                AddTypedCharacter(QString(kCommandGlyph));
                break;
            case kControl:
                AddTypedCharacter(QString(kControlGlyph));
                break;
            default:
                break;
            }
        }
    }
    mLoneModifier = 0;
}

// ---- Matching

void TTypedStringTriggerManager::AddTypedCharacter(const QString& text)
{
    mTypedBuffer += text;
    if (mTypedBuffer.size() > kMaximumTypedLength)
        mTypedBuffer.remove(0, mTypedBuffer.size() - kMaximumTypedLength);
    RestartClearTimer();
    if (gClearOnNextKey.exchange(false))
        ZapCurrentTypedSequence(QStringLiteral("asked to ignore next key"));
    TryMatch();
}

void TTypedStringTriggerManager::TryMatch()
{
    QVLogTypedKeys("Check For Match: %@", Masked(mTypedBuffer));
    if (mTypedBuffer.isEmpty())
        return;
    const qsizetype length = mTypedBuffer.size();
    QString best;
    std::vector<TTypedStringTrigger*> candidates;

    for (const auto& [serialNumber, pattern] : mRegexTypedStrings)
    {
        TTypedStringTrigger* trigger = LookUp(serialNumber);
        if (!trigger)
            continue;
        QVAssertText(trigger->GetCase() == kTypedStringTriggerCaseMatch, "Match");
        const QVRange range = qvr::rangeOfRegex(mTypedBuffer, pattern);
        trigger->SetMatchedCase(0);
        if (!range.found() || range.length == 0 || range.length < best.size())
            continue;
        if (range.length > best.size())
        {
            best = mTypedBuffer.mid(range.location, range.length);
            QVLogTypedKeys("Got Potential RegEx Match: %@", Masked(best));
            candidates.assign(1, trigger);
        }
        else
            candidates.push_back(trigger);
    }

    qsizetype bestLength = best.isEmpty() ? 1 : best.size();
    for (qsizetype n = length; n >= bestLength && n >= 1; --n)
    {
        if (n > kMaximumTypedLength)
            continue;
        const auto& table = mTypedStringMap[size_t(n)];
        if (table.empty())
            continue;
        const QString typed = mTypedBuffer.right(n);
        const auto [first, last] = table.equal_range(FoldedKey(typed));
        if (first == last)
            continue;
        QVLogTypedKeys("Got Match: %@", Masked(typed));
        const QChar before = n == length ? QChar(u' ') : mTypedBuffer.at(length - n - 1);
        const bool afterWordCharacter = before.isLetterOrNumber();
        for (auto it = first; it != last; ++it)
        {
            TTypedStringTrigger* trigger = LookUp(it->second);
            if (!trigger)
                continue;
            trigger->SetMatchedCase(0);
            if (trigger->GetOnlyAfterWordBreak() && afterWordCharacter)
                continue;
            bool accepted = false;
            switch (trigger->GetCase())
            {
            case kTypedStringTriggerCaseExact:
                accepted = EqualExact(trigger->GetTypedString(), typed, trigger->GetDiacriticalsMatter());
                break;
            case kTypedStringTriggerCaseIgnore:
            case kTypedStringTriggerCaseIgnoreDiacriticals:
                accepted =
                    EqualIgnoringCase(trigger->GetTypedString(), typed, trigger->GetDiacriticalsMatter());
                break;
            case kTypedStringTriggerCaseRemember:
                accepted = true;
                trigger->SetMatchedCase(TypedCaseOf(typed));
                break;
            case kTypedStringTriggerCaseMatch:
                QVAssertFailed("Match");
                break;
            }
            if (!accepted)
                continue;
            if (n > best.size())
            {
                candidates.assign(1, trigger);
                best = typed;
                bestLength = n;
            }
            else
                candidates.push_back(trigger);
        }
        if (bestLength >= n)
            break;
    }
    if (!candidates.empty())
        FireCandidates(candidates, best);
}

void TTypedStringTriggerManager::FireCandidates(const std::vector<TTypedStringTrigger*>& candidates,
                                                const QString& best)
{
    const int deletes = TTypedStringTrigger::MatchStringDeletes(best);
    for (TTypedStringTrigger* trigger : candidates)
        trigger->SetDeletes(deletes);
    if (candidates.size() == 1)
    {
        QVLogTypedKeys("Fire Trigger %@ based on text ‘%@’", candidates.front()->GetDescription(),
                       Masked(best));
        QVLog("TypedString", "Fire Trigger %@", candidates.front()->GetDescription());
        candidates.front()->DoTriggerFire(best);
        return;
    }
    QVLog("TypedString", "Fire Palette for trigger %@ based on text ‘%@’",
          candidates.front()->GetDescription(), Masked(best));
    ZapCurrentTypedSequence(QStringLiteral("typed string fired multiple"));
    std::vector<MMacro*> macros;
    bool allDelete = true;
    for (TTypedStringTrigger* trigger : candidates)
    {
        if (TTriggerOwner* macro = trigger->GetMacro())
            macros.push_back(macro->GetAsMacro());
        allDelete = allDelete && trigger->GetSimulateDeletesFlag();
    }
    if (deletes > 0 && allDelete)
    {
        const QString hide = QStringLiteral("Hide");
        HExecutorInterface::Get().PrivateExecute(kDisplayHidden, hide, hide, hide, hide,
                                                 *NewConflictActionList(deletes, macros), QUuid());
    }
    else
        DisplayDuplicateMacroPalette(macros, QStringLiteral("Typed String"));
}

std::unique_ptr<HBaseAction> TTypedStringTriggerManager::NewRepeatDeletes(long count)
{
    constexpr qint64 kDeleteKeyCode = 51;
    const QString actionTypeKey = QStringLiteral("MacroActionType");
    const QVariantMap keystroke{{actionTypeKey, HActionTypeName(HActionType::SimulateKeystroke)},
                                {QStringLiteral("KeyCode"), kDeleteKeyCode},
                                {QStringLiteral("Modifiers"), qint64(0)}};
    return HBaseAction::CreateFromPropertyList(
        QVariantMap{{actionTypeKey, HActionTypeName(HActionType::Repeat)},
                    {QStringLiteral("CountExpression"), QString::number(count)},
                    {QStringLiteral("Actions"), QVariantList{keystroke}}});
}

std::unique_ptr<HActionList> TTypedStringTriggerManager::NewConflictActionList(int deletes,
                                                                               const std::vector<MMacro*>&)
{
    auto list = std::make_unique<HActionList>();
    list->AppendAction(NewRepeatDeletes(deletes));
    list->AppendAction(HBaseAction::CreateFromPropertyList(
        QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Pause")},
                    {QStringLiteral("Time"), QStringLiteral("0.15")},
                    {QStringLiteral("Unit"), QStringLiteral("Seconds")}}));
    // Stand-in: the palette action cannot carry its macros until the palettes exist; it fails
    // clearly when it runs.
    list->AppendAction(HBaseAction::CreateFromPropertyList(
        QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("TypedStringDuplicatePalette")}}));
    return list;
}

// ---- Display

QString TTypedStringTriggerManager::GetTypedStringForDisplay(const QString& text, bool longForm)
{
    struct Names
    {
        QString space, tab, ret, enter;
    };
    static const auto make = [](const char* suffix)
    {
        auto name = [suffix](const char* stem)
        { return qvr::localized(QLatin1String(stem) + QLatin1String(suffix)); };
        return Names{name("tTypeStringSpace"), name("tTypeStringTab"), name("tTypeStringReturn"),
                     name("tTypeStringEnter")};
    };
    static const Names longNames = make("Long");
    static const Names shortNames = make("Short");
    const Names& names = longForm ? longNames : shortNames;
    QString result = text;
    result.replace(QChar(u' '), names.space);
    result.replace(QChar(u'\t'), names.tab);
    result.replace(QChar(u'\r'), names.ret);
    result.replace(QChar(u'\n'), names.ret);
    result.replace(QChar(u'\x03'), names.enter);
    return result;
}
