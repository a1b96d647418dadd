// The macro editor's script snippets: the forms rendered for a name, an empty name and with and
// without the parameter, the URL form's encoding, the command-line form's alias naming this
// installation's program; the area hidden for item 0 and shown with the text selected for the
// others, nothing rendered again for the same values. Then the recording indicator: it blinks
// while shown, stops once hidden and starts again when shown, and a click stops recording.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "EditorFields/EditorFieldClasses.h"
#include "EditorFields/HeightResizingTextField.h"
#include "HIFramework/FlippedView.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVWindow.h"
#include "MacrosWindow/EditDetailIsRecordingView.h"
#include "MacrosWindow/ScriptTriggerViewController.h"
#include "Platform/Clock.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "Utility/Scheduling/PerformCoalesced.h"

using TestSupport::RunMainLoopUntil;

namespace
{
const QString kSnippetUID = QStringLiteral("5C1B0000-0000-4000-8000-000000000001");

TEST(ScriptTriggerSnippets, EachFormRenderedForItsValues)
{
    struct Case
    {
        int item;
        const char* name;
        bool parameter;
        QString expected;
    };
    const QString uid = kSnippetUID;
    const QString program = QCoreApplication::applicationDirPath() + u"/quavrel"_qs;
    const Case cases[] = {
        {1, "Hello", true,
         u"-- ignoring application responses\ntell application \"Quavrel Engine\"\n\tdo script \""_qs + uid +
             u"\"\n\t-- or: do script \"Hello\"\n\t-- or: do script \""_qs + uid +
             u"\" with parameter \"Whatever\"\nend tell\n-- end ignoring"_qs},
        {1, "", false,
         u"-- ignoring application responses\ntell application \"Quavrel Engine\"\n\tdo script \""_qs + uid +
             u"\"\nend tell\n-- end ignoring"_qs},
        {2, "Hello", false,
         u"var app = Application('Quavrel Engine')\napp.doScript(\""_qs + uid + u"\");\n// or: app.doScript(\"Hello\");"_qs},
        {6, "", true,
         u"osascript -e 'tell application \"Quavrel Engine\" to do script \""_qs + uid +
             u"\"'\n# or: osascript -e 'tell application \"Quavrel Engine\" to do script \""_qs + uid +
             u"\" with parameter \"Whatever\"'"_qs},
        {8, "Hello", true,
         u"alias quavrel='"_qs + program + u"'\nquavrel \"Hello\"\nquavrel "_qs + uid +
             u"\nquavrel \"Hello\" --parameter \"Whatever\"\nquavrel "_qs + uid + u" --parameter \"Whatever\""_qs},
        {9, "", true,
         u"qvtrigger://macro="_qs + uid + u"\nqvtrigger://macro="_qs + uid + u"&value=Whatever"_qs},
        {9, "My Macro & more", false,
         u"qvtrigger://macro=My%20Macro%20%26%20more\nqvtrigger://macro="_qs + uid},
        {9, "A/B?", true,
         u"qvtrigger://macro=A%2FB%3F\nqvtrigger://macro="_qs + uid + u"\nqvtrigger://macro=A%2FB%3F&value=Whatever\n"_qs +
             u"qvtrigger://macro="_qs + uid + u"&value=Whatever"_qs},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.item) + " " + c.name);
        EXPECT_EQ(ScriptTriggerViewController::Render(c.item, QString::fromUtf8(c.name), uid, c.parameter).toStdString(),
                  c.expected.toStdString());
    }
    // Every template starts and ends with a line break, as written.
    for (int item = 0; item < ScriptTriggerViewController::kScriptCount; ++item)
    {
        const QString text = ScriptTriggerViewController::ScriptTemplate(item);
        EXPECT_TRUE(text.startsWith(u'\n') && text.endsWith(u'\n')) << item;
    }
}

class ScriptTriggerViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVLayoutLoader::InstallToolkitClasses();
        EditorFields::InstallClasses();
        mWindow = std::make_unique<QVWindow>(QRectF(100, 100, 600, 300));
        mMenu = new QVPopUpButton(QRectF(20, 250, 220, 24));
        mContainer = new QVView(QRectF(20, 20, 558, 200));
        mScript = new HeightResizingTextField(QRectF(0, 0, 558, 200));
        mContainer->addSubview(mScript);
        mWindow->contentView()->addSubview(mMenu);
        mWindow->contentView()->addSubview(mContainer);
        ASSERT_TRUE(TestSupport::ActivateForTest(mWindow.get()));
        mSnippets = std::make_unique<ScriptTriggerViewController>(mMenu, mScript, mContainer);
        mSnippets->hideScript();
    }
    void TearDown() override
    {
        mSnippets.reset();
        mWindow.reset();
    }
    void Choose(int item)
    {
        mMenu->selectItemAtIndex(item);
        mSnippets->doScriptSelection(mMenu);
    }

    std::unique_ptr<QVWindow> mWindow;
    QVPopUpButton* mMenu = nullptr;
    QVView* mContainer = nullptr;
    HeightResizingTextField* mScript = nullptr;
    std::unique_ptr<ScriptTriggerViewController> mSnippets;
};

TEST_F(ScriptTriggerViewTest, ItemZeroHidesTheAreaAndOtherItemsShowTheirTextSelected)
{
    EXPECT_EQ(mMenu->indexOfSelectedItem(), 0);
    EXPECT_EQ(mMenu->itemTitles().size(), ScriptTriggerViewController::kScriptCount);
    mSnippets->setMacroName(u"Hello"_qs, kSnippetUID, true);
    EXPECT_TRUE(mContainer->isHidden()) << "item 0 keeps the area hidden whatever the macro";
    const int renders = mSnippets->renderCount();
    mSnippets->setMacroName(u"Hello"_qs, kSnippetUID, true);
    EXPECT_EQ(mSnippets->renderCount(), renders) << "the same values render nothing again";

    Choose(1);
    EXPECT_FALSE(mContainer->isHidden());
    EXPECT_EQ(mScript->stringValue(), ScriptTriggerViewController::Render(1, u"Hello"_qs, kSnippetUID, true));
    // From one shown form to another: rendered again and selected, ready to copy.
    Choose(9);
    EXPECT_EQ(mScript->stringValue(), ScriptTriggerViewController::Render(9, u"Hello"_qs, kSnippetUID, true));
    EXPECT_EQ(mScript->selectedRange().length, mScript->stringValue().size());
    // Another macro renders again in the shown form.
    mSnippets->setMacroName(QString(), kSnippetUID, false);
    EXPECT_EQ(mScript->stringValue(), u"qvtrigger://macro="_qs + kSnippetUID);
    EXPECT_FALSE(mContainer->isHidden());
    Choose(0);
    EXPECT_TRUE(mContainer->isHidden());
}

TEST(EditDetailRecordingIndicator, BlinksWhileShownAndStopsWhenHidden)
{
    auto& clock = static_cast<Platform::TestClock&>(*Platform::Clock::Current());
    QVWindow window(QRectF(100, 100, 400, 200));
    auto* indicator = new EditDetailIsRecordingView(QRectF(20, 20, 300, 40));
    window.contentView()->addSubview(indicator);
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    ASSERT_TRUE(RunMainLoopUntil([&] { return indicator->drawCount() > 0; }, 5));
    // Each frame asks for the next one 0.05 s later.
    for (int frame = 0; frame < 3; ++frame)
    {
        const int before = indicator->drawCount();
        clock.Advance(0.05);
        PerformCoalesced::WaitForQueue();
        ASSERT_TRUE(RunMainLoopUntil([&] { return indicator->drawCount() > before; }, 5)) << frame;
    }
    indicator->setHidden(true);
    const int hidden = indicator->drawCount();
    for (int frame = 0; frame < 3; ++frame)
    {
        clock.Advance(0.05);
        PerformCoalesced::WaitForQueue();
        TestSupport::RunPendingEvents();
    }
    EXPECT_LE(indicator->drawCount(), hidden + 1) << "a hidden indicator stops asking to be drawn";
    const int stopped = indicator->drawCount();
    clock.Advance(0.05);
    PerformCoalesced::WaitForQueue();
    TestSupport::RunPendingEvents();
    EXPECT_EQ(indicator->drawCount(), stopped);
    // Shown again, its first drawing starts the cycle again.
    indicator->setHidden(false);
    ASSERT_TRUE(RunMainLoopUntil([&] { return indicator->drawCount() > stopped; }, 5));
    const int shown = indicator->drawCount();
    clock.Advance(0.05);
    PerformCoalesced::WaitForQueue();
    EXPECT_TRUE(RunMainLoopUntil([&] { return indicator->drawCount() > shown; }, 5));
}

// The owner of the indicator's action.
class RecordingStopper : public QObject
{
    Q_OBJECT
public:
    int stops = 0;
    Q_INVOKABLE void turnOffRecording(QObject*) { ++stops; }
};

TEST(EditDetailRecordingIndicator, AClickStopsRecordingAndKeysGoNowhere)
{
    QVWindow window(QRectF(100, 100, 400, 200));
    auto* indicator = new EditDetailIsRecordingView(QRectF(20, 20, 300, 40));
    window.contentView()->addSubview(indicator);
    RecordingStopper stopper;
    indicator->setTarget(&stopper);
    indicator->setAction("turnOffRecording:");
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    EXPECT_TRUE(window.makeFirstResponder(indicator));
    QTest::keyClick(indicator, Qt::Key_A);
    EXPECT_EQ(stopper.stops, 0);
    QTest::mouseClick(indicator, Qt::LeftButton);
    EXPECT_EQ(stopper.stops, 1);
}
} // namespace

#include "ScriptTriggerViewControllerTests.moc"
