// The engine program on a private X server, started on a macro file as a user starts it, and
// worked from another X client's keyboard through XTest: typed strings fire at start and after
// the editor has the file reloaded, on a U.S. and on a German layout; hot keys and the key and
// modifier conditions follow the one modifier mapping (Command is the Control key, Control the
// Super key, Option Alt).
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include "Engine/EnginePreferences.h"
#include "Macros/MMacroPreferenceFile.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "Utility/Tokens/TokenText.h"
#include "TestSupport.h"
#include "X11TestClient.h"
#include "X11TestKeyboard.h"
#include "X11TypingWindow.h"
#include "X11WishProgram.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

using TestSupport::EngineMacroRuns;
using TestSupport::EngineOnX11;

namespace
{

QString UIDInX11EngineKeyboard(int n)
{
    return QStringLiteral("5A1E4B00-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

QVariantMap Comment()
{
    return {{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
            {QStringLiteral("Title"), QStringLiteral("Ran")},
            {QStringLiteral("Text"), QStringLiteral("Ran")}};
}

QVariantMap MacroInX11EngineKeyboard(const QString& name, int uid, const QVariantList& triggers,
                  const QVariantList& actions = {Comment()})
{
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("UID"), UIDInX11EngineKeyboard(uid)},
            {QStringLiteral("Triggers"), triggers},
            {QStringLiteral("Actions"), actions}};
}

QVariant MacroFileInX11EngineKeyboard(const QString& saveUUID, const QVariantList& macros)
{
    return QVariantMap{
        {QStringLiteral("MacroDefaultsVersion"), qint64(1)},
        {QStringLiteral("MacroPreferencesVersion"), qint64(1)},
        {QStringLiteral("PreferenceSaveUUID"), saveUUID},
        {QStringLiteral("PreferenceSavedDate"), QStringLiteral("2026_12_18")},
        {QStringLiteral("MacroGroups"),
         QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Keyboard")},
                                  {QStringLiteral("UID"), UIDInX11EngineKeyboard(1)},
                                  {QStringLiteral("Macros"), macros}}}},
    };
}

// No deletes are simulated: nothing here is to be taken back.
QVariantMap TypedString(const QString& text)
{
    return {{QStringLiteral("MacroTriggerType"), QStringLiteral("TypedString")},
            {QStringLiteral("TypedString"), text},
            {QStringLiteral("SimulateDeletes"), false}};
}

QVariantMap HotKey(qint64 keyCode, qint64 modifiers)
{
    return {{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
            {QStringLiteral("KeyCode"), keyCode},
            {QStringLiteral("Modifiers"), modifiers},
            {QStringLiteral("FireType"), QStringLiteral("Pressed")}};
}

QVariantMap ExecuteMacro(int uid)
{
    return {{QStringLiteral("MacroActionType"), QStringLiteral("ExecuteMacro")},
            {QStringLiteral("MacroUID"), UIDInX11EngineKeyboard(uid)},
            {QStringLiteral("Asynchronously"), false},
            {QStringLiteral("UseParameter"), false}};
}

// Printable ASCII with characters the U.S. keymap lacks mixed in.
QString LongText(int length)
{
    const QString extras = QString::fromUtf16(u"éü€°漢Ωж☃");
    QString text;
    unsigned state = 17;
    while (text.size() < length)
    {
        state = state * 1103515245u + 12345u;
        text += (state >> 16) % 100 < 6 ? extras.at(int((state >> 8) % unsigned(extras.size())))
                                        : QChar(char16_t(0x20 + (state >> 4) % 95));
    }
    return text;
}

// Where two texts part, with some of each from there, for failure messages.
std::string FirstDifference(const QString& expected, const QString& actual)
{
    qsizetype at = 0;
    while (at < expected.size() && at < actual.size() && expected.at(at) == actual.at(at))
        ++at;
    return QStringLiteral("differs at %1: expected \"%2\", got \"%3\"")
        .arg(at)
        .arg(expected.mid(at, 20), actual.mid(at, 20))
        .toStdString();
}

// Runs the macro as the editor asks the engine to.
void Execute(int uid)
{
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"),
                                          QVariantMap{{QStringLiteral("UID"), UIDInX11EngineKeyboard(uid)}});
}

TEST(X11EngineKeyboard, TypedStringsFireAtStartAndAfterAReloadOnUSAndGermanLayouts)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    ASSERT_TRUE(SetServerLayout(display, QStringLiteral("us"))) << "setxkbmap is needed to switch layouts";
    EngineMacroRuns runs;
    EngineOnX11 engine;
    const QVariantMap abbreviation = MacroInX11EngineKeyboard(QStringLiteral("Typed QVX"), 10, {TypedString(QStringLiteral("qvx"))});
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = MacroFileInX11EngineKeyboard(UIDInX11EngineKeyboard(100), {abbreviation})}));
    ASSERT_TRUE(engine.WaitUntilLaunched());

    X11TestClient keyboard(display);
    ASSERT_TRUE(keyboard.Ok());
    Tap(keyboard, {KEY_A, KEY_SPACE, KEY_Q, KEY_V, KEY_X});
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Typed QVX")));

    // The editor saves the file with one more macro and has the engine reload it.
    const QVariantMap umlaut = MacroInX11EngineKeyboard(QStringLiteral("Typed Umlaut"), 11, {TypedString(QStringLiteral("üb@"))});
    ASSERT_TRUE(PlistWriteFile(MacroFileInX11EngineKeyboard(UIDInX11EngineKeyboard(101), {abbreviation, umlaut}), MMacroPreferenceFile::MacroFilePath()));
    XNotificationCenter::PostNotification(QStringLiteral("QV_LoadMacroFiles"));
    ASSERT_TRUE(TestSupport::EngineRoundTrip());
    Tap(keyboard, {KEY_SPACE, KEY_Q, KEY_V, KEY_X});
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Typed QVX"), 2));

    // German: ü has a key of its own (right of P), @ is AltGr-Q.
    ASSERT_TRUE(SetServerLayout(display, QStringLiteral("de")));
    Tap(keyboard, {KEY_SPACE, KEY_LEFTBRACE, KEY_B});
    FakeKeys(keyboard, {{KEY_RIGHTALT, true}, {KEY_Q, true}, {KEY_Q, false}, {KEY_RIGHTALT, false}});
    EXPECT_TRUE(runs.WaitFor(QStringLiteral("Typed Umlaut")));
    EXPECT_EQ(runs.Count(QStringLiteral("Typed QVX")), 2);

    EXPECT_TRUE(engine.Quit());
    SetServerLayout(display, QStringLiteral("us"));
}

TEST(X11EngineKeyboard, HotKeysUseTheOneModifierMapping)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    ASSERT_TRUE(SetServerLayout(display, QStringLiteral("us")));
    EngineMacroRuns runs;
    EngineOnX11 engine;
    constexpr qint64 kT = 17, kY = 16;
    const QVariantList macros = {
        MacroInX11EngineKeyboard(QStringLiteral("Command Option T"), 20, {HotKey(kT, 0x100 | 0x800)}),
        MacroInX11EngineKeyboard(QStringLiteral("Control Option Y"), 21, {HotKey(kY, 0x1000 | 0x800)}),
    };
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = MacroFileInX11EngineKeyboard(UIDInX11EngineKeyboard(200), macros)}));
    ASSERT_TRUE(engine.WaitUntilLaunched());

    X11TestClient keyboard(display);
    ASSERT_TRUE(keyboard.Ok());
    FakeKeys(keyboard, {{KEY_LEFTCTRL, true}, {KEY_LEFTALT, true}, {KEY_T, true}, {KEY_T, false},
                        {KEY_LEFTALT, false}, {KEY_LEFTCTRL, false}});
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Command Option T")));
    FakeKeys(keyboard, {{KEY_LEFTMETA, true}, {KEY_LEFTALT, true}, {KEY_Y, true}, {KEY_Y, false},
                        {KEY_LEFTALT, false}, {KEY_LEFTMETA, false}});
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Control Option Y")));
    // The server hands each keystroke to its own grab: neither fired for the other.
    EXPECT_EQ(runs.Names(), (QStringList{QStringLiteral("Command Option T"), QStringLiteral("Control Option Y")}));
    EXPECT_TRUE(engine.Quit());
}

TEST(X11EngineKeyboard, KeyAndModifierConditionsReadControlFromTheSuperKey)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    ASSERT_TRUE(SetServerLayout(display, QStringLiteral("us")));
    EngineMacroRuns runs;
    EngineOnX11 engine;
    // Control (key 59) is down, and of the modifiers Control is held and Command is not.
    const QVariantMap conditions{
        {QStringLiteral("ConditionList"),
         QVariantList{QVariantMap{{QStringLiteral("ConditionType"), QStringLiteral("Key")},
                                  {QStringLiteral("KeyCode"), qint64(59)},
                                  {QStringLiteral("KeyConditionType"), QStringLiteral("Down")}},
                      QVariantMap{{QStringLiteral("ConditionType"), QStringLiteral("Modifiers")},
                                  {QStringLiteral("ModifiersDown"), qint64(0x1000)},
                                  {QStringLiteral("ModifiersUp"), qint64(0x100)}}}},
        {QStringLiteral("ConditionListMatch"), QStringLiteral("All")},
    };
    const QVariantList macros = {
        MacroInX11EngineKeyboard(QStringLiteral("Check Control"), 30, {},
              {QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("IfThenElse")},
                           {QStringLiteral("Conditions"), conditions},
                           {QStringLiteral("ThenActions"), QVariantList{ExecuteMacro(31)}},
                           {QStringLiteral("ElseActions"), QVariantList{ExecuteMacro(32)}}}}),
        MacroInX11EngineKeyboard(QStringLiteral("Control Held"), 31, {}),
        MacroInX11EngineKeyboard(QStringLiteral("Control Not Held"), 32, {}),
    };
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = MacroFileInX11EngineKeyboard(UIDInX11EngineKeyboard(300), macros)}));
    ASSERT_TRUE(engine.WaitUntilLaunched());

    X11TestClient keyboard(display);
    ASSERT_TRUE(keyboard.Ok());
    const struct
    {
        const char* held;
        uint8_t key;
        const char* expected;
    } cases[] = {
        {"Super", KEY_LEFTMETA, "Control Held"},
        {"Control", KEY_LEFTCTRL, "Control Not Held"},
        {"Alt", KEY_LEFTALT, "Control Not Held"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.held);
        const QString expected = QString::fromLatin1(c.expected);
        const int before = runs.Count(expected);
        FakeKeys(keyboard, {{c.key, true}});
        Execute(30);
        EXPECT_TRUE(runs.WaitFor(expected, before + 1));
        FakeKeys(keyboard, {{c.key, false}});
    }
    Execute(30);
    EXPECT_TRUE(runs.WaitFor(QStringLiteral("Control Not Held"), 3)) << "nothing held";
    EXPECT_EQ(runs.Count(QStringLiteral("Control Held")), 1);
    EXPECT_TRUE(engine.Quit());
}

} // namespace

// With the keystroke delays at 0, a macro types a long text into another client's window: it
// arrives complete and in order, shifted characters and characters off the keymap included, and
// the insertion point leaves the cursor before the text that follows it.
TEST(X11EngineKeyboard, AMacroTypesALongTextWithoutDelays)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    ASSERT_TRUE(SetServerLayout(display, QStringLiteral("us")));
    TestSupport::WriteEnginePreferences({{QStringLiteral("SimulateKeystrokeDelay"), 0.0},
                                         {QStringLiteral("SimulateKeystrokeDeadKeyDelay"), 0.0}});
    const QString text = LongText(6000);
    const QString stored = TokenText::Quote(text, true);
    const QVariantMap insert = {{QStringLiteral("MacroActionType"), QStringLiteral("InsertText")},
                                {QStringLiteral("Action"), QStringLiteral("ByTyping")},
                                {QStringLiteral("Text"), stored + QStringLiteral("%|%ab")},
                                {QStringLiteral("TargetingType"), QStringLiteral("Front")},
                                {QStringLiteral("TargetApplication"), QVariantMap()}};
    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(
        engine, {.root = MacroFileInX11EngineKeyboard(UIDInX11EngineKeyboard(100), {MacroInX11EngineKeyboard(QStringLiteral("Type Long"), 20, {}, {insert})})}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    X11TypingWindow window(display, QRect(40, 40, 400, 300));
    ASSERT_TRUE(window.Ok());

    Execute(20);
    const QString expected = text + QStringLiteral("ab");
    const auto leftArrows = [&]
    {
        return std::count_if(window.KeyPresses().begin(), window.KeyPresses().end(),
                             [](const X11TypingWindow::KeyPress& press) { return press.keysym == XKB_KEY_Left; });
    };
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&]
        {
            window.Poll();
            return window.Text().size() >= expected.size() && leftArrows() == 2;
        },
        30))
        << window.Text().size() << " of " << expected.size() << " characters arrived, "
        << FirstDifference(expected, window.Text());
    EXPECT_EQ(window.Text(), expected);
    EXPECT_TRUE(engine.Quit());
    // The test process shares these preferences.
    for (const char* key : {"SimulateKeystrokeDelay", "SimulateKeystrokeDeadKeyDelay"})
        QVPreferences::Remove({QString::fromLatin1(QVPreferences::kEngineDomain), QString::fromLatin1(key)});
}

// The user switches the server's layout and at once has a macro type into a field of another
// client: the keys pressed are the new layout's, from U.S. to German and back, as soon as
// setxkbmap has returned and with nothing else waited for. Y and Z change places between the
// two, ':' and '/' are shifted keys elsewhere, and only the German layout has a key for 'ä'. The
// field is our own client's and a Tk entry's, which reads keys as Xlib keeps the keymap.
TEST(X11EngineKeyboard, TypingFollowsALayoutSwitchAtOnce)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    X11WishProgram tk(display);
    ASSERT_TRUE(SetServerLayout(display, QStringLiteral("us")));
    const QString text = QString::fromUtf16(u"Zyklus: y/z \u00E4");
    const QVariantMap insert = {{QStringLiteral("MacroActionType"), QStringLiteral("InsertText")},
                                {QStringLiteral("Action"), QStringLiteral("ByTyping")},
                                {QStringLiteral("Text"), text},
                                {QStringLiteral("TargetingType"), QStringLiteral("Front")},
                                {QStringLiteral("TargetApplication"), QVariantMap()}};
    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(
        engine, {.root = MacroFileInX11EngineKeyboard(
                     UIDInX11EngineKeyboard(100),
                     {MacroInX11EngineKeyboard(QStringLiteral("Type Cycle"), 20, {}, {insert})})}));
    ASSERT_TRUE(engine.WaitUntilLaunched());

    std::unique_ptr<X11TypingWindow> window;
    const struct
    {
        const char* field;
        QString problem;
        std::function<bool()> show;
        std::function<QString()> received;
    } fields[] = {
        {"our client", QString(),
         [&]
         {
             window = std::make_unique<X11TypingWindow>(display, QRect(40, 40, 400, 300));
             return window->Ok();
         },
         [&]
         {
             window->Poll();
             return window->Text();
         }},
        {"Tk entry", tk.Problem(),
         [&]
         {
             return tk.ShowEntry(
                 {QStringLiteral("QVEntry"), QStringLiteral("Entry"), QStringLiteral("400x60+40+400")});
         },
         [&] { return tk.EntryText(1); }},
    };
    QString skipped;
    for (const auto& field : fields)
    {
        SCOPED_TRACE(field.field);
        if (!field.problem.isEmpty())
        {
            skipped += field.problem;
            continue;
        }
        ASSERT_TRUE(field.show());
        QString expected;
        for (const char* layout : {"us", "de", "us"})
        {
            SCOPED_TRACE(layout);
            ASSERT_TRUE(SetServerLayout(display, QString::fromLatin1(layout)));
            Execute(20);
            expected += text;
            ASSERT_TRUE(
                TestSupport::RunMainLoopUntil([&] { return field.received().size() >= expected.size(); }, 20))
                << "got \"" << field.received().toStdString() << "\"";
            EXPECT_EQ(field.received().toStdString(), expected.toStdString());
        }
    }
    window.reset();
    EXPECT_TRUE(engine.Quit());
    SetServerLayout(display, QStringLiteral("us"));
    if (!skipped.isEmpty())
        GTEST_SKIP() << "Tk entry left out: " << skipped.toStdString();
}
