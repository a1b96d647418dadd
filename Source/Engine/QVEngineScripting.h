// The engine's scripting interface: one bus method per scripting command (run macros, read and
// set variables, calculate, expand tokens, search and replace, play sounds, list macros,
// reload) and the two element collections of the engine, its variables and its persistent
// dictionaries. Each method reads its direct parameter under "direct" and its arguments under
// their own keys; errors carry the command's number and text. Main thread only.
//
// Element methods: ListVariables and ListDictionaries answer an array of {"name", "value"}
// (variables) or {"name"} (dictionaries) and remember it; DeleteVariableAtIndex and
// DeleteDictionaryAtIndex take a 0-based index ("direct") into the array answered last, so a
// script deletes what its own preceding read showed; MakeVariable ("name", optional "value")
// and MakeDictionary ("name") add one.
//
// A dictionary's keys: ListDictionaryKeys (dictionary as "direct") answers an array of
// {"name", "uniqueID", "value"} and remembers it per dictionary; DeleteDictionaryKeyAtIndex
// ("direct" a 0-based index into that array, "dictionary") deletes one (-2700 for an index past
// it, or when the dictionary's keys were never read); MakeDictionaryKey ("direct", "name",
// "value") adds one; GetDictionaryValue ("direct", "key") and SetDictionaryValue ("direct",
// "key", "to") read and write one value, the empty text deleting the key. Writes answer once
// they have reached the store.
#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QVariantMap>

class QVBusReply;

class QVEngineScripting
{
public:
    // Adds every command, element and engine method (OpenURL, OpenFile, DoScript, …).
    static void RegisterMethods();

    static void handleGetHotKeys(const QVariantMap& arguments, const QVBusReply& reply);
    static void handleGetMacros(const QVariantMap& arguments, const QVBusReply& reply);
    static void handleGetVariable(const QVariantMap& arguments, const QVBusReply& reply);
    static void handleSetVariable(const QVariantMap& arguments, const QVBusReply& reply);
    static void handlePlaySound(const QVariantMap& arguments, const QVBusReply& reply);
    static void handleReload(const QVariantMap& arguments, const QVBusReply& reply);
    static void handleExecuting(const QVariantMap& arguments, const QVBusReply& reply);
    static void handleCalculate(const QVariantMap& arguments, const QVBusReply& reply);
    static void handleProcessTokens(const QVariantMap& arguments, const QVBusReply& reply);
    static void handleSearchReplace(const QVariantMap& arguments, const QVBusReply& reply);
    static void handleCountFound(const QVariantMap& arguments, const QVBusReply& reply);
    static void handleFound(const QVariantMap& arguments, const QVBusReply& reply);

    // Element collections.
    static void handleListVariables(const QVariantMap& arguments, const QVBusReply& reply);
    static void handleMakeVariable(const QVariantMap& arguments, const QVBusReply& reply);
    static void handleDeleteVariableAtIndex(const QVariantMap& arguments, const QVBusReply& reply);
    static void handleListDictionaries(const QVariantMap& arguments, const QVBusReply& reply);
    static void handleMakeDictionary(const QVariantMap& arguments, const QVBusReply& reply);
    static void handleDeleteDictionaryAtIndex(const QVariantMap& arguments, const QVBusReply& reply);
    static void handleListDictionaryKeys(const QVariantMap& arguments, const QVBusReply& reply);
    static void handleMakeDictionaryKey(const QVariantMap& arguments, const QVBusReply& reply);
    static void handleDeleteDictionaryKeyAtIndex(const QVariantMap& arguments, const QVBusReply& reply);
    static void handleGetDictionaryValue(const QVariantMap& arguments, const QVBusReply& reply);
    static void handleSetDictionaryValue(const QVariantMap& arguments, const QVBusReply& reply);

    // Forgets the remembered element arrays and made objects (tests start afresh).
    static void ResetForTesting();
};
