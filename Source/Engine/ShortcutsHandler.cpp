#include "Engine/ShortcutsHandler.h"

#include <algorithm>
#include <map>

#include <QUuid>

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Framework/HExecutorInterface.h"
#include "Actions/Text/ASearchReplace.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "Engine/QVEngineBusService.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroSerializedObject.h"
#include "Platform/Clock.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
constexpr double kExecutionPollInterval = 0.05;

QString Text(const QVariantMap& intent, const char* key)
{
    return PlistString(intent.value(QString::fromLatin1(key))).value_or(QString());
}

// Missing booleans count as false; numbers stand in for booleans from clients without them.
bool Flag(const QVariantMap& intent, const char* key)
{
    const QVariant value = intent.value(QString::fromLatin1(key));
    if (const auto flag = PlistBool(value))
        return *flag;
    if (const auto number = PlistReal(value))
        return *number != 0;
    return false;
}

// Whose variables the request sees: the execution named by "instance", else globals only.
VariableInstanceInformation Scope(const QVariantMap& intent)
{
    const std::optional<QString> instance = PlistString(intent.value(QStringLiteral("instance")));
    return instance ? VariableInstanceInformation(*instance) : VariableInstanceInformation();
}

// The instance's scope for the evaluation, removed on every way out.
class FakeScope
{
public:
    explicit FakeScope(const VariableInstanceInformation& scope) { VariableInstanceInformation::StartFakeInstance(scope); }
    ~FakeScope() { VariableInstanceInformation::FinishFakeInstance(); }
    FakeScope(const FakeScope&) = delete;
    FakeScope& operator=(const FakeScope&) = delete;
};

QVariantMap MacroShortcutType(const MMacro& macro)
{
    return {{QStringLiteral("identifier"), macro.GetUID()}, {QStringLiteral("displayString"), macro.GetName()}};
}

// The macro's identifier, given as a macro value or as its text.
QString MacroIdentifier(const QVariantMap& intent)
{
    const QVariant macro = intent.value(QStringLiteral("macro"));
    if (const auto value = PlistDictionary(macro))
        return PlistString(value->value(QStringLiteral("identifier"))).value_or(QString());
    return PlistString(macro).value_or(QString());
}

class QVRGetActiveMacrosIntentHandler : public ShortcutsHandler
{
public:
    void Handle(const QVariantMap&, Completion completion) override
    {
        const MMacroDomain* domain = MMacroDomain::Get();
        std::vector<MMacro*> macros = domain ? domain->GetUnorderedAvailableMacroVectorCopy() : std::vector<MMacro*>();
        std::sort(macros.begin(), macros.end(),
                  [](const MMacro* a, const MMacro* b) { return MMacro::CompareAlphabetically(a, b) < 0; });
        QVariantList list;
        for (const MMacro* macro : macros)
            list.append(MacroShortcutType(*macro));
        completion(kSuccess, {{QStringLiteral("macros"), list}});
    }
};

class QVRGetMacroIntentHandler : public ShortcutsHandler
{
public:
    void Handle(const QVariantMap& intent, Completion completion) override
    {
        MMacro* macro = MMacroSerializedObject::FindMacroByUID(MacroIdentifier(intent));
        if (!macro)
        {
            completion(kFailure, {});
            return;
        }
        Found(*macro);
        completion(kSuccess, {{QStringLiteral("macro"), intent.value(QStringLiteral("macro"))}});
    }

protected:
    virtual void Found(MMacro&) {}
};

class QVREditMacroIntentHandler : public QVRGetMacroIntentHandler
{
protected:
    void Found(MMacro& macro) override { macro.Edit(); }
};

class QVRExecuteMacroIntentHandler : public ShortcutsHandler
{
public:
    void Handle(const QVariantMap& intent, Completion completion) override
    {
        int count = 0;
        MMacro* macro = nullptr;
        MMacroDomain::FindRegisteredMacro(MacroIdentifier(intent), count, macro);
        if (count != 1 || !macro)
        {
            completion(kFailure, {});
            return;
        }
        const QUuid trackingID = QUuid::createUuid();
        macro->DoActionList(kDisplayInList, QStringLiteral("Shortcut"), qvr::localized(QStringLiteral("TriggerByShortcut")),
                            Text(intent, "parameter"), trackingID);
        if (Flag(intent, "asynchronous"))
        {
            completion(kSuccess, {});
            return;
        }
        Poll(trackingID, std::move(completion));
    }

private:
    // Checks on the main loop, never blocking it, until the execution has ended.
    static void Poll(const QUuid& trackingID, Completion completion)
    {
        Platform::Clock::Get().After(kExecutionPollInterval, [trackingID, completion = std::move(completion)]() mutable {
            if (HExecuteActionListManager::IsExecuting(trackingID))
            {
                Poll(trackingID, std::move(completion));
                return;
            }
            completion(kSuccess, {{QStringLiteral("result"),
                                   HExecuteActionListManager::GetExecutionResult(trackingID).value_or(QString())}});
        });
    }
};

class QVRGetVariableIntentHandler : public ShortcutsHandler
{
public:
    void Handle(const QVariantMap& intent, Completion completion) override
    {
        const QString name = Text(intent, "variable");
        if (name.isEmpty())
        {
            completion(kFailure, {});
            return;
        }
        const std::optional<QString> valid = QVVariables::ValidVariable(name);
        completion(kSuccess, {{QStringLiteral("variable"), name},
                              {QStringLiteral("value"),
                               valid ? QVVariables::GetConcealPassword(Scope(intent), *valid) : QString()}});
    }
};

class QVRSetVariableIntentHandler : public ShortcutsHandler
{
public:
    void Handle(const QVariantMap& intent, Completion completion) override
    {
        const QString name = Text(intent, "variable");
        if (name.isEmpty())
        {
            completion(kFailure, {});
            return;
        }
        const QString value = Text(intent, "value");
        const QVariantMap fields{{QStringLiteral("variable"), name}, {QStringLiteral("value"), value}};
        const std::optional<QString> valid = QVVariables::ValidVariable(name);
        // Answered once the store has the value, so a following read sees it.
        if (valid && QVVariables::Set(Scope(intent), *valid, value, QVVariables::kFromEngineAppleScript,
                                      [completion, fields](bool) { completion(kSuccess, fields); }))
            return;
        completion(kSuccess, fields);
    }
};

class QVRCalculateIntentHandler : public ShortcutsHandler
{
public:
    void Handle(const QVariantMap& intent, Completion completion) override
    {
        const QString calculation = Text(intent, "calculation");
        if (calculation.isEmpty())
        {
            completion(kFailure, {});
            return;
        }
        std::optional<QString> result;
        {
            FakeScope scope(Scope(intent));
            CalculateError error;
            result = Calculate::Calculate(calculation, &error);
        }
        if (result)
            completion(kSuccess, {{QStringLiteral("result"), *result}});
        else
            completion(kFailure, {});
    }
};

class QVRProcessTokensIntentHandler : public ShortcutsHandler
{
public:
    void Handle(const QVariantMap& intent, Completion completion) override
    {
        QString result;
        {
            FakeScope scope(Scope(intent));
            // Asked for from outside the engine: passwords stay concealed.
            result = TokenText::GetResult(Text(intent, "tokens"), {.conceal = kYes});
        }
        completion(kSuccess, {{QStringLiteral("result"), result}});
    }
};

// The source (its tokens expanded first when asked) and the search flags.
struct Search
{
    QString source;
    QString search;
    bool regex;
    bool caseSensitive;
    bool processTokens;
};

Search ReadSearch(const QVariantMap& intent)
{
    Search search{Text(intent, "source"), Text(intent, "search"), Flag(intent, "regex"), Flag(intent, "casesensitive"),
                  Flag(intent, "processtokens")};
    if (search.processTokens)
        search.source = TokenText::GetResult(search.source, {.conceal = kYes});
    return search;
}

class QVRSearchIntentHandler : public ShortcutsHandler
{
public:
    void Handle(const QVariantMap& intent, Completion completion) override
    {
        QVResult<QString> once = QString();
        QVResult<QString> twice = QString();
        {
            FakeScope scope(Scope(intent));
            const Search search = ReadSearch(intent);
            // Each match grows the text by one more character with "xx" than with "x".
            once = ASearchReplace::SearchAndReplaceForAppleScript(search.source, search.search, QStringLiteral("x"),
                                                                  search.regex, search.caseSensitive,
                                                                  search.processTokens, false, false);
            twice = ASearchReplace::SearchAndReplaceForAppleScript(search.source, search.search, QStringLiteral("xx"),
                                                                   search.regex, search.caseSensitive,
                                                                   search.processTokens, false, false);
        }
        if (!once || !twice)
        {
            completion(kFailure, {});
            return;
        }
        completion(kSuccess, {{QStringLiteral("result"), qint64(twice->size() - once->size())}});
    }
};

class QVRSearchAndReplaceIntentHandler : public ShortcutsHandler
{
public:
    void Handle(const QVariantMap& intent, Completion completion) override
    {
        QVResult<QString> result = QString();
        {
            FakeScope scope(Scope(intent));
            const Search search = ReadSearch(intent);
            result = ASearchReplace::SearchAndReplaceForAppleScript(
                search.source, search.search, Text(intent, "replace"), search.regex, search.caseSensitive,
                search.processTokens, Flag(intent, "onlyfirst"), Flag(intent, "onlylast"));
        }
        if (!result)
        {
            completion(kFailure, {});
            return;
        }
        completion(kSuccess, {{QStringLiteral("result"), *result}});
    }
};

template <typename Handler> std::unique_ptr<ShortcutsHandler> Make()
{
    return std::make_unique<Handler>();
}

const std::map<QString, std::unique_ptr<ShortcutsHandler> (*)()>& Handlers()
{
    static const std::map<QString, std::unique_ptr<ShortcutsHandler> (*)()> handlers{
        {QStringLiteral("QVRGetActiveMacrosIntentHandler"), Make<QVRGetActiveMacrosIntentHandler>},
        {QStringLiteral("QVRGetMacroIntentHandler"), Make<QVRGetMacroIntentHandler>},
        {QStringLiteral("QVREditMacroIntentHandler"), Make<QVREditMacroIntentHandler>},
        {QStringLiteral("QVRExecuteMacroIntentHandler"), Make<QVRExecuteMacroIntentHandler>},
        {QStringLiteral("QVRGetVariableIntentHandler"), Make<QVRGetVariableIntentHandler>},
        {QStringLiteral("QVRSetVariableIntentHandler"), Make<QVRSetVariableIntentHandler>},
        {QStringLiteral("QVRCalculateIntentHandler"), Make<QVRCalculateIntentHandler>},
        {QStringLiteral("QVRProcessTokensIntentHandler"), Make<QVRProcessTokensIntentHandler>},
        {QStringLiteral("QVRSearchIntentHandler"), Make<QVRSearchIntentHandler>},
        {QStringLiteral("QVRSearchAndReplaceIntentHandler"), Make<QVRSearchAndReplaceIntentHandler>},
    };
    return handlers;
}
} // namespace

std::unique_ptr<ShortcutsHandler> ShortcutsHandler::HandlerForIntent(const QString& intentClass)
{
    const auto found = Handlers().find(intentClass + QStringLiteral("Handler"));
    return found == Handlers().end() ? nullptr : found->second();
}

void ShortcutsHandler::HandleIntent(const QVariantMap& arguments, const QVBusReply& reply)
{
    const QString intentClass = PlistString(arguments.value(kBusDirectKey)).value_or(QString());
    QVLog("AppleScript", "HandleIntent %@", intentClass);
    std::shared_ptr<ShortcutsHandler> handler = HandlerForIntent(intentClass);
    if (!handler)
    {
        reply.Fail(-1708, QVFormat("no handler for the intent “%@”", intentClass));
        return;
    }
    QVariantMap intent = arguments;
    intent.remove(kBusDirectKey);
    // The handler lives until it has answered.
    handler->Handle(intent, [handler, reply](int code, const QVariantMap& fields) {
        QVariantMap response = fields;
        response.insert(QStringLiteral("code"), qint64(code));
        reply.Return(response);
    });
}
