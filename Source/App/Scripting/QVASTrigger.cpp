#include "App/Scripting/QVASTrigger.h"

#include "App/Scripting/QVASApplication.h"
#include "App/Scripting/QVASMacro.h"
#include "Macros/MMacro.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "MFramework/QVScriptCommand.h"
#include "Triggers/TBaseTrigger.h"
#include "Triggers/TTriggerFactory.h"
#include "XCAF/XErrorHandler.h"

QVASTrigger::QVASTrigger() : QVASScriptingObject(QString()) {}

QVASTrigger::QVASTrigger(const TBaseTrigger& trigger)
    : QVASScriptingObject(trigger.GetDescription()), mXML(trigger.GetTriggerXML())
{
}

QString QVASTrigger::description() const
{
    return QVFormat("<QVASTrigger named %@>", name());
}

std::optional<QVariant> QVASTrigger::valueForProperty(const QString& key)
{
    if (key == QLatin1String("descriptionAS") || key == QLatin1String("name"))
        return QVariant(name());
    if (key == QLatin1String("xml"))
        return QVariant(mXML.value_or(QString()));
    return std::nullopt;
}

bool QVASTrigger::setValueForProperty(const QString& key, const QVariant& value)
{
    if (key != QLatin1String("xml"))
        return false;
    if (value.typeId() != QMetaType::QString)
        return ReportCannotEvaluate();
    mXML = value.toString();
    if (const auto macro = std::dynamic_pointer_cast<QVASMacro>(container()))
        macro->triggerChangedToXML(*this);
    return true;
}

std::unique_ptr<TBaseTrigger> QVASTrigger::createTriggerFromMe() const
{
    std::unique_ptr<TBaseTrigger> trigger;
    if (mXML && !mXML->isEmpty())
    {
        try
        {
            trigger = TBaseTrigger::CreateFromTriggerXML(*mXML);
        }
        catch (const XException& exception)
        {
            // A script's text is not trusted to name a trigger type: it falls back as bad XML does.
            QVLog("AppleScript", "Trigger XML from a script refused: %@", exception.Message());
        }
    }
    if (!trigger)
        if (const TTriggerFactory* factory = TTriggerFactory::GetTriggerFactory(kTriggerTypeHotKey))
            trigger = factory->CreateTrigger();
    QVAssertText(trigger, "created");
    return trigger;
}

QVariant QVASTrigger::handleDuplicate(const QVASObjectList& receivers, const std::optional<QVASSpecifier::Location>& location)
{
    const auto fail = [](const QString& text) {
        qvr::qvr_returnScriptError(QVScriptCommand::kGenericError, text);
        return QVariant();
    };
    if (location && location->isReplacing())
        return fail(QStringLiteral("Destination must be before or after a trigger or beginning or end of triggers [not replacing]"));
    const std::shared_ptr<QVASMacro> macroObject =
        location ? std::dynamic_pointer_cast<QVASMacro>(location->container) : nullptr;
    MMacro* macro = macroObject ? macroObject->macro() : nullptr;
    if (!macro)
        return fail(QStringLiteral("specified destination for duplicating trigger is not a macro"));
    qint64 index = location->insertionIndex;
    if (index < 0 || index > qint64(macro->GetTriggerList().size()))
        return fail(QStringLiteral("Trigger index out of range"));
    TTriggerList triggers = QVASMacro::CopyOfTriggers(*macro);
    QVariantList specifiers;
    for (const QVASObjectPtr& receiver : receivers)
    {
        const auto trigger = std::dynamic_pointer_cast<QVASTrigger>(receiver);
        if (!trigger)
            return fail(QStringLiteral("Not a trigger"));
        std::unique_ptr<TBaseTrigger> made = trigger->createTriggerFromMe();
        if (!made)
            continue;
        auto object = std::make_shared<QVASTrigger>(*made);
        object->setIndexContainer(macroObject, QStringLiteral("triggers"), index);
        specifiers.append(QVASSpecifier::ReplySpecifier(*object));
        triggers.InsertValueAtIndex(index, std::move(made));
        ++index;
    }
    macro->SetTriggerList(std::move(triggers));
    QVASApplication::Commit(QStringLiteral("AppleScript Update Macro"), MacrosWindowChange(kMacrosWindowChangeMacrosChanged, macro));
    return specifiers;
}
