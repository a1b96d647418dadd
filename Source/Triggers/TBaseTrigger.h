// Stand-in: the trigger classes of the triggers subsystem. A trigger here is generic: it knows
// its type (from "MacroTriggerType", and "ExecuteType" for the time types), keeps the rest of
// its dictionary as read so that a macro file round-trips unchanged, and takes part in
// insertion and registration with the trigger managers. Matching its input (keys, typed
// strings, times ...) arrives with the triggers themselves.
#pragma once

#include <memory>

#include <QString>
#include <QVariantMap>

#include "XCAF/XPackedPlist.h"

class MMacro;
class StringSearchee;
class THotKeyTrigger;
class TTypedStringTrigger;
class THIDTrigger;
class TDraggedFileTrigger;
class TGroupStatusMenuTrigger;
class TSubroutineTrigger;

enum TriggerType : int32_t
{
#define TRIGGER_TYPE(number, name, subtype, legacy, title) kTriggerType_##number = number,
#include "Triggers/TTriggerTypes.def"
#undef TRIGGER_TYPE
    kTriggerTypeCount,
    kTriggerTypeHotKey = 0,
    kTriggerTypeMacroPalette = 10,
    kTriggerTypeStatusMenu = 11,
    kTriggerTypePublicWeb = 12,
    kTriggerTypeTypedString = 13,
    kTriggerTypeHID = 18,
    kTriggerTypeDraggedFile = 28,
    kTriggerTypeGroupStatusMenu = 30,
    kTriggerTypeSubroutine = 32,
};

class TBaseTrigger
{
public:
    virtual ~TBaseTrigger();

    // A new trigger of the type the dictionary names. Throws XException
    // "dictionary && dictionary->IsCorrectTypeID()" for a non-dictionary, "gotExecuteType" for
    // a "Time" entry without a known "ExecuteType", and "false" for an unknown type name.
    static std::unique_ptr<TBaseTrigger> CreateFromPropertyList(const QVariant& dictionary);
    // The stored name of a type ("" out of range).
    static QString TypeName(TriggerType type);

    virtual std::unique_ptr<TBaseTrigger> Clone() const;

    TriggerType GetTriggerType() const { return mType; }
    virtual bool TriggerIsUseless() const { return false; }

    MMacro* GetMacro() const { return mMacro; }
    void SetMacro(MMacro* macro) { mMacro = macro; }

    // Registration with the manager of the trigger's type (when the engine has one).
    virtual void Register();
    virtual void UnRegister();
    bool IsRegistered() const { return mIsTriggerRegistered; }

    // The dictionary under "MacroTriggerType" with its canonical type name.
    virtual QVariantMap CopyToPropertyList() const;
    virtual void AddMatchStrings(StringSearchee& searchee) const;

    virtual QString GetTriggerTypeDescription() const;
    virtual QString GetShortDescription() const;
    virtual QString GetDescription() const;

    virtual THotKeyTrigger* GetAsHotKeyTrigger() { return nullptr; }
    virtual TTypedStringTrigger* GetAsTypedStringTrigger() { return nullptr; }
    virtual THIDTrigger* GetAsHIDTrigger() { return nullptr; }
    virtual TDraggedFileTrigger* GetAsDraggedFileTrigger() { return nullptr; }
    virtual TGroupStatusMenuTrigger* GetGroupStatusMenuTrigger() { return nullptr; }
    virtual TSubroutineTrigger* GetSubroutineTrigger() { return nullptr; }

    // Backspaces to simulate before the macro runs.
    virtual int SimulateDeletes() const { return 0; }

    // -1, 0 or 1: by type number, then (here) by the saved form's text.
    virtual int CompareWith(const TBaseTrigger& other) const;

protected:
    TBaseTrigger(TriggerType type, QVariantMap dictionary);
    TBaseTrigger(const TBaseTrigger& other);
    // One key of the dictionary the trigger was made from; invalid when missing.
    QVariant DictionaryValue(const QString& key) const;

private:
    TriggerType mType;
    // Packed: a large file holds tens of thousands of triggers. A dictionary that does not pack
    // (only one made at run time can fail to) stays in mUnpackedDictionary.
    XPackedPlist mDictionary;
    QVariantMap mUnpackedDictionary;
    MMacro* mMacro = nullptr;
    bool mIsTriggerRegistered = false;
};

using TTriggerList = std::vector<std::unique_ptr<TBaseTrigger>>;
