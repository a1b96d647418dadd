#include "Conditions/CMenuCondition.h"

#include <QRegularExpression>

#include "Conditions/ConditionDesktop.h"
#include "MFramework/XAXApplicationElement.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Text/QVTitleMatching.h"

using Platform::AccessibleElement;

namespace
{
constexpr const char* kSelectionNames[] = {"Is", "Contains", "Matches", "Path", "Shortcut"};
constexpr PlistEnum<CMenuCondition::Selection> kSelections{kSelectionNames, CMenuCondition::kIs};
constexpr const char* kMenuConditionKindNames[] = {"Exists",       "DoesNotExist",          "IsEnabled",
                                      "IsNotEnabled", "ExistsButIsNotEnabled", "IsMarked",
                                      "IsNotMarked",  "ExistsButIsNotMarked"};
constexpr PlistEnum<CMenuCondition::Kind> kMenuConditionKinds{kMenuConditionKindNames, CMenuCondition::kIsEnabled};

} // namespace

const PlistFields<CMenuCondition>& CMenuCondition::Fields()
{
    static const PlistFields<CMenuCondition> fields{
        PlistKey<&CMenuCondition::mMenuTitle>(QStringLiteral("MenuTitle"), QStringLiteral("Copy"),
                                              PlistWrite::Always),
        PlistKey<&CMenuCondition::mSelection>(QStringLiteral("MenuConditionSelectionType"), kSelections,
                                              PlistWrite::Always),
        PlistKey<&CMenuCondition::mKind>(QStringLiteral("MenuConditionType"), kMenuConditionKinds, PlistWrite::Always),
        PlistKey<&CMenuCondition::mShortcut>(QStringLiteral("MenuShortcut"), QStringLiteral("C"),
                                             PlistWrite::Always),
        PlistKey<&CMenuCondition::mModifiers>(QStringLiteral("MenuModifiers"), uint32_t(256),
                                              PlistWrite::Always),
    };
    return fields;
}

void CMenuCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    Fields().Save(*this, dictionary);
}

void CMenuCondition::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    Fields().Load(*this, dictionary);
}

int CMenuCondition::CompareWithSame(const CBaseCondition& base) const
{
    const auto& other = static_cast<const CMenuCondition&>(base);
    if (const int order = ConditionSupport::CompareValue(mSelection, other.mSelection))
        return order;
    if (const int order = ConditionSupport::CompareValue(mKind, other.mKind))
        return order;
    if (mSelection == kShortcut)
    {
        if (const int order = ConditionSupport::CompareText(mShortcut, other.mShortcut))
            return order;
        return ConditionSupport::CompareValue(mModifiers, other.mModifiers);
    }
    return ConditionSupport::CompareText(mMenuTitle, other.mMenuTitle);
}

QStringList CMenuCondition::SplitPath(const QString& path)
{
    static const QRegularExpression kSeparator(QStringLiteral(u"\\s*(->|➤|=>|>)\\s*"));
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return {};
    return trimmed.split(kSeparator);
}

AccessibleElement CMenuCondition::FindItem(const XAXMenuBar& menuBar, Selection selection, const QString& text,
                                           uint32_t modifiers)
{
    if (text.isEmpty() || menuBar.IsEmpty())
        return {};
    switch (selection)
    {
    case kIs:
        return menuBar.CopyMenuItemWithTitle(text);
    case kContains:
        return menuBar.CopyMenuItemWithTitleContaining(text);
    case kMatches:
        return menuBar.CopyMenuItemWithTitleMatching(text);
    case kPath:
    {
        const QStringList titles = SplitPath(text);
        return titles.isEmpty() ? AccessibleElement() : menuBar.CopyMenuItemWithPath(titles);
    }
    case kShortcut:
        return menuBar.CopyMenuItemWithShortcut(modifiers, text);
    }
    return {};
}

bool CMenuCondition::Answer(Kind kind, const AccessibleElement& found)
{
    const XAXUIElement item(found);
    const bool exists = !found.IsEmpty() && !item.GetIsHidden(false);
    // A state the application did not give (the wrapper logged it) answers nothing: the condition
    // is not met, whichever kind it asks, rather than taken as disabled or unmarked. Only the
    // state the kind asks about is read.
    bool enabled = false;
    bool marked = false;
    if (!found.IsEmpty() && (kind == kIsEnabled || kind == kIsNotEnabled || kind == kExistsButIsNotEnabled))
    {
        const QVResult<bool> read = item.ReadIsEnabled(true);
        if (!read)
            return false;
        enabled = *read;
    }
    if (!found.IsEmpty() && (kind == kIsMarked || kind == kIsNotMarked || kind == kExistsButIsNotMarked))
    {
        const QVResult<QVariant> read = item.ReadStateAttribute(QStringLiteral("AXMenuItemMarkChar"));
        if (!read)
            return false;
        marked = read->typeId() == QMetaType::QString && !read->toString().isEmpty();
    }
    switch (kind)
    {
    case kExists:
        return exists;
    case kDoesNotExist:
        return !exists;
    case kIsEnabled:
        return enabled;
    case kIsNotEnabled:
        return !enabled;
    case kExistsButIsNotEnabled:
        return exists && !enabled;
    case kIsMarked:
        return marked;
    case kIsNotMarked:
        return !marked;
    case kExistsButIsNotMarked:
        return exists && !marked;
    }
    return false;
}

bool CMenuCondition::ConditionTrue()
{
    Platform::XDesktop& desktop = Platform::XDesktop::Current();
    const auto front = ConditionDesktop::FrontProcess();
    if (!front)
    {
        ConditionDesktop::LogUnreadable("Menu", front.error());
        return false;
    }
    XAXMenuBar menuBar;
    if (*front)
    {
        if (!desktop.HasAccessibilityPermission())
        {
            ConditionDesktop::LogUnreadable(
                "Menu",
                QStringLiteral("Reading other applications' menus needs the accessibility permission"));
            return false;
        }
        if (Platform::Accessibility::Current().Name() == QLatin1String("none"))
        {
            ConditionDesktop::LogUnreadable(
                "Menu", QStringLiteral("Reading other applications' menus is not available on this system"));
            return false;
        }
        menuBar = XAXApplicationElement(**front).GetMenuBar();
    }
    const QString text =
        mSelection == kShortcut ? mShortcut : ConditionSupport::ExpandTokens(mMenuTitle, false);
    return Answer(mKind, FindItem(menuBar, mSelection, text, mModifiers));
}

QString CMenuCondition::GetDescription() const
{
    const QByteArray kind =
        QByteArray("cMenu_LongDescription_") + (kMenuConditionKinds.Name(mKind) ? kMenuConditionKinds.Name(mKind) : "IsEnabled");
    const QByteArray selection =
        QByteArray("cMenuSelection_") + (kSelections.Name(mSelection) ? kSelections.Name(mSelection) : "Is");
    const QString target =
        mSelection == kShortcut ? SystemDefinedKeys::GetModifierText(mModifiers) + mShortcut : mMenuTitle;
    return ConditionSupport::LocalizedFormat(kind.constData(),
                                             ConditionSupport::LocalizedText(selection.constData()), target);
}
