#include "HIFramework/QVSelector.h"

#include <QMetaObject>
#include <QObject>

namespace QVSelector
{

QByteArray MethodName(const QByteArray& selector)
{
    const qsizetype colon = selector.indexOf(':');
    const QByteArray name = colon < 0 ? selector : selector.left(colon);
    // "delete:" cannot be a C++ method's name: its method carries a trailing underscore.
    return name == "delete" ? QByteArrayLiteral("delete_") : name;
}

int Arity(const QByteArray& selector)
{
    return int(selector.count(':'));
}

QMetaMethod Find(const QObject* object, const QByteArray& selector)
{
    return object ? FindInClass(object->metaObject(), selector) : QMetaMethod();
}

QMetaMethod FindInClass(const QMetaObject* meta, const QByteArray& selector)
{
    if (!meta || selector.isEmpty())
        return {};
    const QByteArray name = MethodName(selector);
    const int arity = Arity(selector);
    // Most derived first, so a subclass's declaration wins over its base class's.
    for (int i = meta->methodCount() - 1; i >= 0; --i)
    {
        const QMetaMethod method = meta->method(i);
        if (method.access() != QMetaMethod::Public || method.methodType() == QMetaMethod::Signal ||
            method.parameterCount() != arity || method.name() != name)
            continue;
        return method;
    }
    return {};
}

bool RespondsTo(const QObject* object, const QByteArray& selector)
{
    return Find(object, selector).isValid();
}

bool PerformAction(QObject* object, const QByteArray& selector, QObject* sender)
{
    const QMetaMethod method = Find(object, selector);
    if (!method.isValid() || method.parameterCount() != 1)
        return false;
    // The sender goes as the exact pointer type the method declares, so methods may take
    // QVMenuItem* or another QObject subclass.
    const QMetaType parameter = method.parameterMetaType(0);
    if (!(parameter.flags() & QMetaType::PointerToQObject))
        return false;
    if (sender && parameter.metaObject() && !sender->metaObject()->inherits(parameter.metaObject()))
        sender = nullptr;
    const QByteArray typeName = method.parameterTypeName(0);
    return method.invoke(object, Qt::DirectConnection, QGenericArgument(typeName.constData(), &sender));
}

} // namespace QVSelector
