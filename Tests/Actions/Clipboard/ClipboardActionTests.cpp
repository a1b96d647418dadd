// The clipboard-setting actions and the past-clipboard actions, run through the executor on an
// in-memory system clipboard with the clipboard history watching it, and on named clipboards.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "Actions/ActionTestSupport.h"
#include "Actions/Clipboard/ACopyClipboard.h"
#include "Actions/Clipboard/APasteByName.h"
#include "Actions/Clipboard/ASetFindPasteboard.h"
#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Variables/VariableActionFixture.h"
#include "Defines/QVPreferences.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/MemoryPasteboard.h"
#include "TestSupport.h"
#include "Utility/Images/QVImage.h"
#include "Utility/Images/QVImageExtensions.h"
#include "Utility/Text/QVBasicStringExtension.h"

using Platform::Utf8TextMimeType;

namespace ClipboardActionTests
{
const QString kNamedUID = QStringLiteral("C1B0A4D0-0000-4000-8000-000000000001");

QVariantMap With(QVariantMap action, const QVariantMap& more)
{
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        action.insert(it.key(), it.value());
    return action;
}

QVariantMap Named(const QString& prefix)
{
    return {{prefix + "UseNamedClipboard", true},
            {prefix + "NamedClipboardUID", kNamedUID},
            {prefix + "NamedClipboardRedundantDisplayName", "Notes"}};
}

// Records the text results it is asked to show.
class ShownResults final : public HEngineWindows
{
public:
    QVResult<void> DisplayTextResults(const QString& title, const QVStyledText& text) override
    {
        shown << title + ": " + text.String();
        return {};
    }
    QStringList shown;
};

QVStyledText Bold(const QString& text)
{
    QVTextAttributes bold;
    bold.bold = true;
    return QVStyledText(text, bold);
}

class ClipboardActionTest : public VariableActionFixture
{
protected:
    void SetUp() override
    {
        VariableActionFixture::SetUp();
        mPasteboard = std::make_shared<Platform::MemoryPasteboard>();
        Platform::XPasteboard::Install(mPasteboard);
        CSClipboardDomain::Start();
        mNamed = CSClipboardDataSet::MakeShared(QStringLiteral("Notes"), kNamedUID);
        CSClipboardDomain::InsertClipDataSet(mNamed, QString());
    }
    void TearDown() override
    {
        HEngineWindows::Install(nullptr);
        CSClipboardDomain::Stop();
        Platform::XPasteboard::Install(nullptr);
        QVPreferences::Remove(QVPreferences::kMaxClipboardHistoryID);
        QVPreferences::Remove(QVPreferences::kClipboardSyncDelayID);
        XClipboardHistory::ResetForTesting();
        VariableActionFixture::TearDown();
    }

    // Another application copies `text`; the history has it once the call returns.
    void Copy(const QString& text)
    {
        ASSERT_TRUE(mPasteboard->Write({{Utf8TextMimeType(), text.toUtf8()}}).ok());
        XClipboardHistory::Sync();
    }
    QString OnPasteboard() const { return QString::fromUtf8(mPasteboard->Read(Utf8TextMimeType()).value_or("")); }
    QStringList Types() const { return mPasteboard->Types().value_or(QStringList()); }
    QStringList History()
    {
        QStringList texts;
        for (int i = 0; i < XClipboardHistory::Count(); ++i)
            if (const auto set = XClipboardHistory::Get(i))
                texts << set->PlainText().value_or(QStringLiteral("<no text>"));
        return texts;
    }

    std::shared_ptr<Platform::MemoryPasteboard> mPasteboard;
    std::shared_ptr<CSClipboardDataSet> mNamed;
};

TEST_F(ClipboardActionTest, SetClipboardToTextWritesPlainOrStyledOrOnlyShows)
{
    mNamed->SetClipboardDataSet(XClipboardDataSet::MakeShared(Bold(QStringLiteral("bold"))));
    // A plain text stays plain though a token brought styled text in.
    EXPECT_EQ(RunAction({{"MacroActionType", "SetClipboardToText"}, {"Text", "got %NamedClipboard%Notes%"}}),
              std::nullopt);
    EXPECT_EQ(OnPasteboard(), QStringLiteral("got bold"));
    EXPECT_FALSE(Types().contains(QStringLiteral("text/rtf"))) << Types().join(' ').toStdString();

    // A styled text keeps its styles and its plain string.
    const QVStyledText styled = Bold(QStringLiteral("styled %Calculate%1+1%"));
    EXPECT_EQ(RunAction({{"MacroActionType", "SetClipboardToText"},
                         {"Text", styled.String()},
                         {"StyledText", styled.qvr_savedData()}}),
              std::nullopt);
    EXPECT_EQ(OnPasteboard(), QStringLiteral("styled 2"));
    EXPECT_TRUE(Types().contains(QStringLiteral("text/rtf"))) << Types().join(' ').toStdString();
    const auto current = XClipboardHistory::Get(0);
    ASSERT_TRUE(current);
    EXPECT_TRUE(current->AttributedString(false)->AttributesAt(0).bold);

    // Just display shows the text and writes nothing anywhere.
    auto windows = std::make_shared<ShownResults>();
    HEngineWindows::Install(windows);
    const qint64 changes = mPasteboard->ChangeCount();
    EXPECT_EQ(RunAction(With({{"MacroActionType", "SetClipboardToText"}, {"Text", "shown %Calculate%3%"}, {"JustDisplay", true}},
                             Named("Target"))),
              std::nullopt);
    EXPECT_EQ(windows->shown,
              QStringList{qvr::localized(QStringLiteral("aSetClipboardToText_DisplayTitle")) + ": shown 3"});
    EXPECT_EQ(mPasteboard->ChangeCount(), changes);
    EXPECT_EQ(mNamed->GetClipboardDataSet()->PlainText(), QStringLiteral("bold"));
}

TEST_F(ClipboardActionTest, CopyClipboardBetweenClipboards)
{
    Copy(QStringLiteral("from the system"));
    EXPECT_EQ(RunAction(With({{"MacroActionType", "CopyClipboard"}}, Named("Target"))), std::nullopt);
    EXPECT_EQ(mNamed->GetClipboardDataSet()->PlainText(), QStringLiteral("from the system"));

    // A named clipboard copied to itself says so, and rewrites the same contents.
    const auto itself = Load(With(Named("Source"), With({{"MacroActionType", "CopyClipboard"}}, Named("Target"))));
    EXPECT_EQ(itself->GetActionDescriptionString(), qvr::localized(QStringLiteral("aCopyClipboardNothing")));
    const auto before = mNamed->GetClipboardDataSet();
    EXPECT_EQ(RunLoaded(itself->Clone()), std::nullopt);
    EXPECT_EQ(mNamed->GetClipboardDataSet(), before);

    Copy(QStringLiteral("later"));
    EXPECT_EQ(RunAction(With({{"MacroActionType", "CopyClipboard"}}, Named("Source"))), std::nullopt);
    EXPECT_EQ(OnPasteboard(), QStringLiteral("from the system"));

    // A new action copies from the named clipboard that sorts first.
    const QString alpha = QVUUIDString();
    CSClipboardDomain::InsertClipDataSet(CSClipboardDataSet::MakeShared(QStringLiteral("alpha"), alpha), QString());
    EXPECT_EQ(ACopyClipboard().GetSource().GetNamedClipboardUID(), alpha);
}

TEST_F(ClipboardActionTest, OlderNamedClipboardActionsLoadAsCopyClipboard)
{
    const struct
    {
        const char* type;
        ClipboardTarget::Kind source;
        ClipboardTarget::Kind target;
    } cases[] = {
        {"SaveClipboardToNamedClipboard", ClipboardTarget::kSystemClipboard, ClipboardTarget::kNamedClipboard},
        {"SetClipboardToNamedClipboard", ClipboardTarget::kNamedClipboard, ClipboardTarget::kSystemClipboard},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        const auto action = Load({{"MacroActionType", c.type},
                                  {"Name", kNamedUID},
                                  {"RedundandDisplayName", "Notes"},
                                  {"ActionName", "Keep me"},
                                  {"StopOnFailure", true},
                                  {"ActionUID", qint64(4242)}});
        ASSERT_EQ(action->GetActionType(), HActionType::CopyClipboard);
        const auto& copy = static_cast<const ACopyClipboard&>(*action);
        EXPECT_EQ(copy.GetSource().GetKind(), c.source);
        EXPECT_EQ(copy.GetTarget().GetKind(), c.target);
        const ClipboardTarget& named = c.source == ClipboardTarget::kNamedClipboard ? copy.GetSource() : copy.GetTarget();
        EXPECT_EQ(named.GetNamedClipboardUID(), kNamedUID);
        EXPECT_EQ(action->GetActionName(), QStringLiteral("Keep me"));
        EXPECT_EQ(action->GetStopOnFailure(), 1);
        EXPECT_EQ(action->GetActionUID(), 4242);
    }
    // A lost clipboard is found again by its name.
    const auto renamed = Load({{"MacroActionType", "SaveClipboardToNamedClipboard"},
                               {"Name", "gone"},
                               {"RedundandDisplayName", "Notes"}});
    EXPECT_EQ(static_cast<const ACopyClipboard&>(*renamed).GetTarget().GetNamedClipboardUID(), kNamedUID);
}

TEST_F(ClipboardActionTest, RemoveClipboardFlavorsKeepsWhatItMust)
{
    const QByteArray png = *qvr::dataRepresentationOfType(*QVImage::FromBGRA(1, 1, QByteArray(4, '\xff')),
                                                          qvr::BitmapFileType::PNG);
    auto both = std::make_shared<XClipboardDataSet>();
    both->InsertClipData(QStringLiteral("public.tiff"), QByteArray("tiff"));
    both->InsertClipData(QStringLiteral("public.png"), png);
    both->CompleteInitialization();
    mNamed->SetClipboardDataSet(both);
    const QVariantMap images = With({{"MacroActionType", "RemoveClipboardFlavors"}, {"Text", "public.tiff , public.png"}},
                                    Named("Target"));
    EXPECT_EQ(RunAction(images), QStringLiteral("Remove Clipboard Flavors failed because it would remove all flavors"));
    EXPECT_EQ(mNamed->GetClipboardDataSet(), both);

    Copy(QStringLiteral("text only"));
    EXPECT_EQ(RunAction({{"MacroActionType", "RemoveClipboardFlavors"},
                         {"Text", "public.tiff,public.png"},
                         {"RemoveMode", "RemoveExcept"}}),
              QStringLiteral("Remove Clipboard Flavors failed because it would remove all flavors"));
    EXPECT_EQ(OnPasteboard(), QStringLiteral("text only"));

    // Only commas and blanks name nothing: nothing goes, and keeping only that keeps nothing.
    EXPECT_EQ(RunAction({{"MacroActionType", "RemoveClipboardFlavors"}, {"Text", " , ,\n"}}), std::nullopt);
    EXPECT_EQ(OnPasteboard(), QStringLiteral("text only"));
    EXPECT_EQ(RunAction({{"MacroActionType", "RemoveClipboardFlavors"}, {"Text", " , ,"}, {"RemoveMode", "RemoveExcept"}}),
              QStringLiteral("Remove Clipboard Flavors failed because it would remove all flavors"));
    EXPECT_EQ(RunAction({{"MacroActionType", "RemoveClipboardFlavors"}, {"Text", ""}}),
              QStringLiteral("Remove Clipboard Flavors failed with no flavors"));

    // Keeping one flavour of two.
    EXPECT_EQ(RunAction(With({{"MacroActionType", "RemoveClipboardFlavors"}, {"Text", "public.png"}, {"RemoveMode", "RemoveExcept"}},
                             Named("Target"))),
              std::nullopt);
    EXPECT_FALSE(mNamed->GetClipboardDataSet()->GetFlavorData(QStringLiteral("public.tiff")));
    EXPECT_EQ(mNamed->GetClipboardDataSet()->GetFlavorData(QStringLiteral("public.png")), png);
}

TEST_F(ClipboardActionTest, FilesAndImagesGoOnTheClipboardOrFailLeavingIt)
{
    Copy(QStringLiteral("untouched"));
    const QString missing = QDir::temp().filePath(QStringLiteral("missing.txt"));
    const std::optional<QString> failure =
        RunAction({{"MacroActionType", "SetClipboardToFileReference"}, {"Path", missing}});
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->contains(missing)) << failure->toStdString();
    EXPECT_EQ(RunAction({{"MacroActionType", "SetClipboardToImage"}, {"ImageSource", "File"}, {"ImagePath", missing}}),
              QStringLiteral("Set Clipboard to Image failed to get image"));
    EXPECT_EQ(OnPasteboard(), QStringLiteral("untouched"));

    const QString path = QDir::temp().filePath(QStringLiteral("picture.png"));
    const QVImage image = *QVImage::FromBGRA(2, 3, QByteArray(24, '\x40'));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(*qvr::dataRepresentationOfType(image, qvr::BitmapFileType::PNG));
    file.close();
    EXPECT_EQ(RunAction({{"MacroActionType", "SetClipboardToFileReference"}, {"Path", path}}), std::nullopt);
    EXPECT_EQ(mPasteboard->Read(QStringLiteral("text/uri-list")).value_or(""),
              QUrl::fromLocalFile(path).toEncoded());
    EXPECT_EQ(RunAction({{"MacroActionType", "SetClipboardToImage"}, {"ImageSource", "File"}, {"ImagePath", path}}),
              std::nullopt);
    const auto current = XClipboardHistory::Get(0);
    ASSERT_TRUE(current && current->Image());
    EXPECT_EQ(current->Image()->PixelSize(), QSize(2, 3));
}

TEST_F(ClipboardActionTest, SetFindPasteboardKeepsTheTextInTheEngine)
{
    ScopedLogPreferences logs({});
    for (const char* text : {"needle %Calculate%2*3%", "needle %Calculate%2*3%"})
    {
        ASSERT_TRUE(RunAction({{"MacroActionType", "SetFindPasteboard"}, {"Text", text}}) == std::nullopt);
        EXPECT_EQ(ASetFindPasteboard::FindText(), QStringLiteral("needle 6"));
    }
    EXPECT_LE(ScopedLogPreferences::Lines().count(QStringLiteral("The shared find text is not available on this system")), 1);
}

TEST_F(ClipboardActionTest, PastClipboardIndexesRoundAndFail)
{
    Copy(QStringLiteral("A"));
    Copy(QStringLiteral("B"));
    Copy(QStringLiteral("C"));
    ASSERT_EQ(History(), (QStringList{"C", "B", "A"}));
    const struct
    {
        const char* expression;
        std::optional<QString> failure;
        const char* current;
    } cases[] = {
        {"1.5", std::nullopt, "A"},
        {"-0.4", std::nullopt, "A"},
        {"-1", QStringLiteral("Not Presient Error: Cannot Set Clipboard to Future Clipboard -1"), "A"},
        {"3", QStringLiteral("Cannot Set Clipboard to Past Clipboard 3"), "A"},
        {"1+", QStringLiteral("Set Clipboard to Past Clipboard failed to evaluate 1+"), "A"},
        {"2", std::nullopt, "B"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(RunAction({{"MacroActionType", "SetClipboardToPastClipboard"}, {"PastExpression", c.expression}}),
                  c.failure);
        EXPECT_EQ(OnPasteboard(), QString::fromLatin1(c.current));
    }
    // The older integer key.
    EXPECT_EQ(RunAction(With({{"MacroActionType", "SetClipboardToPastClipboard"}, {"Past", 2}}, Named("Target"))),
              std::nullopt);
    EXPECT_EQ(mNamed->GetClipboardDataSet()->PlainText(), QStringLiteral("C"));

    // Deleting entry 0 of two puts the older one on the clipboard.
    EXPECT_EQ(RunAction({{"MacroActionType", "DeletePastClipboard"}, {"PastExpression", "2"}}), std::nullopt);
    ASSERT_EQ(History(), (QStringList{"B", "A"}));
    EXPECT_EQ(RunAction({{"MacroActionType", "DeletePastClipboard"}, {"PastExpression", "2"}}),
              QStringLiteral("Delete Past Clipboard 2 index out of range"));
    EXPECT_EQ(RunAction({{"MacroActionType", "DeletePastClipboard"}, {"PastExpression", "x"}}),
              QStringLiteral("Delete Past Clipboard x failed"));
    EXPECT_EQ(RunAction({{"MacroActionType", "DeletePastClipboard"}, {"PastExpression", "0"}}), std::nullopt);
    EXPECT_EQ(History(), (QStringList{"A"}));
    EXPECT_EQ(OnPasteboard(), QStringLiteral("A"));
}

TEST_F(ClipboardActionTest, WithTheHistoryOffOnlyTheCurrentClipboardCounts)
{
    QVPreferences::Set(QVPreferences::kMaxClipboardHistoryID, 0u);
    // Entry 0 is then read when asked for, which waits the sync delay on the test's clock.
    QVPreferences::Set(QVPreferences::kClipboardSyncDelayID, 0.0f);
    Copy(QStringLiteral("only"));
    EXPECT_EQ(RunAction(With({{"MacroActionType", "SetClipboardToPastClipboard"}, {"PastExpression", "0"}},
                             Named("Target"))),
              std::nullopt);
    EXPECT_EQ(mNamed->GetClipboardDataSet()->PlainText(), QStringLiteral("only"));
    EXPECT_EQ(RunAction({{"MacroActionType", "DeletePastClipboard"}, {"PastExpression", "0"}}),
              QStringLiteral("Delete Past Clipboard 0 index out of range"));

    ScopedLogPreferences logs({});
    EXPECT_EQ(RunAction({{"MacroActionType", "ClipboardHistorySwitcher"}}), std::nullopt);
    EXPECT_TRUE(ScopedLogPreferences::Lines().join('\n').contains("Clipboard History Disabled by User Preference"));
}

// A Paste by Name window that the test closes.
class TestPasteByName final : public HPasteByNameWindowController
{
public:
    bool IsComplete() override { return closed; }
    void ActionDestroyed() override { *abandoned = true; }
    bool Good() override { return good; }
    QString AnswerText() override { return answer; }

    bool closed = false;
    // Outlives the window, which goes with its action.
    std::shared_ptr<bool> abandoned = std::make_shared<bool>(false);
    bool good = false;
    QString answer;
};

class TestWindows final : public HEngineWindows
{
public:
    QVResult<void> ClipboardHistorySwitcherToggleOpen(const QUuid&, bool underMouse) override
    {
        opened << (underMouse ? "history under mouse" : "history");
        return {};
    }
    QVResult<void> ClipboardNamedSwitcherToggleOpen(const QUuid&, bool underMouse) override
    {
        opened << (underMouse ? "named under mouse" : "named");
        return {};
    }
    QVResult<std::unique_ptr<HPasteByNameWindowController>> NewPasteByNameWindow(const QString& search, int32_t width,
                                                                                bool sort, bool multiple,
                                                                                const QString& uid) override
    {
        opened << QStringLiteral("paste %1 %2 %3 %4 %5").arg(search).arg(width).arg(sort).arg(multiple).arg(uid);
        auto window = std::make_unique<TestPasteByName>();
        last = window.get();
        return std::unique_ptr<HPasteByNameWindowController>(std::move(window));
    }
    QStringList opened;
    TestPasteByName* last = nullptr;
};

TEST_F(ClipboardActionTest, SwitchersAndPasteByNameOpenTheirWindows)
{
    // Without the windows: the switchers log that, Paste by Name fails.
    ScopedLogPreferences logs({});
    EXPECT_EQ(RunAction({{"MacroActionType", "ClipboardSwitcherCopy"}}), std::nullopt);
    EXPECT_EQ(RunAction({{"MacroActionType", "PasteByName"}, {"PromptUID", "P1"}}),
              QStringLiteral("Paste by Name is not available on this system"));

    auto windows = std::make_shared<TestWindows>();
    HEngineWindows::Install(windows);
    EXPECT_EQ(RunAction({{"MacroActionType", "ClipboardHistorySwitcher"}, {"SwitcherUnderMouse", true}}), std::nullopt);
    EXPECT_EQ(RunAction({{"MacroActionType", "ClipboardSwitcherCut"}}), std::nullopt);
    EXPECT_EQ(windows->opened, (QStringList{"history under mouse", "named"}));

    // A new action allows several choices; a stored one without the key allows one.
    EXPECT_TRUE(APasteByName().GetAllowMultiple());
    EXPECT_FALSE(static_cast<APasteByName&>(*Load({{"MacroActionType", "PasteByName"}})).GetAllowMultiple());

    for (const bool commit : {true, false})
    {
        SCOPED_TRACE(commit);
        windows->last = nullptr;
        auto list = std::make_shared<HActionList>();
        list->AppendAction(Load({{"MacroActionType", "PasteByName"},
                                 {"PromptUID", "P1"},
                                 {"InitialSearch", "%Calculate%1+1%"},
                                 {"WindowWidth", "Wide"},
                                 {"ActionUID", kActionUID}}));
        list->AppendAction(
            Load({{"MacroActionType", "SetVariableToText"}, {"Variable", "Answer"}, {"Text", "%PasteByNameText%"}}));
        Put(QStringLiteral("Answer"), QStringLiteral("none"));
        ScopedLogPreferences runLogs({});
        Run(list);
        ASSERT_TRUE(TestSupport::RunMainLoopUntil(
            [&]
            {
                Tick();
                return windows->last != nullptr;
            },
            10));
        EXPECT_EQ(windows->opened.last(), QStringLiteral("paste 2 3 1 0 P1"));
        Ticks(3);
        EXPECT_TRUE(HExecuteActionListManager::IsExecuting()) << "waits for the window";
        windows->last->good = commit;
        windows->last->answer = QStringLiteral("chosen");
        windows->last->closed = true;
        ASSERT_TRUE(TestSupport::RunMainLoopUntil(
            [&]
            {
                Tick();
                return !HExecuteActionListManager::IsExecuting();
            },
            10));
        EXPECT_EQ(FailureLogged(), commit ? std::nullopt : std::optional(QStringLiteral("Paste By Name was cancelled")));
        // A cancelled choice stops the macro (Paste by Name stops on failure).
        EXPECT_EQ(Get(QStringLiteral("Answer")), commit ? QStringLiteral("chosen") : QStringLiteral("none"));
    }

    // Aborting abandons the window.
    auto action = Load({{"MacroActionType", "PasteByName"}});
    action->DoAction();
    ASSERT_TRUE(windows->last);
    const std::shared_ptr<bool> abandoned = windows->last->abandoned;
    EXPECT_FALSE(action->IsActionCompleted());
    action->ActionAborted();
    EXPECT_TRUE(*abandoned);
}

} // namespace ClipboardActionTests
