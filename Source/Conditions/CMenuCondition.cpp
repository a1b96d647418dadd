#include "Conditions/CMenuCondition.h"

#include <QRegularExpression>

#include "Conditions/ConditionDesktop.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Text/QVTitleMatching.h"

using Platform::DesktopMenuItem;

namespace
{
constexpr const char* kSelectionNames[] = {"Is", "Contains", "Matches", "Path", "Shortcut"};
constexpr PlistEnum<CMenuCondition::Selection> kSelections{kSelectionNames, CMenuCondition::kIs};
constexpr const char* kKindNames[] = {"Exists",       "DoesNotExist",          "IsEnabled",
                                      "IsNotEnabled", "ExistsButIsNotEnabled", "IsMarked",
                                      "IsNotMarked",  "ExistsButIsNotMarked"};
constexpr PlistEnum<CMenuCondition::Kind> kKinds{kKindNames, CMenuCondition::kIsEnabled};

// Depth-first through the menus below the menu bar's titles.
template <typename Test>
const DesktopMenuItem* FindInMenus(const std::vector<DesktopMenuItem>& items, const Test& test)
{
    for (const DesktopMenuItem& item : items)
    {
        if (test(item))
            return &item;
        if (const DesktopMenuItem* found = FindInMenus(item.items, test))
            return found;
    }
    return nullptr;
}

template <typename Test>
const DesktopMenuItem* FindBelowMenuBar(const std::vector<DesktopMenuItem>& menuBar, const Test& test)
{
    for (const DesktopMenuItem& menu : menuBar)
        if (const DesktopMenuItem* found = FindInMenus(menu.items, test))
            return found;
    return nullptr;
}
} // namespace

const PlistFields<CMenuCondition>& CMenuCondition::Fields()
{
    static const PlistFields<CMenuCondition> fields{
        PlistKey<&CMenuCondition::mMenuTitle>(QStringLiteral("MenuTitle"), QStringLiteral("Copy"),
                                              PlistWrite::Always),
        PlistKey<&CMenuCondition::mSelection>(QStringLiteral("MenuConditionSelectionType"), kSelections,
                                              PlistWrite::Always),
        PlistKey<&CMenuCondition::mKind>(QStringLiteral("MenuConditionType"), kKinds, PlistWrite::Always),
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

std::optional<DesktopMenuItem> CMenuCondition::FindItem(const std::vector<DesktopMenuItem>& menuBar,
                                                        Selection selection, const QString& text,
                                                        uint32_t modifiers)
{
    if (text.isEmpty())
        return std::nullopt;
    const DesktopMenuItem* found = nullptr;
    switch (selection)
    {
    case kIs:
        found = FindBelowMenuBar(menuBar, [&](const DesktopMenuItem& item)
                                 { return qvr::vaguelyEqualToString(item.title, text); });
        break;
    case kContains:
        found = FindBelowMenuBar(menuBar, [&](const DesktopMenuItem& item)
                                 { return qvr::containsStringIgnoringDotDotDot(item.title, text); });
        break;
    case kMatches:
        found = FindBelowMenuBar(menuBar, [&](const DesktopMenuItem& item)
                                 { return qvr::isMatchedByRegex(item.title, text); });
        break;
    case kPath:
    {
        const QStringList titles = SplitPath(text);
        const std::vector<DesktopMenuItem>* level = &menuBar;
        for (const QString& title : titles)
        {
            found = nullptr;
            for (const DesktopMenuItem& item : *level)
                if (qvr::vaguelyEqualToString(item.title, title))
                {
                    found = &item;
                    break;
                }
            if (!found)
                break;
            level = &found->items;
        }
        break;
    }
    case kShortcut:
        found = FindBelowMenuBar(menuBar,
                                 [&](const DesktopMenuItem& item)
                                 {
                                     return !item.keyEquivalent.isEmpty() && item.keyModifiers == modifiers &&
                                            item.keyEquivalent.compare(text, Qt::CaseInsensitive) == 0;
                                 });
        break;
    }
    return found ? std::optional<DesktopMenuItem>(*found) : std::nullopt;
}

bool CMenuCondition::Answer(Kind kind, const std::optional<DesktopMenuItem>& item)
{
    const bool exists = item && !item->hidden;
    const bool enabled = item && item->enabled;
    const bool marked = item && !item->mark.isEmpty();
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
    std::vector<DesktopMenuItem> menuBar;
    if (*front)
    {
        auto read = desktop.MenuBar(**front);
        if (!read)
        {
            ConditionDesktop::LogUnreadable("Menu", read.error());
            return false;
        }
        if (!desktop.HasAccessibilityPermission())
        {
            ConditionDesktop::LogUnreadable(
                "Menu",
                QStringLiteral("Reading other applications' menus needs the accessibility permission"));
            return false;
        }
        menuBar = std::move(*read);
    }
    const QString text =
        mSelection == kShortcut ? mShortcut : ConditionSupport::ExpandTokens(mMenuTitle, false);
    return Answer(mKind, FindItem(menuBar, mSelection, text, mModifiers));
}

QString CMenuCondition::GetDescription() const
{
    const QByteArray kind =
        QByteArray("cMenu_LongDescription_") + (kKinds.Name(mKind) ? kKinds.Name(mKind) : "IsEnabled");
    const QByteArray selection =
        QByteArray("cMenuSelection_") + (kSelections.Name(mSelection) ? kSelections.Name(mSelection) : "Is");
    const QString target =
        mSelection == kShortcut ? SystemDefinedKeys::GetModifierText(mModifiers) + mShortcut : mMenuTitle;
    return ConditionSupport::LocalizedFormat(kind.constData(),
                                             ConditionSupport::LocalizedText(selection.constData()), target);
}
