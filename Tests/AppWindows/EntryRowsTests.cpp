// The add/remove rows of menu paths, prompt variables, prompt buttons and subroutine parameters,
// and the subroutine parameter list: the buttons each row kind shows, the element each row reads
// and writes back, the defaults a field type fills in, and what the parameter list tells its
// host. Fields are typed into as a user types, then Return.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "HIFramework/FlippedView.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "MacrosWindow/AddRemoveEntryRows.h"
#include "MacrosWindow/AddRemoveMenuItemEntryController.h"
#include "MacrosWindow/AddRemovePromptForButtonEntryController.h"
#include "MacrosWindow/AddRemovePromptForVariableEntryController.h"
#include "EditorFields/Rows/AddRemoveSubroutineParameterController.h"
#include "EditorFields/Rows/AddRemoveSubroutineParameterEntryController.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "XCAF/XPropertyList.h"

namespace EntryRowsTests
{
// A list owner that records what its rows hand it.
class EntryRowsOwner : public AddRemoveEntryProtocol
{
public:
    std::vector<AddRemoveEntryController*> handed;
    void addRemoveEntryReplaceWith(AddRemoveEntryController* entry,
                                   const QVector<AddRemoveEntryController*>& replacements) override
    {
        if (replacements.size() == 1 && replacements.first() == entry)
            handed.push_back(entry);
    }
};

class ParameterHost : public AddRemoveSubroutineParameterProtocol
{
public:
    std::vector<QStringList> told;
    void setParameterListForAddRemoveParameterChanged(const QStringList& parameters,
                                                      AddRemoveSubroutineParameterController*) override
    {
        told.push_back(parameters);
    }
};

class EntryRowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVLayoutLoader::InstallToolkitClasses();
        AddRemoveEntryRows::InstallClasses();
        mWindow = std::make_unique<QVWindow>(QRectF(100, 100, 420, 300));
        mContainer = new FlippedView(QRectF(10, 10, 400, 10));
        mWindow->contentView()->addSubview(mContainer);
        ASSERT_TRUE(TestSupport::ActivateForTest(mWindow.get()));
    }
    void TearDown() override { mWindow.reset(); }
    template <typename Row>
    std::unique_ptr<Row> Make()
    {
        auto row = AddRemoveEntryController::create<Row>(&mOwner);
        if (row)
            mContainer->addSubview(row->view());
        return row;
    }
    static void TypeAndReturn(QVTextField* field, const QString& text)
    {
        field->lineEdit()->setFocus();
        field->lineEdit()->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        else
            QTest::keyClicks(field->lineEdit(), text);
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    }
    static QStringList ShownButtons(const AddRemoveEntryController* row)
    {
        QStringList names;
        if (!row->removeButton()->isHidden())
            names << QStringLiteral("remove");
        if (!row->addButton()->isHidden() || !row->addAloneButton()->isHidden())
            names << QStringLiteral("add");
        return names;
    }

    std::unique_ptr<QVWindow> mWindow;
    FlippedView* mContainer = nullptr;
    EntryRowsOwner mOwner;
};

TEST_F(EntryRowsTest, TheRowLayoutsAreSound)
{
    for (const char* name : {"AddRemoveMenuItemEntryView", "AddRemoveSubroutineParameterEntryView",
                             "AddRemovePromptForVariableEntryView", "AddRemovePromptForButtonEntryView"})
    {
        SCOPED_TRACE(name);
        QFile file(QStringLiteral(":/Editor/Layouts/%1.json").arg(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QVLayoutLoader::Lint(QString::fromLatin1(name), file.readAll()), QStringList());
    }
}

TEST_F(EntryRowsTest, AMenuPathKeepsItsTitleAndItsItem)
{
    const struct
    {
        int32_t kind;
        QStringList buttons;
        const char* label;
    } cases[] = {
        {AddRemoveMenuItemEntryController::kTitle, {}, "Menu:"},
        {AddRemoveMenuItemEntryController::kSubmenu, {"remove", "add"}, "Submenu:"},
        {AddRemoveMenuItemEntryController::kItem, {"add"}, "Item:"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        auto row = Make<AddRemoveMenuItemEntryController>();
        ASSERT_TRUE(row);
        row->setKind(c.kind);
        row->setName(QStringLiteral("File"));
        EXPECT_EQ(ShownButtons(row.get()), c.buttons);
        EXPECT_EQ(row->label()->stringValue(), c.label);
        EXPECT_TRUE(row->hasInfo());
        mOwner.handed.clear();
        TypeAndReturn(row->nameField(), QStringLiteral("Edit"));
        EXPECT_EQ(mOwner.handed, std::vector<AddRemoveEntryController*>{row.get()});
        EXPECT_EQ(row->name(), "Edit");
        EXPECT_TRUE(row->description().endsWith(QStringLiteral(":%1 (Edit)").arg(c.label)));
    }
}

TEST_F(EntryRowsTest, APromptVariableReadsItsTypeExactly)
{
    const struct
    {
        QVariantMap element;
        QVariantMap saved;
    } cases[] = {
        {{{"Variable", "Name"}, {"Default", "x"}}, {{"Variable", "Name"}, {"Default", "x"}, {"Type", "Automatic"}}},
        {{{"Variable", "Name"}, {"Type", "text"}}, {{"Variable", "Name"}, {"Default", ""}, {"Type", "Automatic"}}},
        {{{"Variable", "Name"}, {"Type", "Text"}}, {{"Variable", "Name"}, {"Default", ""}, {"Type", "Text"}}},
        {{{"Type", "Slider"}}, {{"Variable", "VarName"}, {"Default", ""}, {"Type", "Slider"}}},
    };
    for (const auto& c : cases)
    {
        auto row = Make<AddRemovePromptForVariableEntryController>();
        ASSERT_TRUE(row);
        EXPECT_EQ(row->setVariable(c.element), row->nameField());
        EXPECT_TRUE(PlistEqual(row->variable(), c.saved));
        EXPECT_FALSE(row->isDifferentTo(c.saved)) << "the type is not compared";
    }
}

TEST_F(EntryRowsTest, ChoosingATypeFillsOnlyAnUntouchedDefault)
{
    auto row = Make<AddRemovePromptForVariableEntryController>();
    ASSERT_TRUE(row);
    row->setHasInfo(true);
    row->setVariable({{"Variable", "Answer"}});
    auto choose = [&](const char* type)
    {
        TestSupport::MenuDriver driver(row->typePopupButton()->menu());
        row->typePopupButton()->performClick(nullptr);
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return row->typePopupButton()->menu()->isVisible(); }, 5));
        EXPECT_TRUE(driver.Choose(type));
    };
    const struct
    {
        const char* typed; // nullptr: nothing typed before choosing
        const char* type;
        const char* shown;
    } steps[] = {{nullptr, "Slider", "0,50,100,10"},
                 {nullptr, "Color", "67,156,250"},
                 {"red", "Menu", "red"},
                 {nullptr, "Date", "red"}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.type);
        if (step.typed)
            TypeAndReturn(row->defaultValueField(), step.typed);
        mOwner.handed.clear();
        choose(step.type);
        EXPECT_EQ(row->defaultValueField()->stringValue(), step.shown);
        EXPECT_EQ(PlistString(row->variable().value("Type")).value_or(""), step.type);
        EXPECT_EQ(mOwner.handed.size(), 1u);
    }
    // The pull-down ticks the current type as it opens.
    row->typePopupButton()->performClick(nullptr);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return row->typePopupButton()->menu()->isVisible(); }, 5));
    EXPECT_EQ(row->typePopupButton()->menu()->items()[8]->state(), 1);
    EXPECT_EQ(row->typePopupButton()->menu()->items()[7]->state(), 0);
    row->typePopupButton()->menu()->close();
}

TEST_F(EntryRowsTest, OnlyValidNamesAreStored)
{
    auto variable = Make<AddRemovePromptForVariableEntryController>();
    auto parameter = Make<AddRemoveSubroutineParameterEntryController>();
    ASSERT_TRUE(variable && parameter);
    variable->setHasInfo(true);
    parameter->setHasInfo(true);
    variable->setVariable({{"Variable", "Good"}});
    parameter->setParameter(QStringLiteral("Local Good"));

    TypeAndReturn(variable->nameField(), QStringLiteral("Bad%Name"));
    TypeAndReturn(parameter->parameterField(), QStringLiteral("Bad%Name"));
    EXPECT_TRUE(mOwner.handed.empty());
    EXPECT_EQ(PlistString(variable->variable().value("Variable")).value_or(""), "Good");
    TypeAndReturn(parameter->parameterField(), QString());
    EXPECT_TRUE(mOwner.handed.empty()) << "an empty parameter name is not stored";

    TypeAndReturn(variable->nameField(), QStringLiteral("Better Name"));
    TypeAndReturn(parameter->parameterField(), QStringLiteral("Local Better"));
    EXPECT_EQ(mOwner.handed, (std::vector<AddRemoveEntryController*>{variable.get(), parameter.get()}));
    EXPECT_EQ(PlistString(variable->variable().value("Variable")).value_or(""), "Better Name");
    EXPECT_EQ(parameter->parameter(), "Local Better");
}

TEST_F(EntryRowsTest, APromptButtonReadsItsTitleAndCancelFlag)
{
    const struct
    {
        QVariantMap element;
        const char* title;
        bool cancels;
    } cases[] = {
        {{{"Button", ""}, {"Cancel", qint64(2)}}, "Button", true},
        {{{"Button", "OK"}}, "OK", false},
        {{{"Button", "Stop"}, {"Cancel", true}}, "Stop", true},
        {{{"Button", "Go"}, {"Cancel", qint64(0)}}, "Go", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        auto row = Make<AddRemovePromptForButtonEntryController>();
        ASSERT_TRUE(row);
        row->setButton(c.element);
        EXPECT_EQ(row->nameField()->stringValue(), c.title);
        EXPECT_EQ(row->cancelBox()->state(), c.cancels ? 1 : 0);
        EXPECT_TRUE(PlistEqual(row->button(), QVariantMap{{"Button", c.title}, {"Cancel", c.cancels}}))
            << "saved back as a boolean";
        EXPECT_FALSE(row->isDifferentTo(c.element));
    }
    auto row = Make<AddRemovePromptForButtonEntryController>();
    row->setButton({{"Button", "OK"}});
    mOwner.handed.clear();
    row->cancelBox()->performClick(nullptr);
    EXPECT_EQ(mOwner.handed.size(), 1u);
    EXPECT_TRUE(row->isDifferentTo({{"Button", "OK"}}));
}

class ParameterListTest : public EntryRowsTest
{
protected:
    void SetUp() override
    {
        EntryRowsTest::SetUp();
        mParameters.setView(mContainer);
        mParameters.setDelegate(&mHost);
    }
    void TearDown() override
    {
        mParameters.setParameterList({});
        EntryRowsTest::TearDown();
    }
    QStringList ShownNames() const
    {
        QStringList names;
        for (AddRemoveEntryController* entry : mParameters.list()->entryControllers())
        {
            auto* row = qobject_cast<AddRemoveSubroutineParameterEntryController*>(entry);
            names << (row && row->hasInfo() ? row->parameter() : QStringLiteral("(add)"));
        }
        return names;
    }
    AddRemoveSubroutineParameterEntryController* Row(int64_t index) const
    {
        return qobject_cast<AddRemoveSubroutineParameterEntryController*>(mParameters.list()->entryControllerAtIndex(index));
    }
    ParameterHost mHost;
    AddRemoveSubroutineParameterController mParameters;
};

TEST_F(ParameterListTest, AddingNumbersThePlaceAndFocusesIt)
{
    const struct
    {
        QStringList before;
        int pressed;
        QStringList after;
        int focused;
    } cases[] = {
        {{}, 0, {"Local Parameter Name 1"}, 0},
        {{"Local A", "Local B", "Local C"}, 1, {"Local A", "Local B", "Local Parameter Name 3", "Local C"}, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.before.join(u',').toStdString());
        mParameters.setParameterList(c.before);
        mHost.told.clear();
        if (c.before.isEmpty())
        {
            EXPECT_EQ(ShownNames(), QStringList{"(add)"});
        }
        Row(c.pressed)->doAdd(nullptr);
        EXPECT_EQ(mParameters.parameters(), c.after);
        EXPECT_EQ(ShownNames(), c.after);
        EXPECT_EQ(mHost.told, std::vector<QStringList>{c.after});
        EXPECT_EQ(mWindow->firstResponder(), Row(c.focused)->parameterField());
    }
}

TEST_F(ParameterListTest, EditsStayInPlaceAndRemovalsRebuild)
{
    mParameters.setParameterList({"Local Only"});
    AddRemoveSubroutineParameterEntryController* row = Row(0);
    TypeAndReturn(row->parameterField(), QStringLiteral("Local Renamed"));
    EXPECT_EQ(mHost.told, std::vector<QStringList>{{"Local Renamed"}});
    EXPECT_EQ(Row(0), row) << "stored in place, the row stays";
    EXPECT_EQ(mParameters.desiredFirstResponder(), row->parameterField());

    mHost.told.clear();
    row->doRemove(nullptr);
    EXPECT_EQ(mHost.told, std::vector<QStringList>{{}});
    EXPECT_TRUE(mParameters.parameters().isEmpty());
    EXPECT_EQ(ShownNames(), QStringList{"(add)"});
    EXPECT_EQ(mParameters.desiredFirstResponder(), nullptr) << "the add-only row focuses nothing";
}

} // namespace EntryRowsTests
