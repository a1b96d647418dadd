// The conflict palette's temporary system-wide keys for one stage: a key letter for each name
// after the names' common prefix, Return and keypad Enter for a name equal to the prefix, the
// digits 1 to 9 and 0 (main row and keypad) for the first ten positions, and Escape. The first
// registration of a keystroke wins; each key displaces the engine's own hot-key triggers of the
// same keystroke, which come back exactly once when the key goes. A refused key is left out and
// remembered, so that the palette can try the whole set again once. Any of the keys, pressed,
// releases them all. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>

class DuplicateMacroPaletteHotKey
{
public:
    static constexpr size_t kNoPrefixLimit = size_t(-1);
    static constexpr uint32_t kEscapeCode = 99999;

    // What the keys do when pressed; called after every key of the stage has been released,
    // so the receiver may discard the handler.
    class Receiver
    {
    public:
        virtual ~Receiver() = default;
        virtual void HotKeyChoseCode(uint8_t code) = 0;
        virtual void HotKeyChosePosition(int position) = 0;
        virtual void HotKeyEscape() = 0;
    };

    struct Keystroke
    {
        uint32_t modifiers = 0;
        uint32_t keyCode = 0;
        auto operator<=>(const Keystroke&) const = default;
    };
    struct HotKeyDetails
    {
        uint32_t registration = 0; // the registrar's identifier
        bool position = false;     // a position key ("QV_d"), else a name's code or Escape ("QV_D")
        uint32_t eventCode = 0;
        int64_t reenableToken = 0;
    };

    // `names` in the order the caller gave the macros; `prefixLimit` cuts the common prefix in
    // sequential mode.
    DuplicateMacroPaletteHotKey(Receiver& receiver, const std::vector<QString>& names, size_t prefixLimit,
                                bool sequential);
    ~DuplicateMacroPaletteHotKey();
    DuplicateMacroPaletteHotKey(const DuplicateMacroPaletteHotKey&) = delete;
    DuplicateMacroPaletteHotKey& operator=(const DuplicateMacroPaletteHotKey&) = delete;

    size_t PrefixLength() const { return mPrefixLength; }
    // None when no letters were kept.
    const std::optional<QString>& TitlePrefix() const { return mTitlePrefix; }
    const std::optional<QHash<QString, uint32_t>>& TitleEventcodes() const { return mTitleEventcodes; }
    bool RegistrationFailed() const { return mRegistrationFailed; }
    const std::map<Keystroke, HotKeyDetails>& HotKeys() const { return mHotKeyDetails; }
    void UnregisterAllHotKeys();

    // The common prefix of the names, compared case-insensitively unit by unit and kept as the
    // first name writes it; empty for fewer than two names.
    static QString CommonPrefix(const std::vector<QString>& names);

private:
    using StageMap = std::map<Keystroke, HotKeyDetails>;
    void RegisterHotKey(Keystroke keystroke, bool position, uint32_t eventCode, StageMap* stage,
                        std::optional<uint32_t>* heldCode, bool* registered);
    void RegisterCharacter(char16_t character, uint32_t eventCode, StageMap& stage, std::optional<uint32_t>& heldCode,
                           bool& registered);
    void UnregisterSomeHotKeys(const StageMap& stage);
    void Release(const HotKeyDetails& details);
    static void HandleReserved(uint32_t identifier, bool pressed);

    Receiver& mReceiver;
    size_t mPrefixLength = 0;
    std::map<Keystroke, HotKeyDetails> mHotKeyDetails;
    bool mRegistrationFailed = false;
    std::optional<QString> mTitlePrefix;
    std::optional<QHash<QString, uint32_t>> mTitleEventcodes;
};
