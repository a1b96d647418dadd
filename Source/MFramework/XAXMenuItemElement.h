// One item of a menu, and the searches over an application's menu bar that XAXMenuBar forwards
// here: by a path of titles, by a title that equals, contains or matches a text, by key
// equivalent, every menu path, the path of one item and its key equivalent.
//
// Vocabulary: the menu bar's children are its items; an item that opens a menu has exactly one
// child, the menu, whose children are the items. An item's title is its AXTitle when that is a
// string ("" counts); an item without one is untitled. Nothing is cached: each call reads the
// live menus, which the application may change between calls. Other applications' trees are
// outside input, so every walk is bounded (a cyclic tree ends the walk, never the engine).
//
// The walks read many attributes; they run as one job on the accessibility layer's thread, where
// each read is a direct call, and the caller waits for the job.
#pragma once

#include <optional>

#include <QList>
#include <QStringList>
#include <QVariant>

#include "MFramework/XAXUIElement.h"

enum CopyMenuItemMatchStyle : int
{
    kCMI_Title = 0,
    kCMI_TitleContaining = 1,
    kCMI_TitleMatching = 2,
    kCMI_Shortcut = 3,
};

class XAXMenuItemElement : public XAXUIElement
{
public:
    XAXMenuItemElement() = default;
    XAXMenuItemElement(const Platform::AccessibleElement& element) : XAXUIElement(element) {}
    // Anchors the virtual table in one object file.
    virtual void FixNoOutOfLineVirtualMethodIssue();

    // Each answers the found item, or an empty element when nothing matches.
    // `path` is a QStringList or a QVariantList of strings; anything else finds nothing. A
    // component "[text]" also matches an untitled item whose AXDescription is the text.
    static Platform::AccessibleElement CopyMenuItemWithPath(const Platform::AccessibleElement& menuBar,
                                                            const QVariant& path);
    static Platform::AccessibleElement CopyMenuItemWithTitle(const Platform::AccessibleElement& menuBar,
                                                             const std::optional<QString>& title);
    static Platform::AccessibleElement
    CopyMenuItemWithTitleContaining(const Platform::AccessibleElement& menuBar,
                                    const std::optional<QString>& title);
    static Platform::AccessibleElement
    CopyMenuItemWithTitleMatching(const Platform::AccessibleElement& menuBar,
                                  const std::optional<QString>& title);
    // `modifiers` is a Carbon mask; the shortcut text is compared ignoring case.
    static Platform::AccessibleElement CopyMenuItemWithShortcut(const Platform::AccessibleElement& menuBar,
                                                                uint32_t modifiers,
                                                                const std::optional<QString>& shortcut);
    // The path of every enabled, titled item, depth first in menu order; nullopt when none.
    static std::optional<QList<QStringList>> FindAllMenuPaths(const Platform::AccessibleElement& menuBar);

    // The item's path from its menu-bar item down ("[description]" for untitled items);
    // nullopt when the walk up never meets the menu bar.
    std::optional<QStringList> CopyPath() const;
    // Carbon mask of the key equivalent: Command unless the item says otherwise.
    uint32_t GetMenuKeyModifiers() const;
    bool GetMenuKeyCommand(uint32_t& modifiers, char16_t& character) const;
    // The key equivalent as text: its character, else the name of its glyph.
    bool GetMenuKeyShortcut(uint32_t& modifiers, QString& shortcut) const;
};
