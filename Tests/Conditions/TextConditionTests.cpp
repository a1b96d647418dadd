// The text, variable, calculation, clipboard, environment-variable and typed-string conditions,
// and the operator matching they share.
#include <gtest/gtest.h>

#include "Conditions/CCalculationCondition.h"
#include "Conditions/CClipboardCondition.h"
#include "Conditions/CEnvironmentVariableCondition.h"
#include "Conditions/CTextCondition.h"
#include "Conditions/CTypedStringCondition.h"
#include "Conditions/CVariableCondition.h"
#include "Conditions/GenericCondition.h"
#include "Defines/VariableInstanceInformation.h"
#include "FreshVariableStoreTest.h"
#include "LogTestSupport.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/EngineEnvironment.h"

namespace
{
struct MatchCase
{
    GenericConditionType op;
    std::optional<QString> text;
    QString value;
    bool expected;
};

void CheckMatches(const std::vector<MatchCase>& cases, bool trim = false)
{
    for (const MatchCase& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << kGenericConditionNames[c.op] << " text "
                     << (c.text ? c.text->toStdString() : "(absent)") << " value " << c.value.toStdString());
        EXPECT_EQ(GenericCondition(c.op).ConditionMatches(c.text, c.value, true, trim), c.expected);
    }
}
} // namespace

TEST(GenericConditionMatching, TextAndNumericOperators)
{
    const std::optional<QString> absent;
    CheckMatches({
        {kGenericConditionIsOK, QStringLiteral("ok"), {}, true},
        {kGenericConditionIsOK, QStringLiteral("No Action"), {}, false},
        {kGenericConditionIsNotOK, QStringLiteral("failed"), {}, true},
        {kGenericConditionExists, QStringLiteral(""), {}, true},
        {kGenericConditionExists, absent, {}, false},
        {kGenericConditionDoesNotExist, absent, {}, true},
        {kGenericConditionHasText, QStringLiteral(""), {}, true},
        {kGenericConditionIsEmpty, absent, {}, true},
        {kGenericConditionIsEmpty, QStringLiteral(" "), {}, false},
        {kGenericConditionIsNotEmpty, QStringLiteral("x"), {}, true},
        {kGenericConditionIsNotEmpty, absent, {}, false},
        {kGenericConditionIs, QStringLiteral("Hello"), QStringLiteral("hello"), true},
        {kGenericConditionIs, absent, QStringLiteral(""), true},
        {kGenericConditionIsNot, QStringLiteral("Hello"), QStringLiteral("hell"), true},
        {kGenericConditionContains, QStringLiteral("Hello World"), QStringLiteral("WORLD"), true},
        {kGenericConditionContains, QStringLiteral("anything"), QStringLiteral(""), false},
        {kGenericConditionDoesNotContain, QStringLiteral("anything"), QStringLiteral(""), true},
        {kGenericConditionStartsWith, QStringLiteral("Hello"), QStringLiteral("HE"), true},
        {kGenericConditionEndsWith, QStringLiteral("Hello"), QStringLiteral("LO"), true},
        {kGenericConditionIsBefore, QStringLiteral("file2"), QStringLiteral("file10"), true},
        {kGenericConditionIsAfter, QStringLiteral("b"), QStringLiteral("a"), true},
        {kGenericConditionMatches, QStringLiteral("abc123"), QStringLiteral("\\d+"), true},
        {kGenericConditionMatches, QStringLiteral("abc"), QStringLiteral("\\d+"), false},
        {kGenericConditionDoesNotMatch, QStringLiteral("abc"), QStringLiteral("\\d+"), true},
        {kGenericConditionMatches, QStringLiteral("abc"), QStringLiteral("(unclosed"), false},
        {kGenericConditionLessThan, QStringLiteral("2"), QStringLiteral("10"), true},
        {kGenericConditionGreaterThan, QStringLiteral("3*4"), QStringLiteral("11"), true},
        {kGenericConditionEqual, QStringLiteral("0.1+0.2"), QStringLiteral("0.3"), true},
        {kGenericConditionEqual, QStringLiteral("1"), QStringLiteral("1.0000001"), true},
        {kGenericConditionEqual, QStringLiteral("1"), QStringLiteral("1.00001"), false},
        {kGenericConditionNotEqual, QStringLiteral("1"), QStringLiteral("2"), true},
        {kGenericConditionGreaterThan, absent, QStringLiteral("0"), false},
        {kGenericConditionLessThan, QStringLiteral("1+"), QStringLiteral("5"), false},
        {kGenericConditionConformsTo, QStringLiteral("x"), QStringLiteral("public.text"), true},
        {kGenericConditionConformsTo, QStringLiteral("x"), QStringLiteral("public.image"), false},
        {kGenericConditionHasImage, QStringLiteral("x"), {}, false},
        {kGenericConditionDoesNotHaveImage, QStringLiteral("x"), {}, true},
        {kGenericConditionOtherwise, absent, {}, true},
        {kGenericConditionReturnsSuccess, QStringLiteral("0"), {}, false},
    });
    // Trimming compares the text without its surrounding white space.
    // Is, StartsWith and EndsWith accept either form; the others look at the text as it came.
    CheckMatches({{kGenericConditionIs, QStringLiteral("  hi\n"), QStringLiteral("hi"), true},
                  {kGenericConditionIsEmpty, QStringLiteral(" \n"), {}, true},
                  {kGenericConditionIs, QStringLiteral(" Grape "), QStringLiteral("grape"), true},
                  {kGenericConditionStartsWith, QStringLiteral(" Grape "), QStringLiteral("grape"), true},
                  {kGenericConditionContains, QStringLiteral(" Grape "), QStringLiteral("pe "), true},
                  {kGenericConditionDoesNotContain, QStringLiteral(" Grape "), QStringLiteral("pe "), false},
                  {kGenericConditionMatches, QStringLiteral(" Grape "), QStringLiteral("^ G"), true},
                  {kGenericConditionIsBefore, QStringLiteral(" b"), QStringLiteral("a"), true}},
                 true);
    CheckMatches({{kGenericConditionIs, QStringLiteral(" Grape "), QStringLiteral("grape"), false}});
    EXPECT_TRUE(GenericCondition(kGenericConditionReturnsStatus).ConditionMatches(3, 3));
    EXPECT_TRUE(GenericCondition(kGenericConditionReturnsError).ConditionMatches(1, 0));
    EXPECT_FALSE(GenericCondition(kGenericConditionReturnsSuccess).ConditionMatches(1, 0));
    // A text operator asked about a status is false and says so.
    ScopedLogPreferences log({});
    EXPECT_FALSE(GenericCondition(kGenericConditionIs).ConditionMatches(0, 0));
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Assertion Failed: false,")).size(), 1);
}

TEST(GenericConditionMatching, WhatKindOfValueEachOperatorTakes)
{
    for (int index = 0; index < kGenericConditionCount; ++index)
    {
        SCOPED_TRACE(kGenericConditionNames[index]);
        const GenericCondition op{GenericConditionType(index)};
        const bool takes = index == kGenericConditionReturnsStatus ||
                           (index >= kGenericConditionIs && index <= kGenericConditionDoesNotConformTo);
        EXPECT_EQ(op.RequiresValue(), takes);
        EXPECT_EQ(op.RequiresStatus(), index == kGenericConditionReturnsStatus);
        EXPECT_EQ(op.IsReturnStatus(), index <= kGenericConditionReturnsStatus);
        EXPECT_EQ(op.IsRegex(), index == kGenericConditionMatches || index == kGenericConditionDoesNotMatch);
    }
}

class TextConditions : public FreshVariableStoreTest
{
};

TEST_F(TextConditions, TextExpandsItsTokensBeforeTesting)
{
    CTextCondition condition;
    condition.mText = QStringLiteral("%LocalNothingHere%");
    condition.mOperator = kGenericConditionIsEmpty;
    EXPECT_TRUE(condition.ConditionTrue());
    condition.mOperator = kGenericConditionContains;
    condition.mValue = QString();
    EXPECT_FALSE(condition.ConditionTrue());
    ASSERT_TRUE(QVVariables::Set(VariableInstanceInformation(), QStringLiteral("Colour"),
                                 QStringLiteral("Blue"), QVVariables::kFromEngineUnitTest));
    condition.mText = QStringLiteral("sky %Colour%");
    condition.mValue = QStringLiteral("BLUE");
    EXPECT_TRUE(condition.ConditionTrue());
}

TEST_F(TextConditions, VariableConditionsSeeAbsenceAndRealPasswords)
{
    CVariableCondition condition;
    condition.mVariable = QStringLiteral("Never Set");
    const std::pair<GenericConditionType, bool> missing[] = {{kGenericConditionDoesNotExist, true},
                                                             {kGenericConditionIsEmpty, true},
                                                             {kGenericConditionIs, true},
                                                             {kGenericConditionExists, false}};
    condition.mValue = QString();
    for (const auto& [op, expected] : missing)
    {
        condition.mOperator = op;
        EXPECT_EQ(condition.ConditionTrue(), expected) << kGenericConditionNames[op];
    }
    // A password variable is compared by its real value, not the concealed form.
    condition.mVariable = QStringLiteral("MyPassword");
    ASSERT_TRUE(QVVariables::Set(VariableInstanceInformation(), QStringLiteral("MyPassword"),
                                 QStringLiteral("s3cret"), QVVariables::kFromEngineUnitTest));
    condition.mOperator = kGenericConditionIs;
    condition.mValue = QStringLiteral("s3cret");
    EXPECT_TRUE(condition.ConditionTrue());
    condition.mValue = QVVariables::kPasswordNotVisibleValue;
    EXPECT_FALSE(condition.ConditionTrue());
}

TEST(CalculationCondition, NonZeroIsTrueAndRoundingNoiseIsZero)
{
    const std::pair<const char*, bool> cases[] = {
        {"1", true},        {"-1", true},  {"0", false}, {"0.0000001", false}, {"-0.0000001", false},
        {"0.000001", true}, {"1+", false}, {"", false},  {"2>1", true},        {"2<1", false},
    };
    for (const auto& [text, expected] : cases)
    {
        CCalculationCondition condition;
        condition.mText = QString::fromLatin1(text);
        EXPECT_EQ(condition.ConditionTrue(), expected) << text;
    }
}

// An emptied named clipboard is an absent text: the questions about emptiness and absence
// are answered yes rather than every question no.
TEST(ClipboardCondition, AnEmptyNamedClipboardIsAnAbsentText)
{
    const auto clip = CSClipboardDataSet::MakeShared(QStringLiteral("Spare"), XClipboardDataSet::MakeShared(QVariantList{}),
                                                     QStringLiteral("COND-CLIP-1"));
    CSClipboardDomain::InsertClipDataSet(clip, QString());
    CClipboardCondition condition;
    condition.mClipboard = ClipboardTarget(ClipboardTarget::kNamedClipboard, QStringLiteral("COND-CLIP-1"));
    const std::pair<GenericConditionType, bool> empty[] = {
        {kGenericConditionIsEmpty, true},          {kGenericConditionDoesNotExist, true},
        {kGenericConditionDoesNotHaveImage, true}, {kGenericConditionIsNotEmpty, false},
        {kGenericConditionHasText, false},         {kGenericConditionContains, false},
        {kGenericConditionHasImage, false},
    };
    for (const auto& [op, expected] : empty)
    {
        condition.mOperator = op;
        EXPECT_EQ(condition.ConditionTrue(), expected) << "empty " << kGenericConditionNames[op];
    }

    clip->SetClipboardDataSet(
        XClipboardDataSet::MakeShared(QVStyledText::FromPlain(QStringLiteral("Hello there"))));
    condition.mOperator = kGenericConditionContains;
    condition.mValue = QStringLiteral("THERE");
    EXPECT_TRUE(condition.ConditionTrue());
    condition.mOperator = kGenericConditionConformsTo;
    condition.mValue = QStringLiteral("public.plain-text");
    EXPECT_TRUE(condition.ConditionTrue());
    condition.mOperator = kGenericConditionDoesNotHaveImage;
    EXPECT_TRUE(condition.ConditionTrue());

    // A named clipboard that does not exist holds nothing either.
    condition.mClipboard = ClipboardTarget(ClipboardTarget::kNamedClipboard, QStringLiteral("NO-SUCH-CLIP"));
    condition.mOperator = kGenericConditionIsEmpty;
    EXPECT_TRUE(condition.ConditionTrue());

    XClipboardHistory::PlaceInClipboard(
        XClipboardDataSet::MakeShared(QVStyledText::FromPlain(QStringLiteral("top"))), false);
    condition.mClipboard = ClipboardTarget();
    condition.mOperator = kGenericConditionIs;
    condition.mValue = QStringLiteral("TOP");
    EXPECT_TRUE(condition.ConditionTrue());
}

TEST(EnvironmentVariableCondition, ReadsTheEnginesEnvironment)
{
    CEnvironmentVariableCondition condition;
    condition.mName = QStringLiteral("QV_TEST_NEVER_SET");
    condition.mOperator = kGenericConditionDoesNotExist;
    EXPECT_TRUE(condition.ConditionTrue());
    ASSERT_TRUE(
        Platform::EngineEnvironment::SetValue(QStringLiteral("QV_TEST_CONDITION"), QStringLiteral("Grün")));
    condition.mName = QStringLiteral("QV_TEST_CONDITION");
    condition.mOperator = kGenericConditionIs;
    condition.mValue = QStringLiteral("grün");
    EXPECT_TRUE(condition.ConditionTrue());
    Platform::EngineEnvironment::Unset(QStringLiteral("QV_TEST_CONDITION"));
    EXPECT_FALSE(condition.ConditionTrue());
}

TEST(TypedStringCondition, OutsideATypedStringMacroOnlyNoneIsTrue)
{
    CTypedStringCondition condition;
    EXPECT_TRUE(condition.ConditionTrue());
    condition.mCase = kTrippedCaseTitleCase;
    EXPECT_FALSE(condition.ConditionTrue());
}
