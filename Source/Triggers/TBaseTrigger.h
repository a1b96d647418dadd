// The base of every trigger type. A trigger belongs to one macro, saves itself into the macro's
// property list and is rebuilt from it, registers with the manager of its type, and fires its
// macro once or repeatedly while its input is held. What watches the outside world lives in the
// managers; a trigger holds the user's settings, three state flags and its repeat timer.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>
#include <QVariantMap>

#include "XCAF/XEventLoopTimer.h"

class TTriggerOwner;
class StringSearchee;
class StringSearcher;
class TTriggerFactory;
class XIcon;
class THotKeyTrigger;
class TTypedStringTrigger;
class THIDTrigger;
class TDraggedFileTrigger;
class TGroupStatusMenuTrigger;
class TSubroutineTrigger;

enum TriggerType : int32_t
{
#define TRIGGER_TYPE(number, stem, factory, name, subtype, legacy, title, icon, triggerClass, managerClass)  \
    kTriggerType##stem = number,
#include "Triggers/TTriggerTypes.def"
#undef TRIGGER_TYPE
};

constexpr int kTriggerTypeCount = 0
#define TRIGGER_TYPE(number, stem, factory, name, subtype, legacy, title, icon, triggerClass, managerClass) +1
#include "Triggers/TTriggerTypes.def"
#undef TRIGGER_TYPE
    ;
static_assert(kTriggerTypeCount == 34);

// Times accepted by DoTriggerEngageRepeating in place of seconds: the system's key-repeat delay
// and interval, and the engine's longest key repeat.
constexpr double kKeyRepeatThreshold = -2;
constexpr double kKeyRepeatInterval = -3;
constexpr double kKeyRepeatDefaultTimeOut = -4;

class TBaseTrigger
{
public:
    virtual ~TBaseTrigger();
    TBaseTrigger& operator=(const TBaseTrigger&) = delete;

    // A new trigger of the type the dictionary names. Throws XException
    // "dictionary && dictionary->IsCorrectTypeID()" for a non-dictionary, "gotExecuteType" for
    // a "Time" entry without a known "ExecuteType", "false" for an unknown type name, or what
    // the type's own loading throws.
    static std::unique_ptr<TBaseTrigger> CreateFromPropertyList(const QVariant& dictionary);
    // The stored name of a type ("" out of range).
    static QString TypeName(TriggerType type);
    // The "ExecuteType" of the four "Time" types, else null.
    static const char* TimeSubtypeName(TriggerType type);

    // The dictionary under "MacroTriggerType" (and "ExecuteType") with the type's own keys.
    QVariantMap CopyToPropertyList() const;
    // By type number, then by CompareWithSame: negative, 0 or positive.
    long CompareWith(const TBaseTrigger& other) const;

    uint32_t GetSerialNumber() const { return mSerialNumber; }
    const TTriggerFactory* GetFactory() const { return mFactory; }
    // The macro the trigger belongs to, null for none.
    TTriggerOwner* GetMacro() const { return mMacro; }
    void SetMacro(TTriggerOwner* macro) { mMacro = macro; }

    // ---- What each type provides

    virtual void SaveSubclassToDictionary(QVariantMap& dictionary) const = 0;
    // Throws XException when a required key is missing.
    virtual void LoadSubclassFromDictionary(const QVariantMap& dictionary) = 0;
    virtual double GetRepeatFireDelay() const;
    virtual double GetRepeatInterval() const;
    virtual void TriggerEngaged() {}
    virtual void TriggerReleased() {}
    virtual void TriggerStartedRepeating() const { mIsTriggerRepeating = true; }
    virtual void TriggerStoppedRepeating() const { mIsTriggerRepeating = false; }
    // Runs the owning macro with `value` as the trigger value.
    virtual void DoActionList(const QString& value);
    virtual long CompareWithSame(const TBaseTrigger& other) const = 0;
    // Same settings; a new serial number, no macro, not registered.
    virtual std::unique_ptr<TBaseTrigger> Clone() const = 0;
    virtual TriggerType GetTriggerType() const = 0;

    virtual THotKeyTrigger* GetAsHotKeyTrigger() { return nullptr; }
    virtual TTypedStringTrigger* GetAsTypedStringTrigger() { return nullptr; }
    virtual THIDTrigger* GetAsHIDTrigger() { return nullptr; }
    virtual TDraggedFileTrigger* GetAsDraggedFileTrigger() { return nullptr; }
    virtual TGroupStatusMenuTrigger* GetGroupStatusMenuTrigger() { return nullptr; }
    virtual TSubroutineTrigger* GetSubroutineTrigger() { return nullptr; }
    virtual bool MatchesHotKey(uint32_t modifiers, uint32_t keyCode) const;

    // ---- Registration and firing

    virtual void Register();
    virtual void UnRegister();
    bool IsTriggerRegistered() const { return mIsTriggerRegistered; }

    // Fires once; a null `value` passes the short description.
    void DoTriggerFire(const QString& value);
    // Times in seconds or one of the kKeyRepeat sentinels; a time-out of -1 never ends the
    // repetition by itself.
    virtual void DoTriggerEngageRepeating(bool fireAtOnce, double delay, double interval, double timeOut);
    virtual void DoTriggerReleaseRepeating();
    // Destroys the repeat timer without releasing the trigger (removal from its manager).
    void StopTriggerRepeating() const;
    bool IsTriggerEngaged() const { return mIsTriggerEngaged; }
    bool IsTriggerRepeating() const { return mIsTriggerRepeating; }

    // Backspaces to simulate before the macro runs.
    virtual int SimulateDeletes() const { return 0; }
    // A trigger whose settings can never fire; macros drop it when they load.
    virtual bool TriggerIsUseless() const { return false; }

    // ---- Descriptions

    // The title of the type, by the title key of its row in the type table.
    virtual QString GetTriggerTypeDescription() const;
    virtual QString GetDescription() const = 0;
    virtual QString GetShortDescription() const;
    virtual XIcon GetXIcon() const;
    virtual void AddMatchStrings(StringSearchee& searchee) const;

    // ---- The editor's hooks: a trigger just made from the menu of new triggers (before it joins
    // its macro), one pasted or added as a copy, and one whose pane is being opened.
    // The pane and the one-per-macro rule of the trigger's type, from its factory.
    QString TriggerEditor() const;
    bool CanAddMultipleTriggersOfThisType() const;
    virtual void UpdateForNew() {}
    virtual void UpdateForPasteOrAdd() {}
    virtual void UpdateForStartingEdit() {}
    // The saved form as XML property-list text.
    QString GetTriggerXML() const;
    static constexpr qsizetype kMaximumXMLLength = 10 * 1024 * 1024;
    // Null for text that is too long or not a property list of a dictionary; an unknown type
    // name throws as CreateFromPropertyList does.
    static std::unique_ptr<TBaseTrigger> CreateFromTriggerXML(const QString& xml);
    // A searcher with nothing to look for matches every trigger.
    bool MatchesTextSearch(const StringSearcher& searcher) const;

    class TriggerRepeatHandler;

protected:
    explicit TBaseTrigger(const TTriggerFactory* factory);
    TBaseTrigger(const TBaseTrigger& other);

private:
    const TTriggerFactory* mFactory;
    TTriggerOwner* mMacro = nullptr;
    mutable std::unique_ptr<TriggerRepeatHandler> mTriggerRepeater;
    uint32_t mSerialNumber;
    bool mIsTriggerEngaged = false;
    mutable bool mIsTriggerRepeating = false;
    bool mIsTriggerRegistered = false;
};

// Repeats the trigger's macro while its input is held: at once when asked, again after the
// delay, then every interval, each run with the value "Repeat", until released or timed out.
class TBaseTrigger::TriggerRepeatHandler final : public XEventLoopTimer
{
public:
    TriggerRepeatHandler(TBaseTrigger* trigger, bool fireAtOnce, double delay, double interval,
                         double timeOut);
    ~TriggerRepeatHandler() override;

    void HandleTimerEvent() override;

    // A sentinel time as seconds; any other value unchanged.
    static double MapTime(double time);

private:
    TBaseTrigger* mTrigger;
    int32_t mFireCount = 0;
    bool mFireAtOnce;
    double mDelay;
    double mTimeOut;
    double mStartTime;
};

// A macro's triggers, in their order; the list owns them.
class TTriggerList : public std::vector<std::unique_ptr<TBaseTrigger>>
{
public:
    using std::vector<std::unique_ptr<TBaseTrigger>>::vector;
    TTriggerList() = default;
    TTriggerList(std::vector<std::unique_ptr<TBaseTrigger>>&& triggers)
        : std::vector<std::unique_ptr<TBaseTrigger>>(std::move(triggers))
    {
    }

    // Puts the trigger before the one at the index; an index of 0 or less puts it in front, one
    // past the end is a failed assertion and puts it at the end, so the trigger is never lost.
    void InsertValueAtIndex(int64_t index, std::unique_ptr<TBaseTrigger> trigger);
};
