// The operations of a macro group that only the editor needs: clones, paste repairs, lookups
// for the macro list, the per-Mac disabling, questions about the targeting, and the XML texts of
// the group's settings that the panes and the scripting interface exchange.
#include "Macros/MMacroGroup.h"

#include "Defines/QVPreferences.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroText.h"
#include "Platform/Clock.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kGroupEditorMacros = QStringLiteral("Macros");
const QString kGroupEditorWindowType = QStringLiteral("FocussedWindowConditionType");
const QString kGroupEditorWindowTitle = QStringLiteral("FocussedWindowTitle");
const QString kGroupEditorActivate = QStringLiteral("Activate");
const QString kGroupEditorKeyCode = QStringLiteral("KeyCode");
const QString kGroupEditorModifiers = QStringLiteral("Modifiers");
const QString kGroupEditorAddToMacroPalette = QStringLiteral("AddToMacroPalette");
const QString kGroupEditorAddToStatusMenu = QStringLiteral("AddToStatusMenu");
const QString kGroupEditorPaletteUnderMouse = QStringLiteral("PaletteUnderMouse");
const QString kGroupEditorDisplayToggle = QStringLiteral("DisplayToggle");

QString GroupEditorXML(const QVariant& value)
{
    const QVResult<QByteArray> xml = PlistToData(value, PlistFormat::XML);
    return xml ? QString::fromUtf8(*xml) : QString();
}

// Only a dictionary, and only from a text of bounded size: these texts come from scripts.
std::optional<QVariantMap> GroupEditorDictionaryFromXML(const QString& xml)
{
    if (xml.size() > MMacroGroup::kMaximumXMLText)
        return std::nullopt;
    const QByteArray bytes = xml.toUtf8();
    if (bytes.isEmpty() || bytes.size() > MMacroGroup::kMaximumXMLText)
        return std::nullopt;
    const QVResult<QVariant> parsed = PlistFromData(bytes);
    if (!parsed)
        return std::nullopt;
    return PlistDictionary(*parsed);
}

QString ApplicationNameWithoutExtension(QString name)
{
    for (const QLatin1String extension : {QLatin1String(".app"), QLatin1String(".xpc")})
        if (name.endsWith(extension, Qt::CaseInsensitive))
            name.chop(extension.size());
    return name;
}
} // namespace

std::unique_ptr<MMacroGroup> MMacroGroup::Clone(CloneFor what) const
{
    auto clone = std::make_unique<MMacroGroup>(QVariantMap{{kGroupEditorMacros, QVariantList()}}, QVariantMap(),
                                               what == CloneFor::kDisplayOnlyReference);
    CloneToSerializeObject(what, *clone);
    clone->mName = mName;
    clone->mAppTarget = mAppTarget;
    clone->mDisplayInMenuBar.LoadFromPropertyList(mDisplayInMenuBar.CopyToPropertyList());
    clone->mWindowCondition = mWindowCondition;
    clone->mActivateType = mActivateType;
    clone->mKeyCode = mKeyCode;
    clone->mModifiers = mModifiers;
    clone->mAddToMacroPalette = mAddToMacroPalette;
    clone->mAddToStatusMenu = mAddToStatusMenu;
    clone->mPaletteStyle = mPaletteStyle;
    clone->mPaletteUnderMouse = mPaletteUnderMouse;
    mMacros.ApplyBlock([&](uint32_t, MMacro* macro) { clone->InsertMacro(macro->Clone(what).release()); });
    // Macro entries it cannot read stay with this group alone: a copy would repeat their UIDs.
    return clone;
}

void MMacroGroup::EnsureUniqueActionUID()
{
    std::vector<MMacro*> macros;
    GetEveryMacro(macros);
    for (MMacro* macro : macros)
        macro->EnsureUniqueActionUID();
}

void MMacroGroup::UpdateForPasteOrAdd()
{
    const double now = Platform::Clock::Get().AbsoluteTime();
    std::vector<MMacro*> macros;
    GetEveryMacro(macros);
    for (MMacro* macro : macros)
    {
        macro->SetTimesIfNotSet(now);
        macro->UpdateForPasteOrAdd();
    }
}

void MMacroGroup::DeleteMacro(MMacro* macro)
{
    RemoveMacro(macro);
    delete macro;
}

MMacro* MMacroGroup::FindMacroByName(const QString& name) const
{
    MMacro* found = nullptr;
    // The map runs in serial order, so the last match is the newest macro of that name.
    mMacros.ApplyBlock([&](uint32_t, MMacro* macro) {
        if (macro->NameMatches(name))
            found = macro;
    });
    return found;
}

MMacro* MMacroGroup::FindFirstMacro() const
{
    MMacro* first = nullptr;
    mMacros.ApplyBlock([&](uint32_t, MMacro* macro) {
        if (!first || MMacro::CompareAlphabetically(macro, first) < 0)
            first = macro;
    });
    return first;
}

void MMacroGroup::SetDisabledForThisMac(bool disabled)
{
    const QString mac = QVPreferences::MacUUID();
    if (mEnabledExceptionMacs)
    {
        mEnabledExceptionMacs->removeAll(mac);
        if (!disabled)
            mEnabledExceptionMacs->append(mac);
        return;
    }
    if (disabled)
    {
        if (!mDisabledMacs)
            mDisabledMacs.emplace();
        if (!mDisabledMacs->contains(mac))
            mDisabledMacs->append(mac);
        return;
    }
    if (mDisabledMacs)
    {
        mDisabledMacs->removeAll(mac);
        if (mDisabledMacs->isEmpty())
            mDisabledMacs.reset();
    }
}

void MMacroGroup::SetDisabledForAllMacs()
{
    mDisabledMacs.reset();
    mEnabledExceptionMacs.emplace();
}

bool MMacroGroup::IsAlwaysActive() const
{
    return mAppTarget.GetTargetingType() == kMacroAppTargetAll && mActivateType == kMacroGroupActivateNormal;
}

bool MMacroGroup::IsAlwaysActiveInOneApplication(QString& name) const
{
    if (mActivateType >= kMacroGroupActivateOnceAfterTrigger && mActivateType <= kMacroGroupActivateAlwaysWithPalette)
        return false;
    XApplicationIdentifier identity;
    if (!mAppTarget.TargetOneApplication(identity))
        return false;
    name = ApplicationNameWithoutExtension(identity.GetName());
    return true;
}

QString MMacroGroup::GetAvailableApplicationXML() const
{
    return GroupEditorXML(mAppTarget.CopyToPropertyList());
}

void MMacroGroup::SetAvailableApplicationXML(const QString& xml)
{
    if (const auto dictionary = GroupEditorDictionaryFromXML(xml))
        GetAppTarget().LoadFromPropertyList(*dictionary);
}

QString MMacroGroup::GetAvailableWindowXML() const
{
    QVariantMap dictionary;
    mWindowCondition.SaveToDictionary(dictionary, kGroupEditorWindowType, kGroupEditorWindowTitle);
    return GroupEditorXML(dictionary);
}

void MMacroGroup::SetAvailableWindowXML(const QString& xml)
{
    if (const auto dictionary = GroupEditorDictionaryFromXML(xml))
        GetFrontWindowCondition().InitializeFromDictionary(*dictionary, kGroupEditorWindowType, kGroupEditorWindowTitle,
                                                           kFrontWindowAlways);
}

QString MMacroGroup::GetDisplayInMenuBarXML() const
{
    return GroupEditorXML(mDisplayInMenuBar.CopyToPropertyList());
}

void MMacroGroup::SetDisplayInMenuBarXML(const QString& xml)
{
    if (const auto dictionary = GroupEditorDictionaryFromXML(xml))
        GetDisplayInMenuBar().LoadFromPropertyList(*dictionary);
}

QString MMacroGroup::GetActivationXML() const
{
    QVariantMap dictionary;
    SaveActivationToDictionary(dictionary, true);
    return GroupEditorXML(dictionary);
}

void MMacroGroup::SetActivationXML(const QString& xml)
{
    const std::optional<QVariantMap> dictionary = GroupEditorDictionaryFromXML(xml);
    if (!dictionary)
        return;
    MacroGroupActivateType type = kMacroGroupActivateNormal;
    if (const auto name = PlistString(dictionary->value(kGroupEditorActivate)))
        for (const auto& entry : kMacroGroupActivateTypeNames)
            if (*name == QLatin1String(entry.name))
                type = entry.value;
    mActivateType = type;
    if (const auto keyCode = PlistIntegerIn(dictionary->value(kGroupEditorKeyCode), 0, 65535))
        mKeyCode = uint16_t(*keyCode);
    if (const auto modifiers = PlistIntegerIn(dictionary->value(kGroupEditorModifiers), 0, 0xFFFFFFFFLL))
        mModifiers = uint32_t(*modifiers);
    mAddToMacroPalette = PlistBool(dictionary->value(kGroupEditorAddToMacroPalette)).value_or(false);
    mAddToStatusMenu = PlistBool(dictionary->value(kGroupEditorAddToStatusMenu)).value_or(false);
    mPaletteUnderMouse = PlistBool(dictionary->value(kGroupEditorPaletteUnderMouse)).value_or(false);
    mDisplayToggle = PlistBool(dictionary->value(kGroupEditorDisplayToggle)).value_or(true);
    ForgetSearchRecords();
}

QString MMacroGroup::GetXML() const
{
    return GroupEditorXML(CopyToPropertyList(kCopyMacroGroupAllMacros, nullptr, true));
}

QString MMacroGroup::GetGroupXML() const
{
    return GroupEditorXML(CopyToPropertyList(kCopyMacroGroupNoMacros, nullptr, true));
}

QVariantMap MMacroGroup::CopyOneMacroToPropertyListForExport(const MMacro* macro) const
{
    return CopyToPropertyList(kCopyMacroGroupOneMacro, macro, true);
}

std::optional<QVariantMap> MMacroGroup::CopyOneMacroFromExportPropertyList(const QVariant& propertyList)
{
    try
    {
        const std::optional<QVariantMap> dictionary = PlistDictionary(propertyList);
        if (!dictionary)
            QVThrow(QStringLiteral("dictionary && dictionary->IsCorrectTypeID()"));
        const std::optional<QVariantList> macros = PlistArray(dictionary->value(kGroupEditorMacros));
        if (!macros)
            QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"Macros\"), macros )"));
        if (macros->size() != 1)
            QVThrow(QStringLiteral("macros->GetCount() == 1"));
        const std::optional<QVariantMap> result = PlistDictionary(macros->first());
        if (!result)
            QVThrow(QStringLiteral("result"));
        return result;
    }
    catch (const XException&)
    {
        return std::nullopt;
    }
}
