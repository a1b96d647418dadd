#include "App/Scripting/QVEditorScripting.h"

#include <functional>
#include <map>

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QXmlStreamReader>

#include "Actions/Scripts/APlugIn.h"
#include "App/QVAppDelegate.h"
#include "App/Scripting/QVASApplication.h"
#include "App/Scripting/QVASCommands.h"
#include "App/Scripting/QVASSpecifier.h"
#include "App/Scripting/QVASUtilities.h"
#include "MacrosWindow/MacrosWindowUndo.h"
#include "MFramework/QVBusService.h"
#include "MFramework/QVScriptCommand.h"
#include "Preferences/QVPreferencesController.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{
using ScriptingBody = std::function<QVariant(const QVScriptCommand& command)>;

const QString kScriptingPropertyKey = QStringLiteral("property");
const QString kScriptingToKey = QStringLiteral("to");

QVariant ScriptingFail(int number, const QString& text)
{
    if (QVScriptCommand* command = QVScriptCommand::currentCommand())
        command->setScriptError(number, text);
    return QVariant();
}

QVariant ScriptingCannotEvaluate()
{
    QVASScriptingObject::ReportCannotEvaluate();
    return QVariant();
}

// The direct parameter as the handlers of the application's commands take it: a text, else
// nothing.
std::optional<QString> ScriptingDirectText(const QVScriptCommand& command)
{
    const QVariant direct = command.directParameter();
    if (direct.typeId() != QMetaType::QString || direct.toString().isEmpty())
        return std::nullopt;
    return direct.toString();
}

// A boolean argument: missing gives the default; another type is a wrong descriptor.
std::optional<bool> ScriptingFlag(const QVScriptCommand& command, const QString& key, bool byDefault)
{
    const QVariant value = command.argument(key);
    if (!value.isValid())
        return byDefault;
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

// ---- The application's commands

QVariant ScriptingSetMacroEnable(const QVScriptCommand& command)
{
    const std::optional<QString> text = ScriptingDirectText(command);
    if (!text)
        return ScriptingFail(-1, QStringLiteral("a Macro or Macro Group name or UID must be specified"));
    const std::optional<bool> enable = ScriptingFlag(command, QStringLiteral("enable"), true);
    if (!enable)
        return ScriptingCannotEvaluate();
    QVAppDelegate::setMacroEnable(*text, *enable, QStringLiteral("AppleScript"));
    return QVariant();
}

QVariant ScriptingDeleteMacro(const QVScriptCommand& command)
{
    const std::optional<QString> text = ScriptingDirectText(command);
    if (!text)
        return ScriptingFail(-1, QStringLiteral("a Macro UID or unique name must be specified"));
    QVAppDelegate::deleteMacro(*text);
    return QVariant();
}

QVariant ScriptingDeleteMacroGroup(const QVScriptCommand& command)
{
    const std::optional<QString> text = ScriptingDirectText(command);
    if (!text)
        return ScriptingFail(-1, QStringLiteral("a Macro Group UID or unique name must be specified"));
    QVAppDelegate::deleteMacroGroup(*text);
    return QVariant();
}

// A path, a file: URL or the exchange data itself as property-list text.
std::optional<QVariantList> ScriptingImportArray(const QString& direct)
{
    QVResult<QVariant> loaded = QVFailure(QString());
    const QUrl url(direct);
    if (url.isLocalFile())
        loaded = PlistReadFile(url.toLocalFile());
    else if (direct.startsWith(u'/') && QFileInfo(direct).isFile())
        loaded = PlistReadFile(direct);
    else
        loaded = PlistFromData(direct.toUtf8());
    if (!loaded.ok() || !PlistIsArray(loaded.value()))
        return std::nullopt;
    QVariantList array = loaded.value().toList();
    if (array.isEmpty())
        return std::nullopt;
    return array;
}

QVariant ScriptingImportMacros(const QVScriptCommand& command)
{
    const QVariant direct = command.directParameter();
    const std::optional<QVariantList> array =
        direct.typeId() == QMetaType::QString ? ScriptingImportArray(direct.toString()) : std::nullopt;
    if (!array)
        return ScriptingFail(-1, QStringLiteral("a qvmacros file or XML must be supplied"));
    const std::optional<bool> disabled = ScriptingFlag(command, QStringLiteral("disabled"), false);
    if (!disabled)
        return ScriptingCannotEvaluate();
    QVAppDelegate::importMacrosFromArray(*array, *disabled);
    return QVariant();
}

QVariant ScriptingEditMacro(const QVScriptCommand& command)
{
    const std::optional<QString> text = ScriptingDirectText(command);
    if (!text)
        return ScriptingFail(-1, QStringLiteral("a Macro or Macro Group name or UID must be specified"));
    QVAppDelegate::editMacro(*text);
    // The engine's request names the action to show as well.
    if (const QVariant action = command.argument(QStringLiteral("actionUID"));
        action.typeId() == QMetaType::LongLong && action.toLongLong() != 0)
        QVAppDelegate::selectAction(action.toLongLong());
    return QVariant();
}

QVariant ScriptingSelectedMacros(const QVScriptCommand&)
{
    return QVAppDelegate::selectedMacros();
}

QVariant ScriptingSelectAction(const QVScriptCommand& command)
{
    const QVariant direct = command.directParameter();
    const int type = direct.typeId();
    const bool integer = type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::LongLong ||
                         type == QMetaType::ULongLong || type == QMetaType::Short || type == QMetaType::UShort ||
                         type == QMetaType::UChar;
    if (!integer)
        return ScriptingFail(-1, QStringLiteral("actiou id integer required"));
    if (!QVAppDelegate::selectAction(direct.toLongLong()))
        return ScriptingFail(-1, QStringLiteral("an action ID must be supplied"));
    return QVariant();
}

QVariant ScriptingReload(const QVScriptCommand&)
{
    APlugIn::ClearCache();
    XNotificationCenter::PostApplicationInternalNotification(QStringLiteral("ReloadThirdPartyActionsNotification"));
    MacrosWindowUndo::HandleReloadMacros();
    return QVariant();
}

QVariant ScriptingShowPreferencePane(const QVScriptCommand& command)
{
    const QVariant direct = command.directParameter();
    QVPreferencesController::showPreferencesWindowPaneByName(
        direct.typeId() == QMetaType::QString ? direct.toString() : QString());
    return QVariant();
}

// ---- The object methods

// One object's value under `key`, in reply form.
std::optional<QVariant> ScriptingPropertyOf(QVASScriptingObject& object, const QString& key)
{
    if (std::optional<QVASEvaluated> objects = object.objectProperty(key))
        return QVASSpecifier::ReplyValue(*objects);
    return object.valueForProperty(key);
}

// The objects a reference names, and the property key when the reference itself ends in one
// ({"container": …, "key": "name"}) or the call gave one.
struct ScriptingTarget
{
    QVASEvaluated objects;
    std::optional<QString> property;
};

std::optional<ScriptingTarget> ScriptingTargetOf(const QVScriptCommand& command)
{
    const QVariant direct = command.directParameter();
    const QVariant property = command.argument(kScriptingPropertyKey);
    if (property.isValid() && property.typeId() != QMetaType::QString)
    {
        ScriptingCannotEvaluate();
        return std::nullopt;
    }
    if (property.isValid())
    {
        // Absent: a property of the application itself.
        if (!direct.isValid())
            return ScriptingTarget{{{QVASApplication::Shared()}, false}, property.toString()};
        std::optional<QVASEvaluated> objects = QVASSpecifier::Evaluate(direct);
        if (!objects)
            return std::nullopt;
        return ScriptingTarget{std::move(*objects), property.toString()};
    }
    if (!QVASSpecifier::IsSpecifier(direct))
    {
        ScriptingCannotEvaluate();
        return std::nullopt;
    }
    const QVariantMap specifier = direct.toMap();
    const bool selector = specifier.contains(QStringLiteral("uniqueID")) || specifier.contains(QStringLiteral("name")) ||
                          specifier.contains(QStringLiteral("index"));
    if (!selector)
    {
        QVASObjectPtr container;
        if (!QVASSpecifier::EvaluateContainer(specifier, container))
            return std::nullopt;
        const QString key = specifier.value(QStringLiteral("key")).toString();
        if (container->valueForProperty(key) || container->objectProperty(key))
            return ScriptingTarget{{{container}, false}, key};
    }
    std::optional<QVASEvaluated> objects = QVASSpecifier::Evaluate(direct);
    if (!objects)
        return std::nullopt;
    return ScriptingTarget{std::move(*objects), std::nullopt};
}

QVariant ScriptingGet(const QVScriptCommand& command)
{
    const std::optional<ScriptingTarget> target = ScriptingTargetOf(command);
    if (!target)
        return QVariant();
    if (!target->property)
        return QVASSpecifier::ReplyValue(target->objects);
    QVariantList values;
    for (const QVASObjectPtr& object : target->objects.objects)
    {
        std::optional<QVariant> value = ScriptingPropertyOf(*object, *target->property);
        if (!value)
            return ScriptingFail(-1728, QStringLiteral("Can’t get “%1”.").arg(*target->property));
        values.append(std::move(*value));
    }
    if (!target->objects.isList)
        return values.value(0);
    return values;
}

QVariant ScriptingSet(const QVScriptCommand& command)
{
    const QVariant to = command.argument(kScriptingToKey);
    if (!to.isValid())
        return ScriptingCannotEvaluate();
    const std::optional<ScriptingTarget> target = ScriptingTargetOf(command);
    if (!target)
        return QVariant();
    if (!target->property)
        return ScriptingFail(-10006, QStringLiteral("Can’t set an object, only its properties."));
    for (const QVASObjectPtr& object : target->objects.objects)
    {
        if (!object->setValueForProperty(*target->property, to))
            return ScriptingFail(-10006, QStringLiteral("Can’t set “%1”.").arg(*target->property));
        if (QVScriptCommand::currentCommand()->failed())
            break;
    }
    return QVariant();
}

QVariant ScriptingElements(const QVScriptCommand& command)
{
    const QVariant direct = command.directParameter();
    const QVariant key = command.argument(QStringLiteral("key"));
    if (key.typeId() != QMetaType::QString)
        return ScriptingCannotEvaluate();
    QVASObjectPtr container = QVASApplication::Shared();
    if (direct.isValid())
    {
        const std::optional<QVASEvaluated> evaluated = QVASSpecifier::Evaluate(direct);
        if (!evaluated)
            return QVariant();
        if (evaluated->isList || evaluated->objects.size() != 1)
            return ScriptingCannotEvaluate();
        container = evaluated->objects.front();
    }
    const std::optional<QVASObjectList> list = container->elements(key.toString());
    if (!list)
        return ScriptingFail(-1728, QStringLiteral("Can’t get “%1”.").arg(key.toString()));
    return QVASSpecifier::ReplyValue(QVASEvaluated{*list, true});
}

QVariant ScriptingMake(const QVScriptCommand& command)
{
    const QVariant className = command.argument(QStringLiteral("new"));
    if (className.typeId() != QMetaType::QString)
        return ScriptingCannotEvaluate();
    const QVASObjectPtr object = QVASApplication::NewObjectOfClass(className.toString());
    if (!object && command.failed())
        return QVariant();
    if (!object)
        return ScriptingFail(QVScriptCommand::kGenericError,
                             QStringLiteral("cannot make a new “%1”").arg(className.toString()));
    const QVariant properties = command.argument(QStringLiteral("withProperties"));
    if (properties.isValid() && properties.typeId() != QMetaType::QVariantMap)
        return ScriptingCannotEvaluate();
    // Where it goes is worked out first: nothing reaches the model before every part has parsed.
    QVASObjectPtr container = QVASApplication::Shared();
    QString key = QVASApplication::DefaultCollectionOf(*object);
    qint64 index = -1;
    const QVariant at = command.argument(QStringLiteral("at"));
    if (at.isValid())
    {
        const std::optional<QVASSpecifier::Location> location = QVASSpecifier::EvaluateLocation(at);
        if (!location)
            return QVariant();
        container = location->container;
        key = location->key;
        index = location->insertionIndex;
    }
    if (!container->elements(key))
        return ScriptingFail(QVScriptCommand::kGenericError, QStringLiteral("cannot make elements in “%1”").arg(key));
    const QVariantMap values = properties.toMap();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
    {
        // A detached object only stores what it is given.
        if (!object->setValueForProperty(it.key(), it.value()))
            return ScriptingFail(-10006, QStringLiteral("Can’t set “%1”.").arg(it.key()));
        if (command.failed())
            return QVariant();
    }
    if (!container->insertElementAtIndex(key, object, index) || command.failed())
        return QVariant();
    if (!object->hasContainer())
        return QVariant();
    return QVASSpecifier::ReplySpecifier(*object);
}

QVariant ScriptingDelete(const QVScriptCommand& command)
{
    const QVariant direct = command.directParameter();
    const QVariantList references = direct.typeId() == QMetaType::QVariantList ? direct.toList() : QVariantList{direct};
    // Every reference is evaluated before the first removal.
    struct Removal
    {
        QVASObjectPtr container;
        QString key;
        QVASObjectList objects;
    };
    std::vector<Removal> removals;
    for (const QVariant& reference : references)
    {
        if (!QVASSpecifier::IsSpecifier(reference))
            return ScriptingCannotEvaluate();
        Removal removal;
        if (!QVASSpecifier::EvaluateContainer(reference.toMap(), removal.container))
            return QVariant();
        removal.key = reference.toMap().value(QStringLiteral("key")).toString();
        std::optional<QVASEvaluated> evaluated = QVASSpecifier::Evaluate(reference);
        if (!evaluated)
            return QVariant();
        removal.objects = std::move(evaluated->objects);
        removals.push_back(std::move(removal));
    }
    for (const Removal& removal : removals)
        for (const QVASObjectPtr& object : removal.objects)
        {
            // The index into the array as the container lists it now, as the platform resolves it.
            const std::optional<QVASObjectList> list = removal.container->elements(removal.key);
            if (!list)
                return ScriptingFail(QVScriptCommand::kGenericError,
                                     QStringLiteral("cannot delete “%1”").arg(removal.key));
            qint64 index = -1;
            for (size_t i = 0; i < list->size(); ++i)
                if ((*list)[i]->uniqueID() == object->uniqueID())
                    index = qint64(i);
            if (index < 0)
                continue;
            removal.container->removeElementAtIndex(removal.key, index);
            if (command.failed())
                return QVariant();
        }
    return QVariant();
}

QVariant ScriptingMove(const QVScriptCommand&)
{
    return QVASMoveCommand::performDefaultImplementation();
}

QVariant ScriptingDuplicate(const QVScriptCommand&)
{
    return QVASDuplicateCommand::performDefaultImplementation();
}

QVariant ScriptingSelect(const QVScriptCommand& command)
{
    const std::optional<QVASUtilities::SourceResults> parsed = QVASUtilities::ParseSource(command.directParameter());
    if (!parsed)
        return QVariant();
    QVASObjectList all = parsed->groups;
    all.insert(all.end(), parsed->macros.begin(), parsed->macros.end());
    if (all.empty())
        return QVariant();
    all.front()->handleSelectCommand(command.directParameter());
    return QVariant();
}

QVariant ScriptingEdit(const QVScriptCommand& command)
{
    const std::optional<QVASEvaluated> evaluated = QVASSpecifier::Evaluate(command.directParameter());
    if (!evaluated)
        return QVariant();
    for (const QVASObjectPtr& object : evaluated->objects)
        object->handleEditScriptCommand();
    return QVariant();
}

const std::map<QString, ScriptingBody>& ScriptingMethods()
{
    static const std::map<QString, ScriptingBody> methods{
        {QStringLiteral("SetMacroEnable"), &ScriptingSetMacroEnable},
        {QStringLiteral("DeleteMacro"), &ScriptingDeleteMacro},
        {QStringLiteral("DeleteMacroGroup"), &ScriptingDeleteMacroGroup},
        {QStringLiteral("ImportMacros"), &ScriptingImportMacros},
        {QStringLiteral("EditMacro"), &ScriptingEditMacro},
        {QStringLiteral("SelectedMacros"), &ScriptingSelectedMacros},
        {QStringLiteral("SelectAction"), &ScriptingSelectAction},
        {QStringLiteral("Reload"), &ScriptingReload},
        {QStringLiteral("ShowPreferencePane"), &ScriptingShowPreferencePane},
        {QStringLiteral("Get"), &ScriptingGet},
        {QStringLiteral("Set"), &ScriptingSet},
        {QStringLiteral("Elements"), &ScriptingElements},
        {QStringLiteral("Make"), &ScriptingMake},
        {QStringLiteral("Delete"), &ScriptingDelete},
        {QStringLiteral("Move"), &ScriptingMove},
        {QStringLiteral("Duplicate"), &ScriptingDuplicate},
        {QStringLiteral("Select"), &ScriptingSelect},
        {QStringLiteral("Edit"), &ScriptingEdit},
    };
    return methods;
}
} // namespace

void QVEditorScripting::Perform(const QString& method, const QVariantMap& arguments, const QVBusReply& reply)
{
    const auto it = ScriptingMethods().find(method);
    if (it == ScriptingMethods().end())
        return reply.Fail(QVScriptCommand::kGenericError, QStringLiteral("no command %1").arg(method));
    QVLog("AppleScript", "%@ %@", method, arguments);
    QVScriptCommand command(method, arguments);
    QVariant result;
    if (QVASSpecifier::CheckPayload(arguments))
    {
        // A broken invariant inside a command ends the command, never the editor.
        try
        {
            result = it->second(command);
        }
        catch (const XException& exception)
        {
            exception.Log(method);
            command.setScriptError(QVScriptCommand::kGenericError, exception.Message());
        }
    }
    if (command.failed())
        reply.Fail(command.scriptErrorNumber(), command.scriptErrorString());
    else
        reply.Return(result);
}

QStringList QVEditorScripting::MethodNames()
{
    QStringList names;
    for (const auto& [name, body] : ScriptingMethods())
        names << name;
    return names;
}

std::map<QString, QString> QVEditorScripting::DefinitionAnnotations()
{
    QFile file(QStringLiteral(":/Editor/Scripting/com.tollmere.quavrel.editor.xml"));
    std::map<QString, QString> annotations;
    if (!file.open(QIODevice::ReadOnly))
        return annotations;
    QXmlStreamReader reader(&file);
    QString method;
    while (!reader.atEnd() && !reader.hasError())
    {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("method"))
        {
            method = reader.attributes().value(QStringLiteral("name")).toString();
            annotations[method];
        }
        else if (reader.isStartElement() && reader.name() == QLatin1String("annotation") && !method.isEmpty())
            annotations[method] += QStringLiteral("<annotation name=\"%1\" value=\"%2\"/>")
                                       .arg(reader.attributes().value(QStringLiteral("name")).toString().toHtmlEscaped(),
                                            reader.attributes().value(QStringLiteral("value")).toString().toHtmlEscaped());
        else if (reader.isEndElement() && reader.name() == QLatin1String("method"))
            method.clear();
    }
    return annotations;
}

void QVEditorScripting::Register(QVBusService& service)
{
    for (const auto& [name, xml] : DefinitionAnnotations())
        service.SetMethodAnnotations(name, xml);
    for (const auto& [name, body] : ScriptingMethods())
        service.AddMethod(name, [name = name](const QVariantMap& arguments, const QVBusReply& reply) {
            Perform(name, arguments, reply);
        });
    // The engine asks for these with plain arguments.
    service.AcceptPlainArguments(QStringLiteral("EditMacro"), QStringLiteral("sx"),
                                 {kBusDirectKey, QStringLiteral("actionUID")});
    service.AcceptPlainArguments(QStringLiteral("SelectAction"), QStringLiteral("x"), {kBusDirectKey});
    service.AcceptPlainArguments(QStringLiteral("ShowPreferencePane"), QStringLiteral("s"), {kBusDirectKey});
}
