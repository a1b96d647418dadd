// Set Variable to Text and Set Variable to Calculation: whole variables, list elements addressed
// by index and separator, prepending and appending, number patterns and failures.
#include "VariableActionFixture.h"

#include "Actions/Variables/ASetVariableToText.h"

namespace VariableActionTests
{
QVariantMap SetText(const QString& variable, const QString& text, const char* where = "Set")
{
    return {
        {"MacroActionType", "SetVariableToText"}, {"Variable", variable}, {"Text", text}, {"Where", where}};
}

QVariantMap SetCalculation(const QString& variable, const QString& calculation, bool useFormat = false)
{
    return {{"MacroActionType", "SetVariableToCalculation"},
            {"Variable", variable},
            {"Text", calculation},
            {"UseFormat", useFormat}};
}

class VariableActions : public VariableActionFixture
{
};

const QString kPlainFailure =
    QStringLiteral("Set Variable to Text failed to set variable “(null)” (from “%1”)");
const QString kRangeFailure = QStringLiteral(
    "Set Variable to Text failed to set variable “List” (from “%1”) because the index was out of range");

TEST_F(VariableActions, SetVariableToTextWritesWholeVariablesAndListElements)
{
    // 100 empty elements between c and x: the furthest padding allowed.
    const QString padded = QStringLiteral("a,b,c") + QString(100, u',') + QStringLiteral("x");
    struct Case
    {
        const char* before; // of the variable List; null for none
        const char* variable;
        const char* text;
        const char* where;
        QString after;
        QString failure; // "%1" is the variable as entered
    };
    const Case cases[] = {
        {"a,b,c", "List", "x", "Set", "x", {}},
        {"a,b,c", "List[2]", "x", "Set", "a,x,c", {}},
        {"a,b,c", "List[-1]", "x", "Set", "a,b,x", {}},
        {"a,b,c", "List[5]", "x", "Set", "a,b,c,,x", {}},
        {"a;b;c", "List[2];", "x", "Set", "a;x;c", {}},
        {"a,b,c", "List[ 1 + 1 ]", "x", "Set", "a,x,c", {}},
        {"a,b,c", "List[2]", "x", "Append", "a,bx,c", {}},
        {"a,b,c", "List[-3]", "x", "Prepend", "xa,b,c", {}},
        {"a,b,c", "List[2]", "%Delete%", "Set", "a,c", {}},
        {"a,b,c", "List[7]", "%Delete%", "Set", "a,b,c", {}},
        {nullptr, "List[2]", "x", "Set", ",x", {}},
        {"a,b,c", "List[103]", "x", "Set", padded, {}},
        {"a,b,c", "List[104]", "x", "Set", "a,b,c", kRangeFailure},
        {"a,b,c", "List[-4]", "x", "Set", "a,b,c", kRangeFailure},
        {"a,b,c", "List[0]", "x", "Set", "a,b,c", kPlainFailure},
        {"a,b,c", "List[2]x]", "x", "Set", "a,b,c", kPlainFailure},
        {"a,b,c", "List[1+]", "x", "Set", "a,b,c", kPlainFailure},
        {nullptr, "List", "x", "Prepend", "x", {}},
        {nullptr, "List", "x", "Append", "x", {}},
        {"a,b,c", "List", "%Delete%", "Set", "", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.where, c.variable, c.text).toStdString());
        Put(QStringLiteral("List"), c.before ? QString::fromUtf8(c.before) : QString());
        const std::optional<QString> failure = RunAction(SetText(c.variable, c.text, c.where));
        EXPECT_EQ(Get(QStringLiteral("List")), c.after);
        if (c.failure.isEmpty())
            EXPECT_FALSE(failure) << failure->toStdString();
        else
            EXPECT_EQ(failure.value_or(QStringLiteral("no failure")), c.failure.arg(c.variable));
    }
}

TEST_F(VariableActions, NamesMadeByTokensAreExpandedBeforeTheyAreChecked)
{
    Put(QStringLiteral("Which"), QStringLiteral("Made Name"));
    Put(QStringLiteral("Made Name"), QStringLiteral("1,2,3"));
    EXPECT_FALSE(RunAction(SetText("%Variable%Which%[2]", "two")));
    EXPECT_EQ(Get(QStringLiteral("Made Name")), QStringLiteral("1,two,3"));

    EXPECT_FALSE(RunAction(SetCalculation("%Variable%Which%", "6*7")));
    EXPECT_EQ(Get(QStringLiteral("Made Name")), QStringLiteral("42"));

    // A token that makes no valid name fails with both names.
    Put(QStringLiteral("Which"), QStringLiteral("2 bad"));
    EXPECT_EQ(RunAction(SetCalculation("%Variable%Which%", "1")).value_or(QString()),
              QStringLiteral(
                  "Set Variable to Calculation failed to set variable “2 bad” (from “%Variable%Which%”)"));
}

TEST_F(VariableActions, TheEditorSeesTheResultConcealedAndAMarkForNamesThatDoNotResolve)
{
    Put(QStringLiteral("Mail PW"), QStringLiteral("secret"));
    ASetVariableToText action;
    action.SetText(QStringLiteral("+"));
    action.SetWhere(kSetVariableToTextAppend);
    action.SetVariableText(QStringLiteral("Mail PW"));
    EXPECT_EQ(action.GetTransformationResult(nullptr, nullptr), QStringLiteral("Password+"));
    action.SetVariableText(QStringLiteral("List[0]"));
    EXPECT_EQ(action.GetTransformationResult(nullptr, nullptr), QStringLiteral("\u2047+"));
    EXPECT_EQ(action.GetVariableValue(), QStringLiteral("\u2047"));
    EXPECT_FALSE(action.GetVariable());

    // A password variable is written from its real value.
    EXPECT_FALSE(RunAction(SetText("Mail PW", "!", "Append")));
    EXPECT_EQ(Get(QStringLiteral("Mail PW")), QStringLiteral("secret!"));
}

TEST_F(VariableActions, SetVariableToCalculationStoresTheNumberOrFailsWithoutWriting)
{
    struct Case
    {
        const char* calculation;
        bool useFormat;
        const char* format;
        const char* after;
        const char* failure;
    };
    const Case cases[] = {
        {"2/3", true, nullptr, "0.67", nullptr},
        {"2/3", false, nullptr, "0.66666667", nullptr},
        {"1234.5", true, "#,##0.0", "1,234.5", nullptr},
        {"2/3", true, "%Variable%Pattern%", "0.667", nullptr},
        // A list is no single number: its own text is kept.
        {"1,2", true, nullptr, "1,2", nullptr},
        {"1+", false, nullptr, "kept", "Set Variable to Calculation failed to evaluate 1+"},
        {"2/3", true, "0.0.0", "kept", "Set Variable to Calculation failed to evaluate 2/3"},
    };
    Put(QStringLiteral("Pattern"), QStringLiteral("0.000"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.calculation);
        Put(QStringLiteral("Result"), QStringLiteral("kept"));
        QVariantMap action =
            SetCalculation(QStringLiteral("Result"), QString::fromUtf8(c.calculation), c.useFormat);
        if (c.format)
            action.insert(QStringLiteral("Format"), QString::fromUtf8(c.format));
        const std::optional<QString> failure = RunAction(action);
        EXPECT_EQ(Get(QStringLiteral("Result")), QString::fromUtf8(c.after));
        EXPECT_EQ(failure.value_or(QString()), QString::fromUtf8(c.failure ? c.failure : ""));
    }
}

} // namespace VariableActionTests
