// Which item the user chose in a pick-by-name window after typing which text, so that the next
// time the same text (or a beginning of it) is typed, the items chosen most often and most
// recently come first. One process-wide database, "Quavrel By Name Sort Order.sqlite" in the
// application-support folder, shared with the editor, which records its own kinds in it.
//
// Callers are on the main thread. Before Start and after Finish every call does nothing and
// every lookup answers nothing.
#pragma once

#include <QString>
#include <QStringList>

class UsageSortOrderDatabase;

namespace UsageSortOrder
{

// The file name in the application-support folder, and the queue's name.
inline constexpr const char* kDatabaseName = "Quavrel By Name Sort Order.sqlite";
inline constexpr const char* kQueueName = "UsageSortOrder.ByName";

// Once per process (later calls do nothing): opens the database. The engine calls it while
// launching.
void Start();
// Writes what is queued, closes the database and drops it. The engine calls it when quitting.
void Finish();

// Per picker: record a choice (returns at once) and ask for the recorded results of a typed
// text, best first.
void AddTriggerMacroByNameMapping(const QString& typed, const QString& result);
QStringList GetOrderedTriggerMacroByNameMapping(const QString& typed);
void AddPromptWithListMapping(const QString& typed, const QString& result);
QStringList GetOrderedAddPromptWithListMapping(const QString& typed);
void AddPasteByNameMapping(const QString& typed, const QString& result);
QStringList GetOrderedAddPasteByNameMapping(const QString& typed);
void AddSelectMenuByNameMapping(const QString& typed, const QString& result);
QStringList GetOrderedAddSelectMenuByNameMapping(const QString& typed);

// The editor's own kinds: choosing a macro, adding an action, a token, a variable, a date field
// or a function by name.
void AddSelectMacroMapping(const QString& typed, const QString& result);
QStringList GetOrderedSelectMacroMapping(const QString& typed);
void AddActionMapping(const QString& typed, const QString& result);
QStringList GetOrderedAddActionMapping(const QString& typed);
void AddTokenMapping(const QString& typed, const QString& result);
QStringList GetOrderedAddTokenMapping(const QString& typed);
void AddVariableMapping(const QString& typed, const QString& result);
QStringList GetOrderedAddVariableMapping(const QString& typed);
void AddICUDateFieldMapping(const QString& typed, const QString& result);
QStringList GetOrderedAddICUDateFieldMapping(const QString& typed);
void AddFunctionMapping(const QString& typed, const QString& result);
QStringList GetOrderedAddFunctionMapping(const QString& typed);

// The process's database while started, else null (tests and diagnostics).
UsageSortOrderDatabase* Database();

} // namespace UsageSortOrder
