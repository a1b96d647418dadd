// Whether a menu item of the front application exists, is enabled or is marked; the item is
// found by its title, a path of titles from the menu bar down, or its shortcut. A desktop that
// cannot read the menus makes every kind false (logged), so DoesNotExist is never true merely
// because nothing could be seen.
#pragma once

#include <optional>

#include "Conditions/CBaseCondition.h"
#include "MFramework/XAXMenuBar.h"
#include "Platform/Desktop.h"
#include "XCAF/XPlistFields.h"

class CMenuCondition : public CBaseCondition
{
public:
    enum Selection : int32_t
    {
        kIs = 0,
        kContains,
        kMatches,
        kPath,
        kShortcut,
    };
    enum Kind : int32_t
    {
        kExists = 0,
        kDoesNotExist,
        kIsEnabled,
        kIsNotEnabled,
        kExistsButIsNotEnabled,
        kIsMarked,
        kIsNotMarked,
        kExistsButIsNotMarked,
    };

    CMenuCondition() = default;

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override { return std::make_unique<CMenuCondition>(*this); }
    ConditionType GetConditionType() const override { return ConditionType::Menu; }
    bool ConditionTrue() override;
    QString GetDescription() const override;

    // The titles of a path: split at "->", "➤", "=>" or ">" with any white space around them.
    static QStringList SplitPath(const QString& path);
    // The item of `menuBar` that the selection finds for `text` (the expanded title, or the
    // shortcut character with `modifiers`); empty when nothing passes.
    static Platform::AccessibleElement FindItem(const XAXMenuBar& menuBar, Selection selection, const QString& text,
                                                uint32_t modifiers);
    static bool Answer(Kind kind, const Platform::AccessibleElement& item);

    Selection mSelection = kIs;
    Kind mKind = kIsEnabled;
    QString mMenuTitle = QStringLiteral("Copy");
    QString mShortcut = QStringLiteral("C");
    uint32_t mModifiers = 256;

private:
    static const PlistFields<CMenuCondition>& Fields();
};
