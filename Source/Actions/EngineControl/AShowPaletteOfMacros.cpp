#include "Actions/EngineControl/AShowPaletteOfMacros.h"

#include "Actions/Executor/HEngineWindows.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kMacrosKey = QStringLiteral("Macros");
const QString kAllowedKey = QStringLiteral("Allowed");
const QString kIncludeInTouchBarKey = QStringLiteral("IncludeInTouchBar");
const QString kThemeKey = QStringLiteral("Theme");
} // namespace

QV_DEFINE_ACTION_MAKER(AShowPaletteOfMacros)
{
    Q_UNUSED(kind);
    return std::make_unique<AShowPaletteOfMacros>();
}

// The palette number belongs to the run that showed it.
AShowPaletteOfMacros::AShowPaletteOfMacros(const AShowPaletteOfMacros& other)
    : HBaseAction(other), mMacrosAllowed(other.mMacrosAllowed), mIncludeInTouchBar(other.mIncludeInTouchBar),
      mTheme(other.mTheme)
{
}

void AShowPaletteOfMacros::SaveToDictionary(QVariantMap& dictionary) const
{
    mMacrosAllowed.SaveToDictionary(dictionary, kMacrosKey, kAllowedKey);
    if (mIncludeInTouchBar)
        dictionary.insert(kIncludeInTouchBarKey, true);
    if (!mTheme.isEmpty())
        dictionary.insert(kThemeKey, mTheme);
}

void AShowPaletteOfMacros::InitializeFromDictionary(const QVariantMap& dictionary)
{
    mMacrosAllowed.LoadFromDictionary(dictionary, kMacrosKey, kAllowedKey);
    mIncludeInTouchBar = PlistBool(dictionary.value(kIncludeInTouchBarKey)).value_or(false);
    if (const std::optional<QVariantMap> theme = PlistDictionary(dictionary.value(kThemeKey)))
        mTheme = *theme;
}

std::unique_ptr<HBaseAction> AShowPaletteOfMacros::Clone() const
{
    return std::make_unique<AShowPaletteOfMacros>(*this);
}

QString AShowPaletteOfMacros::GetActionTitle() const
{
    return qvr::localized(mIncludeInTouchBar ? QStringLiteral("hkShowPaletteOfMacrosWithTouchBar")
                                             : QStringLiteral("hkShowPaletteOfMacros"));
}

void AShowPaletteOfMacros::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mMacrosAllowed.AddMatchStrings(searchee);
}

float AShowPaletteOfMacros::DoAction()
{
    mPaletteNumber = 0;
    const std::vector<MMacro*> macros = mMacrosAllowed.GetMatchingMacros(kMacrosAllowedDefaultNone);
    if (macros.empty())
        return 10;
    const QVResult<uint32_t> number = HEngineWindows::Get().DisplayDuplicateMacroPalette(
        macros, QStringLiteral("Macros"), mIncludeInTouchBar, mTheme);
    if (!number)
        RecordFailure(number.error());
    else
        mPaletteNumber = *number;
    return 10;
}

bool AShowPaletteOfMacros::IsActionCompleted()
{
    return mPaletteNumber == 0 || !HEngineWindows::Get().DuplicateMacroPaletteIsOpen(mPaletteNumber);
}

void AShowPaletteOfMacros::ActionAborted()
{
    if (mPaletteNumber != 0)
        HEngineWindows::Get().CloseDuplicateMacroPalette(mPaletteNumber);
    mPaletteNumber = 0;
}
