#include "Platform/EngineEnvironment.h"

#include <mutex>

namespace Platform
{

namespace
{

std::mutex gMutex;

QProcessEnvironment& Map()
{
    static QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    return environment;
}

} // namespace

std::optional<QString> EngineEnvironment::Value(const QString& name)
{
    std::lock_guard lock(gMutex);
    if (!Map().contains(name))
        return std::nullopt;
    return Map().value(name);
}

bool EngineEnvironment::SetValue(const QString& name, const QString& value)
{
    // A name with "=" or NUL would corrupt the block handed to children.
    if (name.isEmpty() || name.contains(u'=') || name.contains(QChar(0)) || value.contains(QChar(0)))
        return false;
    std::lock_guard lock(gMutex);
    Map().insert(name, value);
    return true;
}

void EngineEnvironment::Unset(const QString& name)
{
    std::lock_guard lock(gMutex);
    Map().remove(name);
}

QProcessEnvironment EngineEnvironment::ProcessEnvironment()
{
    std::lock_guard lock(gMutex);
    return Map();
}

} // namespace Platform
