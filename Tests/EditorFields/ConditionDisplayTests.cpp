// The live condition display against a small engine of the test's own on the private bus: it
// receives the posted If Then Else and answers with QV_MessageResponse as the engine's
// send-message action does. And the variable transformation display, computed in the editor.
#include <QPlainTextEdit>

#include "Actions/ControlFlow/AIfThenElse.h"
#include "Actions/EngineControl/ASendMessageToEditor.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "Actions/Framework/VariableTransformationAction.h"
#include "Conditions/CBaseCondition.h"
#include "Conditions/CConditionList.h"
#include "Defines/QVPreferences.h"
#include "Defines/QVVariables.h"
#include "EditorFields/Displays/ConditionDisplay.h"
#include "EditorFields/Displays/VariableTransformationDisplay.h"
#include "FieldsTestSupport.h"
#include "FreshVariableStoreTest.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Tokens/Calculate.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

using namespace FieldsTest;

namespace ConditionDisplayTests
{
// What the engine would do with the posted actions: run the If Then Else and answer for the
// branch the test chooses (none: no answer, as with no engine running).
class EngineResponder
{
public:
    struct Request
    {
        QList<HActionType> types;
        QString thenUID, thenResult, elseUID, elseResult;
        qsizetype conditions = 0;
    };
    std::optional<QString> answer = QStringLiteral("1");
    QList<Request> requests;
    QStringList cancelled;

    EngineResponder()
    {
        XNotificationCenter::AddCocoaObserver(
            this, [this](const XNotification& n) { Received(n); }, QStringLiteral("QV_DoExecuteActions"));
        XNotificationCenter::AddCocoaObserver(
            this,
            [this](const XNotification& n) {
                cancelled.append(PlistString(n.userInfo.value_or(QVariantMap()).value("TrackingID")).value_or(""));
            },
            QStringLiteral("QV_CancelExecution"));
    }
    ~EngineResponder() { XNotificationCenter::RemoveEveryCocoaObserver(this); }
    static void Answer(const QString& uid, const QString& result)
    {
        XNotificationCenter::PostNotification("QV_MessageResponse", QVariantMap{{"MessageUID", uid}, {"MessageResult", result}});
    }

private:
    void Received(const XNotification& n)
    {
        Request request;
        for (const QVariant& plist : n.userInfo.value_or(QVariantMap()).value("Actions").toList())
        {
            std::unique_ptr<HBaseAction> action = HBaseAction::CreateFromPropertyList(plist);
            request.types.append(action->GetActionType());
            if (auto* test = dynamic_cast<AIfThenElse*>(action.get()))
            {
                request.conditions = test->GetConditions().GetCount();
                auto message = [](const std::shared_ptr<HActionList>& list) {
                    return list && list->Count() == 1 ? dynamic_cast<ASendMessageToEditor*>(list->GetAction(0)) : nullptr;
                };
                if (ASendMessageToEditor* then = message(test->GetThenActionList()))
                {
                    request.thenUID = then->GetMessageUID();
                    request.thenResult = then->CopyToPropertyList(false).value("MessageResult").toString();
                }
                if (ASendMessageToEditor* otherwise = message(test->GetElseActionList()))
                {
                    request.elseUID = otherwise->GetMessageUID();
                    request.elseResult = otherwise->CopyToPropertyList(false).value("MessageResult").toString();
                }
            }
        }
        requests.append(request);
        if (answer)
            Answer(request.thenUID, *answer);
    }
};

std::unique_ptr<CBaseCondition> VariableIs(const QString& name, const QString& value)
{
    return CBaseCondition::CreateFromPropertyList(QVariantMap{
        {"ConditionType", "Variable"}, {"Variable", name}, {"VariableConditionType", "Is"}, {"VariableValue", value}});
}

class ConditionOwner : public ConditionDisplayProtocol
{
public:
    CConditionList conditions;
    bool none = false;
    const CConditionList* conditionDisplayConditionList(ConditionDisplay*) override
    {
        return none ? nullptr : &conditions;
    }
};

class ConditionDisplayTest : public FieldsFixture
{
protected:
    void SetUp() override
    {
        FieldsFixture::SetUp();
        ASSERT_TRUE(TestSupport::PrivateBus());
        field = new QVTextField(QRectF(10, 20, 280, 22));
        window->contentView()->addSubview(field);
        ASSERT_TRUE(TestSupport::ActivateForTest(window.get()));
        display = std::make_unique<ConditionDisplay>();
        display->setDisplay(field);
        display->setEmptyConditionMessage("no conditions");
        owner.conditions.AppendCondition(VariableIs("Foo", "1"));
        display->setDelegate(&owner);
        responder = std::make_unique<EngineResponder>();
    }
    void TearDown() override
    {
        display.reset();
        responder.reset();
        QVPreferences::Remove(QVPreferences::kEvaluateConditionResultsID);
        FieldsFixture::TearDown();
    }
    // One update and the bus round trip it starts: the post reaches the responder, then its
    // answer reaches the display.
    ::testing::AssertionResult UpdateAndSettle()
    {
        display->updateConditionDisplay();
        if (!TestSupport::DrainBus() || !TestSupport::DrainBus())
            return ::testing::AssertionFailure() << "the bus did not drain";
        return ::testing::AssertionSuccess();
    }
    QString Shown() const { return field->stringValue(); }

    QVTextField* field = nullptr;
    ConditionOwner owner;
    std::unique_ptr<ConditionDisplay> display;
    std::unique_ptr<EngineResponder> responder;
};

TEST_F(ConditionDisplayTest, TheEngineRunsACopyOfTheConditionsAndTheAnswerIsShown)
{
    struct Case
    {
        std::optional<QString> answer;
        QString shown;
    };
    // Until the first answer comes the display says it does not know.
    responder->answer.reset();
    ASSERT_TRUE(UpdateAndSettle());
    EXPECT_EQ(Shown(), "(currently maybe)");
    ASSERT_TRUE(display->uid().has_value());
    EngineResponder::Answer(*display->uid(), "0");
    ASSERT_TRUE(TestSupport::DrainBus());

    const Case cases[] = {{"1", "(currently true)"}, {"0", "(currently false)"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shown.toStdString());
        responder->answer = c.answer;
        responder->requests.clear();
        ASSERT_TRUE(UpdateAndSettle());
        EXPECT_EQ(Shown(), c.shown);
        ASSERT_EQ(responder->requests.size(), 1);
        const EngineResponder::Request& request = responder->requests[0];
        EXPECT_EQ(request.types, (QList<HActionType>{HActionType::DontRotateStatusMenu, HActionType::IfThenElse}));
        EXPECT_EQ(request.conditions, 1);
        EXPECT_FALSE(request.thenUID.isEmpty());
        EXPECT_EQ(request.thenUID, request.elseUID);
        EXPECT_EQ(request.thenResult, "1");
        EXPECT_EQ(request.elseResult, "0");
        EXPECT_FALSE(display->uid().has_value());
    }
    EXPECT_EQ(field->textColor(), std::optional<QColor>(NamedColors::textDull().Resolve()));
}

TEST_F(ConditionDisplayTest, AnEmptyListShowsTheMessageAndSendsNothing)
{
    owner.conditions = CConditionList();
    ASSERT_TRUE(UpdateAndSettle());
    EXPECT_EQ(Shown(), "(no conditions)");
    EXPECT_TRUE(responder->requests.isEmpty());
    EXPECT_FALSE(display->uid().has_value());
}

TEST_F(ConditionDisplayTest, NothingIsSentWhileTheFieldIsOutOfSightOrHasNoOwnerList)
{
    struct Case
    {
        const char* name;
        bool hidden;
        bool noList;
    };
    const Case cases[] = {{"hidden", true, false}, {"no condition list", false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        field->setHidden(c.hidden);
        owner.none = c.noList;
        ASSERT_TRUE(UpdateAndSettle());
        EXPECT_EQ(Shown(), "(currently maybe)");
        EXPECT_TRUE(responder->requests.isEmpty());
        field->setHidden(false);
        owner.none = false;
    }
    // Back in sight, the next update asks.
    ASSERT_TRUE(UpdateAndSettle());
    EXPECT_EQ(Shown(), "(currently true)");
}

TEST_F(ConditionDisplayTest, AnswersAreMatchedByUIDAndOnlyTheFirstCounts)
{
    responder->answer.reset();
    ASSERT_TRUE(UpdateAndSettle());
    ASSERT_TRUE(display->uid().has_value());
    const QString uid = *display->uid();
    // Updates while a request is in flight send no second one.
    ASSERT_TRUE(UpdateAndSettle());
    EXPECT_EQ(responder->requests.size(), 1);

    struct Case
    {
        const char* name;
        QString uid;
        QString result;
        QString shown;
        bool inFlight;
    };
    const Case cases[] = {
        {"another request's answer", "00000000-0000-0000-0000-000000000000", "1", "(currently maybe)", true},
        {"this request's answer", uid, "0", "(currently false)", false},
        {"the same answer again", uid, "1", "(currently false)", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EngineResponder::Answer(c.uid, c.result);
        ASSERT_TRUE(TestSupport::DrainBus());
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(display->uid().has_value(), c.inFlight);
    }
    EXPECT_TRUE(responder->cancelled.isEmpty());
}

TEST_F(ConditionDisplayTest, EndingARequestInFlightCancelsItsExecution)
{
    struct Case
    {
        const char* name;
        std::function<void()> end;
        QString shown;
    };
    const Case cases[] = {
        {"evaluation turned off",
         [&] {
             QVPreferences::SetBoolean(QVPreferences::kEvaluateConditionResultsID, false);
             display->updateConditionDisplay();
         },
         "(click for result)"},
        {"the engine started again", [] { XNotificationCenter::PostNotification("QV_PerformLaunchActions"); },
         "(currently maybe)"},
        {"a new owner", [&] { display->setDelegate(&owner); }, "(currently maybe)"},
    };
    responder->answer.reset();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QVPreferences::Remove(QVPreferences::kEvaluateConditionResultsID);
        responder->cancelled.clear();
        ASSERT_TRUE(UpdateAndSettle());
        ASSERT_TRUE(display->uid().has_value());
        const QString uid = *display->uid();
        c.end();
        ASSERT_TRUE(TestSupport::DrainBus());
        ASSERT_TRUE(TestSupport::DrainBus());
        EXPECT_EQ(responder->cancelled, QStringList{uid});
        EXPECT_FALSE(display->uid().has_value());
        EXPECT_EQ(Shown(), c.shown);
        // A late answer to the ended request changes nothing.
        EngineResponder::Answer(uid, "1");
        ASSERT_TRUE(TestSupport::DrainBus());
        EXPECT_EQ(Shown(), c.shown);
    }
}

class TransformationAction : public VariableTransformationAction
{
public:
    std::optional<QString> variable;
    QString shownValue;
    QString calculation;
    std::optional<QString> GetTransformationResult(CalculateError* error, float*, QString*) const override
    {
        return Calculate::Calculate(calculation, error, nullptr);
    }
    std::optional<QString> GetVariable() const override { return variable; }
    QString GetVariableValue() const override { return shownValue; }
};

class TransformationOwner : public VariableTransformationDisplayProtocol
{
public:
    TransformationAction action;
    int errorChanges = 0;
    const VariableTransformationAction* variableTransformationDisplayAction(VariableTransformationDisplay*) override
    {
        return &action;
    }
    void variableTransformationDisplayErrorChanged(VariableTransformationDisplay*) override { ++errorChanges; }
};

class TransformationDisplayTest : public FreshVariableStoreTest
{
};

std::optional<QColor> ColourAt(const QVStyledText& text, qsizetype index)
{
    const std::optional<QVTextColor> colour = text.AttributesAt(index).foreground;
    if (!colour)
        return std::nullopt;
    return QColor(colour->red, colour->green, colour->blue);
}

QColor Opaque(QColor colour)
{
    colour.setAlphaF(1);
    return colour;
}

TEST_F(TransformationDisplayTest, ShowsTheValueNowAndTheResultWithTheErrorColourOnFailure)
{
    ASSERT_TRUE(QVVariables::Set(QVVariables::kNullInstance, "Counter", "41", QVVariables::kFromEngineUnitTest));
    ASSERT_TRUE(QVVariables::Set(QVVariables::kNullInstance, "Empty Var", "", QVVariables::kFromEngineUnitTest));
    ASSERT_TRUE(QVVariables::Set(QVVariables::kNullInstance, "SecretPassword", "hunter2", QVVariables::kFromEngineUnitTest));
    QVTextView view(QRectF(0, 0, 300, 40));
    VariableTransformationDisplay display(&view);
    TransformationOwner owner;
    display.setDelegate(&owner);

    struct Case
    {
        const char* name;
        std::optional<QString> variable;
        QString calculation;
        QString text;
        bool error;
        int errorChanges;
    };
    const Case cases[] = {
        {"a value and a result", "Counter", "41+1", "41 → 42", false, 0},
        {"a failing calculation: the value on both sides", "Counter", "41+", "41 → 41", true, 1},
        {"the same failure again: the owner is not told again", "Counter", "41+", "41 → 41", true, 1},
        {"an empty value", "Missing Var", "2", "empty → 2", false, 2},
        {"a password stays concealed", "SecretPassword", "1", "", false, 2},
        {"no variable: the result alone", std::nullopt, "6*7", "42", false, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        owner.action.variable = c.variable;
        owner.action.calculation = c.calculation;
        display.actionListUpdaterUpdate();
        const QVStyledText& text = display.displayText();
        if (!c.text.isEmpty())
            EXPECT_EQ(text.String(), c.text);
        else
            EXPECT_FALSE(text.String().contains("hunter2"));
        EXPECT_EQ(display.error(), c.error);
        EXPECT_EQ(owner.errorChanges, c.errorChanges);
        EXPECT_EQ(view.textEdit()->toPlainText(), text.String());
        const qsizetype last = text.Length() - 1;
        const QColor expected = c.error ? Calculate::ColorForError(display.errorPos().type, false).Resolve()
                                        : NamedColors::textDull().Resolve();
        EXPECT_EQ(ColourAt(text, last), Opaque(expected));
        if (c.text.startsWith("empty"))
        {
            EXPECT_TRUE(text.AttributesAt(0).italic);
        }
    }
}

} // namespace ConditionDisplayTests
