// A macro group's own menu-bar item: whether it shows, where its icon and title come from, and
// which macros its menu lists. Saved under the group key "DisplayInMenuBar".
#pragma once

#include <QString>
#include <QVariantMap>

#include "Actions/Sources/ClipboardReference.h"
#include "Actions/Sources/VariableContainer.h"
#include "MFramework/XIcon.h"

class StringSearchee;

enum MacroDisplayInMenuBarIconType : int32_t
{
    kMacroDisplayInMenuBarIconNo = 0,
    kMacroDisplayInMenuBarIconMacroGroup = 1,
    kMacroDisplayInMenuBarIconCustom = 2,
    kMacroDisplayInMenuBarIconNamedClipboard = 3,
};

enum MacroDisplayInMenuBarTitleType : int32_t
{
    kMacroDisplayInMenuBarTitleNo = 0,
    kMacroDisplayInMenuBarTitleMacroGroup = 1,
    kMacroDisplayInMenuBarTitleCustom = 2,
    kMacroDisplayInMenuBarTitleVariable = 3,
};

class MMacroDisplayInMenuBar
{
public:
    static const char* const kIconTypeNames[4];
    static const char* const kTitleTypeNames[4];

    MMacroDisplayInMenuBar();
    MMacroDisplayInMenuBar(MMacroDisplayInMenuBar&& other) = default;
    MMacroDisplayInMenuBar& operator=(MMacroDisplayInMenuBar&& other) = default;

    void Reset() { *this = MMacroDisplayInMenuBar(); }

    // Empty when the display is off.
    QVariantMap CopyToPropertyList() const;
    // Resets first; "Display" must be the boolean true for anything else to be read.
    void LoadFromPropertyList(const QVariant& value);
    void AddGroupMatchStrings(StringSearchee& searchee) const;

    bool GetDisplay() const { return mDisplay; }
    void SetDisplay(bool display) { mDisplay = display; }
    MacroDisplayInMenuBarIconType GetIconType() const { return mIconType; }
    void SetIconType(MacroDisplayInMenuBarIconType type) { mIconType = type; }
    const XIcon& GetIcon() const { return mIcon; }
    void SetIcon(XIcon icon) { mIcon = std::move(icon); }
    MacroDisplayInMenuBarTitleType GetTitleType() const { return mTitleType; }
    void SetTitleType(MacroDisplayInMenuBarTitleType type) { mTitleType = type; }
    const QString& GetTitle() const { return mTitle; }
    void SetTitle(const QString& title) { mTitle = title; }
    int64_t GetTitleRefreshPeriod() const { return mTitleRefreshPeriod; }
    void SetTitleRefreshPeriod(int64_t seconds) { mTitleRefreshPeriod = seconds; }
    bool GetIncludeAllMacros() const { return mIncludeAllMacros; }
    void SetIncludeAllMacros(bool include) { mIncludeAllMacros = include; }
    bool GetIncludeMacroIcons() const { return mIncludeMacroIcons; }
    void SetIncludeMacroIcons(bool include) { mIncludeMacroIcons = include; }

    QString GetClipboardUID() const { return mIconClipboard.GetClipboardUID(); }
    QString GetClipboardName() const { return mIconClipboard.GetClipboardName(); }
    QString GetTitleVariable() const { return mTitleVariable.GetName(); }
    void SetIconClipboardUID(const QString& uid) { mIconClipboard.SetClipboardUID(uid); }
    // Counted as a name in use, like a loaded one.
    void SetTitleVariable(const QString& name) { mTitleVariable = VariableContainer(name); }

private:
    bool mDisplay = false;
    MacroDisplayInMenuBarIconType mIconType = kMacroDisplayInMenuBarIconMacroGroup;
    ClipboardReference mIconClipboard;
    XIcon mIcon;
    MacroDisplayInMenuBarTitleType mTitleType = kMacroDisplayInMenuBarTitleNo;
    QString mTitle;
    int64_t mTitleRefreshPeriod = 60;
    VariableContainer mTitleVariable{QStringLiteral("VarName")};
    bool mIncludeAllMacros = true;
    bool mIncludeMacroIcons = false;
};
