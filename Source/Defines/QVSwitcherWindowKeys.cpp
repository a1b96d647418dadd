#include "Defines/QVSwitcherWindowKeys.h"

#include <array>
#include <mutex>
#include <utility>
#include <vector>

#include "Defines/QVPreferences.h"
#include "XCAF/XErrorHandler.h"

namespace
{

struct KeyTypeInfo
{
    SwitcherKeyTypes type;
    const char* key;
    const char16_t* defaults;
};

// One row per command, in the order of SwitcherKeyTypes.
constexpr std::array<KeyTypeInfo, kSwitcherKeyTypeCount> gKeyTypesInfoX{{
    {kSwitcherAppQuit, "AppQuitChar", u"q\u0008\u007f"},
    {kSwitcherAppShowHide, "AppHideChar", u"shw"},
    {kSwitcherAppLaunch, "AppLaunchChar", u"zl"},
    {kSwitcherAppDisplay, "AppDisplayChar", u"do"},
    {kSwitcherWinClose, "WindowCloseChar", u"qw\u0008\u007f"},
    {kSwitcherWinMinimize, "WindowMinimizeChar", u"shm\\/"},
    {kSwitcherSelectCurrent, "SelectCurrentChar", u"c=+"},
    {kSwitcherSelectFinder, "SelectFinderChar", u"f"},
    {kSwitcherToggleLaunchable, "ToggleLaunchableChar", u"a"},
    {kSwitcherToggleExcluded, "ToggleExcludedChar", u"e"},
    {kSwitcherToggleRecent, "ToggleRecentUniChar", u"j"},
    {kSwitcherNext, "NextUniChar", u""},
    {kSwitcherPrevious, "PreviousUniChar", u"`"},
    {kSwitcherForceQuit, "ForceQuitUniChar", u"k"},
    {kSwitcherGetInfo, "GetInfoUniChar", u"i"},
    {kSwitcherReveal, "RevealUniChar", u"r"},
}};

std::array<QByteArray, kSwitcherKeyTypeCount> gKeyX;
std::mutex gLoadMutex;
bool gLoaded = false;

bool ValidType(SwitcherKeyTypes type)
{
    return type >= 0 && type < kSwitcherKeyTypeCount;
}

QVPreferences::PreferenceID IDFor(SwitcherKeyTypes type)
{
    QVPreferences::PreferenceID id;
    QVPreferences::GetUnifiedCharPreferenceID(&id, QString::fromLatin1(gKeyTypesInfoX[type].key));
    return id;
}

// The C locale's mapping: only ASCII letters change.
int AsciiUpper(int c)
{
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

int AsciiLower(int c)
{
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// What loading writes back, stored at once at the end: one write of the preferences file
// rather than one for each command.
using PendingWrites = std::vector<std::pair<QVPreferences::PreferenceID, QVariant>>;

void SetUnifiedChar(SwitcherKeyTypes type, const QString& value, PendingWrites& writes)
{
    QVAssertText(value.size() <= QVSwitcherWindowKeys::kMaxChars, "(CFIndex)inValue.size() <= kMaxChars");
    writes.emplace_back(IDFor(type), value);
}

// The stored characters when they are usable, otherwise the defaults, written back.
QString GetUnifiedChar(SwitcherKeyTypes type, bool reset, PendingWrites& writes)
{
    if (!reset)
    {
        QVariant stored;
        if (QVPreferences::Copy(IDFor(type), &stored) == 0 && stored.typeId() == QMetaType::QString)
        {
            const QString s = stored.toString();
            if (!s.isEmpty() && s.size() <= QVSwitcherWindowKeys::kMaxChars)
                return s;
        }
    }
    const QString defaults = QVSwitcherWindowKeys::DefaultChars(type);
    SetUnifiedChar(type, defaults, writes);
    return defaults;
}

} // namespace

QString QVSwitcherWindowKeys::PreferenceKey(SwitcherKeyTypes type)
{
    QVAssertText(ValidType(type), "type < kSwitcherKeyTypeCount");
    return ValidType(type) ? QString::fromLatin1(gKeyTypesInfoX[type].key) : QString();
}

QString QVSwitcherWindowKeys::DefaultChars(SwitcherKeyTypes type)
{
    QVAssertText(ValidType(type), "type < kSwitcherKeyTypeCount");
    return ValidType(type) ? QString::fromUtf16(gKeyTypesInfoX[type].defaults) : QString();
}

QByteArray QVSwitcherWindowKeys::CharsInForce(SwitcherKeyTypes type)
{
    std::lock_guard lock(gLoadMutex);
    return ValidType(type) ? gKeyX[type] : QByteArray();
}

void QVSwitcherWindowKeys::LoadCharsFromPrefs()
{
    std::lock_guard lock(gLoadMutex);
    if (gLoaded)
        return;
    gLoaded = true;

    // Defaults of an older version are replaced whatever was stored over them.
    const bool reset = QVPreferences::Get(QVPreferences::kResetUnifiedCharPreferencesID) != kDefaultsVersion;
    PendingWrites writes;
    if (reset)
        writes.emplace_back(QVPreferences::kResetUnifiedCharPreferencesID, QVariant(kDefaultsVersion));

    for (int i = 0; i < kSwitcherKeyTypeCount; ++i)
    {
        const auto type = static_cast<SwitcherKeyTypes>(i);
        const QString s = GetUnifiedChar(type, reset, writes);
        QVAssertText(s.size() <= kMaxChars, "s->GetLength() <= kMaxChars");
        gKeyX[i] = s.toUtf8();
    }

    // Setting both quit and launch to "?" is the user's way back to the defaults.
    if (gKeyX[kSwitcherAppQuit] == "?" && gKeyX[kSwitcherAppLaunch] == "?")
    {
        for (int i = 0; i < kSwitcherKeyTypeCount; ++i)
        {
            const auto type = static_cast<SwitcherKeyTypes>(i);
            const QString defaults = DefaultChars(type);
            SetUnifiedChar(type, defaults, writes);
            gKeyX[i] = defaults.toUtf8();
        }
    }
    if (!writes.empty())
        QVPreferences::SetSeveral(writes);
}

void QVSwitcherWindowKeys::ResetForTesting()
{
    std::lock_guard lock(gLoadMutex);
    gLoaded = false;
    for (QByteArray& chars : gKeyX)
        chars.clear();
}

bool QVSwitcherWindowKeys::IsChar(SwitcherKeyTypes type, char16_t c)
{
    QVAssertText(ValidType(type), "type < kSwitcherKeyTypeCount");
    if (!ValidType(type))
        return false;
    const int upper = AsciiUpper(c);
    for (const char byte : gKeyX[type])
    {
        // A byte of a character beyond ASCII is never a whole character.
        const auto b = static_cast<unsigned char>(byte);
        if (b < 0x80 && AsciiUpper(b) == upper)
            return true;
    }
    return false;
}

bool QVSwitcherWindowKeys::Is(SwitcherKeyTypes type, char16_t c)
{
    LoadCharsFromPrefs();
    return IsChar(type, c);
}

std::set<uint16_t> QVSwitcherWindowKeys::AllKeys()
{
    LoadCharsFromPrefs();
    std::set<uint16_t> keys;
    for (const QByteArray& chars : gKeyX)
        for (const char byte : chars)
        {
            const auto b = static_cast<unsigned char>(byte);
            if (b < 0x80)
                keys.insert(static_cast<uint16_t>(AsciiLower(b)));
        }
    return keys;
}
