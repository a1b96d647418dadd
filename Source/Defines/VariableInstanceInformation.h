// The scope every variable access carries: the execution group (which owns Instance
// variables) and the macro instance (which owns Local variables), either of which may be
// missing.
#pragma once

#include <functional>

#include <QString>
#include <QUuid>

class VariableInstanceInformation
{
public:
    constexpr VariableInstanceInformation() noexcept = default;
    VariableInstanceInformation(const QUuid& executionGroup, const QUuid& macroInstance) noexcept
        : mExecutionGroup(executionGroup), mMacroInstance(macroInstance)
    {
    }
    // Rebuilds a scope from its text form ("GROUP:INSTANCE", "=" for a missing part). Anything
    // but exactly two colon-separated parts gives the null scope; a part that is not a UUID
    // gives a missing part.
    explicit VariableInstanceInformation(const QString& text);

    // The null scope: no execution group, no macro instance.
    static const VariableInstanceInformation kNullInstance;

    // The fake scope while one is installed, else the scope of the action list executing now
    // on the main thread (through the executor's hook), else the null scope. Main thread.
    static VariableInstanceInformation FromCurrent();
    // Installs `scope` as the fake scope for work done outside the executor on its behalf
    // (scripting commands, intents, script bridges); FinishFakeInstance removes it.
    static void StartFakeInstance(const VariableInstanceInformation& scope);
    static void FinishFakeInstance();

    // How FromCurrent reads the executing scope; bound by the executor. Unbound, nothing
    // executes and the scope is null.
    static void SetCurrentExecutionHook(std::function<VariableInstanceInformation()> hook);

    // "GROUP:INSTANCE" with upper-case UUID texts, "=" for a missing part.
    QString Export() const;

    // The execution group (null when missing).
    const QUuid& GetThisExecutionInstance() const { return mExecutionGroup; }
    // The macro instance (null when missing).
    const QUuid& GetThisExecutionMacro() const { return mMacroInstance; }
    bool HasExecutionGroup() const { return !mExecutionGroup.isNull(); }
    bool HasMacroInstance() const { return !mMacroInstance.isNull(); }
    bool IsNull() const { return mExecutionGroup.isNull() && mMacroInstance.isNull(); }

    bool operator==(const VariableInstanceInformation& other) const = default;

private:
    QUuid mExecutionGroup;
    QUuid mMacroInstance;
};

inline constexpr VariableInstanceInformation VariableInstanceInformation::kNullInstance{};
