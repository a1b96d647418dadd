// The few calls the executor makes into the variable store, the preferences and the
// localisation tables, kept in one place.
#pragma once

#include <cstdint>

#include <QString>
#include <QUuid>

namespace HExecutorBridge
{

QString Localized(const char* key);

// The engine preference MaximumSimultaneousMacros (default 50).
uint32_t ReadMaximumSimultaneousMacros();
// The editor preference LastAbortedAction.
void SetLastAbortedAction(int64_t actionUID);

// Sets a variable in the scope of the running step, written as an engine action.
void SetVariable(const QString& name, const QString& value);
void ExecutionGroupFinished(const QUuid& group);
void ExecutionMacroInstanceFinished(const QUuid& group, const QUuid& instance);
void ExecutionAllFinished();

} // namespace HExecutorBridge
