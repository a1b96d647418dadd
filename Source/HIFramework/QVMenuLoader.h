// Menu files: menus described in JSON, compiled in as ":/Layouts/<name>.json" or
// ":/Editor/Layouts/<name>.json" beside the window layouts, and built into QVMenus.
//
//   { "menus": [ { "title": "File", "id": "fileMenu", "items": [
//       { "title": "Import Macros…", "action": "importMacros:", "key": "i", "modifiers": 1179648,
//         "tag": 0, "id": "importItem" },
//       { "separator": true, "tag": -11 },
//       { "title": "Recent", "enabled": false },
//       { "title": "Revert To", "submenu": { "id": "revertMenu", "items": [] } } ] } ] }
//
// An item's action is a selector sent along the responder chain (no target), its key equivalent
// a character with Cocoa modifier flags (command alone when "modifiers" is missing). Ids and tags
// name the menus, items and separators the code fills or changes; a disabled item needs no
// action. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include "Platform/QVResult.h"

class QObject;
class QVMenu;
class QVMenuItem;

class QVMenuLoader
{
public:
    struct Built
    {
        // The top-level menus, in order, without a parent: the caller owns them (their submenus
        // and items go with them).
        std::vector<QVMenu*> menus;
        QHash<QString, QVMenu*> menusById;
        QHash<QString, QVMenuItem*> itemsById;
    };

    // The compiled-in menu file of that name, built.
    static QVResult<Built> Load(const QString& name);
    // The menu with the id "menu" of that file, every item's target `target`, the other menus
    // dropped; the items by id in `items` when given. None when the file does not load or has no
    // such menu.
    static std::unique_ptr<QVMenu> LoadMenuForTarget(const QString& name, QObject* target,
                                                     QHash<QString, QVMenuItem*>* items = nullptr);
    static QVResult<Built> Build(const QByteArray& json);

    // The problems of a menu file, each "<name>.json: <where>: <what>"; empty when it is sound:
    // known keys, titles on every item, unique ids, actions of the form "name:" that
    // `knownAction` accepts, key equivalents of one character.
    static QStringList Lint(const QString& name, const QByteArray& json,
                            const std::function<bool(const QByteArray& action)>& knownAction);
    // The compiled-in file's bytes; empty when there is none.
    static QByteArray Read(const QString& name);
};
