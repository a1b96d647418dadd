// The text source chooser as its owners meet it: the kinds each role and owner offers, the text
// band sliding in and out, the fresh value of every report (what was typed for another kind
// stays in the controls only), the strict environment-variable names, and the same-as-source
// item enabled as the owner says each time the menu opens.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Shared/ActionTextSourceController.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVWindow.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"

using TestSupport::RunMainLoopUntil;

namespace
{
class ChooserOwner : public ActionTextSourceProtocol, public ActionTextDestinationProtocol
{
public:
    void actionTextSourceControllerSetSource(ActionTextSourceController*, const ActionTextSource& source) override
    {
        reported.push_back(source);
    }
    void actionTextSourceControllerSetDestination(ActionTextSourceController*,
                                                  const ActionTextDestination& destination) override
    {
        reported.push_back(destination);
    }
    bool actionTextSourceControllerIsSourceEverValid(ActionTextSourceController*) override { return sourceEverValid; }
    bool actionTextSourceControllerIsSourceValid(ActionTextSourceController*) override { return sourceValid; }
    bool actionTextSourceControllerIsNothingEverValid(ActionTextSourceController*) override { return nothing; }

    std::vector<ActionTextEither> reported;
    bool sourceEverValid = true;
    bool sourceValid = true;
    bool nothing = false;
};

struct ChooserUnderTest
{
    std::unique_ptr<QVWindow> window;
    QVView* holder = nullptr;
    std::unique_ptr<ActionTextSourceController> chooser;
};

ChooserUnderTest MakeChooser(ChooserOwner& owner, const ActionTextEither& value, bool destination)
{
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    ActionEditorRegistry::InstallActionEditors();
    ChooserUnderTest made;
    made.window = std::make_unique<QVWindow>(QRectF(100, 100, 600, 200));
    made.holder = new QVView(QRectF(0, 0, 600, 40));
    made.window->contentView()->addSubview(made.holder);
    if (destination)
    {
        ActionTextDestination either;
        static_cast<ActionTextEither&>(either) = value;
        made.chooser = ActionTextSourceController::SetupWithDelegate(static_cast<ActionTextDestinationProtocol*>(&owner),
                                                                     made.holder, u"to"_qs, either);
    }
    else
    {
        ActionTextSource either;
        static_cast<ActionTextEither&>(either) = value;
        made.chooser = ActionTextSourceController::SetupWithDelegate(static_cast<ActionTextSourceProtocol*>(&owner),
                                                                     made.holder, u"Search"_qs, either);
    }
    made.window->show();
    return made;
}

QList<int64_t> KindTags(const ActionTextSourceController& chooser)
{
    QList<int64_t> tags;
    for (QAction* item : chooser.kindMenu()->menu()->actions())
        if (auto* menuItem = qobject_cast<QVMenuItem*>(item))
            tags << menuItem->tag();
    return tags;
}

::testing::AssertionResult ChooseKind(ActionTextSourceController& chooser, const QString& title)
{
    QVPopUpButton* menu = chooser.kindMenu();
    TestSupport::MenuDriver driver(menu->menu());
    menu->performClick(nullptr);
    if (!RunMainLoopUntil([&] { return menu->menu()->isVisible(); }, 5))
        return ::testing::AssertionFailure() << "the kind menu did not open";
    return driver.Choose(title);
}

void ChooserTypeInto(QVTextField* field, const QString& text)
{
    QLineEdit* edit = field->lineEdit();
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

ActionTextEither Of(ActionTextSourceType kind)
{
    return ActionTextEither(kind);
}
} // namespace

TEST(ActionTextSourceChooser, EachRoleAndOwnerOffersItsKinds)
{
    const struct
    {
        const char* name;
        bool destination;
        bool nothing;
        bool sourceEverValid;
        QList<int64_t> tags;
    } cases[] = {
        {"source role", false, false, true, {3, 4, 5, 6, 7, 8, 9, 10}},
        {"source role of a script", false, true, true, {1, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"destination role", true, false, true, {2, 3, 4, 5, 6, 8, 9, 10}},
        {"destination without same-as-source", true, false, false, {3, 4, 5, 6, 8, 9, 10}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ChooserOwner owner;
        owner.nothing = c.nothing;
        owner.sourceEverValid = c.sourceEverValid;
        ChooserUnderTest made = MakeChooser(owner, Of(ActionTextSourceType::kClipboard), c.destination);
        ASSERT_TRUE(made.chooser);
        EXPECT_EQ(KindTags(*made.chooser), c.tags);
        EXPECT_EQ(made.chooser->kindMenu()->selectedTag(), 3);
        EXPECT_TRUE(owner.reported.empty());
    }
}

TEST(ActionTextSourceChooser, TheTextBandSlidesAwayForAnotherKind)
{
    ChooserOwner owner;
    ActionTextEither text(ActionTextSourceType::kText);
    text.SetText(u"Hello %Variable%Name%"_qs, kTextTokensOnly);
    ChooserUnderTest made = MakeChooser(owner, text, false);
    ASSERT_TRUE(made.chooser);
    ActionTextSourceController& chooser = *made.chooser;
    ASSERT_TRUE(TestSupport::ActivateForTest(made.window.get()));
    const QRectF band = chooser.textHolder()->frame();
    EXPECT_FALSE(chooser.textHolder()->isHidden());
    EXPECT_EQ(chooser.view()->frame().height(), band.y() + band.height());
    EXPECT_EQ(made.holder->frame().height(), chooser.view()->frame().height());
    EXPECT_EQ(chooser.textView()->actionStringValue(), u"Hello %Variable%Name%"_qs);
    EXPECT_FALSE(chooser.processingModeMenu()->isHidden());
    EXPECT_EQ(chooser.processingModeMenu()->selectedTag(), 2);

    ASSERT_TRUE(ChooseKind(chooser, u"System Clipboard"_qs));
    EXPECT_TRUE(chooser.textHolder()->isHidden());
    EXPECT_TRUE(chooser.processingModeMenu()->isHidden());
    EXPECT_EQ(chooser.view()->frame().height(), band.y());
    EXPECT_EQ(made.holder->frame().height(), band.y());
    ASSERT_EQ(owner.reported.size(), 1u);
    EXPECT_EQ(owner.reported.back().GetSourceType(), ActionTextSourceType::kClipboard);
    // The fresh value: nothing of the text survives in what is reported.
    EXPECT_TRUE(owner.reported.back().GetText().isEmpty());
    EXPECT_EQ(owner.reported.back().GetProcessingMode(), kNormal);
}

TEST(ActionTextSourceChooser, ATypedNameSurvivesAnotherKindInTheFieldOnly)
{
    ChooserOwner owner;
    ChooserUnderTest made = MakeChooser(owner, Of(ActionTextSourceType::kVariable), false);
    ASSERT_TRUE(made.chooser);
    ActionTextSourceController& chooser = *made.chooser;
    ASSERT_TRUE(TestSupport::ActivateForTest(made.window.get()));
    EXPECT_FALSE(chooser.variableField()->isHidden());
    ChooserTypeInto(chooser.variableField(), u"Doc"_qs);
    ASSERT_FALSE(owner.reported.empty());
    EXPECT_EQ(owner.reported.back().GetVariableName(), u"Doc"_qs);

    ASSERT_TRUE(ChooseKind(chooser, u"Text"_qs));
    EXPECT_FALSE(chooser.textHolder()->isHidden());
    EXPECT_EQ(owner.reported.back().GetSourceType(), ActionTextSourceType::kText);
    EXPECT_EQ(owner.reported.back().GetVariableName(), u"VarName"_qs) << "the action holds the default meanwhile";
    EXPECT_TRUE(RunMainLoopUntil([&] { return chooser.textView()->textEdit()->hasFocus(); }, 5))
        << "the text that appeared takes the keys";

    ASSERT_TRUE(ChooseKind(chooser, u"Variable"_qs));
    EXPECT_EQ(chooser.variableField()->stringValue(), u"Doc"_qs);
    EXPECT_EQ(owner.reported.back().GetSourceType(), ActionTextSourceType::kVariable);
    EXPECT_EQ(owner.reported.back().GetVariableName(), u"Doc"_qs);
    EXPECT_TRUE(chooser.textHolder()->isHidden());
}

TEST(ActionTextSourceChooser, OnlyStrictEnvironmentNamesAreReported)
{
    ChooserOwner owner;
    ChooserUnderTest made = MakeChooser(owner, Of(ActionTextSourceType::kEnvironmentVariable), false);
    ASSERT_TRUE(made.chooser);
    ASSERT_TRUE(TestSupport::ActivateForTest(made.window.get()));
    QVTextField* field = made.chooser->environmentVariableField();
    EXPECT_EQ(field->stringValue(), u"USER"_qs);
    const QColor error = NamedColors::textError().Resolve();
    const struct
    {
        const char* typed;
        bool reported;
        bool errorColour;
    } cases[] = {
        {"MY VAR", false, true}, {"1X", false, true}, {"", false, false},
        {"  HOME_2 ", true, false}, {"X-Y", false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        owner.reported.clear();
        ChooserTypeInto(field, QString::fromUtf8(c.typed));
        EXPECT_EQ(field->textColor() == error, c.errorColour);
        // Typed key by key, a valid start of the name may be reported on the way; the whole
        // invalid name never is.
        const QString whole = QString::fromUtf8(c.typed).trimmed();
        const bool wholeReported = !owner.reported.empty() && owner.reported.back().GetEnvironmentVariable() == whole;
        EXPECT_EQ(wholeReported, c.reported);
    }
}

TEST(ActionTextSourceChooser, AKindChosenOverAnInvalidNameCarriesTheDefault)
{
    ChooserOwner owner;
    ActionTextEither value(ActionTextSourceType::kClipboard);
    value.SetVariable(u"bad name!"_qs);
    value.SetEnvironmentVariable(u"1BAD"_qs);
    ChooserUnderTest made = MakeChooser(owner, value, false);
    ASSERT_TRUE(made.chooser);
    ASSERT_TRUE(TestSupport::ActivateForTest(made.window.get()));
    ASSERT_TRUE(ChooseKind(*made.chooser, u"Variable"_qs));
    EXPECT_EQ(owner.reported.back().GetVariableName(), u"VarName"_qs);
    ASSERT_TRUE(ChooseKind(*made.chooser, u"Environment Variable"_qs));
    EXPECT_EQ(owner.reported.back().GetEnvironmentVariable(), u"USER"_qs);
}

TEST(ActionTextSourceChooser, SameAsSourceFollowsTheOwnerAtEachOpeningAndClipboardIsSetQuietly)
{
    ChooserOwner owner;
    ChooserUnderTest made = MakeChooser(owner, Of(ActionTextSourceType::kVariable), true);
    ASSERT_TRUE(made.chooser);
    ActionTextSourceController& chooser = *made.chooser;
    ASSERT_TRUE(TestSupport::ActivateForTest(made.window.get()));
    for (const bool valid : {false, true})
    {
        SCOPED_TRACE(valid);
        owner.sourceValid = valid;
        TestSupport::MenuDriver driver(chooser.kindMenu()->menu());
        chooser.kindMenu()->performClick(nullptr);
        ASSERT_TRUE(RunMainLoopUntil([&] { return chooser.kindMenu()->menu()->isVisible(); }, 5));
        const std::optional<TestSupport::MenuDriver::Item> same = driver.ItemTitled(u"Same as Source"_qs);
        ASSERT_TRUE(same);
        EXPECT_EQ(same->enabled, valid);
        driver.Close();
    }
    chooser.setDestinationToSystemClipboard();
    EXPECT_EQ(chooser.kindMenu()->selectedTag(), 3);
    EXPECT_TRUE(chooser.variableField()->isHidden());
    EXPECT_TRUE(owner.reported.empty());
}
