// The base of every action: the settings every action has, their keys in the action's
// dictionary, and the operations through which the model and the executor handle any action
// without knowing its class. The static operations are the action factory.
#pragma once

#include <functional>
#include <memory>
#include <new>
#include <optional>

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "Actions/Framework/HActionType.h"
#include "Actions/Framework/HBaseExecutionInfo.h"
#include "MFramework/XIcon.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPlistFields.h"

class HActionList;
class MMacro;
class QUrl;
class StringSearchee;
class StringSearcher;

enum HActionColorType : int32_t
{
    kActionColorNone = 0,
    kActionColorRed,
    kActionColorOrange,
    kActionColorYellow,
    kActionColorGreen,
    kActionColorAqua,
    kActionColorTeal,
    kActionColorMagenta,
    kActionColorPurple,
    kActionColorSearch,
};
inline constexpr PlistEnumName<HActionColorType> kActionColorNames[] = {
    {kActionColorNone, "None"},     {kActionColorRed, "Red"},       {kActionColorOrange, "Orange"},
    {kActionColorYellow, "Yellow"}, {kActionColorGreen, "Green"},   {kActionColorAqua, "Aqua"},
    {kActionColorTeal, "Teal"},     {kActionColorMagenta, "Magenta"}, {kActionColorPurple, "Purple"},
    {kActionColorSearch, "Search"},
};
inline constexpr PlistEnum<HActionColorType> kActionColors{kActionColorNames, kActionColorNone};

// StopOnFailure: 0 do not stop, 1 stop, 2 the class's DefaultStopOnFailure().
enum HStopOnFailure : int32_t
{
    kStopOnFailureNo = 0,
    kStopOnFailureYes = 1,
    kStopOnFailureClassDefault = 2,
};

// The macros already visited while finding an icon, so that an action showing another
// macro's icon cannot loop.
using HMacroSeenSet = QSet<const MMacro*>;

// Loading failed because actions nest too deeply. The list holding the action that is one
// level too deep keeps it, with everything nested in it, as an unknown action.
class HActionNestingTooDeep : public XException
{
public:
    using XException::XException;
};

class HBaseAction
{
public:
    using Block = std::function<void(HBaseAction&)>;

    virtual ~HBaseAction();
    HBaseAction& operator=(const HBaseAction&) = delete;

    // Actions made while an HActionArena's Scope is open live in that arena (the clones of a
    // running list); the rest come from the heap. Deleting an action runs its destructor and
    // gives the memory back to wherever it came from.
    static void* operator new(std::size_t size);
    // No action class asks for more than the usual alignment, which the arena gives.
    static void* operator new(std::size_t size, std::align_val_t alignment) = delete;
    static void operator delete(HBaseAction* action, std::destroying_delete_t) noexcept;
    // For a constructor that throws.
    static void operator delete(void* memory, std::size_t size) noexcept;

    // The class's own keys.
    virtual void SaveToDictionary(QVariantMap& dictionary) const = 0;
    // Classes with recorded details write them only when `includeRecordedDetails`.
    virtual void SaveToDictionary(QVariantMap& dictionary, bool includeRecordedDetails) const;
    virtual void InitializeFromDictionary(const QVariantMap& dictionary) = 0;
    // The action itself, or, for a superseded class, a new action of its successor (the factory
    // then deletes the superseded one).
    virtual HBaseAction* CleanActionAfterInitialization(const QVariantMap& dictionary);
    virtual QString InternalGetActionDescriptionString() const;
    // Reads the base keys; a key of the wrong type counts as missing.
    virtual void ResetBaseProperties(const QVariantMap& dictionary);
    virtual bool IsActive() const;
    virtual bool IsDisclosed() const;
    // A deep copy of the same class that keeps the identity and is not marked failed.
    virtual std::unique_ptr<HBaseAction> Clone() const = 0;
    // The editor's access to the class's own listed keys, in their stored form (an enumeration
    // by name): invalid for a key the class does not list. Set loads as a file's load does and
    // answers whether the value was taken as given (an unknown name gives the default).
    // Not SetFieldValue: some classes already use that name for a field of their own.
    virtual QVariant GetPlistFieldValue(const QString& /*key*/) const { return {}; }
    virtual bool SetPlistFieldValue(const QString& /*key*/, const QVariant& /*stored*/) { return false; }
    // The values and stored names of an enumeration key; empty for any other key.
    virtual std::vector<PlistChoice> GetPlistFieldChoices(const QString& /*key*/) const { return {}; }
    virtual bool IsA(const HBaseAction* other) const;
    // The recorder offers each newly recorded action to the last one; a merged action, or null.
    virtual std::unique_ptr<HBaseAction> Merge(const HBaseAction& next) const;
    virtual HActionType GetActionType() const = 0;
    virtual QString GetActionTitle() const;
    virtual XIcon GetActionXIcon() const;
    virtual QString GetNewActionTitle() const;
    virtual QString GetWikiActionTitle() const;
    virtual QString GetActionDescriptionString() const;
    virtual QString GetActionDescriptionDefaultString() const;
    virtual XIcon GetActionDescriptionXIconSeenMacros(HMacroSeenSet& seen) const;
    virtual XIcon GetActionDescriptionXIcon() const;
    virtual XIcon GetActionDescriptionXIconWithDisabledBadge() const;
    virtual QStringList GetAddActionByNameExtraSearchString() const;
    virtual bool MacroUseGetActionDescriptionStringForTitle() const;
    // Null when the action has no tool tip.
    virtual QString GetToolTip() const;
    virtual bool IsLoop() const;
    // Containers call the block for every action they hold, recursively.
    virtual void DoForEverySubAction(const Block& block) const;
    // Performs the action; returns the seconds of the user's time it saved.
    virtual float DoAction() = 0;
    virtual float DoAction(std::unique_ptr<HBaseExecutionInfo>& info);
    virtual bool IsActionCompleted();
    virtual bool IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>& info);
    virtual void ActionAborted();
    virtual void ActionAborted(std::unique_ptr<HBaseExecutionInfo>& info);
    // Marks the action failed, stops or marks its execution group as StopOnFailure says, and
    // tells the user as NotifyOnFailure says. Called while the action is the running one.
    virtual void ThisActionFailed(const QString& message);
    virtual bool ThisActionHasFailed() const;
    // The failure and time-out policy is the type's row in HActionTypes.def; a written class
    // does not restate it. A row whose answer depends on the action's settings asks the hooks
    // below. Virtual only for stand-ins that the tests script.
    virtual bool HasTimeOut() const;
    virtual double DefaultTimeOutPeriod() const;
    virtual bool ActionCanFail() const;
    virtual bool DefaultStopOnFailure() const;
    virtual bool IsClickAction() const;
    virtual bool CanBeInstigatedByClickAction() const;
    virtual void AddMatchStrings(StringSearchee& searchee) const;
    virtual void AddMatchStringsForSubActions(StringSearchee& searchee) const;
    virtual bool HasSubActions() const;
    // What the executor asks of the action it runs. A Try/Catch running its try list answers
    // true, and a failure then moves it to its catch list instead of cancelling the macro.
    virtual bool IsExecutingTryActions() const { return false; }
    virtual void ExecuteCatchActions() {}
    // A call of a subroutine takes the value its Return action hands back.
    virtual bool IsSubroutineCall() const { return false; }
    // Whether a paused execution still runs this action when it comes next: the debugger's own
    // actions, and cancelling every macro, so that paused macros can always be ended.
    virtual bool RunsWhileDebuggerPaused() const { return GetActionType() == HActionType::DebuggerAction; }
    virtual void SetExecutionResult(const QString& result) {}
    // The base keys (each only when it differs from what loading assumes), then the class's.
    virtual QVariantMap CopyToPropertyList(bool includeRecordedDetails = false) const;

    // ---- What only the editor asks of an action. The engine never calls these; each has a
    // do-nothing default, and classes override what they hold (nested lists, texts).
    // The texts the action's settings match as plain text although they may have been meant as
    // regular expressions; nullopt when there are none.
    virtual std::optional<QStringList> ActionCouldBeRegExStrings() const;
    // Whether a container holds no action (true for an action that holds none at all).
    virtual bool IsEmptyOfActions() const;
    // Gives the action a number of its own when another action holds the same one; containers
    // do the same for what they hold.
    virtual void EnsureUniqueActionUID();
    // Resets a new action to its defaults; the base gives it a number.
    virtual void UpdateToDefaultValues(bool forNewAction);
    // Repairs an action that was pasted, dropped or inserted.
    virtual void UpdateForPasteOrAdd();
    virtual bool ContainsNestedAction(const HBaseAction* action) const;
    // Puts the action on the clipboard: its description as text, and the action itself.
    virtual void PlaceInClipboard() const;
    virtual void SetEditorUID(const QString& uid);

    // The stored period when above 0, else DefaultTimeOutPeriod(); only meaningful with a
    // time-out.
    double TimeOutPeriod() const;
    // The same for a caller that has just asked HasTimeOut() (the executor, at every poll of a
    // running action), which the check in TimeOutPeriod() would ask again.
    double TimeOutPeriodOfTimedAction() const { return mTimeOutPeriod > 0 ? mTimeOutPeriod : DefaultTimeOutPeriod(); }
    // The user-facing half of a failure: the notification (Macro Cancelled or Action Failed)
    // and its log line.
    void ReportActionFailed(const QString& message, bool cancelled) const;
    // A failure the executor found (an exception out of the action): handled as
    // ThisActionFailed handles one, whether or not the class declares it can fail.
    void RecordFailure(const QString& message);
    void UseActionUID(int64_t identity);
    int64_t GetActionUID() const { return mActionUID; }
    // The editor's registry of numbers (only in the Editor role; the engine stores the number
    // and keeps no registry). A copy holds its source's number until it is made unique.
    void UnuseActionUID();
    // Gives the action a number from the macro domain when it has none.
    void UpdateActionUID();
    static int64_t HighestUsedActionUID();
    // How many actions hold `number` now.
    static size_t ActionUIDHolderCount(int64_t number);
    // The scripting interface's provisional numbers, each standing for a real one.
    void ReuseAppleScriptActionUID(int64_t provisional);
    static int64_t GetReuseActionUID(int64_t number);
    // The action holding `number`; when several hold it, the one the macros hold.
    static HBaseAction* GetActionForActionUID(int64_t number);
    // Whether the search matches the action with its nested actions; an empty search matches.
    bool MatchesTextSearch(const StringSearcher& searcher) const;
    // Whether a matched container matches by its own texts alone.
    bool MatchesTextSearchJustContainer(bool matched, const StringSearcher& searcher) const;

    // The flavour of copied actions on the clipboard: an array of action dictionaries.
    static const QString& ActionArrayPasteboardType();
    // The action's property list as XML text, and an action made from such text (null when
    // the text is not a dictionary of an action).
    QString GetActionXML() const;
    static std::unique_ptr<HBaseAction> CreateActionFromXML(const QString& xml);
    // Text forms longer than this are refused unread.
    static constexpr qsizetype kMaximumXMLLength = 10 * 1024 * 1024;

    // The actions a URL dropped on an action list makes (an exchange file's actions, or one
    // action that opens, runs or activates what was dropped), and through `name`, when given, a
    // name for them.
    static std::unique_ptr<HActionList> CreateActionsForDraggedURL(const QUrl& url, QString* name);
    // Exchange files longer than this are refused unread.
    static constexpr qint64 kMaximumDroppedFileSize = 10 * 1024 * 1024;

    // The container that wraps a selection of actions, and the list of it that receives them.
    enum class EngroupSelection : int32_t
    {
        For = 0,
        Group = 1,
        IfThen = 2,
        IfElse = 3,
        Repeat = 4,
        Switch = 5,
        Until = 6,
        While = 7,
        Try = 8,
        Catch = 9,
        // No action: the macro window makes a new macro for the selection.
        NewMacro = 10,
    };
    struct Engrouped
    {
        std::unique_ptr<HBaseAction> action;
        std::shared_ptr<HActionList> list;
    };
    // `newMacroForEngroup` is the macro window's maker of a new macro (value NewMacro), which
    // answers that macro's list. Values above NewMacro give nothing.
    static Engrouped CreateActionForForEngroup(const std::function<std::shared_ptr<HActionList>()>& newMacroForEngroup,
                                               EngroupSelection selection);

    void SetIsActive(bool active) { mIsActive = active; }
    void SetIsDisclosed(bool disclosed) { mIsDisclosed = disclosed; }
    double GetTimeOutPeriodSetting() const { return mTimeOutPeriod; }
    void SetTimeOutPeriod(double seconds) { mTimeOutPeriod = seconds; }
    bool TimeOutAbortsMacro() const { return mTimeOutAbortsMacro; }
    void SetTimeOutAbortsMacro(bool aborts) { mTimeOutAbortsMacro = aborts; }
    bool NotifyOnTimeOut() const { return mNotifyOnTimeOut; }
    void SetNotifyOnTimeOut(bool notify) { mNotifyOnTimeOut = notify; }
    int32_t GetStopOnFailure() const { return mStopOnFailure; }
    void SetStopOnFailure(int32_t stop) { mStopOnFailure = stop; }
    // 2 gives DefaultStopOnFailure(), 1 true, 0 false.
    bool EffectiveStopOnFailure() const;
    bool NotifyOnFailure() const { return mNotifyOnFailure; }
    void SetNotifyOnFailure(bool notify) { mNotifyOnFailure = notify; }
    HActionColorType GetActionColor() const { return mActionColor; }
    void SetActionColor(HActionColorType color) { mActionColor = color; }
    QString GetActionName() const { return mLabels ? mLabels->name : QString(); }
    void SetActionName(const QString& name);
    QString GetActionNotes() const { return mLabels ? mLabels->notes : QString(); }
    void SetActionNotes(const QString& notes);

    // A new default action of `type`; null when `type` is not a type.
    static std::unique_ptr<HBaseAction> CreateActionOfType(const HActionType& type);
    // The action of a macro group's hidden toggle macro, in the automatic mode that lets the
    // group's own activation kind decide (a mode no saved action holds). Defined with the
    // Macro Group Toggle action.
    static std::unique_ptr<HBaseAction> CreateGroupToggleAction(const QString& groupUID, bool displayToggle);
    // A fully loaded action; throws XException when `object` cannot be understood, and
    // HActionNestingTooDeep when actions inside it nest deeper than kMaximumNesting.
    static std::unique_ptr<HBaseAction> CreateFromPropertyList(const QVariant& object);
    // Actions within actions, counted from the outermost list. Loading, copying, saving and
    // searching all walk the nesting by recursion, so it is bounded where it enters: far above
    // what anyone builds by hand, far below what exhausts a thread's stack.
    static constexpr int kMaximumNesting = 100;
    static QString GetActionTypeTitle(HActionType type);
    static XIcon GetActionTypeXIcon(HActionType type);

protected:
    HBaseAction();
    // Copies every setting and the identity; the copy is not marked failed.
    HBaseAction(const HBaseAction& other);
    // What the copy constructor copies, for a copy made after construction.
    void CopyBaseSettings(const HBaseAction& other);

    // Asked only for a type whose row's can-fail policy is Settings; false by default.
    virtual bool CanFailWithSettings() const;
    // Asked only for a type whose row's time-out policy is Settings; false by default.
    virtual bool HasTimeOutWithSettings() const;
    // Asked only for a type whose row's time-out policy is Settings; the row's period by default.
    virtual double DefaultTimeOutPeriodWithSettings() const;

private:
    // The base keys.
    static const PlistFields<HBaseAction>& Fields();
    // The base keys from the walk that also found the action's type.
    void LoadBaseProperties(const PlistFields<HBaseAction>::Found& found);

    // A user's name and notes for the action. Few actions have either, and a large macro file
    // holds a hundred thousand actions or more: the two texts live apart, made when first set.
    struct Labels
    {
        QString name;
        QString notes;
    };

    template <QString Labels::*Text>
    static PlistField<HBaseAction> LabelKey(const QString& key);
    template <QString Labels::*Text>
    QString Label() const;
    template <QString Labels::*Text>
    void SetLabel(const QString& text);

    // Largest first, so that the settings of every action take no padding.
    double mTimeOutPeriod = 0;
    int64_t mActionUID = 0;
    int32_t mStopOnFailure = kStopOnFailureClassDefault;
    HActionColorType mActionColor = kActionColorNone;
    std::unique_ptr<Labels> mLabels;
    bool mIsActive = true;
    bool mIsDisclosed = true;
    bool mTimeOutAbortsMacro = true;
    bool mNotifyOnTimeOut = true;
    bool mNotifyOnFailure = true;
    bool mFailed = false;
    // The memory came from an arena (set at construction, never copied).
    bool mInArena = false;

    // Set once an action has been registered under its number (in the Editor role), so that
    // an action made there and destroyed after the role changed (tests) still leaves the
    // registry, and the engine's actions never look at it.
    static inline bool sActionUIDRegistryInUse = false;
};

// Sets every listed field of `action`, made as a Class, to what a new one holds, for a class
// that lists its fields (HActionOf); false for a class that does not.
template <typename Class>
bool TakeFieldDefaultsOf([[maybe_unused]] HBaseAction& action)
{
    if constexpr (requires(Class& written) { written.TakeFieldDefaults(); })
    {
        dynamic_cast<Class&>(action).TakeFieldDefaults();
        return true;
    }
    else
        return false;
}

// The maker of a written class, declared for each type whose binding in HActionTypes.def is
// Class. `kind` is the table's kind for classes that serve several types. Beside it the maker
// names its source file, which a test compares with the family folder of the class's row, and
// gives a made action its field defaults, which a test compares with a new action's.
#define QV_DEFINE_ACTION_MAKER(Class)                                                                        \
    const char* ActionSourceFile_##Class()                                                                   \
    {                                                                                                        \
        return __FILE__;                                                                                     \
    }                                                                                                        \
    bool ActionTakeFieldDefaults_##Class(HBaseAction& action)                                                \
    {                                                                                                        \
        return TakeFieldDefaultsOf<Class>(action);                                                           \
    }                                                                                                        \
    std::unique_ptr<HBaseAction> MakeAction_##Class(int32_t kind)
