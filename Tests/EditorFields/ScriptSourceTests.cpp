// The script source sub-editor with an owner of the test's own: compile results used only for
// the owner's current text and language, the slide between text and file controls, the
// included-variables menu, and the colouring attached exactly while text can be styled.
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

#include "Actions/Sources/AsyncNSTask.h"
#include "Defines/QVVariables.h"
#include "EditorFields/EditorFieldClasses.h"
#include "EditorFields/Scripts/ScriptSourceController.h"
#include "EditorFields/Scripts/ScriptSyntaxHighlighter.h"
#include "FieldsTestSupport.h"
#include "ScriptTestOwners.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/RyViewAnimation.h"
#include "UITestSupport.h"
#include "Utility/CachedCompiledScripts/CachedCompiledScripts.h"
#include "XCAF/XNotificationCenter.h"

using namespace FieldsTest;
using ScriptTestOwners::SourceOwner;

namespace ScriptSourceTests
{

class ScriptSourceTest : public FieldsFixture
{
protected:
    void SetUp() override
    {
        FieldsFixture::SetUp();
        EditorFields::InstallClasses();
        // Each test compiles its texts afresh.
        CachedCompiledScripts::ResetForTesting();
        QFile::remove(CachedCompiledScripts::DatabasePath());
        XNotificationCenter::AddApplicationInternalObserver(
            this, [this](const XNotification& n) { compileResults.append(n.userInfo.value_or(QVariantMap())); },
            CachedCompiledScripts::kCompiledTextResultNotification);
        XNotificationCenter::AddApplicationInternalObserver(
            this, [this](const XNotification&) { ++animationsFinished; },
            QString::fromLatin1(kRyViewAnimationFinishedNotification));
        placeholder = new QVView(QRectF(10, 20, 300, 40));
        window->contentView()->addSubview(placeholder);
        controller = std::make_unique<ScriptSourceController>();
        controller->setView(placeholder);
        controller->setDelegate(&owner);
        ASSERT_TRUE(controller->initializeDetailView());
        ASSERT_TRUE(TestSupport::ActivateForTest(window.get()));
    }
    void TearDown() override
    {
        XNotificationCenter::RemoveApplicationInternalObserver(this);
        controller.reset();
        FieldsFixture::TearDown();
    }
    // Shows the owner's text and waits for the compile it starts to answer.
    void ShowText(const QString& text)
    {
        owner.text = text;
        const qsizetype before = compileResults.size();
        controller->setFields();
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return compileResults.size() > before; }));
    }
    void Post(const QString& source, const QVariant& result, bool appleScript)
    {
        XNotificationCenter::PostApplicationInternalNotification(
            CachedCompiledScripts::kCompiledTextResultNotification, QVariant(),
            QVariantMap{{"Source", source}, {"Result", result}, {"AppleScript", appleScript}, {"JavaScript", !appleScript}});
    }
    static QVStyledText Bold(const QString& text)
    {
        QVTextAttributes attributes;
        attributes.fontFamily = "DejaVu Sans Mono";
        attributes.fontSize = 12;
        attributes.bold = true;
        return QVStyledText(text, attributes);
    }
    bool ShowsBold() const
    {
        const QVStyledText shown = controller->scriptText()->actionAttributedStringValue();
        return shown.Length() > 0 && shown.AttributesAt(0).bold;
    }

    SourceOwner owner;
    QVView* placeholder = nullptr;
    std::unique_ptr<ScriptSourceController> controller;
    QList<QVariantMap> compileResults;
    int animationsFinished = 0;
};

TEST_F(ScriptSourceTest, TheLayoutLintsClean)
{
    QFile file(QStringLiteral(":/Editor/Layouts/ScriptSource.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QVLayoutLoader::Lint(QStringLiteral("ScriptSource"), file.readAll()).join('\n').toStdString(), "");
}

TEST_F(ScriptSourceTest, ACompileResultIsUsedOnlyForTheCurrentTextAndLanguage)
{
    ShowText("set x to 1");
    // What this system's compilers answer: no styled text, for the text and compiler asked.
    ASSERT_EQ(compileResults.size(), 1);
    EXPECT_EQ(compileResults[0].value("Source").toString(), "set x to 1");
    EXPECT_TRUE(compileResults[0].value("AppleScript").toBool());
    EXPECT_EQ(compileResults[0].value("Result").typeId(), QMetaType::Nullptr);

    struct Case
    {
        const char* name;
        QString source;
        bool appleScript;
        bool used;
    };
    const Case cases[] = {
        {"text changed since", "set x to 0", true, false},
        {"the other language", "set x to 1", false, false},
        {"this text and language", "set x to 1", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        controller->updateToPlainText(owner.text);
        Post(c.source, QVariant::fromValue(Bold(c.source)), c.appleScript);
        EXPECT_EQ(ShowsBold(), c.used);
        EXPECT_EQ(controller->scriptText()->actionStringValue(), "set x to 1");
    }
}

TEST_F(ScriptSourceTest, AFailedCompileShowsTheTextPlainAndKeepsTheSelection)
{
    owner.text = "tell app \"X\" to quit";
    controller->setFields();
    controller->updateToStyledText(Bold(owner.text));
    controller->scriptText()->setSelectedRange({5, 3});
    ASSERT_TRUE(ShowsBold());
    const qsizetype before = compileResults.size();
    // Return on the keypad compiles at once.
    QTest::keyClick(controller->scriptText()->textEdit(), Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return compileResults.size() > before; }));
    EXPECT_FALSE(ShowsBold());
    EXPECT_EQ(controller->scriptText()->actionStringValue(), owner.text);
    EXPECT_EQ(controller->scriptText()->selectedRange().location, 5);
    EXPECT_EQ(controller->scriptText()->selectedRange().length, 3);
    EXPECT_TRUE(owner.textsStored.isEmpty());
}

TEST_F(ScriptSourceTest, TextToFileTwiceSlidesOnce)
{
    const double fileHeight = controller->fileControlsView()->frame().height();
    const double textHeight = controller->textControlsView()->frame().height();
    EXPECT_EQ(controller->containerView()->frame().height(), fileHeight);
    ShowText("set x to 1");
    EXPECT_FALSE(controller->textControlsView()->isHidden());
    EXPECT_TRUE(controller->fileControlsView()->isHidden());
    EXPECT_EQ(controller->containerView()->frame().height(), textHeight);
    EXPECT_EQ(controller->desiredFirstResponder(), controller->scriptText());

    owner.isText = false;
    animationsFinished = 0;
    controller->setDisplayedViewIsText();
    controller->setDisplayedViewIsText();
    EXPECT_EQ(animationsFinished, 1);
    EXPECT_TRUE(controller->textControlsView()->isHidden());
    EXPECT_FALSE(controller->fileControlsView()->isHidden());
    EXPECT_EQ(controller->containerView()->frame().height(), fileHeight);
    EXPECT_EQ(controller->desiredFirstResponder(), controller->filePathTextField());
    // A file source is never coloured.
    EXPECT_EQ(controller->highlighter(), nullptr);
}

TEST_F(ScriptSourceTest, TheColouringFollowsTheLanguageWhileTextCanBeStyled)
{
    struct Case
    {
        const char* name;
        bool appleScript;
        bool javaScript;
        bool canStyle;
        std::optional<ScriptSyntaxHighlighter::Language> expected;
    };
    const Case cases[] = {
        {"AppleScript", true, false, true, ScriptSyntaxHighlighter::Language::AppleScript},
        {"JavaScript", false, true, true, ScriptSyntaxHighlighter::Language::JavaScript},
        {"styling not allowed", true, false, false, std::nullopt},
        {"another language", false, false, true, std::nullopt},
    };
    owner.text = "x";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        owner.appleScript = c.appleScript;
        owner.javaScript = c.javaScript;
        owner.canStyle = c.canStyle;
        controller->setFields();
        ASSERT_EQ(controller->highlighter() != nullptr, c.expected.has_value());
        if (c.expected)
        {
            EXPECT_EQ(controller->highlighter()->language(), *c.expected);
        }
    }
}

TEST_F(ScriptSourceTest, TypingReportsTheTextAndOptionReturnContinuesOnlyAppleScript)
{
    owner.text = "";
    controller->setFields();
    ASSERT_TRUE(window->makeFirstResponder(controller->scriptText()));
    QTest::keyClicks(controller->scriptText()->textEdit(), "ab");
    ASSERT_FALSE(owner.textsStored.isEmpty());
    EXPECT_EQ(owner.textsStored.last(), "ab");
    EXPECT_EQ(controller->insertOptionReturnKey(controller->scriptText()), true);
    owner.appleScript = false;
    owner.javaScript = true;
    EXPECT_EQ(controller->insertOptionReturnKey(controller->scriptText()), false);
}

TEST_F(ScriptSourceTest, TheIncludedVariablesMenuSetsTheOwnersList)
{
    struct Store
    {
        Store() { QVVariables::Start(); }
        ~Store()
        {
            QVVariables::ExecutionAllFinished();
            QVVariables::Finish();
        }
    } store;
    for (const char* name : {"Alpha", "Beta"})
        ASSERT_TRUE(QVVariables::Set(QVVariables::kNullInstance, name, "1", QVVariables::kFromEngineUnitTest));
    ASSERT_EQ(QVVariables::List(QVVariables::kNullInstance, QVVariables::IncludeLocalVariables::Yes),
              QStringList({"Alpha", "Beta"}));
    ShowText("x");
    owner.javaScript = true;
    owner.appleScript = false;

    struct Case
    {
        const char* name;
        QStringList before;
        QString choose;
        QStringList after;
    };
    const Case cases[] = {
        {"all included, toggle one", AsyncNSTask::IncludeAllVariables(), "Beta", {"Beta"}},
        {"toggle one in", {"Alpha"}, "Beta", {"Alpha", "Beta"}},
        {"toggle one out", {"Alpha", "Beta"}, "Alpha", {"Beta"}},
        {"a name that is no variable now", {"Gone"}, "Gone", {}},
        {"none", {"Alpha"}, "Include No Variables", {}},
        {"all", {}, "Include All Variables", AsyncNSTask::IncludeAllVariables()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        owner.included = c.before;
        TestSupport::MenuDriver driver(controller->includedVariablesButton()->menu());
        ASSERT_TRUE(driver.Open());
        EXPECT_TRUE(driver.ItemTitled("Modern Syntax").has_value());
        ASSERT_TRUE(driver.Choose(c.choose));
        EXPECT_EQ(owner.included, c.after);
    }
    owner.included = {};
    TestSupport::MenuDriver driver(controller->includedVariablesButton()->menu());
    ASSERT_TRUE(driver.Open());
    ASSERT_TRUE(driver.Choose("Modern Syntax"));
    EXPECT_EQ(owner.modern, 1);
}

} // namespace ScriptSourceTests
