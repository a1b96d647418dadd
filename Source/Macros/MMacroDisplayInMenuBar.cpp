#include "Macros/MMacroDisplayInMenuBar.h"

#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPlistFields.h"
#include "XCAF/XPropertyList.h"

const char* const MMacroDisplayInMenuBar::kIconTypeNames[4] = {"No", "MacroGroup", "Custom", "NamedClipboard"};
const char* const MMacroDisplayInMenuBar::kTitleTypeNames[4] = {"No", "MacroGroup", "Custom", "Variable"};

namespace
{

const QString kDisplay = QStringLiteral("Display");
const QString kIconType = QStringLiteral("IconType");
const QString kIconClipboard = QStringLiteral("IconClipboard");
const QString kIconClipboardName = QStringLiteral("IconClipboardRedundandDisplayName");
const QString kIcon = QStringLiteral("Icon");
const QString kTitleType = QStringLiteral("TitleType");
const QString kTitleVariable = QStringLiteral("TitleVariable");
const QString kTitle = QStringLiteral("Title");
const QString kTitleRefreshPeriod = QStringLiteral("TitleRefreshPeriod");
const QString kIncludeAllMacros = QStringLiteral("IncludeAllMacros");
const QString kIncludeMacroIcons = QStringLiteral("IncludeMacroIcons");

// An unknown icon kind shows the group's icon; an unknown title kind shows none.
constexpr PlistEnum<MacroDisplayInMenuBarIconType> kIconTypes{MMacroDisplayInMenuBar::kIconTypeNames,
                                                              kMacroDisplayInMenuBarIconMacroGroup};
constexpr PlistEnum<MacroDisplayInMenuBarTitleType> kTitleTypes{MMacroDisplayInMenuBar::kTitleTypeNames,
                                                                kMacroDisplayInMenuBarTitleNo};

} // namespace

MMacroDisplayInMenuBar::MMacroDisplayInMenuBar() = default;

QVariantMap MMacroDisplayInMenuBar::CopyToPropertyList() const
{
    QVariantMap dictionary;
    if (!mDisplay)
        return dictionary;
    dictionary.insert(kDisplay, true);
    dictionary.insert(kIconType, QString::fromLatin1(kIconTypeNames[mIconType]));
    if (mIconType == kMacroDisplayInMenuBarIconNamedClipboard)
    {
        mIconClipboard.SaveToDictionary(dictionary, kIconClipboard, kIconClipboardName);
    }
    else if (mIconType == kMacroDisplayInMenuBarIconCustom)
    {
        const QVariant data = mIcon.GetSavedData();
        if (data.isValid())
            dictionary.insert(kIcon, data);
    }
    dictionary.insert(kTitleType, QString::fromLatin1(kTitleTypeNames[mTitleType]));
    if (mTitleType == kMacroDisplayInMenuBarTitleVariable)
    {
        mTitleVariable.SaveToDictionary(dictionary, kTitleVariable);
    }
    else if (mTitleType == kMacroDisplayInMenuBarTitleCustom)
    {
        dictionary.insert(kTitle, mTitle);
        dictionary.insert(kTitleRefreshPeriod, qint64(mTitleRefreshPeriod));
    }
    dictionary.insert(kIncludeAllMacros, mIncludeAllMacros);
    dictionary.insert(kIncludeMacroIcons, mIncludeMacroIcons);
    return dictionary;
}

void MMacroDisplayInMenuBar::LoadFromPropertyList(const QVariant& value)
{
    Reset();
    std::optional<QVariantMap> dictionary = PlistDictionary(value);
    QVAssertMessage(dictionary, "dictionary && dictionary->IsCorrectTypeID()");
    if (!dictionary)
        return;
    if (!PlistBool(dictionary->value(kDisplay)).value_or(false))
        return;
    mDisplay = true;

    mIconType = kIconTypes.Read(dictionary->value(kIconType));
    if (mIconType == kMacroDisplayInMenuBarIconNamedClipboard)
        mIconClipboard.InitializeFromDictionary(*dictionary, kIconClipboard, kIconClipboardName);
    else if (mIconType == kMacroDisplayInMenuBarIconCustom && dictionary->contains(kIcon))
        mIcon = XIcon::FromSavedData(dictionary->value(kIcon));

    mTitleType = kTitleTypes.Read(dictionary->value(kTitleType));
    if (mTitleType == kMacroDisplayInMenuBarTitleVariable)
    {
        mTitleVariable.LoadFromDictionary(*dictionary, kTitleVariable, QStringLiteral("VarName"));
    }
    else if (mTitleType == kMacroDisplayInMenuBarTitleCustom)
    {
        mTitle = PlistString(dictionary->value(kTitle)).value_or(QString());
        if (auto period = PlistInteger(dictionary->value(kTitleRefreshPeriod)))
            mTitleRefreshPeriod = *period;
    }
    mIncludeAllMacros = PlistBool(dictionary->value(kIncludeAllMacros)).value_or(true);
    mIncludeMacroIcons = PlistBool(dictionary->value(kIncludeMacroIcons)).value_or(false);
}

void MMacroDisplayInMenuBar::AddGroupMatchStrings(StringSearchee& searchee) const
{
    if (!mDisplay)
        return;
    if (mIconType == kMacroDisplayInMenuBarIconNamedClipboard)
        mIconClipboard.AddMatchStrings(searchee);
    if (mTitleType == kMacroDisplayInMenuBarTitleVariable)
        searchee.Add(mTitleVariable.GetName());
    else if (mTitleType == kMacroDisplayInMenuBarTitleCustom)
        searchee.Add(mTitle);
}
