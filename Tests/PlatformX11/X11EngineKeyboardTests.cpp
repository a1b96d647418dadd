// The engine program on a private X server, started on a macro file as a user starts it, and
// worked from another X client's keyboard through XTest: typed strings fire at start and after
// the editor has the file reloaded, on a U.S. and on a German layout.
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include "Macros/MMacroPreferenceFile.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "X11TestClient.h"
#include "X11TestKeyboard.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

using TestSupport::EngineMacroRuns;
using TestSupport::EngineOnX11;

namespace
{

QString UID(int n)
{
    return QStringLiteral("5A1E4B00-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

QVariantMap Comment()
{
    return {{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
            {QStringLiteral("Title"), QStringLiteral("Ran")},
            {QStringLiteral("Text"), QStringLiteral("Ran")}};
}

QVariantMap Macro(const QString& name, int uid, const QVariantList& triggers,
                  const QVariantList& actions = {Comment()})
{
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("UID"), UID(uid)},
            {QStringLiteral("Triggers"), triggers},
            {QStringLiteral("Actions"), actions}};
}

QVariant MacroFile(const QString& saveUUID, const QVariantList& macros)
{
    return QVariantMap{
        {QStringLiteral("MacroDefaultsVersion"), qint64(1)},
        {QStringLiteral("MacroPreferencesVersion"), qint64(1)},
        {QStringLiteral("PreferenceSaveUUID"), saveUUID},
        {QStringLiteral("PreferenceSavedDate"), QStringLiteral("2026_12_18")},
        {QStringLiteral("MacroGroups"),
         QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Keyboard")},
                                  {QStringLiteral("UID"), UID(1)},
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

TEST(X11EngineKeyboard, TypedStringsFireAtStartAndAfterAReloadOnUSAndGermanLayouts)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    ASSERT_TRUE(SetServerLayout(display, QStringLiteral("us"))) << "setxkbmap is needed to switch layouts";
    EngineMacroRuns runs;
    EngineOnX11 engine;
    const QVariantMap abbreviation = Macro(QStringLiteral("Typed QVX"), 10, {TypedString(QStringLiteral("qvx"))});
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = MacroFile(UID(100), {abbreviation})}));
    ASSERT_TRUE(engine.WaitUntilLaunched());

    X11TestClient keyboard(display);
    ASSERT_TRUE(keyboard.Ok());
    Tap(keyboard, {KEY_A, KEY_SPACE, KEY_Q, KEY_V, KEY_X});
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Typed QVX")));

    // The editor saves the file with one more macro and has the engine reload it.
    const QVariantMap umlaut = Macro(QStringLiteral("Typed Umlaut"), 11, {TypedString(QStringLiteral("üb@"))});
    ASSERT_TRUE(PlistWriteFile(MacroFile(UID(101), {abbreviation, umlaut}), MMacroPreferenceFile::MacroFilePath()));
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

} // namespace
