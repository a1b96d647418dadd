// The editor's scripting interface on the bus (com.tollmere.quavrel.editor): the application's
// commands and the object methods Get, Set, Elements, Make, Delete, Move, Duplicate, Select and
// Edit, each Name(a{sv}) → v. Every call is one script command: its payload is checked before
// anything runs, and the first error that any step reports is its answer.
#pragma once

#include <map>

#include <QString>
#include <QStringList>
#include <QVariantMap>

class QVBusReply;
class QVBusService;

namespace QVEditorScripting
{
// Adds the methods to the editor's bus service.
void Register(QVBusService& service);
// Runs one method as the bus would (tests, benchmarks): the answer goes to `reply`.
void Perform(const QString& method, const QVariantMap& arguments, const QVBusReply& reply);
// The methods served, and those the scripting definition (Resources/Editor/Scripting) describes
// with the introspection annotations of each.
QStringList MethodNames();
std::map<QString, QString> DefinitionAnnotations();
} // namespace QVEditorScripting
