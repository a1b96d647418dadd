// Typed-string triggers: their saved form, and their manager fed key by key through the
// scripted input stream on a U.S. keyboard, with the clear timer on the test clock.
#include <gtest/gtest.h>

#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "Macros/MacroGroupDisplays.h"
#include "Platform/GlobalInputStream.h"
#include "Platform/KeyboardLayout.h"
#include "TestSupport.h"
#include "TriggerTestSupport.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Triggers/TTypedStringTriggerManager.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "XCAF/XErrorHandler.h"

namespace
{

constexpr uint32_t kShift = 0x200;
constexpr uint32_t kCommand = 0x100;
constexpr uint32_t kOption = 0x800;
constexpr uint32_t kReturnKey = 36;
constexpr uint32_t kTabKey = 48;
constexpr uint32_t kSpaceKey = 49;
constexpr uint32_t kDeleteKey = 51;
constexpr uint32_t kEscapeKey = 53;
constexpr uint32_t kAKey = 0;

const QString kTypedStringKey = QStringLiteral("TypedString");

QVariantMap Entry(const QVariantMap& own)
{
    QVariantMap entry{{QStringLiteral("MacroTriggerType"), QStringLiteral("TypedString")}};
    for (auto it = own.cbegin(); it != own.cend(); ++it)
        entry.insert(it.key(), it.value());
    return entry;
}

std::unique_ptr<TTypedStringTrigger> Load(const QVariantMap& entry)
{
    std::unique_ptr<TBaseTrigger> trigger = TBaseTrigger::CreateFromPropertyList(entry);
    return std::unique_ptr<TTypedStringTrigger>(trigger.release()->GetAsTypedStringTrigger());
}

QVariantMap Saved(const TTypedStringTrigger& trigger)
{
    QVariantMap dictionary;
    trigger.SaveSubclassToDictionary(dictionary);
    return dictionary;
}

TEST(TypedStringTrigger, SavedFormKeepsOnlyWhatDiffersFromTheDefaults)
{
    auto plain = Load(Entry({{kTypedStringKey, QStringLiteral("btw")}}));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetCase(), kTypedStringTriggerCaseExact);
    EXPECT_TRUE(plain->GetSimulateDeletesFlag());
    EXPECT_TRUE(plain->GetDiacriticalsMatter());
    EXPECT_FALSE(plain->GetOnlyAfterWordBreak());
    EXPECT_EQ(Saved(*plain), (QVariantMap{{kTypedStringKey, QStringLiteral("btw")},
                                          {QStringLiteral("SimulateDeletes"), true}}));

    auto legacy = Load(Entry({{kTypedStringKey, QStringLiteral("x")},
                              {QStringLiteral("Case"), QStringLiteral("IgnoreDiacriticals")},
                              {QStringLiteral("OnlyAfterWordBreak"), true},
                              {QStringLiteral("SimulateDeletes"), QStringLiteral("no")}}));
    ASSERT_TRUE(legacy);
    EXPECT_EQ(legacy->GetCase(), kTypedStringTriggerCaseIgnore);
    EXPECT_FALSE(legacy->GetDiacriticalsMatter());
    EXPECT_TRUE(legacy->GetSimulateDeletesFlag()) << "a value that is not a boolean gives the default";
    EXPECT_EQ(Saved(*legacy), (QVariantMap{{kTypedStringKey, QStringLiteral("x")},
                                           {QStringLiteral("Case"), QStringLiteral("Ignore")},
                                           {QStringLiteral("DiacriticalsMatter"), false},
                                           {QStringLiteral("OnlyAfterWordBreak"), true},
                                           {QStringLiteral("SimulateDeletes"), true}}));

    auto unknownCase = Load(
        Entry({{kTypedStringKey, QStringLiteral("x")}, {QStringLiteral("Case"), QStringLiteral("match")}}));
    ASSERT_TRUE(unknownCase);
    EXPECT_EQ(unknownCase->GetCase(), kTypedStringTriggerCaseExact);

    auto clone = legacy->Clone();
    EXPECT_EQ(clone->CompareWithSame(*legacy), 0);
    EXPECT_NE(clone->GetSerialNumber(), legacy->GetSerialNumber());

    EXPECT_THROW(Load(Entry({{QStringLiteral("Case"), QStringLiteral("Ignore")}})), XException);
    EXPECT_THROW(Load(Entry({{kTypedStringKey, qint64(3)}})), XException);
    EXPECT_TRUE(Load(Entry({{kTypedStringKey, QString()}}))->TriggerIsUseless());
}

TEST(TypedStringTrigger, DeletesSkipModifierGlyphsAndDisplayNamesInvisibles)
{
    EXPECT_EQ(TTypedStringTrigger::MatchStringDeletes(QStringLiteral("⇧a⌘b")), 2);
    EXPECT_EQ(TTypedStringTrigger::MatchStringDeletes(QStringLiteral("⌃⌥")), 0);
    EXPECT_EQ(TTypedStringTriggerManager::GetTypedStringForDisplay(QStringLiteral("a b\tc\rd\ne\x03"), true),
              QStringLiteral("a[Space]b[Tab]c[Return]d[Return]e[Enter]"));
    // Names are put in one after another: the space inside "[Tab]"-like names is not touched
    // again, but a space typed before is.
    EXPECT_EQ(TTypedStringTriggerManager::GetTypedStringForDisplay(QStringLiteral(" \t"), false),
              QStringLiteral("␣⇥"));
}

// ---- The manager, key by key

class RecordingTypedString final : public TTypedStringTrigger
{
public:
    RecordingTypedString(QString name, QStringList* log) : mName(std::move(name)), mLog(log) {}
    void DoActionList(const QString& value) override
    {
        mLog->append(
            QStringLiteral("%1:%2/%3/%4").arg(mName, value).arg(GetMatchedCase()).arg(SimulateDeletes()));
    }

private:
    QString mName;
    QStringList* mLog;
};

class RecordingDisplays final : public MacroGroupDisplays
{
public:
    explicit RecordingDisplays(QStringList* log) : mLog(log) {}
    void DisplayDuplicateMacroPalette(const std::vector<MMacro*>&, const QString& title) override
    {
        mLog->append(QStringLiteral("palette:") + title);
    }

private:
    QStringList* mLog;
};

struct TriggerSpec
{
    const char* name;
    QString typed;
    TypedStringTriggerCase typedCase = kTypedStringTriggerCaseExact;
    bool wordBreak = false;
    bool diacriticalsMatter = true;
    bool deletes = true;
};

struct Step
{
    enum Kind
    {
        Type,   // characters, each with the keys (and Shift) that type it
        Add,    // characters added as the keyboard layout cannot type them here
        Key,    // one raw key down with modifiers, no modifier events
        Mods,   // the modifiers held change
        Repeat, // a key repeats
        Click,
        Wait,
    } kind;
    QString text;
    uint32_t keyCode = 0;
    uint32_t modifiers = 0;
    double seconds = 0;
};
Step T(const QString& text)
{
    return {Step::Type, text};
}
Step A(const QString& text)
{
    return {Step::Add, text};
}
Step K(uint32_t keyCode, uint32_t modifiers = 0)
{
    return {Step::Key, {}, keyCode, modifiers};
}
Step M(uint32_t modifiers)
{
    return {Step::Mods, {}, 0, modifiers};
}
Step W(double seconds)
{
    return {Step::Wait, {}, 0, 0, seconds};
}
const Step kRepeat{Step::Repeat, {}};
const Step kClick{Step::Click, {}};

class TypedStringManagerTest : public TriggerTests::TriggerTest
{
protected:
    void SetUp() override
    {
        Platform::KeyboardLayout::Install(*Platform::FixedKeyboardLayout::Compile(QStringLiteral("us")));
        SystemDefinedKeys::ResetForTesting();
        mStream = std::make_shared<Platform::ScriptedInputStream>();
        Platform::GlobalInputStream::Install(mStream);
        MacroGroupDisplays::Install(std::make_shared<RecordingDisplays>(&mFired));
        TriggerTest::SetUp();
        mManager = TTypedStringTriggerManager::GetManager();
        ASSERT_TRUE(mManager);
    }
    void TearDown() override
    {
        for (auto& trigger : mTriggers)
            TTriggerManagerDomain::RemoveTrigger(trigger.get());
        mTriggers.clear();
        TriggerTest::TearDown();
        // A flag left set would drop the next test's first key.
        EXPECT_FALSE(TTypedStringTriggerManager::ClearOnNextKeyForTesting());
        MacroGroupDisplays::Install(nullptr);
        Platform::GlobalInputStream::Install(nullptr);
        Platform::KeyboardLayout::Install(nullptr);
        SystemDefinedKeys::ResetForTesting();
    }

    RecordingTypedString* Add(const TriggerSpec& spec)
    {
        auto trigger = std::make_unique<RecordingTypedString>(QString::fromLatin1(spec.name), &mFired);
        trigger->SetSettings(spec.typed, spec.typedCase, spec.wordBreak, spec.diacriticalsMatter,
                             spec.deletes);
        TTriggerManagerDomain::InsertTrigger(trigger.get());
        trigger->Register();
        mTriggers.push_back(std::move(trigger));
        return mTriggers.back().get();
    }

    void Press(uint32_t modifiers, uint32_t keyCode)
    {
        if (modifiers)
            mStream->ModifiersChanged(modifiers);
        mStream->KeyDown(keyCode, modifiers);
        if (modifiers)
            mStream->ModifiersChanged(0);
    }

    void Run(const Step& step)
    {
        switch (step.kind)
        {
        case Step::Type:
            for (const QChar unit : step.text)
            {
                uint32_t modifiers = 0, keyCode = 0, secondModifiers = 0, secondKeyCode = 0x7FFF;
                ASSERT_TRUE(SystemDefinedKeys::GetModifiersAndKeyCodeFromUniChar(
                    unit.unicode(), modifiers, keyCode, secondModifiers, secondKeyCode))
                    << QString(unit).toStdString();
                Press(modifiers, keyCode);
                if (secondKeyCode != 0x7FFF)
                    Press(secondModifiers, secondKeyCode);
            }
            break;
        case Step::Add:
            mManager->AddTypedCharacter(step.text);
            break;
        case Step::Key:
            mStream->KeyDown(step.keyCode, step.modifiers);
            break;
        case Step::Mods:
            mStream->ModifiersChanged(step.modifiers);
            break;
        case Step::Repeat:
            mStream->KeyRepeat(kAKey);
            break;
        case Step::Click:
            mStream->MouseDown();
            break;
        case Step::Wait:
            mClock.Advance(step.seconds);
            break;
        }
    }

    TestSupport::ScopedTestClock mClock;
    std::shared_ptr<Platform::ScriptedInputStream> mStream;
    TTypedStringTriggerManager* mManager = nullptr;
    std::vector<std::unique_ptr<RecordingTypedString>> mTriggers;
    QStringList mFired;
};

TEST_F(TypedStringManagerTest, KeySequencesGiveBufferAndFiredTriggers)
{
    const auto exact = kTypedStringTriggerCaseExact;
    const auto ignore = kTypedStringTriggerCaseIgnore;
    const auto remember = kTypedStringTriggerCaseRemember;
    const auto match = kTypedStringTriggerCaseMatch;
    const QString hundred = QString(QStringLiteral("abcdefghij")).repeated(10);
    struct Case
    {
        const char* name;
        std::vector<TriggerSpec> triggers;
        std::vector<Step> steps;
        QString buffer;
        QStringList fired;
    };
    const Case cases[] = {
        // Case modes.
        {"exact typed in another case",
         {{"E", "Abc", exact}, {"I", "aBC", ignore}},
         {T("abc")},
         "abc",
         {"I:abc/0/3"}},
        {"ignore in capitals", {{"E", "Abc", exact}, {"I", "aBC", ignore}}, {T("ABC")}, "ABC", {"I:ABC/0/3"}},
        {"exact in its own case", {{"E", "Abc", exact}}, {T("xabc xAbc")}, "xabc xAbc", {"E:Abc/0/3"}},
        {"remember, capital first", {{"R", "hello", remember}}, {T("Hello")}, "Hello", {"R:Hello/1/5"}},
        {"remember, all capitals", {{"R", "hello", remember}}, {T("HELLO")}, "HELLO", {"R:HELLO/2/5"}},
        {"remember, lower case", {{"R", "Hello", remember}}, {T("hello")}, "hello", {"R:hello/0/5"}},
        {"remember ignores diacritics", {{"R", "café", remember}}, {T("CAFE")}, "CAFE", {"R:CAFE/2/4"}},
        // Diacritics.
        {"diacritics matter", {{"D", "café", exact}}, {T("cafe")}, "cafe", {}},
        {"diacritics matter, typed with them",
         {{"D", "café", exact}},
         {T("caf"), A("é")},
         "café",
         {"D:café/0/4"}},
        {"diacritics do not matter",
         {{"D", "café", exact, false, false}},
         {T("cafe")},
         "cafe",
         {"D:cafe/0/4"}},
        {"ignore without diacritics",
         {{"D", "CAFÉ", ignore, false, false}},
         {T("cafe")},
         "cafe",
         {"D:cafe/0/4"}},
        // Word breaks and the longest match.
        {"word break after a letter", {{"W", "btw", exact, true}}, {T("abtw")}, "abtw", {}},
        {"word break after a space", {{"W", "btw", exact, true}}, {T("a btw")}, "a btw", {"W:btw/0/3"}},
        {"word break at the start", {{"W", "btw", exact, true}}, {T("btw")}, "btw", {"W:btw/0/3"}},
        {"longer string wins", {{"S", "tw", exact}, {"L", "btw", exact}}, {T("btw")}, "btw", {"L:btw/0/3"}},
        {"shorter string after another letter",
         {{"S", "tw", exact}, {"L", "btw", exact}},
         {T("xtw")},
         "xtw",
         {"S:tw/0/2"}},
        {"regex and plain string tie",
         {{"X", "[a-z]\\d", match, false, true, false}, {"P", "a1", exact, false, true, false}},
         {T("a1")},
         "",
         {"palette:Typed String"}},
        {"plain string one longer than the regex",
         {{"X", "[a-z]\\d", match}, {"P", "xa1", exact}},
         {T("xa1")},
         "xa1",
         {"P:xa1/0/3"}},
        {"regex alone", {{"X", "\\d{3}", match}}, {T("ab123")}, "ab123", {"X:123/0/3"}},
        // Deleting.
        {"backspace", {}, {T("a"), K(kDeleteKey), T("b")}, "b", {}},
        {"backspace takes a glyph and the character before it",
         {},
         {T("ab"), M(kShift), M(0), K(kDeleteKey)},
         "a",
         {}},
        // Modifier taps.
        {"shift tap", {}, {T("a"), M(kShift), M(0)}, "a⇧", {}},
        {"shift with a letter types the letter only", {}, {T("A")}, "A", {}},
        {"shift and command together type nothing", {}, {M(kShift), M(kShift | kCommand), M(0)}, "", {}},
        {"command tap", {}, {M(kCommand), M(0)}, "⌘", {}},
        {"glyph in a trigger", {{"G", "x⌥", exact}}, {T("x"), M(kOption), M(0)}, "x⌥", {"G:x⌥/0/1"}},
        // Keys that clear or are kept.
        {"shift space clears", {}, {T("ab"), K(kSpaceKey, kShift)}, "", {}},
        {"space is typed",
         {},
         {
             T("ab "),
         },
         "ab ",
         {}},
        {"return and tab are typed",
         {{"N", "a\r", exact}},
         {T("a"), K(kReturnKey), K(kTabKey)},
         "a\r\t",
         {"N:a\r/0/2"}},
        {"escape clears", {}, {T("ab"), K(kEscapeKey)}, "", {}},
        {"command key clears", {}, {T("ab"), K(kAKey, kCommand)}, "", {}},
        {"key repeat clears", {}, {T("ab"), kRepeat}, "", {}},
        {"click clears", {}, {T("ab"), kClick}, "", {}},
        {"two seconds keep the buffer", {}, {T("ab"), W(2)}, "ab", {}},
        {"six seconds clear it", {}, {T("ab"), W(2), T("c"), W(6)}, "", {}},
        {"the clear time counts from the last key", {}, {T("ab"), W(4), T("c"), W(4)}, "abc", {}},
        {"the 101st character drops the first", {}, {T(hundred), T("k")}, hundred.mid(1) + "k", {}},
        {"a 101-character string never fires",
         {{"O", hundred + "k", exact}},
         {T("a" + hundred + "k")},
         hundred.mid(1) + "k",
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Keys are watched only while some typed string is registered.
        Add({"Unused", "zzzz"});
        for (const TriggerSpec& spec : c.triggers)
            Add(spec);
        mManager->ZapCurrentTypedSequence(QStringLiteral("test"));
        mFired.clear();
        for (const Step& step : c.steps)
            Run(step);
        EXPECT_EQ(mManager->TypedBufferForTesting(), c.buffer);
        EXPECT_EQ(mFired, c.fired);
        for (auto& trigger : mTriggers)
            TTriggerManagerDomain::RemoveTrigger(trigger.get());
        mTriggers.clear();
    }
}

TEST_F(TypedStringManagerTest, ListensOnlyWhileTriggersAreRegistered)
{
    EXPECT_FALSE(mStream->Watching());
    // A macro file loads inside an adjustment that begins with nothing registered: the first
    // trigger still brings the listeners, and they stay when the adjustment ends.
    mManager->WillAdjustMacros();
    RecordingTypedString* first = Add({"A", "ab"});
    EXPECT_TRUE(mStream->Watching());
    mManager->DidAdjustMacros();
    RecordingTypedString* invalid = Add({"X", "(", kTypedStringTriggerCaseMatch});
    EXPECT_TRUE(mStream->Watching());
    EXPECT_TRUE(mManager->IsListening());

    // An adjustment that unregisters and registers everything keeps the listeners and the buffer.
    Run(T("x"));
    mManager->WillAdjustMacros();
    first->UnRegister();
    invalid->UnRegister();
    EXPECT_TRUE(mStream->Watching());
    first->Register();
    mManager->DidAdjustMacros();
    EXPECT_EQ(mManager->TypedBufferForTesting(), QStringLiteral("x"));

    first->UnRegister();
    EXPECT_FALSE(mStream->Watching());
    EXPECT_FALSE(mStream->KeyDown(kAKey)) << "nothing is delivered while nobody watches";
}

TEST_F(TypedStringManagerTest, DisabledMatchingAndTheZapFlags)
{
    Add({"A", "ab"});
    mManager->DisableHotKeys();
    Run(T("ab"));
    EXPECT_EQ(mManager->TypedBufferForTesting(), QString());
    mManager->EnableHotKeys();

    // A simulated key is dropped with whatever was typed before it.
    Run(T("xa"));
    TTypedStringTriggerManager::ThreadSafeSetZapOnNextKey();
    Run(T("b"));
    EXPECT_EQ(mManager->TypedBufferForTesting(), QString());
    EXPECT_TRUE(mFired.isEmpty());
    Run(T("ab"));
    EXPECT_EQ(mFired, QStringList{QStringLiteral("A:ab/0/2")});

    TTypedStringTriggerManager::ThreadSafeZapCurrentTypedSequence(QStringLiteral("from a queue"));
    EXPECT_EQ(mManager->TypedBufferForTesting(), QStringLiteral("ab")) << "cleared later, on the main thread";
    ASSERT_TRUE(
        TestSupport::RunMainLoopUntil([&] { return mManager->TypedBufferForTesting().isEmpty(); }, 5));
}

TEST_F(TypedStringManagerTest, SeveralMatchesThatDeleteRunTheHiddenList)
{
    Add({"X", "[a-z]\\d", kTypedStringTriggerCaseMatch});
    Add({"P", "a1"});
    Run(T("a1"));
    EXPECT_TRUE(mFired.isEmpty()) << "no trigger fires and the palette is not shown directly";
    EXPECT_EQ(mManager->TypedBufferForTesting(), QString());
    EXPECT_TRUE(HExecuteActionListManager::IsExecuting());
    HExecuteActionListManager::CancelAllExecution();
    for (int i = 0; i < 1000 && HExecuteActionListManager::IsExecuting(); ++i)
        mClock.Advance(0.001);

    const auto list = TTypedStringTriggerManager::NewConflictActionList(2, {});
    ASSERT_EQ(list->Count(), 3);
    QVariantMap deletes;
    list->GetAction(0)->SaveToDictionary(deletes);
    EXPECT_EQ(list->GetAction(0)->GetActionType(), HActionType::Repeat);
    EXPECT_EQ(deletes.value(QStringLiteral("CountExpression")), QStringLiteral("2"));
    QVariantMap pause;
    list->GetAction(1)->SaveToDictionary(pause);
    EXPECT_EQ(list->GetAction(1)->GetActionType(), HActionType::Pause);
    EXPECT_EQ(pause.value(QStringLiteral("Time")), QStringLiteral("0.15"));
    EXPECT_EQ(list->GetAction(2)->GetActionType(), HActionType::TypedStringDuplicatePalette);
}

TEST_F(TypedStringManagerTest, TypedTextNeverReachesTheLog)
{
    // Even with every category on, the log holds lengths of what was typed, never the text.
    ScopedLogPreferences everything({{QStringLiteral("Debug"), QStringLiteral("all")}});
    Add({"A", "zq"});
    Run(T("hunter2 zq"));
    ASSERT_EQ(mFired.size(), 1);
    const QStringList lines = ScopedLogPreferences::Lines();
    EXPECT_FALSE(lines.isEmpty());
    for (const QString& line : lines)
    {
        EXPECT_FALSE(line.contains(QStringLiteral("hunter"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("Check For Match")))
            << "key-level lines need their own switch";
    }

    // Named explicitly, the key-level lines appear, as lengths.
    mManager->ZapCurrentTypedSequence(QStringLiteral("test"));
    ScopedLogPreferences named({{QStringLiteral("Debug"), QStringLiteral("PrivateTypedKeys")}});
    Run(T("hunter2"));
    const QStringList keyLines = ScopedLogPreferences::Lines();
    EXPECT_TRUE(keyLines.filter(QStringLiteral("Check For Match: [7 units]")).size() == 1)
        << keyLines.join('\n').toStdString();
    for (const QString& line : keyLines)
        EXPECT_FALSE(line.contains(QStringLiteral("hunter"))) << line.toStdString();
}

} // namespace
