#include "Actions/EngineControl/AShowPaletteOfMacros.h"

#include "Actions/Executor/HEngineWindows.h"
#include "Macros/MMacro.h"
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
const PlistFields<AShowPaletteOfMacros>& AShowPaletteOfMacros::Fields()
{
    static const PlistFields<AShowPaletteOfMacros> fields{
        PlistKey<&AShowPaletteOfMacros::mIncludeInTouchBar>(kIncludeInTouchBarKey, false),
    };
    return fields;
}

void AShowPaletteOfMacros::SaveOtherKeys(QVariantMap& dictionary) const
{
    mMacrosAllowed.SaveToDictionary(dictionary, kMacrosKey, kAllowedKey);
    if (!mTheme.isEmpty())
        dictionary.insert(kThemeKey, mTheme);
}

void AShowPaletteOfMacros::LoadOtherKeys(const QVariantMap& dictionary)
{
    mMacrosAllowed.LoadFromDictionary(dictionary, kMacrosKey, kAllowedKey);
    if (const std::optional<QVariantMap> theme = PlistDictionary(dictionary.value(kThemeKey)))
        mTheme = *theme;
}

void AShowPaletteOfMacros::CopyOtherMembers(const AShowPaletteOfMacros& from)
{
    mMacrosAllowed = from.mMacrosAllowed;
    mTheme = from.mTheme;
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

void AShowPaletteOfMacros::GetMacroPaletteItemList(std::vector<MacroPaletteItem>& items) const
{
    for (const MMacro* macro : mMacrosAllowed.GetMatchingMacros(kMacrosAllowedDefaultNone))
        items.push_back(MMacro::LoosePaletteItem(std::shared_ptr<MMacro>(macro->Clone(CloneFor::kDisplayOnlyReference))));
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
