#include "EditorFields/Rows/AddRemoveSubroutineParameterController.h"

#include "HIFramework/QVWindow.h"
#include "EditorFields/Rows/AddRemoveSubroutineParameterEntryController.h"
#include "Platform/QVFormat.h"
#include "XCAF/XErrorHandler.h"

namespace
{
AddRemoveSubroutineParameterEntryController* ParameterRow(AddRemoveEntryController* entry)
{
    return qobject_cast<AddRemoveSubroutineParameterEntryController*>(entry);
}
} // namespace

AddRemoveSubroutineParameterController::~AddRemoveSubroutineParameterController()
{
    // The rows go before the names they ask about.
    i_parametersController.reset();
}

void AddRemoveSubroutineParameterController::setParameterList(const QStringList& parameters)
{
    i_parameters = parameters;
    if (!i_parametersController)
        i_parametersController = std::make_unique<AddRemoveController>(mView, this);
    setParameters();
}

void AddRemoveSubroutineParameterController::setParameters()
{
    if (i_parametersController)
        i_parametersController->setEntryListNeedAdd(true, AddRemoveController::LastRowAdds, true);
}

QVTextField* AddRemoveSubroutineParameterController::desiredFirstResponder() const
{
    const bool rows = i_parametersController && i_parametersController->countOfEntries() > 0;
    QVAssertText(rows, "i_parametersController.countOfEntries > 0");
    if (!rows)
        return nullptr;
    AddRemoveSubroutineParameterEntryController* row = ParameterRow(i_parametersController->entryControllerAtIndex(0));
    return row ? row->desiredFirstResponder() : nullptr;
}

void AddRemoveSubroutineParameterController::TellHost()
{
    if (i_delegate)
        i_delegate->setParameterListForAddRemoveParameterChanged(i_parameters, this);
}

int64_t AddRemoveSubroutineParameterController::addRemoveControllerCountEntries(AddRemoveController*)
{
    return i_parameters.size();
}

std::unique_ptr<AddRemoveEntryController>
AddRemoveSubroutineParameterController::addRemoveControllerEntryControllerForIndex(AddRemoveController*,
                                                                                    int64_t index, QPointer<QObject>*)
{
    auto row = AddRemoveEntryController::create<AddRemoveSubroutineParameterEntryController>(this);
    if (!row)
        return std::make_unique<AddRemoveEntryController>(this);
    if (index == kNotFound)
    {
        row->setCanAdd(true);
        row->setCanRemove(false);
        row->setHasInfo(false);
    }
    else
    {
        row->setCanRemove(true);
        row->setHasInfo(true);
        row->setParameter(i_parameters.value(index));
    }
    return row;
}

bool AddRemoveSubroutineParameterController::addRemoveControllerIsDifferentToIndex(AddRemoveController*,
                                                                                    AddRemoveEntryController* entry,
                                                                                    int64_t index)
{
    if (index >= i_parameters.size())
        return true;
    const AddRemoveSubroutineParameterEntryController* row = ParameterRow(entry);
    return !row || row->parameter() != i_parameters[index];
}

void AddRemoveSubroutineParameterController::addRemoveControllerSetInfoToIndex(AddRemoveController*,
                                                                                AddRemoveEntryController* entry,
                                                                                int64_t index)
{
    if (AddRemoveSubroutineParameterEntryController* row = ParameterRow(entry))
        row->setParameter(i_parameters.value(index));
}

void AddRemoveSubroutineParameterController::addRemoveEntryDidAdd(AddRemoveEntryController* entry)
{
    if (!i_parametersController)
        return;
    const int64_t index = i_parametersController->indexOfEntry(entry);
    if (index == kNotFound)
        return;
    if (mView)
        if (auto* window = qobject_cast<QVWindow*>(mView->window()))
            window->makeFirstResponder(nullptr);
    const int64_t insertion = entry->hasInfo() ? index + 1 : index;
    i_parameters.insert(insertion, QVFormat("Local Parameter Name %ld", insertion + 1));
    TellHost();
    setParameters();
    if (insertion < i_parametersController->countOfEntries())
        if (AddRemoveSubroutineParameterEntryController* row =
                ParameterRow(i_parametersController->entryControllerAtIndex(insertion)))
            if (QVTextField* field = row->desiredFirstResponder())
                if (auto* window = qobject_cast<QVWindow*>(field->window()))
                    window->makeFirstResponder(field);
}

void AddRemoveSubroutineParameterController::addRemoveEntryReplaceWith(
    AddRemoveEntryController* entry, const QVector<AddRemoveEntryController*>& replacements)
{
    const int64_t index = i_parametersController ? i_parametersController->indexOfEntry(entry) : kNotFound;
    QVAssertText(index != kNotFound, "edcIndex != NSNotFound");
    AddRemoveSubroutineParameterEntryController* row = ParameterRow(entry);
    const bool holdsName = row && entry->hasInfo();
    bool storedInPlace = false;
    if (!replacements.isEmpty())
    {
        if (replacements.size() != 1)
            QVAssertFailed("false");
        else if (replacements.first() != entry)
            QVAssertFailed("[newEntries objectAtIndex:0] == addRemoveEntryController");
        else if (!holdsName)
            QVAssertFailed("!isAddOnly && [entryController hasInfo]");
        else if (index != kNotFound && index < i_parameters.size())
        {
            i_parameters[index] = row->parameter();
            storedInPlace = true;
        }
    }
    else
    {
        QVAssertText(holdsName, "!isAddOnly and [entryController hasInfo]");
        if (holdsName && index != kNotFound && index < i_parameters.size())
            i_parameters.removeAt(index);
    }
    TellHost();
    if (!storedInPlace)
        setParameters();
}
