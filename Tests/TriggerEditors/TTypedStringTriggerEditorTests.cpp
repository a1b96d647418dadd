// The typed-string trigger's pane in a trigger row of the macro editor: it shows the five
// settings, and each control, used as a user uses it, writes all five into the macro; the deletes
// box counts the characters on the screen (modifier glyphs are not) or says "matching" for a
// regular expression, whose extra options slide away; the engine is told to forget what was typed
// when the pane fills, before each edit (even without a trigger) and when the edit ends.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include "LogTestSupport.h"
#include "Triggers/TTypedStringTrigger.h"
#include "TriggerEditors/TTypedStringTriggerEditor.h"
#include "TriggerPaneTest.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::RunMainLoopUntil;

namespace TTypedStringTriggerEditorTests
{
const QString kClear = QStringLiteral("QV_ClearTypedStringSequence");
const QString kClearAndNextKey = QStringLiteral("QV_ClearTypedStringSequenceAndNextKey");
// Posted by the test's row when a pane saves, on the same bus after the pane's own notices.
const QString kSavedMarker = QStringLiteral("QV_TestTypedStringPaneSaved");

QVariantMap Typed(const QString& text, const QString& caseName = QStringLiteral("Exact"), bool afterBreak = false,
                  bool diacriticals = true, bool deletes = true)
{
    return {{QStringLiteral("MacroTriggerType"), QStringLiteral("TypedString")},
            {QStringLiteral("TypedString"), text},
            {QStringLiteral("Case"), caseName},
            {QStringLiteral("OnlyAfterWordBreak"), afterBreak},
            {QStringLiteral("DiacriticalsMatter"), diacriticals},
            {QStringLiteral("SimulateDeletes"), deletes}};
}

// The names of the clearing notices as they arrive, in order.
class NoticeLog : public XNotificationCenter
{
public:
    NoticeLog()
    {
        AddObserver(kClear);
        AddObserver(kClearAndNextKey);
        AddObserver(kSavedMarker);
    }
    ~NoticeLog() override { RemoveEveryObserver(); }
    void NotificationCallback(const QString& name, const std::optional<QVariantMap>&) override { names << name; }
    ::testing::AssertionResult Becomes(const QStringList& expected)
    {
        if (RunMainLoopUntil([&] { return names.size() >= expected.size(); }, 5) && names == expected)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "heard " << names.join(u", ").toStdString();
    }
    QStringList names;
};

class MarkingRow : public TriggerEditorRow
{
public:
    void triggerEditorSave(TriggerEditorProtocol*) override
    {
        ++saves;
        XNotificationCenter::PostNotification(kSavedMarker);
    }
    MMacro* triggerEditorMacro(TriggerEditorProtocol*) override { return nullptr; }
    MMacroGroup* triggerEditorMacroGroup(TriggerEditorProtocol*) override { return nullptr; }
    int saves = 0;
};

class TypedStringPaneTest : public TriggerPaneTest
{
protected:
    void SetUp() override
    {
        OpenWithMacros({{Typed(QStringLiteral(";sig"), QStringLiteral("Remember"), true, false, false)}});
        ASSERT_TRUE(Show(101));
        mTyped = PaneOf<TTypedStringTriggerEditor>(0);
        ASSERT_NE(mTyped, nullptr) << "a typed string gets its own pane";
    }
    static const TTypedStringTrigger* StoredTyped() { return Stored<TTypedStringTrigger>(101); }
    TTypedStringTriggerEditor* mTyped = nullptr;
};

TEST_F(TypedStringPaneTest, EachControlWritesAllFiveSettings)
{
    EXPECT_EQ(mTyped->typedStringTextField()->stringValue(), u";sig"_qs);
    EXPECT_EQ(mTyped->typedStringCase()->selectedTag(), kTypedStringTriggerCaseRemember);
    EXPECT_EQ(mTyped->typedStringOnlyAfterWordBreak()->selectedTag(), 1);
    EXPECT_EQ(mTyped->typedStringDiacriticals()->selectedTag(), 0);
    EXPECT_EQ(mTyped->typedStringSimulateDeletes()->state(), 0);

    struct Step
    {
        const char* what;
        std::function<::testing::AssertionResult(TTypedStringTriggerEditor*)> edit;
        QString text;
        TypedStringTriggerCase typedCase;
        bool afterBreak, diacriticals, deletes;
    };
    const auto choose = [](QVPopUpButton* (TTypedStringTriggerEditor::*popUp)() const, const char* title)
    {
        return [=](TTypedStringTriggerEditor* pane) { return Choose((pane->*popUp)(), QString::fromUtf8(title)); };
    };
    const Step steps[] = {
        {"typing",
         [this](TTypedStringTriggerEditor* pane)
         {
             QLineEdit* edit = pane->typedStringTextField()->lineEdit();
             mWindow->window()->makeFirstResponder(pane->typedStringTextField());
             edit->end(false);
             QTest::keyClick(edit, Qt::Key_X);
             return ::testing::AssertionSuccess();
         },
         u";sigx"_qs, kTypedStringTriggerCaseRemember, true, false, false},
        {"case", choose(&TTypedStringTriggerEditor::typedStringCase, "is typed in any case"), u";sigx"_qs,
         kTypedStringTriggerCaseIgnore, true, false, false},
        {"diacriticals", choose(&TTypedStringTriggerEditor::typedStringDiacriticals, "diacriticals matter"),
         u";sigx"_qs, kTypedStringTriggerCaseIgnore, true, true, false},
        {"word break", choose(&TTypedStringTriggerEditor::typedStringOnlyAfterWordBreak, "anywhere"), u";sigx"_qs,
         kTypedStringTriggerCaseIgnore, false, true, false},
        {"deletes",
         [](TTypedStringTriggerEditor* pane)
         {
             QTest::mouseClick(pane->typedStringSimulateDeletes()->button(), Qt::LeftButton);
             return ::testing::AssertionSuccess();
         },
         u";sigx"_qs, kTypedStringTriggerCaseIgnore, false, true, true},
    };
    int saves = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(step.edit(mTyped));
        ASSERT_EQ(mSaved.count(u"Trigger Change"_qs), ++saves) << "one save per edit";
        const TTypedStringTrigger* stored = StoredTyped();
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->GetTypedString(), step.text);
        EXPECT_EQ(stored->GetCase(), step.typedCase);
        EXPECT_EQ(stored->GetOnlyAfterWordBreak(), step.afterBreak);
        EXPECT_EQ(stored->GetDiacriticalsMatter(), step.diacriticals);
        EXPECT_EQ(stored->GetSimulateDeletesFlag(), step.deletes);
        EXPECT_NE(stored, mTyped->trigger()) << "the macro holds its own clone";
    }
}

TEST_F(TypedStringPaneTest, TheDeletesBoxCountsWhatIsOnTheScreenAndMatchHidesTheExtras)
{
    struct Case
    {
        const char* text;
        const char* caseName;
        const char* count;
        bool extraHidden;
    };
    AddRemoveTriggerEntryController* row = Row(0);
    auto& clock = static_cast<Platform::TestClock&>(*Platform::Clock::Current());
    for (const Case& c : {Case{"⌘⌥x", "Exact", "Delete the 1 typed", false}, Case{"⌘⌥x", "Match", "Delete the matching typed", true},
                          Case{"⌃⇧;sig", "Ignore", "Delete the 4 typed", false}, Case{"", "Remember", "Delete the 0 typed", false}})
    {
        SCOPED_TRACE(c.text);
        const auto trigger = TBaseTrigger::CreateFromPropertyList(Typed(QString::fromUtf8(c.text), QString::fromUtf8(c.caseName)));
        row->setTrigger(*trigger);
        EXPECT_EQ(PaneOf<TTypedStringTriggerEditor>(0), mTyped) << "the same type keeps its pane";
        EXPECT_TRUE(mTyped->typedStringSimulateDeletes()->title().startsWith(QString::fromUtf8(c.count)))
            << mTyped->typedStringSimulateDeletes()->title().toStdString();
        EXPECT_TRUE(RunMainLoopUntil(
            [&]
            {
                clock.Advance(0.05);
                return mTyped->typedStringCaseExtra()->isHidden() == c.extraHidden;
            },
            5));
    }
    // Choosing a regular expression counts "matching" at once and slides the extras away.
    ASSERT_TRUE(Choose(mTyped->typedStringCase(), u"matches the regular expression"_qs));
    EXPECT_EQ(mTyped->typedStringSimulateDeletes()->title(), u"Delete the matching typed characters"_qs);
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            clock.Advance(0.05);
            return mTyped->typedStringCaseExtra()->isHidden();
        },
        5));
    EXPECT_EQ(StoredTyped()->GetCase(), kTypedStringTriggerCaseMatch);
}

TEST_F(TypedStringPaneTest, TheEngineForgetsTheTypedTextOnFillBeforeEachEditAndAtTheEnd)
{
    NoticeLog heard;
    MarkingRow marking;
    mTyped->SetupWithController(&marking);
    Row(0)->setTrigger(*TBaseTrigger::CreateFromPropertyList(Typed(u";qv"_qs)));
    ASSERT_TRUE(heard.Becomes({kClearAndNextKey})) << "on fill";

    mWindow->window()->makeFirstResponder(mTyped->typedStringTextField());
    QLineEdit* edit = mTyped->typedStringTextField()->lineEdit();
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_Z);
    ASSERT_TRUE(heard.Becomes({kClearAndNextKey, kClearAndNextKey, kSavedMarker})) << "before the edit is saved";
    EXPECT_EQ(marking.saves, 1);
    EXPECT_EQ(static_cast<const TTypedStringTrigger*>(mTyped->trigger())->GetTypedString(), u";qvz"_qs);
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(heard.Becomes({kClearAndNextKey, kClearAndNextKey, kSavedMarker, kClear})) << "at the end of the edit";

    // A pane without a trigger still tells the engine, then reports the missing trigger.
    heard.names.clear();
    auto bare = TTypedStringTriggerEditor::New();
    ASSERT_NE(bare, nullptr);
    MarkingRow bareRow;
    bare->SetupWithController(&bareRow);
    mPane->view()->addSubview(bare->view());
    bare->view()->setHidden(false);
    const qsizetype assertions = TestSupport::LogLines().filter(u"Assertion Failed: thisTrigger"_qs).size();
    bare->doTypedStringChanged(nullptr);
    ASSERT_TRUE(heard.Becomes({kClearAndNextKey}));
    EXPECT_EQ(bareRow.saves, 0);
    EXPECT_EQ(TestSupport::LogLines().filter(u"Assertion Failed: thisTrigger"_qs).size(), assertions + 1);
    mTyped->SetupWithController(Row(0));
}

TEST(TypedStringPaneLayout, TheLayoutIsSound)
{
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    TriggerEditorRegistry::InstallTriggerEditors();
    for (const char* name : {"TTypedStringTrigger", "TGenericTrigger"})
    {
        SCOPED_TRACE(name);
        QFile file(u":/Editor/Layouts/"_qs + QString::fromUtf8(name) + u".json"_qs);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QVLayoutLoader::Lint(QString::fromUtf8(name), file.readAll()).join(u'\n').toStdString(), "");
    }
}

} // namespace TTypedStringTriggerEditorTests
