#include "Platform/EngineEnvironment.h"

#include <clocale>
#include <cstdlib>
#include <mutex>

namespace Platform
{

namespace
{

std::mutex gEngineEnvironmentMutex;
uint64_t gGeneration = 0;

QProcessEnvironment& Map()
{
    static QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    return environment;
}

} // namespace

void PrepareProcessEnvironment()
{
    ::unsetenv("SHLVL");
    const char* lang = std::getenv("LANG");
    const char* all = std::getenv("LC_ALL");
    if ((!lang || !*lang) && (!all || !*all))
    {
        const char* locale = std::setlocale(LC_ALL, "en_US.UTF-8") ? "en_US.UTF-8" : "C.UTF-8";
        ::setenv("LC_ALL", locale, 1);
        ::setenv("LANG", locale, 1);
    }
    std::setlocale(LC_ALL, "");
}

std::optional<QString> EngineEnvironment::Value(const QString& name)
{
    std::lock_guard lock(gEngineEnvironmentMutex);
    if (!Map().contains(name))
        return std::nullopt;
    return Map().value(name);
}

bool EngineEnvironment::SetValue(const QString& name, const QString& value)
{
    // A name with "=" or NUL would corrupt the block handed to children.
    if (name.isEmpty() || name.contains(u'=') || name.contains(QChar(0)) || value.contains(QChar(0)))
        return false;
    std::lock_guard lock(gEngineEnvironmentMutex);
    Map().insert(name, value);
    ++gGeneration;
    return true;
}

void EngineEnvironment::Unset(const QString& name)
{
    std::lock_guard lock(gEngineEnvironmentMutex);
    Map().remove(name);
    ++gGeneration;
}

QProcessEnvironment EngineEnvironment::ProcessEnvironment()
{
    std::lock_guard lock(gEngineEnvironmentMutex);
    return Map();
}

uint64_t EngineEnvironment::Generation()
{
    std::lock_guard lock(gEngineEnvironmentMutex);
    return gGeneration;
}

} // namespace Platform
