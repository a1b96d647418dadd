// Selectors of responder actions and menu items. A selector ("copy:", "validateMenuItem:") names
// a method by its first keyword, with one argument per colon: "copy:" is a Q_INVOKABLE method
// (or public slot) `copy(QObject* sender)`. Methods are found through the meta-object, so a
// responder answers an action exactly when its class declares it, as layout files name them.
#pragma once

#include <QByteArray>
#include <QMetaMethod>

class QObject;

namespace QVSelector
{
// "copy:" → "copy".
QByteArray MethodName(const QByteArray& selector);
// The number of arguments: the number of colons.
int Arity(const QByteArray& selector);
// The public invokable method `selector` names with its arity, taking QObject* arguments for
// actions; invalid when the object has none.
QMetaMethod Find(const QObject* object, const QByteArray& selector);
// The same, by class: whether instances of `meta` answer `selector`.
QMetaMethod FindInClass(const QMetaObject* meta, const QByteArray& selector);
bool RespondsTo(const QObject* object, const QByteArray& selector);
// Calls the action `selector` (one argument) with `sender`; false when the object does not
// respond to it.
bool PerformAction(QObject* object, const QByteArray& selector, QObject* sender);
} // namespace QVSelector
