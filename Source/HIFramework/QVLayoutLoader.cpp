#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenuLoader.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <set>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QPointer>

#include "HIFramework/BasicColorView.h"
#include "HIFramework/DisplayImageController.h"
#include "HIFramework/QuickLookController.h"
#include "HIFramework/QuickLookWindow.h"
#include "HIFramework/DisplayImageWindow.h"
#include "HIFramework/FlippedView.h"
#include "HIFramework/RenameContainerFocusRing.h"
#include "HIFramework/ScrollContainerBasicTextView.h"
#include "HIFramework/QVSegmentedControl.h"
#include "HIFramework/ScrollContainerWithFocusRing.h"
#include "HIFramework/WindowDragableImageView.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVColorWell.h"
#include "HIFramework/QVDatePicker.h"
#include "HIFramework/PFUIColorWell.h"
#include "HIFramework/QVSecureTextField.h"
#include "HIFramework/QVSlider.h"
#include "HIFramework/QVStepper.h"
#include "HIFramework/QVERecordingWindow.h"
#include "HIFramework/QVControl.h"
#include "HIFramework/QVImageView.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVProgressIndicator.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVSelector.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVTextView.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/TextResultsTextView.h"
#include "HIFramework/QVWindowController.h"
#include "HIFramework/QVWrappingTextField.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

namespace
{
using Layout = QVLayoutLoader::Layout;
using LayoutObject = QVLayoutLoader::Object;

struct ClassEntry
{
    const QMetaObject* meta = nullptr;
    QVLayoutLoader::Factory factory;
};

std::mutex gRegistryMutex;
QHash<QString, ClassEntry>& Classes()
{
    static auto* classes = new QHash<QString, ClassEntry>;
    return *classes;
}
QHash<QString, ClassEntry>& Owners()
{
    static auto* owners = new QHash<QString, ClassEntry>;
    return *owners;
}

std::optional<ClassEntry> Lookup(QHash<QString, ClassEntry>& table, const QString& name)
{
    std::lock_guard lock(gRegistryMutex);
    const auto it = table.constFind(name);
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

const QString kOwnerTarget = QStringLiteral("owner");
constexpr const char* kLayoutNameProperty = "qvLayoutName";
const QString kFirstResponderTarget = QStringLiteral("firstResponder");

// Keys of an object that are not Qt properties.
const std::set<QString> kStructuralKeys{QStringLiteral("class"),  QStringLiteral("id"),
                                        QStringLiteral("frame"),  QStringLiteral("autoresizingMask"),
                                        QStringLiteral("hidden"), QStringLiteral("action"),
                                        QStringLiteral("target"), QStringLiteral("subviews")};

QString Where(const QString& name, const QString& id, const QString& what)
{
    return QStringLiteral("%1.json: %2: %3").arg(name, id.isEmpty() ? QStringLiteral("(layout)") : id, what);
}

// Reads one object and its subviews; the first problem ends the reading.
std::optional<QString> ReadObject(const QString& name, const QJsonValue& value, LayoutObject& out)
{
    if (!value.isObject())
        return Where(name, QString(), QStringLiteral("an object is not a JSON object"));
    const QJsonObject object = value.toObject();
    out.id = object.value(QStringLiteral("id")).toString();
    out.className = object.value(QStringLiteral("class")).toString();
    if (out.id.isEmpty())
        return Where(name, out.className, QStringLiteral("an object has no id"));
    if (out.className.isEmpty())
        return Where(name, out.id, QStringLiteral("no class"));
    if (object.contains(QStringLiteral("frame")))
    {
        const QJsonArray frame = object.value(QStringLiteral("frame")).toArray();
        if (frame.size() != 4 || !frame[0].isDouble() || !frame[1].isDouble() || !frame[2].isDouble() ||
            !frame[3].isDouble() || frame[2].toDouble() < 0 || frame[3].toDouble() < 0)
            return Where(name, out.id, QStringLiteral("the frame is not four numbers [x, y, width, height]"));
        out.frame = QRectF(frame[0].toDouble(), frame[1].toDouble(), frame[2].toDouble(), frame[3].toDouble());
    }
    if (object.contains(QStringLiteral("autoresizingMask")))
    {
        const QJsonValue mask = object.value(QStringLiteral("autoresizingMask"));
        const double number = mask.toDouble(-1);
        if (!mask.isDouble() || number < 0 || number > 63 || number != double(int(number)))
            return Where(name, out.id, QStringLiteral("the autoresizing mask is not a number from 0 to 63"));
        out.autoresizingMask = uint32_t(number);
    }
    out.hidden = object.value(QStringLiteral("hidden")).toBool(false);
    out.action = object.value(QStringLiteral("action")).toString().toUtf8();
    out.target = object.value(QStringLiteral("target")).toString(kOwnerTarget);
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!kStructuralKeys.count(it.key()))
            out.properties.emplace_back(it.key(), it.value().toVariant());
    for (const QJsonValue& subview : object.value(QStringLiteral("subviews")).toArray())
    {
        LayoutObject child;
        if (auto problem = ReadObject(name, subview, child))
            return problem;
        out.subviews.push_back(std::move(child));
    }
    return std::nullopt;
}

void CollectIds(const LayoutObject& object, QStringList& ids)
{
    ids << object.id;
    for (const LayoutObject& child : object.subviews)
        CollectIds(child, ids);
}

bool SetProperty(QObject* object, const QString& key, const QVariant& value)
{
    // A window's title is its Qt window title.
    if (key == QLatin1String("title") && qobject_cast<QVWindow*>(object))
        return object->setProperty("windowTitle", value);
    if (key == QLatin1String("accessibleName") && qobject_cast<QVView*>(object))
    {
        qvr::setAccessibilityTitle(static_cast<QVView*>(object), value.toString());
        return true;
    }
    const int index = object->metaObject()->indexOfProperty(key.toUtf8().constData());
    if (index < 0 || !object->metaObject()->property(index).isWritable())
        return false;
    return object->metaObject()->property(index).write(object, value);
}

struct Builder
{
    const Layout& layout;
    QObject* owner;
    QVLayoutLoader::Built built;
    std::vector<std::pair<const LayoutObject*, QObject*>> order; // parents first
    QString problem;

    // In the order the classes declare their properties, base class first, so that a value
    // follows what it depends on (a pop-up's selection after its items); JSON keeps no order.
    bool SetProperties(QObject* object, const std::vector<std::pair<QString, QVariant>>& properties)
    {
        const QMetaObject* meta = object->metaObject();
        std::vector<std::pair<int, const std::pair<QString, QVariant>*>> ordered;
        ordered.reserve(properties.size());
        for (const auto& property : properties)
        {
            // A window's title is not a property of its class; it goes first.
            const bool windowTitle = property.first == QLatin1String("title") && qobject_cast<QVWindow*>(object);
            const int index = windowTitle ? -1 : meta->indexOfProperty(property.first.toUtf8().constData());
            if (index < 0 && !windowTitle)
            {
                problem = Where(layout.name, object->objectName(), QStringLiteral("cannot set %1").arg(property.first));
                return false;
            }
            // The name goes last, onto the control that takes the focus as the other properties
            // made it (a button's type makes its button anew).
            const bool name = property.first == QLatin1String("accessibleName");
            ordered.emplace_back(name ? std::numeric_limits<int>::max() : index, &property);
        }
        std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [index, property] : ordered)
            if (!SetProperty(object, property->first, property->second))
            {
                problem = Where(layout.name, object->objectName(), QStringLiteral("cannot set %1").arg(property->first));
                return false;
            }
        return true;
    }

    QObject* Build(const LayoutObject& description, QObject* parent)
    {
        const auto entry = Lookup(Classes(), description.className);
        if (!entry)
        {
            problem = Where(layout.name, description.id, QStringLiteral("unknown class %1").arg(description.className));
            return nullptr;
        }
        QObject* object = entry->factory();
        object->setObjectName(description.id);
        // Where it came from, so that a copy can be built the same way.
        object->setProperty(kLayoutNameProperty, layout.name);
        auto* view = qobject_cast<QVView*>(object);
        auto* window = qobject_cast<QVWindow*>(object);
        if (parent)
        {
            QVView* container = qobject_cast<QVView*>(parent);
            if (auto* parentWindow = qobject_cast<QVWindow*>(parent))
                container = parentWindow->contentView();
            if (!container || !view)
            {
                delete object;
                problem = Where(layout.name, description.id, QStringLiteral("only views go inside views and windows"));
                return nullptr;
            }
            container->addSubview(view);
        }
        else
            built.topLevelObjects.push_back(object);
        built.objectsById.insert(description.id, object);
        order.emplace_back(&description, object);

        if (description.frame)
        {
            if (window)
                window->setFrame(*description.frame);
            else if (view)
                view->setFrame(*description.frame);
        }
        if (description.autoresizingMask && view)
            view->setAutoresizingMask(*description.autoresizingMask);
        if (!SetProperties(object, description.properties))
            return nullptr;
        if (view && description.hidden)
            view->hide();
        for (const LayoutObject& child : description.subviews)
            if (!Build(child, object))
                return nullptr;
        return object;
    }

    bool Connect()
    {
        for (const auto& [property, id] : layout.outlets)
        {
            QObject* object = built.objectsById.value(id);
            const QMetaObject* meta = owner->metaObject();
            const int index = meta->indexOfProperty(property.toUtf8().constData());
            const QMetaProperty outlet = index >= 0 ? meta->property(index) : QMetaProperty();
            const QMetaType type = outlet.metaType();
            if (!object || !outlet.isWritable() || !(type.flags() & QMetaType::PointerToQObject) ||
                (type.metaObject() && !object->metaObject()->inherits(type.metaObject())))
            {
                problem = Where(layout.name, id, QStringLiteral("cannot connect outlet %1").arg(property));
                return false;
            }
            // QObject is the primary base of every class here, so the pointer is the same.
            outlet.write(owner, QVariant(type, &object));
        }
        for (const auto& [description, object] : order)
        {
            if (description->action.isEmpty())
                continue;
            auto* control = qobject_cast<QVControl*>(object);
            QObject* target = nullptr;
            if (description->target == kOwnerTarget)
                target = owner;
            else if (description->target != kFirstResponderTarget)
                target = built.objectsById.value(description->target);
            if (!control || (description->target != kFirstResponderTarget && !target))
            {
                problem = Where(layout.name, description->id, QStringLiteral("cannot connect action %1")
                                                                  .arg(QString::fromUtf8(description->action)));
                return false;
            }
            control->setAction(description->action);
            control->setTarget(target);
        }
        return true;
    }

    void Abandon()
    {
        for (QObject* object : built.topLevelObjects)
            delete object;
        built = {};
    }
};

// Whether each class answers awakeFromNib, asked once per class and load: a widget class has
// hundreds of methods to look through.
void Wake(QObject* object, QHash<const QMetaObject*, bool>& answers)
{
    const QMetaObject* meta = object->metaObject();
    auto it = answers.find(meta);
    if (it == answers.end())
        it = answers.insert(meta, QVSelector::RespondsTo(object, "awakeFromNib"));
    if (*it)
        QMetaObject::invokeMethod(object, "awakeFromNib", Qt::DirectConnection);
}

QString ObjectText(const QObject* object)
{
    if (!object)
        return QStringLiteral("(null)");
    return QStringLiteral("<%1: 0x%2>")
        .arg(QString::fromLatin1(object->metaObject()->className()), QString::number(quintptr(object), 16));
}

std::mutex gCacheMutex;
QHash<QString, std::shared_ptr<const Layout>>& Cache()
{
    static auto* cache = new QHash<QString, std::shared_ptr<const Layout>>;
    return *cache;
}
} // namespace

void QVLayoutLoader::RegisterClass(const QMetaObject& metaObject, Factory factory)
{
    std::lock_guard lock(gRegistryMutex);
    Classes().insert(QString::fromLatin1(metaObject.className()), ClassEntry{&metaObject, std::move(factory)});
}

void QVLayoutLoader::RegisterOwnerClass(const QMetaObject& metaObject, Factory factory)
{
    std::lock_guard lock(gRegistryMutex);
    Owners().insert(QString::fromLatin1(metaObject.className()), ClassEntry{&metaObject, std::move(factory)});
}

const QMetaObject* QVLayoutLoader::MetaObjectForClass(const QString& name)
{
    const auto entry = Lookup(Classes(), name);
    return entry ? entry->meta : nullptr;
}

void QVLayoutLoader::InstallToolkitClasses()
{
    RegisterClass<QVWindow>();
    RegisterClass<QVView>();
    RegisterClass<QVScrollView>();
    RegisterClass<QVControl>();
    RegisterClass<QVButton>();
    RegisterClass<QVSegmentedControl>();
    RegisterClass<QVTextField>();
    RegisterClass<QVTextView>();
    RegisterClass<QVPopUpButton>();
    RegisterClass<QVImageView>();
    RegisterClass<QVColorWell>();
    RegisterClass<FlippedView>();
    RegisterClass<BasicColorView>();
    RegisterClass<WindowDragableImageView>();
    RegisterClass<ScrollContainerBasicTextView>();
    RegisterClass<ScrollContainerWithFocusRing>();
    RegisterClass<RenameContainerFocusRing>();
    RegisterClass<QVProgressIndicator>();
    RegisterClass<QVWrappingTextField>();
    RegisterClass<QVSlider>();
    RegisterClass<QVStepper>();
    RegisterClass<QVDatePicker>();
    RegisterClass<QVSecureTextField>();
    RegisterClass<PFUIColorWell>();
    RegisterOwnerClass<QVWindowController>();
    RegisterOwnerClass<QVERecordingWindow>();
    RegisterClass<TextResultsTextView>();
    RegisterClass<DisplayImageWindow>();
    RegisterOwnerClass<DisplayImageController>();
    RegisterClass<QuickLookWindow>();
    RegisterOwnerClass<QuickLookController>();
}

QVResult<std::shared_ptr<const QVLayoutLoader::Layout>> QVLayoutLoader::Read(const QString& name)
{
    // A name is one file name of the layouts folder, never a path.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return QVFailure(QStringLiteral("no layout named %1").arg(name));
    // The editor's layouts come with the editor alone.
    QFile file(QStringLiteral(":/Layouts/%1.json").arg(name));
    if (!file.exists())
        file.setFileName(QStringLiteral(":/Editor/Layouts/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return QVFailure(QStringLiteral("no layout named %1").arg(name));
    return Parse(file.readAll(), name);
}

QVResult<std::shared_ptr<const QVLayoutLoader::Layout>> QVLayoutLoader::Parse(const QByteArray& json,
                                                                             const QString& name)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return QVFailure(Where(name, QString(), QStringLiteral("not a JSON object: %1").arg(error.errorString())));
    const QJsonObject root = document.object();
    auto layout = std::make_shared<Layout>();
    layout->name = name;
    layout->ownerClass = root.value(QStringLiteral("owner")).toString();
    if (layout->ownerClass.isEmpty())
        return QVFailure(Where(name, QString(), QStringLiteral("no owner class")));
    QStringList ids;
    for (const QJsonValue& value : root.value(QStringLiteral("objects")).toArray())
    {
        LayoutObject object;
        if (auto problem = ReadObject(name, value, object))
            return QVFailure(*problem);
        CollectIds(object, ids);
        layout->objects.push_back(std::move(object));
    }
    if (layout->objects.empty())
        return QVFailure(Where(name, QString(), QStringLiteral("no objects")));
    QStringList seen;
    for (const QString& id : ids)
    {
        if (seen.contains(id))
            return QVFailure(Where(name, id, QStringLiteral("the id is used twice")));
        seen << id;
    }
    const QJsonObject outlets = root.value(QStringLiteral("outlets")).toObject();
    for (auto it = outlets.begin(); it != outlets.end(); ++it)
    {
        const QString id = it.value().toString();
        if (!seen.contains(id))
            return QVFailure(Where(name, id, QStringLiteral("outlet %1 names no object").arg(it.key())));
        layout->outlets.emplace_back(it.key(), id);
    }
    return std::shared_ptr<const Layout>(std::move(layout));
}

QVResult<QVLayoutLoader::Built> QVLayoutLoader::Instantiate(const Layout& layout, QObject* owner)
{
    if (!owner)
        return QVFailure(Where(layout.name, QString(), QStringLiteral("no owner")));
    Builder builder{layout, owner, {}, {}, {}};
    for (const LayoutObject& object : layout.objects)
        if (!builder.Build(object, nullptr))
        {
            builder.Abandon();
            return QVFailure(builder.problem);
        }
    if (!builder.Connect())
    {
        builder.Abandon();
        return QVFailure(builder.problem);
    }

    auto* controller = qobject_cast<QVWindowController*>(owner);
    QPointer<QObject> guardOwner(owner);
    for (QObject* object : builder.built.topLevelObjects)
    {
        auto* window = qobject_cast<QVWindow*>(object);
        // The controller owns its window, whether the "window" outlet connected it or not.
        if (controller && window && (!controller->window() || controller->window() == window))
        {
            controller->setWindow(window);
            continue;
        }
        // The owner keeps what nobody else took.
        QPointer<QObject> kept(object);
        QObject::connect(owner, &QObject::destroyed, [kept] {
            auto* widget = qobject_cast<QWidget*>(kept.data());
            if (kept && (widget ? !widget->parentWidget() : !kept->parent()))
                delete kept.data();
        });
    }
    QHash<const QMetaObject*, bool> answers;
    for (const auto& [description, object] : builder.order)
        Wake(object, answers);
    if (guardOwner)
        Wake(owner, answers);
    return std::move(builder.built);
}

QStringList QVLayoutLoader::Lint(const QString& name, const QByteArray& json)
{
    // Menu files live beside the layouts; their own lint checks them, here without an owner
    // to ask about their actions (their windows' tests do that).
    if (const QJsonDocument document = QJsonDocument::fromJson(json);
        document.isObject() && document.object().contains(QStringLiteral("menus")) &&
        !document.object().contains(QStringLiteral("objects")))
        return QVMenuLoader::Lint(name, json, [](const QByteArray&) { return true; });
    const auto layout = Parse(json, name);
    if (!layout)
        return {layout.error()};
    QStringList problems;
    const auto owner = Lookup(Owners(), (*layout)->ownerClass);
    if (!owner)
        problems << Where(name, QString(), QStringLiteral("unknown owner class %1").arg((*layout)->ownerClass));

    // What can be told from the classes alone: every problem, not only the first.
    std::function<void(const LayoutObject&)> check = [&](const LayoutObject& object) {
        const QMetaObject* meta = MetaObjectForClass(object.className);
        if (!meta)
            problems << Where(name, object.id, QStringLiteral("unknown class %1").arg(object.className));
        else
            for (const auto& [key, value] : object.properties)
            {
                const bool windowTitle = key == QLatin1String("title") && meta->inherits(&QVWindow::staticMetaObject);
                const int index = meta->indexOfProperty(key.toUtf8().constData());
                if (!windowTitle && (index < 0 || !meta->property(index).isWritable()))
                    problems << Where(name, object.id, QStringLiteral("%1 has no property %2").arg(object.className, key));
            }
        if (!object.action.isEmpty())
        {
            const QMetaObject* targetMeta = nullptr;
            if (object.target == kOwnerTarget)
                targetMeta = owner ? owner->meta : nullptr;
            else if (object.target != kFirstResponderTarget)
            {
                QString targetClass;
                std::function<void(const LayoutObject&)> find = [&](const LayoutObject& candidate) {
                    if (candidate.id == object.target)
                        targetClass = candidate.className;
                    for (const LayoutObject& child : candidate.subviews)
                        find(child);
                };
                for (const LayoutObject& top : (*layout)->objects)
                    find(top);
                targetMeta = MetaObjectForClass(targetClass);
                if (targetClass.isEmpty())
                    problems << Where(name, object.id, QStringLiteral("the target %1 names no object").arg(object.target));
            }
            if (targetMeta && !QVSelector::FindInClass(targetMeta, object.action).isValid())
                problems << Where(name, object.id, QStringLiteral("%1 does not answer %2")
                                                       .arg(QString::fromLatin1(targetMeta->className()),
                                                            QString::fromUtf8(object.action)));
            if (meta && !meta->inherits(&QVControl::staticMetaObject))
                problems << Where(name, object.id, QStringLiteral("%1 sends no actions").arg(object.className));
        }
        for (const LayoutObject& child : object.subviews)
            check(child);
    };
    for (const LayoutObject& object : (*layout)->objects)
        check(object);
    if (owner)
        for (const auto& [property, id] : (*layout)->outlets)
        {
            const int index = owner->meta->indexOfProperty(property.toUtf8().constData());
            if (index < 0 || !owner->meta->property(index).isWritable())
                problems << Where(name, id, QStringLiteral("%1 has no outlet %2").arg((*layout)->ownerClass, property));
        }
    if (!problems.isEmpty() || !owner)
        return problems;

    // Then it must build with an owner of its class.
    std::unique_ptr<QObject> instance(owner->factory());
    const auto built = Instantiate(**layout, instance.get());
    if (!built)
        problems << built.error();
    return problems;
}

namespace
{
std::shared_ptr<const Layout> CachedLayout(const QString& name)
{
    {
        std::lock_guard lock(gCacheMutex);
        if (auto layout = Cache().value(name))
            return layout;
    }
    const auto read = QVLayoutLoader::Read(name);
    if (!read)
        return nullptr;
    std::lock_guard lock(gCacheMutex);
    Cache().insert(name, *read);
    return *read;
}

const LayoutObject* FindObject(const std::vector<LayoutObject>& objects, const QString& id)
{
    for (const LayoutObject& object : objects)
    {
        if (object.id == id)
            return &object;
        if (const LayoutObject* found = FindObject(object.subviews, id))
            return found;
    }
    return nullptr;
}
} // namespace

QVView* QVLayoutLoader::CopyView(const QVView* view)
{
    if (!view)
        return nullptr;
    const QString name = view->property(kLayoutNameProperty).toString();
    const std::shared_ptr<const Layout> layout = name.isEmpty() ? nullptr : CachedLayout(name);
    const LayoutObject* description = layout ? FindObject(layout->objects, view->objectName()) : nullptr;
    QVView* superview = view->superview();
    if (!description || !superview)
    {
        QVLog("always", "Cannot copy view %@ of layout “%@”", ObjectText(view), name);
        return nullptr;
    }
    // Outlets and owner actions are the owner's business: the copy's target is the template's.
    Builder builder{*layout, nullptr, {}, {}, {}};
    QObject* built = builder.Build(*description, superview);
    auto* copy = qobject_cast<QVView*>(built);
    if (!copy)
    {
        QVLog("always", "Cannot copy view %@ of layout “%@”: %@", ObjectText(view), name, builder.problem);
        // The first object built holds the rest.
        if (!builder.order.empty())
            delete builder.order.front().second;
        return nullptr;
    }
    copy->setAutoresizingMask(view->autoresizingMask());
    copy->setFrame(view->frame());
    copy->setHidden(view->isHidden());
    for (const auto& [entry, object] : builder.order)
    {
        auto* control = qobject_cast<QVControl*>(object);
        if (!control || entry->action.isEmpty())
            continue;
        const QVView* original = entry == description ? view : view->findChild<QVView*>(entry->id);
        if (const auto* source = qobject_cast<const QVControl*>(original))
        {
            control->setAction(source->action());
            control->setTarget(source->target());
        }
    }
    QHash<const QMetaObject*, bool> answers;
    for (const auto& [entry, object] : builder.order)
        Wake(object, answers);
    return copy;
}

QStringList QVLayoutLoader::LayoutNames()
{
    QStringList names;
    for (const QString& folder : {QStringLiteral(":/Layouts"), QStringLiteral(":/Editor/Layouts")})
        for (const QString& file : QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
            names << file.chopped(5);
    return names;
}

namespace qvr
{
bool qvr_cachedNibNamed(const QString& name, QObject* owner)
{
    QVAssertText(Platform::IsMainThread(), "[NSThread isMainThread]");
    std::shared_ptr<const QVLayoutLoader::Layout> layout;
    {
        std::lock_guard lock(gCacheMutex);
        layout = Cache().value(name);
    }
    if (!layout)
    {
        const auto read = QVLayoutLoader::Read(name);
        if (!read)
        {
            QVLog("always", "Could not load nib named “%@” for owner %@", name, ObjectText(owner));
            return false;
        }
        layout = *read;
        std::lock_guard lock(gCacheMutex);
        Cache().insert(name, layout);
    }
    return QVLayoutLoader::Instantiate(*layout, owner).ok();
}
} // namespace qvr
