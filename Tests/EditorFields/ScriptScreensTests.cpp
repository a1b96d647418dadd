// Screenshots of the script sub-editors and the live displays, kept for CI beside the other
// screens: the script source as AppleScript and JavaScript text and as a file, the result editor
// in each row state, the condition display in each of its states. The colouring rule is probed
// in the pictures: a keyword and a comment are drawn in their colours.
#include <QDir>
#include <QImage>
#include <QPlainTextEdit>
#include <QTextBlock>

#include "Actions/Executor/DisplayResults.h"
#include "Conditions/CBaseCondition.h"
#include "Conditions/CConditionList.h"
#include "Defines/QVPreferences.h"
#include "EditorFields/Displays/ConditionDisplay.h"
#include "EditorFields/EditorFieldClasses.h"
#include "EditorFields/Scripts/ScriptResultController.h"
#include "EditorFields/Scripts/ScriptSourceController.h"
#include "EditorFields/Scripts/ScriptSyntaxHighlighter.h"
#include "FieldsTestSupport.h"
#include "ScriptTestOwners.h"
#include "HIFramework/QVWindow.h"
#include "UITestSupport.h"
#include "XCAF/XNotificationCenter.h"
#include "QVBuiltPaths.h"

using namespace FieldsTest;

namespace ScriptScreens
{
QString Folder()
{
    const QString folder = qEnvironmentVariable("QV_SCREENS_DIR", QString::fromUtf8(QV_SCREENS_DIR));
    QDir().mkpath(folder);
    return folder;
}



class Conditions : public ConditionDisplayProtocol
{
public:
    CConditionList list;
    const CConditionList* conditionDisplayConditionList(ConditionDisplay*) override { return &list; }
};

// Whether some pixel inside the characters [from, to) of the view's text is close to `colour`.
bool DrawnIn(QPlainTextEdit* edit, const QImage& image, int from, int to, const QColor& colour)
{
    QTextCursor start(edit->document());
    start.setPosition(from);
    QTextCursor end(edit->document());
    end.setPosition(to);
    const QRect first = edit->cursorRect(start);
    const QRect last = edit->cursorRect(end);
    const QPoint offset = edit->viewport()->mapTo(edit->window(), QPoint(0, 0));
    const QRect area = QRect(first.topLeft(), QPoint(last.left(), first.bottom())).translated(offset);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
        {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                    std::abs(pixel.blue() - colour.blue()) < 60)
                return true;
        }
    return false;
}
} // namespace ScriptScreens

using namespace ScriptScreens;

TEST(ScriptScreens, TheSourceAsColouredTextAndAsAFile)
{
    EditorFields::InstallClasses();
    struct Case
    {
        const char* file;
        bool javaScript;
        QString script;
        QString keyword;
        QString comment;
        QString plain;
    };
    const Case cases[] = {
        {"ScriptSourceAppleScript.png", false,
         "tell application \"Finder\"\n    -- tidy the desktop\n    set n to 42\nend tell\nreturn \"%Variable%Name%\"",
         "tell", "-- tidy the desktop", "application"},
        {"ScriptSourceJavaScript.png", true,
         "function tidy(n) {\n    // count the windows\n    return n * 42 + '%CurrentUser%';\n}", "function",
         "// count the windows", "tidy"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        QVWindow window(QRectF(100, 100, 420, 170));
        auto* placeholder = new QVView(QRectF(10, 10, 400, 26));
        window.contentView()->addSubview(placeholder);
        ScriptTestOwners::SourceOwner owner;
        owner.javaScript = c.javaScript;
        owner.appleScript = !c.javaScript;
        owner.text = c.script;
        owner.path = "~/Scripts/tidy.scpt";
        ScriptSourceController controller;
        controller.setView(placeholder);
        controller.setDelegate(&owner);
        ASSERT_TRUE(controller.initializeDetailView());
        ASSERT_TRUE(TestSupport::ActivateForTest(&window));
        controller.setFields();
        ASSERT_NE(controller.highlighter(), nullptr);
        TestSupport::RunPendingEvents();
        const QImage image = window.grab().toImage();
        EXPECT_TRUE(image.save(Folder() + "/" + c.file));
        QPlainTextEdit* edit = controller.scriptText()->textEdit();
        const int keyword = int(c.script.indexOf(c.keyword));
        const int comment = int(c.script.indexOf(c.comment));
        using Span = ScriptSyntaxHighlighter::Span;
        EXPECT_TRUE(DrawnIn(edit, image, keyword, keyword + int(c.keyword.size()),
                            ScriptSyntaxHighlighter::ColorForSpan(Span::Keyword)));
        EXPECT_TRUE(DrawnIn(edit, image, comment, comment + int(c.comment.size()),
                            ScriptSyntaxHighlighter::ColorForSpan(Span::Comment)));
        // A plain word is not drawn in the keyword colour.
        const int plain = int(c.script.indexOf(c.plain));
        EXPECT_FALSE(DrawnIn(edit, image, plain, plain + int(c.plain.size()),
                             ScriptSyntaxHighlighter::ColorForSpan(Span::Keyword)));

        owner.isText = false;
        controller.setDisplayedViewIsText();
        EXPECT_TRUE(window.grab().toImage().save(Folder() + "/ScriptSourceFile.png"));
    }
}

TEST(ScriptScreens, TheResultEditorInEachRowState)
{
    EditorFields::InstallClasses();
    for (const int32_t kind : {kDisplayResultsNone, kDisplayResultsVariable, kDisplayResultsAppendVar,
                               kDisplayResultsClipboard, kDisplayResultsFile})
    {
        SCOPED_TRACE(kind);
        QVWindow window(QRectF(100, 100, 420, 90));
        auto* popup = new QVPopUpButton(QRectF(10, 56, 260, 26));
        auto* placeholder = new QVView(QRectF(10, 10, 400, 40));
        window.contentView()->addSubview(popup);
        window.contentView()->addSubview(placeholder);
        ScriptTestOwners::ResultOwner owner;
        owner.kind = kind;
        owner.variable = "Script Result";
        owner.path = "~/Desktop/result.txt";
        ScriptResultController controller;
        controller.setView(placeholder);
        controller.setResultsKindPopupButton(popup);
        controller.setDelegate(&owner);
        ASSERT_TRUE(controller.initializeDetailView());
        ASSERT_TRUE(TestSupport::ActivateForTest(&window));
        EXPECT_TRUE(window.grab().toImage().save(
            Folder() + QStringLiteral("/ScriptResult%1.png").arg(QString::fromLatin1(kDisplayResultsKindNames[kind]))));
    }
}

TEST(ScriptScreens, TheConditionDisplayInEachState)
{
    struct Case
    {
        const char* name;
        bool empty;
        bool evaluate;
        std::optional<QString> answer;
        QString shown;
    };
    const Case cases[] = {
        {"Maybe", false, true, std::nullopt, "(currently maybe)"},
        {"True", false, true, "1", "(currently true)"},
        {"False", false, true, "0", "(currently false)"},
        {"Empty", true, true, std::nullopt, "(no conditions)"},
        {"Off", false, false, std::nullopt, "(click for result)"},
    };
    ASSERT_TRUE(TestSupport::PrivateBus());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QVPreferences::SetBoolean(QVPreferences::kEvaluateConditionResultsID, c.evaluate);
        QVWindow window(QRectF(100, 100, 240, 40));
        auto* field = new QVTextField(QRectF(10, 10, 220, 22));
        field->setEditable(false);
        window.contentView()->addSubview(field);
        ASSERT_TRUE(TestSupport::ActivateForTest(&window));
        Conditions owner;
        if (!c.empty)
            owner.list.AppendCondition(CBaseCondition::CreateFromPropertyList(QVariantMap{
                {"ConditionType", "Variable"}, {"Variable", "Foo"}, {"VariableConditionType", "Is"}, {"VariableValue", "1"}}));
        ConditionDisplay display;
        display.setDisplay(field);
        display.setEmptyConditionMessage("no conditions");
        display.setDelegate(&owner);
        display.updateConditionDisplay();
        if (c.answer && display.uid())
        {
            XNotificationCenter::PostNotification("QV_MessageResponse",
                                                  QVariantMap{{"MessageUID", *display.uid()}, {"MessageResult", *c.answer}});
            ASSERT_TRUE(TestSupport::DrainBus());
        }
        EXPECT_EQ(field->stringValue(), c.shown);
        EXPECT_TRUE(window.grab().toImage().save(Folder() + QStringLiteral("/ConditionDisplay%1.png").arg(c.name)));
    }
    QVPreferences::Remove(QVPreferences::kEvaluateConditionResultsID);
}
