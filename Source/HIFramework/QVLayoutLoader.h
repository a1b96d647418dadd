// Layout files: windows and views described in JSON, compiled in as ":/Layouts/<name>.json",
// built on demand for an owner (the object that loads them, usually a window controller).
//
//   { "owner": "QVWindowController",
//     "objects": [ { "class": "QVWindow", "id": "window", "frame": [x, y, w, h], "title": "…",
//                    "subviews": [ { "class": "QVButton", "id": "ok", "frame": [...],
//                                    "autoresizingMask": 1, "hidden": false, "title": "OK",
//                                    "tag": 2, "action": "performClose:",
//                                    "target": "firstResponder" } ] } ],
//     "outlets": { "window": "window" } }
//
// Frames are in points in the superview's unflipped coordinates (a window's in bottom-up screen
// coordinates), exactly as designed; a flipped container converts them once when it wakes.
// Every other key of an object sets the Qt property of that name. Outlets are the owner's
// writable object-pointer properties; an action's target is "owner" (the default),
// "firstResponder" (the responder chain) or another object's id. After building and connecting,
// each object that answers awakeFromNib gets it, parents before their subviews, then the owner.
//
// Classes come from a registry: the toolkit's own (InstallToolkitClasses), and those that each
// folder above it registers itself, a window folder in its Register…LayoutClasses(). Main thread
// only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QHash>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "Platform/QVResult.h"

class QObject;
class QVView;
struct QMetaObject;

class QVLayoutLoader
{
public:
    struct Object
    {
        QString className;
        QString id;
        std::optional<QRectF> frame;
        std::optional<uint32_t> autoresizingMask;
        bool hidden = false;
        QByteArray action;
        QString target; // "owner", "firstResponder" or an id
        std::vector<std::pair<QString, QVariant>> properties;
        std::vector<Object> subviews;
    };
    // A layout read and checked for its form, not yet built: what the cache keeps.
    struct Layout
    {
        QString name;
        QString ownerClass;
        std::vector<Object> objects;
        std::vector<std::pair<QString, QString>> outlets; // owner property → id
    };
    struct Built
    {
        std::vector<QObject*> topLevelObjects;
        QHash<QString, QObject*> objectsById;
    };
    using Factory = std::function<QObject*()>;

    // The registry of classes a layout may name, and of owner classes the lint builds.
    static void RegisterClass(const QMetaObject& metaObject, Factory factory);
    static void RegisterOwnerClass(const QMetaObject& metaObject, Factory factory);
    template <typename T>
    static void RegisterClass()
    {
        RegisterClass(T::staticMetaObject, [] { return new T; });
    }
    template <typename T>
    static void RegisterOwnerClass()
    {
        RegisterOwnerClass(T::staticMetaObject, [] { return new T; });
    }
    static const QMetaObject* MetaObjectForClass(const QString& name);
    // The interface toolkit's views and controls.
    static void InstallToolkitClasses();

    // The compiled-in layout of that name.
    static QVResult<std::shared_ptr<const Layout>> Read(const QString& name);
    static QVResult<std::shared_ptr<const Layout>> Parse(const QByteArray& json, const QString& name);
    // Builds, connects and wakes the objects. Parentless top-level objects go with the owner,
    // and a window controller without a window takes the layout's first window.
    static QVResult<Built> Instantiate(const Layout& layout, QObject* owner);

    // The problems of a layout, each "<name>.json: <id>: <what>"; empty when it is sound: known
    // classes and properties, unique ids, outlets and owner or object actions present on the
    // meta-objects, and building it with a fresh instance of its owner class succeeds.
    static QStringList Lint(const QString& name, const QByteArray& json);
    // The names of the compiled-in layouts.
    static QStringList LayoutNames();

    // A new view made as the layout made `view` (its class, properties and subviews from the
    // layout entry it was built from), added to the view's superview, with the view's current
    // frame, autoresizing mask and visibility and, for a control, its target and action: Qt
    // widgets cannot be copied, so a template's copy is built afresh. Null (logged) for a view
    // that no layout built.
    static QVView* CopyView(const QVView* view);
};

namespace qvr
{
// Builds the named layout for `owner`, reading it once and keeping it by name; a layout that
// cannot be read is logged and looked for again on the next call.
bool qvr_cachedNibNamed(const QString& name, QObject* owner);
} // namespace qvr
