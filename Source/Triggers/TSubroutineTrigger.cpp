#include "Triggers/TSubroutineTrigger.h"

#include "Defines/QVVariables.h"

#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XPropertyList.h"

namespace
{

const QString kParametersKey = QStringLiteral("Parameters");
const QString kReturnsValueKey = QStringLiteral("ReturnsValue");

} // namespace

TSubroutineTrigger::TSubroutineTrigger()
    : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeSubroutine))
{
    mParameters.emplace_back(QStringLiteral("Local Parameter Name"));
}

std::unique_ptr<TBaseTrigger> TSubroutineTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TSubroutineTrigger(*this));
}

void TSubroutineTrigger::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    if (std::optional<QVariantList> parameters = PlistArray(dictionary.value(kParametersKey)))
    {
        QStringList names;
        names.reserve(parameters->size());
        for (const QVariant& parameter : std::as_const(*parameters))
            if (std::optional<QString> name = PlistString(parameter))
                names.append(*name);
        SetParameters(names);
    }
    mReturnsValue = PlistBool(dictionary.value(kReturnsValueKey)).value_or(true);
}

void TSubroutineTrigger::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    QVariantList parameters;
    parameters.reserve(qsizetype(mParameters.size()));
    for (const VariableContainer& parameter : mParameters)
        parameters.append(parameter.GetName());
    dictionary.insert(kParametersKey, parameters);
    dictionary.insert(kReturnsValueKey, mReturnsValue);
}

QStringList TSubroutineTrigger::GetParameters() const
{
    QStringList names;
    names.reserve(qsizetype(mParameters.size()));
    for (const VariableContainer& parameter : mParameters)
        names.append(parameter.GetName());
    return names;
}

void TSubroutineTrigger::SetParameters(const QStringList& parameters)
{
    std::vector<VariableContainer> containers;
    containers.reserve(size_t(parameters.size()));
    for (const QString& name : parameters)
        containers.emplace_back(name);
    // The old names stop counting as they go.
    mParameters.swap(containers);
}

QString TSubroutineTrigger::GetDescription() const
{
    return qvr::localized(QStringLiteral("tSubroutineTrigger_LongDescription"));
}

QString TSubroutineTrigger::GetShortDescription() const
{
    return qvr::localized(QStringLiteral("tSubroutineTrigger_ShortDescription"));
}

void TSubroutineTrigger::AddMatchStrings(StringSearchee& searchee) const
{
    TBaseTrigger::AddMatchStrings(searchee);
    for (const VariableContainer& parameter : mParameters)
        searchee.Add(parameter.GetName());
}

QStringList TSubroutineTrigger::GetParameterLabels() const
{
    QStringList labels;
    for (const QString& name : GetParameters())
        labels << QVVariables::CleanVariableNameForDisplay(name);
    return labels;
}
