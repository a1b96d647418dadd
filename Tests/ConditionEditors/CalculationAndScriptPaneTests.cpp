// The calculation pane's check (colours from the error position on, also while the field is
// edited; it never saves) and the script pane's value controls, sub-editor answers and kinds.
#include "ConditionPaneTest.h"

#include <QDir>
#include <QFile>

#include "ConditionEditors/CCalculationConditionEditor.h"
#include "ConditionEditors/CScriptConditionEditor.h"
#include "Conditions/CCalculationCondition.h"
#include "Conditions/CScriptCondition.h"
#include "EditorFields/TextFieldEditor.h"
#include "Platform/Clock.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "Utility/Tokens/Calculate.h"

using namespace ConditionPaneTesting;

namespace CalculationAndScriptPaneTests
{
// The foreground of each character of the field, as its formats colour it.
QList<QColor> CharacterColours(QVTextField* field)
{
    QList<QColor> colours(field->stringValue().size());
    for (const QTextLayout::FormatRange& range : qvr::textFormats(field->lineEdit()))
        for (int i = range.start; i < range.start + range.length && i < colours.size(); ++i)
            colours[i] = range.format.foreground().color();
    return colours;
}

class CalculationPane : public ConditionPaneTest
{
protected:
    CCalculationConditionEditor* OpenWith(const QString& text)
    {
        CCalculationCondition condition;
        condition.mText = text;
        return Open<CCalculationConditionEditor>(condition);
    }
    Platform::TestClock& Clock() { return static_cast<Platform::TestClock&>(*Platform::Clock::Current()); }
};

TEST_F(CalculationPane, TheErrorColourRunsFromTheErrorPositionToTheEnd)
{
    const QColor normal = NamedColors::textNormal().Resolve();
    struct Case
    {
        QString text;
        qsizetype errorFrom; // the length: no error colour
    };
    CalculateError error;
    ASSERT_FALSE(Calculate::Calculate(u"1+"_qs, &error));
    const qsizetype atEnd = qsizetype(error.position);
    const Case cases[] = {{u"1+2"_qs, 3}, {u")"_qs, 0}, {u"1+"_qs, atEnd}, {u"2*(3"_qs, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text.toStdString());
        CCalculationConditionEditor* pane = OpenWith(c.text);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(mFocus, pane->calculationField());
        CalculateError found;
        const bool fails = !Calculate::Calculate(c.text, &found);
        const qsizetype from = c.errorFrom >= 0 ? c.errorFrom : qsizetype(found.position);
        const QColor errorColour = Calculate::ColorForError(found.type, false).Resolve();
        const QList<QColor> colours = CharacterColours(pane->calculationField());
        for (qsizetype i = 0; i < colours.size(); ++i)
            EXPECT_EQ(colours[i], i < from || !fails ? normal : errorColour) << "character " << i;
        EXPECT_EQ(mRow.saves, 0) << "the check never saves";
    }
}

TEST_F(CalculationPane, FixingTheExpressionWhileEditingTurnsItNormalAndSaves)
{
    CCalculationConditionEditor* pane = OpenWith(u"1+"_qs);
    ASSERT_NE(pane, nullptr);
    Type(pane->calculationField(), u"2"_qs);
    ASSERT_NE(Stored<CCalculationCondition>(), nullptr);
    EXPECT_EQ(Stored<CCalculationCondition>()->mText, u"1+2"_qs);
    for (const QColor& colour : CharacterColours(pane->calculationField()))
        EXPECT_EQ(colour, NamedColors::textNormal().Resolve());
    // Broken again: the condition still takes the text.
    Type(pane->calculationField(), u")"_qs);
    EXPECT_EQ(Stored<CCalculationCondition>()->mText, u"1+2)"_qs);
    EXPECT_NE(CharacterColours(pane->calculationField()).last(), NamedColors::textNormal().Resolve());
}

TEST_F(CalculationPane, FirstResponderChangesWithinAMillisecondRunOneDelayedCheck)
{
    CCalculationConditionEditor* pane = OpenWith(u"1"_qs);
    ASSERT_NE(pane, nullptr);
    mWindow->makeFirstResponder(pane->calculationField());
    ASSERT_TRUE(
        TestSupport::RunMainLoopUntil([&] { return pane->calculationField()->lineEdit()->hasFocus(); }));
    const int before = pane->checksRun();
    pane->doFirstResponderChanged(nullptr);
    pane->doFirstResponderChanged(nullptr);
    EXPECT_EQ(pane->checksRun(), before + 2) << "each one checks at once while editing";
    Clock().Advance(0.002);
    PerformCoalesced::WaitForQueue();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return pane->checksRun() > before + 2; }));
    TestSupport::RunPendingEvents();
    EXPECT_EQ(pane->checksRun(), before + 3) << "one delayed check";
    EXPECT_EQ(mRow.saves, 0);
}

class ScriptPane : public ConditionPaneTest
{
protected:
    CScriptConditionEditor* OpenWith(GenericConditionType kind, CScriptCondition::SourceKind source)
    {
        CScriptCondition condition;
        condition.mOperator = kind;
        condition.mSourceKind = source;
        condition.mScriptText = u"exit 3"_qs;
        return Open<CScriptConditionEditor>(condition);
    }
    static bool Shown(QVView* view) { return !view->isHidden(); }
};

TEST_F(ScriptPane, TheValueControlsFollowTheKindAndTakeTheFocus)
{
    CScriptConditionEditor* pane =
        OpenWith(kGenericConditionReturnsError, CScriptCondition::kShellScriptText);
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(Shown(pane->terminationStatusView()));
    EXPECT_FALSE(Shown(pane->resultContainer()));

    ASSERT_TRUE(Choose(pane->conditionTypePopup(), KindTitle(kGenericConditionReturnsStatus)));
    EXPECT_TRUE(Shown(pane->terminationStatusView()));
    EXPECT_FALSE(Shown(pane->resultContainer()));
    EXPECT_EQ(mWindow->firstResponder(), pane->terminationStatus()->desiredFirstResponder());

    ASSERT_TRUE(Choose(pane->conditionTypePopup(), KindTitle(kGenericConditionIs)));
    EXPECT_FALSE(Shown(pane->terminationStatusView()));
    EXPECT_TRUE(Shown(pane->resultContainer()));
    EXPECT_EQ(mWindow->firstResponder(), pane->resultField());
    EXPECT_EQ(pane->resultField()->completionFieldKind(), Completions::kFieldKindToken);

    ASSERT_TRUE(Choose(pane->conditionTypePopup(), KindTitle(kGenericConditionReturnsSuccess)));
    EXPECT_FALSE(Shown(pane->terminationStatusView()));
    EXPECT_FALSE(Shown(pane->resultContainer()));
    EXPECT_EQ(mRow.saves, 3);
    ASSERT_NE(Stored<CScriptCondition>(), nullptr);
    EXPECT_EQ(Stored<CScriptCondition>()->mOperator, kGenericConditionReturnsSuccess);
}

TEST_F(ScriptPane, TheFillShowsOnlyTheControlTheKindNeeds)
{
    struct Case
    {
        GenericConditionType kind;
        bool status;
        bool result;
    };
    const Case cases[] = {{kGenericConditionReturnsStatus, true, false},
                          {kGenericConditionContains, false, true},
                          {kGenericConditionIsEmpty, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(kGenericConditionNames[c.kind]);
        // A file kind's sub-editor offers its path field as the focus.
        CScriptConditionEditor* pane = OpenWith(c.kind, CScriptCondition::kShellScriptFile);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(Shown(pane->terminationStatusView()), c.status);
        EXPECT_EQ(Shown(pane->resultContainer()), c.result);
        EXPECT_EQ(mFocus, pane->scriptSource()->desiredFirstResponder());
    }
}

TEST_F(ScriptPane, AFileKindKeepsTheScriptTextForTheTextKind)
{
    CScriptConditionEditor* pane =
        OpenWith(kGenericConditionReturnsSuccess, CScriptCondition::kShellScriptText);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(Choose(pane->sourceTypePopup(), pane->sourceTypePopup()->itemTitles().value(3)));
    ASSERT_NE(Stored<CScriptCondition>(), nullptr);
    EXPECT_EQ(Stored<CScriptCondition>()->mSourceKind, CScriptCondition::kShellScriptFile);
    EXPECT_EQ(Stored<CScriptCondition>()->mScriptText, u"exit 3"_qs);
    EXPECT_FALSE(pane->scriptSourceControllerIsText(pane->scriptSource()));
    ASSERT_TRUE(Choose(pane->sourceTypePopup(), pane->sourceTypePopup()->itemTitles().value(2)));
    EXPECT_EQ(pane->scriptSource()->scriptText()->actionStringValue(), u"exit 3"_qs);
    EXPECT_FALSE(pane->scriptSource()->textControlsView()->isHidden());
}

TEST_F(ScriptPane, EachSourceKindAnswersItsLanguageFontAndStyling)
{
    struct Case
    {
        CScriptCondition::SourceKind kind;
        int32_t font;
        bool javaScript;
        bool appleScript;
        bool canStyle;
        bool modern;
    };
    const Case cases[] = {
        {CScriptCondition::kAppleScriptText, QVPreferences::kScriptFontAppleScript, false, true, true, false},
        {CScriptCondition::kAppleScriptFile, QVPreferences::kScriptFontAppleScript, false, true, false,
         false},
        {CScriptCondition::kShellScriptText, QVPreferences::kScriptFontShell, false, false, false, false},
        {CScriptCondition::kSwiftScriptFile, QVPreferences::kScriptFontSwift, false, false, false, false},
        {CScriptCondition::kJavaScriptText, QVPreferences::kScriptFontJavaScript, true, false, true, true},
        {CScriptCondition::kJavaScriptBrowserText, QVPreferences::kScriptFontJavaScript, true, false, false,
         true},
        {CScriptCondition::kJavaScriptBrowserFile, QVPreferences::kScriptFontJavaScript, true, false, false,
         true},
    };
    const QString js = QDir::temp().filePath(u"a.js"_qs);
    const QString sh = QDir::temp().filePath(u"a.sh"_qs);
    for (const QString& path : {js, sh})
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("true\n");
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.kind));
        CScriptConditionEditor* pane = OpenWith(kGenericConditionReturnsSuccess, c.kind);
        ASSERT_NE(pane, nullptr);
        ScriptSourceController* source = pane->scriptSource();
        EXPECT_EQ(pane->scriptSourceControllerScriptFontType(source), c.font);
        EXPECT_EQ(pane->scriptSourceControllerIsJavaScript(source), c.javaScript);
        EXPECT_EQ(pane->scriptSourceControllerIsAppleScript(source), c.appleScript);
        EXPECT_EQ(pane->scriptSourceControllerCanStyleText(source), c.canStyle);
        EXPECT_EQ(pane->scriptSourceControllerCanUseModernSyntax(source), c.modern);
        if (c.javaScript)
        {
            EXPECT_TRUE(pane->scriptSourceControllerShouldShowFilename(source, js));
            EXPECT_FALSE(pane->scriptSourceControllerShouldShowFilename(source, sh));
        }
    }
}

TEST_F(ScriptPane, TheSubEditorWritesEvenWhileTheRowIsCollapsed)
{
    CScriptConditionEditor* pane =
        OpenWith(kGenericConditionReturnsSuccess, CScriptCondition::kShellScriptText);
    ASSERT_NE(pane, nullptr);
    mPane->view()->setHidden(true);
    pane->scriptSourceControllerSetScriptText(pane->scriptSource(), u"exit 0"_qs);
    pane->scriptSourceControllerSetIncludedVariables(pane->scriptSource(), {u"Counter"_qs});
    pane->scriptSourceControllerSetPath(pane->scriptSource(), u"/tmp/x.sh"_qs);
    EXPECT_EQ(mRow.saves, 2) << "the path is written only while shown";
    ASSERT_NE(Stored<CScriptCondition>(), nullptr);
    EXPECT_EQ(Stored<CScriptCondition>()->mScriptText, u"exit 0"_qs);
    EXPECT_EQ(Stored<CScriptCondition>()->mIncludedVariables, QStringList{u"Counter"_qs});
    EXPECT_EQ(Stored<CScriptCondition>()->mPath, QString());
}

TEST_F(ScriptPane, ATypedStatusIsWrittenWhenTheStepperReportsIt)
{
    CScriptConditionEditor* pane =
        OpenWith(kGenericConditionReturnsStatus, CScriptCondition::kShellScriptText);
    ASSERT_NE(pane, nullptr);
    Type(pane->terminationStatus()->textField(), u"7"_qs, true);
    ASSERT_NE(Stored<CScriptCondition>(), nullptr);
    EXPECT_EQ(Stored<CScriptCondition>()->mTerminationStatus, 7);
}
} // namespace CalculationAndScriptPaneTests
