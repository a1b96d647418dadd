// The script result sub-editor with an owner of the test's own: the kind pop-up, the one row of
// extra controls each kind needs and how the view's height follows, and the variable field that
// stores only valid names.
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "Actions/Executor/DisplayResults.h"
#include "EditorFields/EditorFieldClasses.h"
#include "EditorFields/Scripts/ScriptResultController.h"
#include "FieldsTestSupport.h"
#include "ScriptTestOwners.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenuItem.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XNotificationCenter.h"
#include "MFramework/CSClipboardDomain.h"

using namespace FieldsTest;
using ScriptTestOwners::ResultOwner;

namespace ScriptResultTests
{
class ScriptResultTest : public FieldsFixture
{
protected:
    void SetUp() override
    {
        FieldsFixture::SetUp();
        EditorFields::InstallClasses();
        kindPopup = new QVPopUpButton(QRectF(10, 200, 260, 26));
        placeholder = new QVView(QRectF(10, 100, 300, 40));
        window->contentView()->addSubview(kindPopup);
        window->contentView()->addSubview(placeholder);
        ASSERT_TRUE(TestSupport::ActivateForTest(window.get()));
    }
    void Start()
    {
        controller = std::make_unique<ScriptResultController>();
        controller->setView(placeholder);
        controller->setResultsKindPopupButton(kindPopup);
        controller->setDelegate(&owner);
        ASSERT_TRUE(controller->initializeDetailView());
        controller->parentViewDidInit();
    }
    void TearDown() override
    {
        controller.reset();
        FieldsFixture::TearDown();
    }
    ::testing::AssertionResult ChooseKind(int32_t kind)
    {
        TestSupport::MenuDriver driver(kindPopup->menu());
        if (auto opened = driver.Open(); !opened)
            return opened;
        return driver.Choose(qvr::localized(QString("ScriptResultMenuItem") + kDisplayResultsKindNames[kind]));
    }
    // Which rows show: variable, clipboard, file.
    std::array<bool, 3> Shown() const
    {
        return {!controller->variableControlsView()->isHidden(), !controller->clipboardControlsView()->isHidden(),
                !controller->pathControlsView()->isHidden()};
    }

    ResultOwner owner;
    QVPopUpButton* kindPopup = nullptr;
    QVView* placeholder = nullptr;
    std::unique_ptr<ScriptResultController> controller;
};

TEST_F(ScriptResultTest, TheLayoutLintsClean)
{
    QFile file(QStringLiteral(":/Editor/Layouts/ScriptResult.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QVLayoutLoader::Lint(QStringLiteral("ScriptResult"), file.readAll()).join('\n').toStdString(), "");
}

TEST_F(ScriptResultTest, SetUpFillsTheRowsAndOffersOnlyTheAllowedKinds)
{
    owner.kind = kDisplayResultsAsynchronously;
    owner.allowed = {kDisplayResultsNone, kDisplayResultsVariable};
    Start();
    EXPECT_EQ(controller->variable()->stringValue(), "Result");
    EXPECT_EQ(controller->fileButtonController()->path(), "~/out.txt");
    EXPECT_EQ(controller->destinationNamedClipboard()->namedClipboardUID(), "SystemClipboard");
    const QList<QVMenuItem*> items = kindPopup->menu()->items();
    ASSERT_EQ(items.size(), kDisplayResultsKindCount);
    for (int32_t kind = 0; kind < kDisplayResultsKindCount; ++kind)
    {
        SCOPED_TRACE(kind);
        EXPECT_EQ(items[kind]->tag(), kind);
        EXPECT_EQ(items[kind]->isVisible(), owner.allowed.contains(kind));
    }
    // The owner's kind stays selected though it is not offered.
    EXPECT_EQ(kindPopup->indexOfSelectedItem(), kDisplayResultsAsynchronously);
    EXPECT_EQ(Shown(), (std::array<bool, 3>{false, false, false}));
}

TEST_F(ScriptResultTest, EachKindShowsItsRowAndTheHeightFollows)
{
    struct Case
    {
        const char* name;
        int32_t from;
        int32_t to;
        std::array<bool, 3> shown;
        QString label;
        double heightChange; // in rows' height minus 5
    };
    const Case cases[] = {
        {"Variable to AppendVar: the label only", kDisplayResultsVariable, kDisplayResultsAppendVar, {true, false, false},
         "Append to variable:", 0},
        {"Variable to Clipboard: the rows swap", kDisplayResultsVariable, kDisplayResultsClipboard, {false, true, false},
         "Save to variable:", 0},
        {"Variable to Window: the view shrinks", kDisplayResultsVariable, kDisplayResultsWindow, {false, false, false},
         "Save to variable:", -1},
        {"Window to File: the view grows", kDisplayResultsWindow, kDisplayResultsFile, {false, false, true},
         "Save to variable:", 1},
        {"Briefly to Typing: nothing moves", kDisplayResultsBriefly, kDisplayResultsTyping, {false, false, false},
         "Save to variable:", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        owner.kind = c.from;
        placeholder->setFrame(QRectF(10, 100, 300, 40));
        Start();
        const double rowHeight = controller->variableControlsView()->frame().height();
        const double before = placeholder->frame().height();
        ASSERT_TRUE(ChooseKind(c.to));
        EXPECT_EQ(owner.kind, c.to);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(controller->variableLabel()->stringValue(), c.label);
        EXPECT_EQ(placeholder->frame().height() - before, c.heightChange * (rowHeight - 5));
        controller.reset();
    }
}

TEST_F(ScriptResultTest, AnInvalidVariableIsShownAsAnErrorAndNotStored)
{
    Start();
    ActionOnChangeTextField* field = controller->variable();
    ASSERT_TRUE(window->makeFirstResponder(field));
    struct Case
    {
        QString typed;
        QString stored;
        bool error;
    };
    const Case cases[] = {
        {"Good Name", "Good Name", false},
        {"9bad", "Good Name", true},
        {"Other_1", "Other_1", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed.toStdString());
        field->setStringValue("");
        QTest::keyClicks(field->lineEdit(), c.typed);
        EXPECT_EQ(owner.variable, c.stored);
        EXPECT_EQ(field->textColor(),
                  std::optional<QColor>(c.error ? NamedColors::textError().Resolve() : NamedColors::textNormal().Resolve()));
    }
}

TEST_F(ScriptResultTest, AClipboardChoiceAndAPathGoToTheOwner)
{
    owner.kind = kDisplayResultsClipboard;
    Start();
    TestSupport::MenuDriver driver(controller->clipboardPopupButton()->menu());
    // Opened as a click opens it: the pop-up fills its menu as it pops up.
    controller->clipboardPopupButton()->performClick(nullptr);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return controller->clipboardPopupButton()->menu()->isVisible(); }, 5));
    // The screen is never offered for a result.
    EXPECT_FALSE(driver.ItemTitled(qvr::localized("kNamedClipboardScreen")).has_value());
    ASSERT_TRUE(driver.Choose(qvr::localized("kNamedClipboardTriggerClipboard")));
    EXPECT_EQ(owner.clipboard, "TriggerClipboard");

    const int before = owner.clipboardsChanged;
    XNotificationCenter::PostApplicationInternalNotification(kQVClipDataChangedNotification);
    EXPECT_EQ(owner.clipboardsChanged, before + 1);

    controller->filePathTextField()->setStringValue("/tmp/result.txt");
    controller->fileButtonController()->pathChanged(nullptr);
    EXPECT_EQ(owner.path, "/tmp/result.txt");
}

} // namespace ScriptResultTests
