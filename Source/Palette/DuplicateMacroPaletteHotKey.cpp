#include "Palette/DuplicateMacroPaletteHotKey.h"

#include <algorithm>

#include "Platform/HotKeyRegistrar.h"
#include "Triggers/THotKeyTriggerManager.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr uint32_t kShift = 512;
constexpr uint32_t kReturnKey = 36;
constexpr uint32_t kEnterKey = 76;
constexpr uint32_t kEscapeKey = 53;
constexpr uint32_t kKeypadDigits[10] = {82, 83, 84, 85, 86, 87, 88, 89, 91, 92};
constexpr int kPositionKeys = 10;

// Registrar identifier -> the stage that holds it. Only one palette is open at a time, but a
// stage that is being replaced may still hold keys for a moment.
std::map<uint32_t, DuplicateMacroPaletteHotKey*>& Owners()
{
    static std::map<uint32_t, DuplicateMacroPaletteHotKey*> owners;
    return owners;
}

uint32_t NextRegistration()
{
    static uint32_t next = Platform::HotKeyRegistrar::kReservedIdentifiers;
    do
        next = next == UINT32_MAX ? Platform::HotKeyRegistrar::kReservedIdentifiers : next + 1;
    while (Owners().count(next));
    return next;
}

bool SameIgnoringCase(QChar a, QChar b)
{
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}
} // namespace

QString DuplicateMacroPaletteHotKey::CommonPrefix(const std::vector<QString>& names)
{
    if (names.size() < 2)
        return {};
    QString prefix = names.front();
    for (size_t i = 1; i < names.size(); ++i)
    {
        const QString& name = names[i];
        qsizetype length = 0;
        const qsizetype limit = std::min(prefix.size(), name.size());
        while (length < limit && SameIgnoringCase(prefix.at(length), name.at(length)))
            ++length;
        prefix.truncate(length);
    }
    return prefix;
}

DuplicateMacroPaletteHotKey::DuplicateMacroPaletteHotKey(Receiver& receiver, const std::vector<QString>& names,
                                                         size_t prefixLimit, bool sequential)
    : mReceiver(receiver)
{
    Platform::HotKeyRegistrar::Current().SetReservedHandler(&DuplicateMacroPaletteHotKey::HandleReserved);
    if (names.empty())
    {
        QVAssertFailed("a conflict palette without macros");
        return;
    }
    QString prefix = CommonPrefix(names);
    if (prefixLimit != kNoPrefixLimit && sequential && prefixLimit < size_t(prefix.size()))
        prefix.truncate(qsizetype(prefixLimit));
    mPrefixLength = size_t(prefix.size());
    const qsizetype prefixLength = prefix.size();

    StageMap stage;
    QHash<QString, uint32_t> codes;
    uint32_t counter = 1;
    int ownCodes = 0;
    size_t counted = 0;
    for (const QString& name : names)
    {
        if (!codes.contains(name) && name.size() >= prefixLength)
        {
            const uint32_t code = ++counter;
            std::optional<uint32_t> heldCode;
            bool registered = false;
            char16_t lowerKey = 0;
            char16_t upperKey = 0;
            if (name.size() > prefixLength)
            {
                const QString characters = name.left(prefixLength + 1);
                QString lower = characters.toLower();
                QString upper = characters.toUpper();
                if (lower.size() != characters.size() || upper.size() != characters.size())
                    lower = upper = characters;
                lowerKey = lower.at(prefixLength).unicode();
                upperKey = upper.at(prefixLength).unicode();
            }
            // Codes reach the palette in 8 bits: a name past the 254th gets no letter.
            const bool returnKeys = name.size() == prefixLength || lowerKey == u'\u21A9';
            if (code <= 255 && returnKeys)
            {
                for (const Keystroke keystroke : {Keystroke{0, kEnterKey}, Keystroke{kShift, kEnterKey},
                                                  Keystroke{0, kReturnKey}, Keystroke{kShift, kReturnKey}})
                    RegisterHotKey(keystroke, false, code, &stage, &heldCode, &registered);
            }
            else if (code <= 255)
            {
                RegisterCharacter(lowerKey, code, stage, heldCode, registered);
                if (upperKey != lowerKey)
                    RegisterCharacter(upperKey, code, stage, heldCode, registered);
                if (lowerKey >= u'0' && lowerKey <= u'9')
                    RegisterHotKey({0, kKeypadDigits[lowerKey - u'0']}, false, code, &stage, &heldCode, &registered);
            }
            if (registered)
            {
                codes.insert(name, code);
                ++ownCodes;
                if (heldCode)
                    QVLog("always", "DuplicateMacroPaletteHotKey: name %@ matches and does not match previous entry",
                          name);
            }
            else if (heldCode)
                codes.insert(name, *heldCode);
        }
        if (codes.contains(name))
            ++counted;
    }

    if (ownCodes > 1 || (ownCodes == 1 && (names.size() == 1 || counted < names.size() || sequential)))
    {
        mTitlePrefix = prefix;
        mTitleEventcodes = codes;
    }
    else
        UnregisterSomeHotKeys(stage);

    const int positions = int(std::min<size_t>(names.size(), kPositionKeys));
    for (int j = 0; j < positions; ++j)
    {
        const char16_t digit = j < 9 ? char16_t(u'1' + j) : u'0';
        uint32_t modifiers = 0;
        uint32_t keyCode = 0;
        if (SystemDefinedKeys::GetModifiersAndKeyCodeFromUniChar(digit, modifiers, keyCode) && keyCode < 256)
        {
            RegisterHotKey({modifiers, keyCode}, true, uint32_t(j), nullptr, nullptr, nullptr);
            RegisterHotKey({0, keyCode}, true, uint32_t(j), nullptr, nullptr, nullptr);
        }
        RegisterHotKey({0, kKeypadDigits[digit - u'0']}, true, uint32_t(j), nullptr, nullptr, nullptr);
    }
    RegisterHotKey({0, kEscapeKey}, false, kEscapeCode, nullptr, nullptr, nullptr);
}

DuplicateMacroPaletteHotKey::~DuplicateMacroPaletteHotKey()
{
    UnregisterAllHotKeys();
}

void DuplicateMacroPaletteHotKey::RegisterCharacter(char16_t character, uint32_t eventCode, StageMap& stage,
                                                    std::optional<uint32_t>& heldCode, bool& registered)
{
    uint32_t modifiers = 0;
    uint32_t keyCode = 0;
    if (!SystemDefinedKeys::GetModifiersAndKeyCodeFromUniChar(character, modifiers, keyCode) || keyCode >= 256)
        return;
    RegisterHotKey({modifiers, keyCode}, false, eventCode, &stage, &heldCode, &registered);
}

void DuplicateMacroPaletteHotKey::RegisterHotKey(Keystroke keystroke, bool position, uint32_t eventCode,
                                                 StageMap* stage, std::optional<uint32_t>* heldCode, bool* registered)
{
    if (const auto found = mHotKeyDetails.find(keystroke); found != mHotKeyDetails.end())
    {
        if (heldCode)
            *heldCode = found->second.eventCode;
        return;
    }
    THotKeyTriggerManager* triggers = THotKeyTriggerManager::GetManager();
    const int64_t token = triggers ? triggers->TempDisableMatchingHotKeys(keystroke.modifiers, keystroke.keyCode) : 0;
    const uint32_t registration = NextRegistration();
    const QVResult<void> done =
        Platform::HotKeyRegistrar::Current().Register(registration, keystroke.modifiers, keystroke.keyCode);
    if (!done)
    {
        QVLog("Palette", "DuplicateMacroPaletteHotKey could not take %08X %d: %@", keystroke.modifiers,
              int(keystroke.keyCode), done.error());
        if (triggers && token != 0)
            triggers->ThreadSafeTempReenableMatchingHotKeysAfter(token, 0);
        mRegistrationFailed = true;
        return;
    }
    const HotKeyDetails details{registration, position, eventCode, token};
    Owners()[registration] = this;
    if (stage)
        stage->emplace(keystroke, details);
    mHotKeyDetails.emplace(keystroke, details);
    if (registered)
        *registered = true;
}

void DuplicateMacroPaletteHotKey::Release(const HotKeyDetails& details)
{
    Platform::HotKeyRegistrar::Current().Unregister(details.registration);
    Owners().erase(details.registration);
    if (details.reenableToken != 0)
        if (THotKeyTriggerManager* triggers = THotKeyTriggerManager::GetManager())
            triggers->ThreadSafeTempReenableMatchingHotKeysAfter(details.reenableToken, 0);
}

void DuplicateMacroPaletteHotKey::UnregisterSomeHotKeys(const StageMap& stage)
{
    for (const auto& [keystroke, details] : stage)
    {
        Release(details);
        mHotKeyDetails.erase(keystroke);
    }
}

void DuplicateMacroPaletteHotKey::UnregisterAllHotKeys()
{
    const std::map<Keystroke, HotKeyDetails> all = std::move(mHotKeyDetails);
    mHotKeyDetails.clear();
    for (const auto& [keystroke, details] : all)
        Release(details);
}

void DuplicateMacroPaletteHotKey::HandleReserved(uint32_t identifier, bool pressed)
{
    if (!pressed)
        return;
    const auto owner = Owners().find(identifier);
    // A key of a palette that has closed: nothing to do.
    if (owner == Owners().end())
        return;
    DuplicateMacroPaletteHotKey* stage = owner->second;
    HotKeyDetails details;
    for (const auto& [keystroke, held] : stage->mHotKeyDetails)
        if (held.registration == identifier)
            details = held;
    Receiver& receiver = stage->mReceiver;
    stage->UnregisterAllHotKeys();
    // The receiver may discard the stage: nothing of it is used after this.
    if (details.position)
        receiver.HotKeyChosePosition(int(details.eventCode));
    else if (details.eventCode == kEscapeCode)
        receiver.HotKeyEscape();
    else
        receiver.HotKeyChoseCode(uint8_t(details.eventCode & 0xFF));
}
