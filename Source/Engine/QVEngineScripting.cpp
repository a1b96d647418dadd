#include "Engine/QVEngineScripting.h"

#include <limits>
#include <map>
#include <memory>

#include "Actions/Scripts/APlugIn.h"
#include "Actions/Text/ASearchReplace.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "Engine/QVASDictionary.h"
#include "Engine/QVASVariable.h"
#include "Engine/QVEngineBusService.h"
#include "Engine/QVEngineDoScript.h"
#include "Engine/QVEngineURLScheme.h"
#include "Engine/KeyboardTriggerSuspension.h"
#include "Engine/ShortcutsHandler.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Platform/Clock.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVCaseFolding.h"
#include "Utility/Tokens/QVDictionary.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

#include <QUrl>

namespace
{
// What the element methods remember between calls of one script.
struct ElementState
{
    std::optional<std::vector<QVASVariable>> lastVariables;
    std::optional<QString> lastMadeVariable;
    std::optional<std::vector<QVASDictionary>> lastDictionaries;
    std::optional<QVASDictionary> lastMadeDictionary;
    uint64_t madeDictionarySerial = 0;
    // The dictionaries whose keys a script has read, by folded name: each keeps the key list
    // its last read answered, which its deletions by index refer to.
    std::map<QString, std::shared_ptr<QVASDictionary>> keyedDictionaries;
};

ElementState& State()
{
    static ElementState state;
    return state;
}

std::optional<QString> Text(const QVariantMap& arguments, const QString& key)
{
    return PlistString(arguments.value(key));
}

// Booleans may arrive as numbers from bus clients that have no boolean type at hand.
bool Flag(const QVariantMap& arguments, const QString& key, bool fallback = false)
{
    const QVariant value = arguments.value(key);
    if (const auto flag = PlistBool(value))
        return *flag;
    if (const auto number = PlistReal(value))
        return *number != 0;
    return fallback;
}

std::optional<qint64> Integer(const QVariantMap& arguments, const QString& key)
{
    const QVariant value = arguments.value(key);
    if (const auto number = PlistInteger(value))
        return number;
    if (value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::ULongLong)
        return qint64(value.toULongLong());
    return std::nullopt;
}

// "GROUP:INSTANCE" names an execution's variables; anything else means global variables only.
VariableInstanceInformation Scope(const QVariantMap& arguments)
{
    const std::optional<QString> instance = Text(arguments, QStringLiteral("instance"));
    return instance ? VariableInstanceInformation(*instance) : VariableInstanceInformation();
}

// Work done on behalf of an execution sees that execution's variables.
class FakeScope
{
public:
    explicit FakeScope(const VariableInstanceInformation& scope) { VariableInstanceInformation::StartFakeInstance(scope); }
    ~FakeScope() { VariableInstanceInformation::FinishFakeInstance(); }
    FakeScope(const FakeScope&) = delete;
    FakeScope& operator=(const FakeScope&) = delete;
};

const QString kMissingParameter = QStringLiteral("missing parameter");

// The source and search text of the search commands, or the error they answer.
struct SearchArguments
{
    QString source;
    QString search;
    bool regex;
    bool caseSensitive;
    bool process;
};

std::optional<SearchArguments> ReadSearchArguments(const QVariantMap& arguments, const QVBusReply& reply)
{
    const std::optional<QString> source = Text(arguments, kBusDirectKey);
    if (!source)
    {
        reply.Fail(-43, QStringLiteral("missing parameter source"));
        return std::nullopt;
    }
    const std::optional<QString> search = Text(arguments, QStringLiteral("for"));
    if (!search)
    {
        reply.Fail(-43, QStringLiteral("missing parameter search for"));
        return std::nullopt;
    }
    SearchArguments result{*source, *search, Flag(arguments, QStringLiteral("regex")),
                           Flag(arguments, QStringLiteral("case")), Flag(arguments, QStringLiteral("process"))};
    // Concealed as every expansion asked for from outside the engine is.
    if (result.process)
        result.source = TokenText::GetResult(result.source, {.conceal = kYes});
    return result;
}

// The number of matches that replacing every match (with "x") finds, in one pass: a search the
// time limit ends is paid for once, and answers its failure.
QVResult<qint64> CountMatches(const SearchArguments& search)
{
    qsizetype count = 0;
    // At most the source's length: no bound needed.
    const QVResult<QString> replaced = ASearchReplace::SearchAndReplaceForAppleScript(
        search.source, search.search, QStringLiteral("x"), search.regex, search.caseSensitive, search.process, false,
        false, std::numeric_limits<qsizetype>::max(), &count);
    if (!replaced)
        return QVFailure(replaced.error());
    return qint64(count);
}

void ReplyCount(const QVariantMap& arguments, const QVBusReply& reply, bool found)
{
    const std::optional<SearchArguments> search = ReadSearchArguments(arguments, reply);
    if (!search)
        return;
    const QVResult<qint64> count = CountMatches(*search);
    if (!count)
        reply.Fail(-1, count.error());
    else if (found)
        reply.Return(*count != 0);
    else
        reply.Return(QVariant::fromValue(quint64(*count)));
}

std::optional<qint64> IndexArgument(const QVariantMap& arguments)
{
    return Integer(arguments, kBusDirectKey);
}

struct DeleteErrors
{
    int number;
    QString indexTooLarge;
    QString notListed;
    // The failure of a deletion that did not reach the store, with the element's name.
    const char* notWritten;
};

// Deletes by index into the array a script read last; any deletion makes it stale, so it is
// forgotten either way. `remove` (element, completion) calls the completion once its writes
// have run, with whether all of them succeeded; the caller is answered only then, so that a
// deletion it is told of survives the engine being killed.
template <typename Element, typename Remove>
void DeleteAtIndex(std::optional<std::vector<Element>>& listed, const QVariantMap& arguments, const QVBusReply& reply,
                   const char* logName, Remove remove, const DeleteErrors& errors)
{
    const qint64 index = IndexArgument(arguments).value_or(-1);
    QVLog("AppleScript", "%s %d", logName, int(index));
    std::optional<std::vector<Element>> elements;
    elements.swap(listed);
    if (!elements || index < 0 || index >= qint64(elements->size()))
    {
        reply.Fail(errors.number, elements ? errors.indexTooLarge : errors.notListed);
        return;
    }
    const Element& element = (*elements)[size_t(index)];
    QVLog("AppleScript", "%s %@", logName, element.name());
    remove(element, [reply, number = errors.number, failure = QVFormat(errors.notWritten, element.name())](bool written) {
        if (written)
            reply.Return(QVariant());
        else
            reply.Fail(number, failure);
    });
}

void AddMethod(const char* name, void (*handler)(const QVariantMap&, const QVBusReply&))
{
    QVEngineBusService::AddMethod(QString::fromLatin1(name), handler);
}
} // namespace

void QVEngineScripting::RegisterMethods()
{
    AddMethod("GetHotKeys", handleGetHotKeys);
    AddMethod("GetMacros", handleGetMacros);
    AddMethod("Reload", handleReload);
    AddMethod("GetVariable", handleGetVariable);
    AddMethod("SetVariable", handleSetVariable);
    AddMethod("PlaySound", handlePlaySound);
    AddMethod("Executing", handleExecuting);
    AddMethod("Calculate", handleCalculate);
    AddMethod("ProcessTokens", handleProcessTokens);
    AddMethod("SearchReplace", handleSearchReplace);
    AddMethod("CountFound", handleCountFound);
    AddMethod("Found", handleFound);
    AddMethod("ListVariables", handleListVariables);
    AddMethod("MakeVariable", handleMakeVariable);
    AddMethod("DeleteVariableAtIndex", handleDeleteVariableAtIndex);
    AddMethod("ListDictionaries", handleListDictionaries);
    AddMethod("MakeDictionary", handleMakeDictionary);
    AddMethod("DeleteDictionaryAtIndex", handleDeleteDictionaryAtIndex);
    AddMethod("ListDictionaryKeys", handleListDictionaryKeys);
    AddMethod("MakeDictionaryKey", handleMakeDictionaryKey);
    AddMethod("DeleteDictionaryKeyAtIndex", handleDeleteDictionaryKeyAtIndex);
    AddMethod("GetDictionaryValue", handleGetDictionaryValue);
    AddMethod("SetDictionaryValue", handleSetDictionaryValue);
    AddMethod("DoScript", QVEngineDoScript::performDefaultImplementation);
    QVEngineBusService::AddMethodTakingText(QStringLiteral("HandleIntent"), ShortcutsHandler::HandleIntent);
    AddMethod("OpenURL", QVEngineURLScheme::handleGetURL);
    AddMethod("OpenFile", QVEngineURLScheme::handleOpenFile);
    AddMethod("SuspendKeyboardTriggers", KeyboardTriggerSuspension::handleSuspendKeyboardTriggers);
}

namespace
{
// An XML property list, as text or as raw bytes.
void ReturnMacroList(const char* command, const QVariantList& list, bool asString, const QVBusReply& reply)
{
    // A text XML cannot hold (a NUL or another control character, in a name or a trigger)
    // would fail the whole list: every macro is listed, with such characters shown as U+FFFD.
    qsizetype replaced = 0;
    const QVariant listed = PlistWithTextsForXML(list, &replaced);
    if (replaced > 0)
        QVLog("always", "%s: %ld characters an XML property list cannot hold are listed as U+FFFD", command,
              long(replaced));
    const QVResult<QByteArray> xml = PlistToData(listed, PlistFormat::XML);
    if (!xml)
        reply.Fail(-1, xml.error());
    else if (asString)
        reply.Return(QString::fromUtf8(*xml));
    else
        reply.Return(*xml);
}
} // namespace

void QVEngineScripting::handleGetHotKeys(const QVariantMap& arguments, const QVBusReply& reply)
{
    const MMacroDomain* domain = MMacroDomain::Get();
    const MacroCopyListKinds kind = Flag(arguments, QStringLiteral("getall")) ? kMacroCopyListAllNameUID
                                                                             : kMacroCopyListAllCommandKeysAndTypedString;
    ReturnMacroList("GetHotKeys", domain ? domain->CreateAvailableMacroList(kind) : QVariantList(),
                    Flag(arguments, QStringLiteral("asstring")), reply);
}

void QVEngineScripting::handleGetMacros(const QVariantMap& arguments, const QVBusReply& reply)
{
    const MMacroDomain* domain = MMacroDomain::Get();
    ReturnMacroList("GetMacros", domain ? domain->CreateAllMacroList() : QVariantList(),
                    Flag(arguments, QStringLiteral("asstring")), reply);
}

void QVEngineScripting::handleReload(const QVariantMap&, const QVBusReply& reply)
{
    // Edited plug-in descriptions and icons take effect with the reload.
    APlugIn::ClearCache();
    MMacroPreferenceFile::LoadOrReloadAllMacros();
    reply.Return(QVariant());
}

void QVEngineScripting::handleGetVariable(const QVariantMap& arguments, const QVBusReply& reply)
{
    const std::optional<QString> name = Text(arguments, kBusDirectKey);
    const std::optional<QString> valid = name ? QVVariables::ValidVariable(*name) : std::nullopt;
    reply.Return(valid ? QVVariables::GetConcealPassword(Scope(arguments), *valid) : QString());
}

void QVEngineScripting::handleSetVariable(const QVariantMap& arguments, const QVBusReply& reply)
{
    const std::optional<QString> name = Text(arguments, kBusDirectKey);
    const std::optional<QString> valid = name ? QVVariables::ValidVariable(*name) : std::nullopt;
    const std::optional<QString> value = Text(arguments, QStringLiteral("to"));
    // Answered once the value is on disk, so that a caller told "done" can rely on it.
    if (valid && value &&
        QVVariables::Set(Scope(arguments), *valid, *value, QVVariables::kFromEngineAppleScript,
                         [reply](bool) { reply.Return(QVariant()); }))
        return;
    reply.Return(QVariant());
}

void QVEngineScripting::handlePlaySound(const QVariantMap& arguments, const QVBusReply& reply)
{
    std::optional<QString> path = Text(arguments, kBusDirectKey);
    if (!path)
    {
        reply.Fail(-43, kMissingParameter);
        return;
    }
    if (path->startsWith(QLatin1String("file:")))
        path = QUrl(*path).toLocalFile();
    QVariantMap action{{QStringLiteral("MacroActionType"), QStringLiteral("PlaySound")},
                       {QStringLiteral("Path"), *path},
                       {QStringLiteral("DeviceID"), Flag(arguments, QStringLiteral("soundeffect"), true)
                                                        ? QStringLiteral("SOUNDEFFECTS")
                                                        : QStringLiteral("DEFAULT")}};
    const qint64 volume = Integer(arguments, QStringLiteral("volume")).value_or(100);
    if (volume != 100 && volume >= 0 && volume <= 0xFFFFFFFFLL)
        action.insert(QStringLiteral("Volume"), volume);
    try
    {
        const HActionList list(QVariantList{action});
        const QString hide = QStringLiteral("Hide");
        HExecuteActionListManager::PrivateExecute(kDisplayHidden, hide, hide, QStringLiteral(""), hide, list, QUuid());
    }
    catch (const XException& exception)
    {
        exception.Log(QStringLiteral("handlePlaySound"));
    }
    reply.Return(QVariant());
}

void QVEngineScripting::handleExecuting(const QVariantMap&, const QVBusReply& reply)
{
    reply.Return(HExecuteActionListManager::IsExecuting());
}

void QVEngineScripting::handleCalculate(const QVariantMap& arguments, const QVBusReply& reply)
{
    const std::optional<QString> expression = Text(arguments, kBusDirectKey);
    if (!expression || expression->isEmpty())
    {
        reply.Fail(-43, kMissingParameter);
        return;
    }
    CalculateError error;
    std::optional<QString> result;
    {
        const FakeScope scope(Scope(arguments));
        result = Calculate::Calculate(*expression, &error);
    }
    if (!result)
    {
        reply.Fail(-1, QVFormat("Error in expression at character %ld (error state %d)", long(error.position),
                                int(error.type)));
        return;
    }
    reply.Return(*result);
}

void QVEngineScripting::handleProcessTokens(const QVariantMap& arguments, const QVBusReply& reply)
{
    const std::optional<QString> text = Text(arguments, kBusDirectKey);
    if (!text)
    {
        reply.Fail(-43, kMissingParameter);
        return;
    }
    const FakeScope scope(Scope(arguments));
    reply.Return(TokenText::GetResult(*text, {.conceal = kYes}));
}

void QVEngineScripting::handleSearchReplace(const QVariantMap& arguments, const QVBusReply& reply)
{
    // The replacement's absence is reported after the source's and the search text's.
    const bool hasReplacement = Text(arguments, QStringLiteral("replace")).has_value();
    if (Text(arguments, kBusDirectKey) && Text(arguments, QStringLiteral("for")) && !hasReplacement)
    {
        reply.Fail(-43, QStringLiteral("missing parameter replace"));
        return;
    }
    const std::optional<SearchArguments> search = ReadSearchArguments(arguments, reply);
    if (!search)
        return;
    const QVResult<QString> result = ASearchReplace::SearchAndReplaceForAppleScript(
        search->source, search->search, *Text(arguments, QStringLiteral("replace")), search->regex,
        search->caseSensitive, search->process, Flag(arguments, QStringLiteral("first")),
        Flag(arguments, QStringLiteral("last")));
    if (!result)
        reply.Fail(-1, result.error());
    else
        reply.Return(*result);
}

void QVEngineScripting::handleCountFound(const QVariantMap& arguments, const QVBusReply& reply)
{
    ReplyCount(arguments, reply, false);
}

void QVEngineScripting::handleFound(const QVariantMap& arguments, const QVBusReply& reply)
{
    ReplyCount(arguments, reply, true);
}

// ---- Variables element

void QVEngineScripting::handleListVariables(const QVariantMap&, const QVBusReply& reply)
{
    QVLog("AppleScript", "%@", QStringLiteral("return app's variables"));
    ElementState& state = State();
    std::vector<QVASVariable> variables;
    for (const QString& name : QVVariables::List(QVVariables::kNullInstance, QVVariables::IncludeLocalVariables::No))
    {
        variables.emplace_back(name, QVVariables::GetConcealPassword(QVVariables::kNullInstance, name));
        variables.back().setNameContainer(nullptr, QStringLiteral("variables"));
    }
    if (state.lastMadeVariable && QVVariables::ValidVariable(*state.lastMadeVariable))
    {
        const bool listed = std::any_of(variables.begin(), variables.end(), [&](const QVASVariable& variable) {
            return QVLocalizedStandardCompare(variable.name(), *state.lastMadeVariable) == 0;
        });
        if (!listed)
            variables.emplace_back(*state.lastMadeVariable, QString());
    }
    state.lastVariables = variables;
    QVariantList result;
    for (const QVASVariable& variable : variables)
        result.append(QVariantMap{{QStringLiteral("name"), variable.name()}, {QStringLiteral("value"), variable.value()}});
    reply.Return(result);
}

void QVEngineScripting::handleMakeVariable(const QVariantMap& arguments, const QVBusReply& reply)
{
    ElementState& state = State();
    state.lastVariables.reset();
    QVASVariable variable(Text(arguments, QStringLiteral("name")).value_or(QString()),
                          Text(arguments, QStringLiteral("value")));
    QVLog("AppleScript", "inserting variable %@ into variables", variable.name());
    const std::optional<QString> name = QVVariables::ValidVariable(variable.name());
    if (!name)
    {
        reply.Fail(-2710, QStringLiteral("invalid variable name"));
        return;
    }
    state.lastMadeVariable = *name;
    // A variable made without a value keeps the one it has: writing back its concealed
    // reading would replace a password with the text shown in its place.
    const bool given = variable.hasValue();
    variable.readInitialVariableValue();
    const QString stored = QVVariables::GetConcealPassword(QVVariables::kNullInstance, *name);
    if (variable.value() != stored)
        QVLog("AppleScript", "******* ASSIGN VARIABLE insertInVariables %@ value %@", *name,
              QVVariables::IsPasswordVariable(*name) ? QVVariables::kPasswordNotVisibleValue : variable.value());
    if (given && QVVariables::Set(QVVariables::kNullInstance, *name, variable.value(), QVVariables::kFromEngineAppleScript,
                                  [reply, made = *name](bool) { reply.Return(made); }))
        return;
    reply.Return(*name);
}

void QVEngineScripting::handleDeleteVariableAtIndex(const QVariantMap& arguments, const QVBusReply& reply)
{
    DeleteAtIndex(State().lastVariables, arguments, reply, "removeFromVariablesAtIndex",
                  [](const QVASVariable& variable, const QVVariables::WriteCompletion& done) {
                      if (!QVVariables::Remove(QVVariables::kNullInstance, variable.name(),
                                               QVVariables::kFromEngineAppleScript, done))
                          done(false);
                  },
                  {-10006, QStringLiteral("variables index too large, which should never happen"),
                   QStringLiteral("variables delete requested but not cached array of variables, help!"),
                   "Could not delete the variable “%@”"});
}

// ---- Dictionaries element

void QVEngineScripting::handleListDictionaries(const QVariantMap&, const QVBusReply& reply)
{
    QVLog("AppleScript", "%@", QStringLiteral("return app's dictionaries"));
    ElementState& state = State();
    std::vector<QVASDictionary> dictionaries;
    for (const QString& name : QVDictionary::Dictionaries())
        dictionaries.emplace_back(name);
    if (state.lastMadeDictionary)
    {
        const QString& made = state.lastMadeDictionary->name();
        const bool listed = std::any_of(dictionaries.begin(), dictionaries.end(), [&](const QVASDictionary& dictionary) {
            return qvr::qvr_caseInsensitiveIsEqualToString(dictionary.name(), made);
        });
        if (!listed)
        {
            QVLog("AppleScript", "%@", QStringLiteral("dictionaries include newly made dictionary"));
            dictionaries.push_back(*state.lastMadeDictionary);
        }
    }
    state.lastDictionaries = dictionaries;
    QVariantList result;
    for (const QVASDictionary& dictionary : dictionaries)
        result.append(QVariantMap{{QStringLiteral("name"), dictionary.name()}});
    reply.Return(result);
}

void QVEngineScripting::handleMakeDictionary(const QVariantMap& arguments, const QVBusReply& reply)
{
    ElementState& state = State();
    state.lastDictionaries.reset();
    const QString requested = Text(arguments, QStringLiteral("name")).value_or(QString());
    QVLog("AppleScript", "inserting dictionaries %@", requested);
    // Only a name a dictionary can be stored under is listed.
    const std::optional<QString> name = QVDictionary::ValidDictionaryName(requested);
    if (!name)
    {
        reply.Fail(-1, QStringLiteral("invalid dictionary name"));
        return;
    }
    const QVASDictionary dictionary(*name);
    dictionary.insertYourself();
    state.lastMadeDictionary = dictionary;
    // A made dictionary is listed for a second; by then the script has given it keys or not.
    const uint64_t serial = ++state.madeDictionarySerial;
    Platform::Clock::Get().After(1.0, [serial] {
        if (State().madeDictionarySerial == serial)
            State().lastMadeDictionary.reset();
    });
    reply.Return(*name);
}

void QVEngineScripting::handleDeleteDictionaryAtIndex(const QVariantMap& arguments, const QVBusReply& reply)
{
    DeleteAtIndex(State().lastDictionaries, arguments, reply, "removeFromDictionariesAtIndex",
                  [](const QVASDictionary& dictionary, const QVDictionary::WriteCompletion& done) {
                      State().keyedDictionaries.erase(QVCaseFold(dictionary.name()));
                      dictionary.removeYourself(done);
                  },
                  {-2700, QStringLiteral("dictionary index too large, which should never happen"),
                   QStringLiteral("dictionary delete requested but no cached array, help!"),
                   "Could not delete the dictionary “%@”"});
}

void QVEngineScripting::ResetForTesting()
{
    ElementState& state = State();
    state.lastVariables.reset();
    state.lastMadeVariable.reset();
    state.lastDictionaries.reset();
    state.lastMadeDictionary.reset();
    ++state.madeDictionarySerial;
    state.keyedDictionaries.clear();
}

// ---- Keys of a dictionary

namespace
{
// The dictionary element named by "direct" (kept between calls, so a deletion by index refers
// to the keys its script read last), or the failure answered.
std::shared_ptr<QVASDictionary> DictionaryArgument(const QVariantMap& arguments, const QString& key,
                                                   const QVBusReply& reply)
{
    const std::optional<QString> name = QVDictionary::ValidDictionaryName(Text(arguments, key).value_or(QString()));
    if (!name)
    {
        reply.Fail(-1, QStringLiteral("invalid dictionary name"));
        return nullptr;
    }
    auto& remembered = State().keyedDictionaries;
    // Callers name what they like: what is remembered stays bounded (a forgotten list makes a
    // deletion by index answer that it has no list, as before any read).
    constexpr size_t kRememberedDictionaries = 256;
    if (remembered.size() >= kRememberedDictionaries && !remembered.count(QVCaseFold(*name)))
        remembered.clear();
    std::shared_ptr<QVASDictionary>& dictionary = remembered[QVCaseFold(*name)];
    if (!dictionary)
        dictionary = std::make_shared<QVASDictionary>(*name);
    return dictionary;
}

std::optional<QString> KeyArgument(const QVariantMap& arguments, const QString& key, const QVBusReply& reply)
{
    const std::optional<QString> name = Text(arguments, key);
    if (!name || name->isEmpty())
    {
        reply.Fail(-1, QStringLiteral("missing dictionary key"));
        return std::nullopt;
    }
    return name;
}

QVDictionary::WriteCompletion ReplyWhenWritten(const QVBusReply& reply, const QVariant& result, const QString& key)
{
    return [reply, result, key](bool stored) {
        if (stored)
            reply.Return(result);
        else
            reply.Fail(-1, QVFormat("Could not write the dictionary key “%@”", key));
    };
}
} // namespace

void QVEngineScripting::handleListDictionaryKeys(const QVariantMap& arguments, const QVBusReply& reply)
{
    const std::shared_ptr<QVASDictionary> dictionary = DictionaryArgument(arguments, kBusDirectKey, reply);
    if (!dictionary)
        return;
    QVariantList result;
    for (const std::shared_ptr<QVASDictionaryKey>& key : dictionary->dictionaryKeys())
        result.append(QVariantMap{{QStringLiteral("name"), key->name()},
                                  {QStringLiteral("uniqueID"), key->uniqueID()},
                                  {QStringLiteral("value"), key->value()}});
    reply.Return(result);
}

void QVEngineScripting::handleMakeDictionaryKey(const QVariantMap& arguments, const QVBusReply& reply)
{
    const std::shared_ptr<QVASDictionary> dictionary = DictionaryArgument(arguments, kBusDirectKey, reply);
    if (!dictionary)
        return;
    const std::optional<QString> name = KeyArgument(arguments, QStringLiteral("name"), reply);
    if (!name)
        return;
    auto key = std::make_shared<QVASDictionaryKey>(*name, QVFormat("%@:%@", dictionary->name(), *name));
    key->setValue(Text(arguments, QStringLiteral("value")).value_or(QString()));
    dictionary->insertInDictionaryKeys(key, ReplyWhenWritten(reply, key->uniqueID(), *name));
}

void QVEngineScripting::handleDeleteDictionaryKeyAtIndex(const QVariantMap& arguments, const QVBusReply& reply)
{
    const std::shared_ptr<QVASDictionary> dictionary = DictionaryArgument(arguments, QStringLiteral("dictionary"), reply);
    if (!dictionary)
        return;
    const qint64 index = IndexArgument(arguments).value_or(-1);
    dictionary->removeFromDictionaryKeysAtIndex(index, reply, [reply](bool stored) {
        if (stored)
            reply.Return(QVariant());
        else
            reply.Fail(-1, QStringLiteral("Could not delete the dictionary key"));
    });
}

void QVEngineScripting::handleGetDictionaryValue(const QVariantMap& arguments, const QVBusReply& reply)
{
    const std::shared_ptr<QVASDictionary> dictionary = DictionaryArgument(arguments, kBusDirectKey, reply);
    if (!dictionary)
        return;
    const std::optional<QString> name = KeyArgument(arguments, QStringLiteral("key"), reply);
    if (!name)
        return;
    QVASDictionaryKey key(*name, QVFormat("%@:%@", dictionary->name(), *name));
    key.setUIDContainer(dictionary, QStringLiteral("dictionaryKeys"));
    reply.Return(key.value());
}

void QVEngineScripting::handleSetDictionaryValue(const QVariantMap& arguments, const QVBusReply& reply)
{
    const std::shared_ptr<QVASDictionary> dictionary = DictionaryArgument(arguments, kBusDirectKey, reply);
    if (!dictionary)
        return;
    const std::optional<QString> name = KeyArgument(arguments, QStringLiteral("key"), reply);
    if (!name)
        return;
    const std::optional<QString> value = Text(arguments, QStringLiteral("to"));
    if (!value)
    {
        reply.Fail(-43, QStringLiteral("missing parameter to"));
        return;
    }
    QVASDictionaryKey key(*name, QVFormat("%@:%@", dictionary->name(), *name));
    key.setUIDContainer(dictionary, QStringLiteral("dictionaryKeys"));
    key.setValue(*value, ReplyWhenWritten(reply, QVariant(), *name));
}
