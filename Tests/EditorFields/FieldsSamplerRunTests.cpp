// The field controls in a real program: the sampler, started as the editor is, on the private X
// server with openbox and the private session and accessibility buses. xdotool types into its
// fields from another X client, a screen reader's view (AT-SPI) reads their texts and the
// completion list, and the sampler's own output says what each control reported.
#include <QProcess>

#include <gtest/gtest.h>

#include "AccessibleTestApplication.h"
#include "SamplerProcess.h"
#include "Defines/QVPreferences.h"
#include "Utility/Tokens/TokenEntry.h"
#include "MFramework/XAXApplicationElement.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"

using Platform::AccessibleElement;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

using FieldsTest::FindTitled;
using FieldsTest::RunXdotool;
using FieldsTest::Sampler;

TEST(FieldsSampler, TypedTextIsReportedReadAndCompleted)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));
    QVPreferences::SetBoolean(QVPreferences::kAutomaticCompletionID, true);

    Sampler sampler;
    ASSERT_TRUE(sampler.Start(display));
    const qint64 pid = sampler.ProcessIdentifier();

    // Typing into the token field: each keystroke a report, the text as a screen reader reads it.
    const auto token = FindTitled(pid, QStringLiteral("tokenField"));
    ASSERT_TRUE(token) << "the token field is not among the sampler's elements";
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *token));
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                                   QStringLiteral("Hi %CurrentC")}),
              0);
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("change tokenField Hi %CurrentC")));
    EXPECT_TRUE(sampler.Lines().contains(QStringLiteral("change tokenField H")));
    EXPECT_EQ(token->GetAttributeValueAsString(QStringLiteral("AXValue")), QStringLiteral("Hi %CurrentC"));

    // Two seconds after the last key the list opens, with the one token that begins so. (A
    // screen reader is told of a popup list as it shows; Qt leaves popups out of the window tree
    // that a walk reads, so the sampler says what it shows.)
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("completions tokenField %CurrentClipboard%")));
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("key"), QStringLiteral("Return")}), 0);
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("change tokenField Hi %CurrentClipboard%")));
    EXPECT_TRUE(RunMainLoopUntil(
        [&] { return token->GetAttributeValueAsString(QStringLiteral("AXValue")) == QStringLiteral("Hi %CurrentClipboard%"); }));

    // The text view reports its typing too, line breaks included.
    const auto view = FindTitled(pid, QStringLiteral("textView"));
    ASSERT_TRUE(view);
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *view));
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                                   QStringLiteral("ab")}),
              0);
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("key"), QStringLiteral("Return")}), 0);
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("type"), QStringLiteral("c")}), 0);
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("change textView ab\\nc")));

    // The secure field sends every change; a tapped Alt types its glyph in the modifiers field.
    const auto secure = FindTitled(pid, QStringLiteral("secureField"));
    ASSERT_TRUE(secure);
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *secure));
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("type"), QStringLiteral("pw")}), 0);
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("change secureField pw")));
    const auto modifiers = FindTitled(pid, QStringLiteral("modifiersField"));
    ASSERT_TRUE(modifiers);
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *modifiers));
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("key"), QStringLiteral("alt")}), 0);
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("change modifiersField ⌥")));
    QVPreferences::Remove(QVPreferences::kAutomaticCompletionID);
}

TEST(FieldsSampler, TheInsertTokenPopUpSwapsItsItemsSearchesAndInserts)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    Sampler sampler;
    ASSERT_TRUE(sampler.Start(display));
    const qint64 pid = sampler.ProcessIdentifier();
    const auto token = FindTitled(pid, QStringLiteral("tokenField"));
    ASSERT_TRUE(token);
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *token));
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("type"), QStringLiteral("A ")}), 0);
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("change tokenField A ")));

    const auto button = FindTitled(pid, QStringLiteral("Insert Token"));
    ASSERT_TRUE(button) << "the Insert Token pop-up is not among the sampler's elements";
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *button));
    // The menu is built as it opens; Alt held shows the help items in place of the entries,
    // released brings them back.
    const QString plain = QStringLiteral("menu Insert Token|Dictionary|Named Clipboard|Variable|All|");
    const QString help = QStringLiteral("menu Insert Token|Help: Dictionary|Help: Named Clipboard|Help: Variable|All|");
    const auto lineStarting = [&](const QString& start) {
        return RunMainLoopUntil([&] {
            for (const QString& line : sampler.Lines())
                if (line.startsWith(start))
                    return true;
            return false;
        }, 20);
    };
    ASSERT_TRUE(lineStarting(plain)) << sampler.Lines().join(u'\n').toStdString();
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("keydown"), QStringLiteral("alt")}), 0);
    EXPECT_TRUE(lineStarting(help)) << sampler.Lines().join(u'\n').toStdString();
    const qsizetype before = sampler.Lines().size();
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("keyup"), QStringLiteral("alt")}), 0);
    EXPECT_TRUE(RunMainLoopUntil([&] { return sampler.Lines().size() > before && sampler.Lines().last().startsWith(plain); }, 20));

    // Down through the title item to "All", into its submenu, whose search field takes the typing.
    for (const char* key : {"Down", "Down", "Down", "Down", "Down", "Right"})
        ASSERT_EQ(RunXdotool(display, {QStringLiteral("key"), QString::fromLatin1(key)}), 0);
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("clip")}), 0);
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("key"), QStringLiteral("Down")}), 0);
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("key"), QStringLiteral("Return")}), 0);

    // The first token by name whose name holds "clip".
    std::vector<TokenEntry> entries = *TokenEntry::tokens();
    std::stable_sort(entries.begin(), entries.end(), [](const TokenEntry& a, const TokenEntry& b) { return a.compareName(b) < 0; });
    const auto first = std::find_if(entries.begin(), entries.end(),
                                    [](const TokenEntry& e) { return e.name().contains(QLatin1String("clip"), Qt::CaseInsensitive); });
    ASSERT_NE(first, entries.end());
    const QString expected = QStringLiteral("A ") + first->token();
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("change tokenField ") + expected));
    EXPECT_TRUE(RunMainLoopUntil([&] { return token->GetAttributeValueAsString(QStringLiteral("AXValue")) == expected; }));
}
