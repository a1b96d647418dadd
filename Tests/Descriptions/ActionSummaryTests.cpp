#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTextDocument>

#include "Actions/Framework/HActionTypeInfo.h"
#include "Actions/Framework/HBaseAction.h"
#include "Descriptions/ActionColor.h"
#include "Descriptions/HBaseActionDescription.h"
#include "LogTestSupport.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVStyledText.h"

namespace
{
std::unique_ptr<HBaseAction> Make(HActionType type)
{
    auto action = HBaseAction::CreateActionOfType(type);
    EXPECT_TRUE(action) << HActionTypeName(type).toStdString();
    return action;
}

QString PlainTextOf(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

// An action whose description cannot be made, as a broken class's would be.
class ThrowingAction : public HBaseAction
{
public:
    enum class Throws
    {
        Object,
        Other,
    };
    explicit ThrowingAction(Throws throws) : mThrows(throws) {}
    void SaveToDictionary(QVariantMap&) const override {}
    void InitializeFromDictionary(const QVariantMap&) override {}
    std::unique_ptr<HBaseAction> Clone() const override { return std::make_unique<ThrowingAction>(mThrows); }
    HActionType GetActionType() const override { return HActionType::Comment; }
    float DoAction() override { return 0; }
    QString InternalGetActionDescriptionString() const override
    {
        if (mThrows == Throws::Object)
            throw XException("the description is broken", __FILE__, __LINE__);
        throw 42;
    }

private:
    Throws mThrows;
};

TEST(ActionSummary, EveryActionTypeHasATitleAndASummaryThatLoads)
{
    for (int32_t value = 0; value < kHActionTypeCount; ++value)
    {
        const HActionType type = static_cast<HActionType>(value);
        SCOPED_TRACE(HActionTypeName(type).toStdString());
        const auto action = Make(type);
        if (!action)
            continue;
        const QString title = HBaseActionDescription::GetActionHTMLDescriptionString(*action);
        EXPECT_FALSE(title.trimmed().isEmpty());
        EXPECT_NE(title, QString::fromLatin1(kHActionTypeTitleKeys[value])) << "a raw localisation key";
        const QString html = HBaseActionDescription::ActionDisplayHTML(*action);
        EXPECT_TRUE(html.contains(QStringLiteral("class=\"Action%1\"").arg(HActionTypeName(action->GetActionType()))))
            << html.toStdString();
        EXPECT_FALSE(html.contains("{{") || html.contains("{%") || html.contains("%}")) << html.toStdString();
        EXPECT_FALSE(html.contains("Exception happeneded")) << html.toStdString();
        const QString plain = PlainTextOf(html);
        EXPECT_TRUE(plain.contains(title.simplified())) << plain.toStdString();
        // No localisation key reached the text: keys are words run together with a lower-case
        // family prefix ("hk", "qv").
        static const QRegularExpression rawKey(QStringLiteral("\\b(hk|qv|a)[A-Z][A-Za-z]+(Title|Format|_HTMLFormat)\\b"));
        EXPECT_FALSE(rawKey.match(plain).hasMatch()) << plain.toStdString();
    }
}

TEST(ActionSummary, TitleIsTheNameShownAsText)
{
    auto action = Make(HActionType::Comment);
    action->SetActionName("<b>Bold</b> & <script>x</script>");
    EXPECT_EQ(HBaseActionDescription::GetActionHTMLDescriptionString(*action), "<b>Bold</b> & <script>x</script>");
    const QString html = HBaseActionDescription::ActionDisplayHTML(*action);
    EXPECT_FALSE(html.contains("<b>Bold"));
    EXPECT_FALSE(html.contains("<script>"));
    EXPECT_TRUE(PlainTextOf(html).contains("<b>Bold</b> & <script>x</script>")) << PlainTextOf(html).toStdString();
}

TEST(ActionSummary, FailureSentences)
{
    // OCR Image can fail and stops by default; Program Switcher cannot fail.
    struct Case
    {
        HActionType type;
        int32_t stop;
        bool notify;
        const char* sentence; // nullptr: none of the three
    } cases[] = {
        {HActionType::OCRImage, kStopOnFailureYes, true, "Stop macro and notify on failure."},
        {HActionType::OCRImage, kStopOnFailureYes, false, "Stop macro on failure."},
        {HActionType::OCRImage, kStopOnFailureNo, true, "Notify on failure."},
        {HActionType::OCRImage, kStopOnFailureNo, false, nullptr},
        {HActionType::OCRImage, kStopOnFailureClassDefault, false, "Stop macro on failure."},
        {HActionType::ProgramSwitcher, kStopOnFailureYes, true, nullptr},
        {HActionType::ProgramSwitcher, kStopOnFailureClassDefault, true, nullptr},
    };
    const char* sentences[] = {"Stop macro and notify on failure.", "Stop macro on failure.", "Notify on failure."};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(HActionTypeName(c.type).toStdString() + " " + std::to_string(c.stop) + " " + std::to_string(c.notify));
        auto action = Make(c.type);
        action->SetStopOnFailure(c.stop);
        action->SetNotifyOnFailure(c.notify);
        const QString html = HBaseActionDescription::ActionDisplayHTML(*action);
        for (const char* sentence : sentences)
        {
            const bool expected = c.sentence && QString::fromLatin1(c.sentence) == QLatin1String(sentence);
            EXPECT_EQ(html.contains(QStringLiteral("\t%1<br />").arg(QLatin1String(sentence))), expected) << sentence;
        }
        // The extra block is always there, even when it holds nothing.
        EXPECT_TRUE(html.contains("<div class=\"ActionExtra\">\n\t\n")) << html.toStdString();
    }
}

TEST(ActionSummary, ExactSummaryOfAPlainAction)
{
    auto action = Make(HActionType::ShowAll);
    action->SetIsActive(false);
    const QString html = HBaseActionDescription::ActionDisplayHTML(*action);
    const QString title = qvr::encodeHTML(HBaseActionDescription::GetActionHTMLDescriptionString(*action));
    const qsizetype iconEnd = html.indexOf(" alt=\"Action icon\"");
    ASSERT_GT(iconEnd, 0);
    EXPECT_TRUE(html.startsWith("\n<div class=\"ActionShowAll\"><img src=\"data&#58;")) << html.left(60).toStdString();
    EXPECT_EQ(html.mid(iconEnd),
              " alt=\"Action icon\" width=\"16\" height=\"16\" /><span class=\"IconTitle Disabled\">" + title +
                  "</span><br />\n<div class=\"ActionExtra Disabled\">\n\t\n</div>\n\n\n</div>\n");
}

TEST(ActionSummary, ColourLabelAndNotes)
{
    auto action = Make(HActionType::Comment);
    action->SetActionColor(kActionColorPurple);
    action->SetActionNotes("first line\n  second & <line>");
    QString html = HBaseActionDescription::ActionDisplayHTML(*action);
    EXPECT_TRUE(html.contains("alt=\"Purple\" width=\"16\" height=\"16\" />")) << html.toStdString();
    EXPECT_TRUE(html.contains("<div class=\"UserText\">" + qvr::HTMLString("Note: first line\n  second & <line>") + "</div>\n"))
        << html.toStdString();
    EXPECT_TRUE(PlainTextOf(html).contains(QString::fromUtf8("Note: first line\n  second & <line>")))
        << PlainTextOf(html).toStdString();
    action->SetIsActive(false);
    html = HBaseActionDescription::ActionDisplayHTML(*action);
    EXPECT_TRUE(html.contains("<div class=\"UserText Disabled\">Note&#58;")) << html.toStdString();
    action->SetActionColor(kActionColorNone);
    action->SetActionNotes("");
    html = HBaseActionDescription::ActionDisplayHTML(*action);
    EXPECT_FALSE(html.contains("alt=\"None\""));
    EXPECT_EQ(html.count("<img "), 1);
    // The comment's own text stays in its body; the note is gone.
    EXPECT_FALSE(html.contains("Note&#58;")) << html.toStdString();
}

TEST(ActionSummary, AFailureGivesTheFixedBlockAndALogLine)
{
    struct Case
    {
        ThrowingAction::Throws throws;
        const char* logged;
    } cases[] = {
        {ThrowingAction::Throws::Object, "ActionDisplayHTML exception the description is broken"},
        {ThrowingAction::Throws::Other, "ActionDisplayHTML unknown exception"},
    };
    for (const Case& c : cases)
    {
        ScopedLogPreferences logs({});
        ThrowingAction action(c.throws);
        const QString html = HBaseActionDescription::ActionDisplayHTML(action);
        const QString address = qvr::encodeHTML("support@example.com");
        EXPECT_EQ(html, "<div><strong>Exception happeneded while trying to get display information.</strong><br />"
                        "Please report to <a href=\"mailto:" + address + "\">" + address + "</a></div>");
        EXPECT_EQ(PlainTextOf(html), "Exception happeneded while trying to get display information.\nPlease report to support@example.com");
        EXPECT_TRUE(TestSupport::LogLines().contains(QString::fromLatin1(c.logged))) << TestSupport::LogLines().join('\n').toStdString();
    }
}

TEST(ActionSummary, UserText)
{
    struct Case
    {
        const char* text;
        bool disabled;
        const char* expected;
    } cases[] = {
        {"", false, ""},
        {" \n\t\n ", false, ""},
        {"one\ntwo", false, "<div class=\"UserText\">one<br />two</div>"},
        {"\tindented", true, nullptr},
        {"<i>&</i>", false, nullptr},
    };
    for (const Case& c : cases)
    {
        const QString text = QString::fromUtf8(c.text);
        const QString expected = c.expected ? QString::fromUtf8(c.expected)
                                            : QStringLiteral("<div class=\"UserText%1\">%2</div>")
                                                  .arg(c.disabled ? " Disabled" : "", qvr::HTMLString(text));
        EXPECT_EQ(HBaseActionDescription::UserTextForHTML(text, c.disabled), expected) << c.text;
    }
    EXPECT_EQ(PlainTextOf(HBaseActionDescription::UserTextForHTML("<i>&</i>", false)), "<i>&</i>");
    const QString styled = HBaseActionDescription::UserTextForHTML(QVStyledText(QStringLiteral("styled <text>")), true);
    EXPECT_TRUE(styled.startsWith("<div class=\"UserText AttributedText Disabled\">")) << styled.toStdString();
    EXPECT_FALSE(styled.contains("<html") || styled.contains("<body") || styled.contains("<head"));
    EXPECT_TRUE(PlainTextOf(styled).contains("styled <text>"));
    EXPECT_EQ(HBaseActionDescription::UserTextForHTML(QVStyledText(QStringLiteral("  \n")), false), "");
}

// A help title as the actions give them, read through an action whose title is set.
class TitledAction : public ThrowingAction
{
public:
    explicit TitledAction(QString title) : ThrowingAction(Throws::Object), mTitle(std::move(title)) {}
    QString GetWikiActionTitle() const override { return mTitle; }

private:
    QString mTitle;
};

TEST(ActionSummary, HelpPageNames)
{
    struct Case
    {
        const char* title;
        const char* page;
    } cases[] = {
        {"Activate/Quit, Hide", "Activate_or_Quit_Hide"},
        {"Pause", "Pause"},
        {"Set Variable to Text", "Set_Variable_to_Text"},
        {"A,  B", "A_B"},
    };
    for (const Case& c : cases)
    {
        TitledAction action(QString::fromUtf8(c.title));
        EXPECT_EQ(HBaseActionDescription::For(action).WikiName(action), QString::fromUtf8(c.page)) << c.title;
    }
    TitledAction action(QStringLiteral("Activate/Quit, Hide"));
    EXPECT_TRUE(HBaseActionDescription::WikiURLOf(action).endsWith("action-Activate_or_Quit_Hide"))
        << HBaseActionDescription::WikiURLOf(action).toStdString();
    EXPECT_TRUE(HBaseActionDescription::WikiURL("a b&c").endsWith("action-a%20b%26c"))
        << HBaseActionDescription::WikiURL("a b&c").toStdString();
}
} // namespace
