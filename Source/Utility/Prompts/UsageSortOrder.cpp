#include "Utility/Prompts/UsageSortOrder.h"

#include "Defines/QVPreferences.h"
#include "Platform/Platform.h"
#include "Utility/Prompts/UsageSortOrderDatabase.h"
#include "XCAF/XErrorHandler.h"

namespace
{
enum class UsageState
{
    NotStarted,
    Started,
    Finished,
};
UsageState gUsageState = UsageState::NotStarted;
// Kept once finished: its queue is process-wide and never destroyed.
UsageSortOrderDatabase* gUsageDatabase = nullptr;

void AddUsage(const char* kind, const QString& typed, const QString& result)
{
    QVAssertMainThread();
    if (gUsageState == UsageState::Started)
        gUsageDatabase->AddKind(QString::fromLatin1(kind), typed, result);
}

QStringList GetOrderedUsage(const char* kind, const QString& typed)
{
    QVAssertMainThread();
    if (gUsageState != UsageState::Started)
        return {};
    return gUsageDatabase->GetKind(QString::fromLatin1(kind), typed);
}
} // namespace

namespace UsageSortOrder
{

void Start()
{
    QVAssertMainThread();
    if (gUsageState != UsageState::NotStarted)
        return;
    gUsageState = UsageState::Started;
    gUsageDatabase = new UsageSortOrderDatabase(QVPreferences::FilePath(QString::fromLatin1(kDatabaseName)),
                                           QString::fromLatin1(kQueueName));
}

void Finish()
{
    QVAssertMainThread();
    if (gUsageState != UsageState::Started)
        return;
    gUsageState = UsageState::Finished;
    gUsageDatabase->Finish();
}

UsageSortOrderDatabase* Database()
{
    return gUsageState == UsageState::Started ? gUsageDatabase : nullptr;
}

void AddTriggerMacroByNameMapping(const QString& typed, const QString& result)
{
    AddUsage("Trigger", typed, result);
}

QStringList GetOrderedTriggerMacroByNameMapping(const QString& typed)
{
    return GetOrderedUsage("Trigger", typed);
}

void AddPromptWithListMapping(const QString& typed, const QString& result)
{
    AddUsage("PromptWithList", typed, result);
}

QStringList GetOrderedAddPromptWithListMapping(const QString& typed)
{
    return GetOrderedUsage("PromptWithList", typed);
}

void AddPasteByNameMapping(const QString& typed, const QString& result)
{
    AddUsage("PasteByName", typed, result);
}

QStringList GetOrderedAddPasteByNameMapping(const QString& typed)
{
    return GetOrderedUsage("PasteByName", typed);
}

void AddSelectMenuByNameMapping(const QString& typed, const QString& result)
{
    AddUsage("SelectMenuByName", typed, result);
}

QStringList GetOrderedAddSelectMenuByNameMapping(const QString& typed)
{
    return GetOrderedUsage("SelectMenuByName", typed);
}

void AddSelectMacroMapping(const QString& typed, const QString& result)
{
    AddUsage("Macro", typed, result);
}

QStringList GetOrderedSelectMacroMapping(const QString& typed)
{
    return GetOrderedUsage("Macro", typed);
}

void AddActionMapping(const QString& typed, const QString& result)
{
    AddUsage("Action", typed, result);
}

QStringList GetOrderedAddActionMapping(const QString& typed)
{
    return GetOrderedUsage("Action", typed);
}

void AddTokenMapping(const QString& typed, const QString& result)
{
    AddUsage("Token", typed, result);
}

QStringList GetOrderedAddTokenMapping(const QString& typed)
{
    return GetOrderedUsage("Token", typed);
}

void AddVariableMapping(const QString& typed, const QString& result)
{
    AddUsage("Variable", typed, result);
}

QStringList GetOrderedAddVariableMapping(const QString& typed)
{
    return GetOrderedUsage("Variable", typed);
}

void AddICUDateFieldMapping(const QString& typed, const QString& result)
{
    AddUsage("ICUDateField", typed, result);
}

QStringList GetOrderedAddICUDateFieldMapping(const QString& typed)
{
    return GetOrderedUsage("ICUDateField", typed);
}

void AddFunctionMapping(const QString& typed, const QString& result)
{
    AddUsage("Function", typed, result);
}

QStringList GetOrderedAddFunctionMapping(const QString& typed)
{
    return GetOrderedUsage("Function", typed);
}

} // namespace UsageSortOrder
