#include "Actions/Sources/VariableContainer.h"

#include <QHash>

#include "Platform/Platform.h"
#include "Utility/Collections/CaseInsensitiveMutableSet.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
// Lower-cased name -> spelling -> count. Editor build, main thread.
QHash<QString, QHash<QString, int>>& InUse()
{
    static QHash<QString, QHash<QString, int>> inUse;
    return inUse;
}
} // namespace

VariableContainer::VariableContainer(const QString& name) : mRef(name.isNull() ? QString("") : name)
{
    Use(mRef);
}

VariableContainer::VariableContainer(const VariableContainer& other) : mRef(other.mRef)
{
    Use(mRef);
}

VariableContainer::VariableContainer(VariableContainer&& other) noexcept : mRef(other.mRef)
{
    Use(mRef);
}

VariableContainer& VariableContainer::operator=(const VariableContainer& other)
{
    if (this != &other)
    {
        Unuse(mRef);
        mRef = other.mRef;
        Use(mRef);
    }
    return *this;
}

VariableContainer& VariableContainer::operator=(VariableContainer&& other) noexcept
{
    return *this = static_cast<const VariableContainer&>(other);
}

VariableContainer& VariableContainer::operator=(const QString& name)
{
    // The editor's count follows every name a container holds, however it came to hold it.
    QString next = name.isNull() ? QString("") : name;
    Use(next);
    Unuse(mRef);
    mRef = std::move(next);
    return *this;
}

VariableContainer::~VariableContainer()
{
    Unuse(mRef);
}

void VariableContainer::SaveToDictionary(QVariantMap& dictionary, const QString& key) const
{
    QVAssertMessage(!mRef.isNull(), "mRef");
    dictionary.insert(key, mRef.isNull() ? QString("") : mRef);
}

void VariableContainer::LoadFromDictionary(const QVariantMap& dictionary, const QString& key,
                                           const QString& defaultName)
{
    *this = VariableContainer(PlistString(dictionary.value(key)).value_or(defaultName));
}

void VariableContainer::Use(const QString& name)
{
    if (!Platform::IsEditorBuild() || name.isEmpty())
        return;
    ++InUse()[name.toLower()][name];
}

void VariableContainer::Unuse(const QString& name)
{
    if (!Platform::IsEditorBuild() || name.isEmpty())
        return;
    auto entry = InUse().find(name.toLower());
    const bool known = entry != InUse().end() && entry->contains(name);
    QVAssertMessage(known, "[current containsObject:(NSString*)variable]");
    if (!known)
        return;
    if (--(*entry)[name] == 0)
        entry->remove(name);
    if (entry->isEmpty())
        InUse().erase(entry);
}

QStringList VariableContainer::SpellingsInUse(const QString& name)
{
    QStringList spellings = InUse().value(name.toLower()).keys();
    spellings.sort();
    return spellings;
}

void VariableContainer::UpdateToDefaultValues(bool reset)
{
    if (!reset && !mRef.isEmpty() && mRef != QLatin1String("Variable") && mRef != QLatin1String("VarName"))
        return;
    *this = VariableContainer(QVVariables::LastSelected());
}

QString VariableContainer::DefaultName(const QString& name, bool reset)
{
    VariableContainer variable(name);
    variable.UpdateToDefaultValues(reset);
    return variable.GetName();
}

void VariableContainer::AddList(CaseInsensitiveMutableSet& set, QVVariables::IncludeLocalVariables includeLocal)
{
    const bool withLocal = includeLocal == QVVariables::IncludeLocalVariables::Yes;
    for (auto name = InUse().cbegin(); name != InUse().cend(); ++name)
    {
        if (!QVVariables::ValidVariable(name.key()))
            continue;
        if (!withLocal && (QVVariables::IsLocalVariable(name.key()) || QVVariables::IsInstanceVariable(name.key())))
            continue;
        QString best;
        int bestCount = 0;
        for (auto spelling = name->cbegin(); spelling != name->cend(); ++spelling)
        {
            // Strictly greater: on a tie the spelling met first stays.
            if (spelling.value() > bestCount)
            {
                best = spelling.key();
                bestCount = spelling.value();
            }
        }
        if (bestCount > 0)
            set.addObject(best);
    }
}
