// Paste by Name's window over the clipboard history: which clipboards it lists and by what
// summary, what the search finds, and what a commit leaves on the system clipboard before the
// Command-V it posts a tenth of a second later.
#include "ByNameWindowTestSupport.h"

#include <QBuffer>
#include <QImage>

#include "Defines/QVPreferences.h"
#include "MFramework/UCGRemoteControl.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/KeyboardLayout.h"
#include "Platform/MemoryPasteboard.h"
#include "Platform/Pasteboard.h"
#include "Platform/RecordingInputEventSink.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "Views/PasteByName.h"

using namespace ByNameWindowTesting;

namespace PasteByNameTests
{
class PasteByNameTest : public ByNameWindowTest
{
protected:
    void SetUp() override
    {
        ByNameWindowTest::SetUp();
        Platform::XPasteboard::Install(mPasteboard);
        Platform::InputEventSink::Install(mSink);
        auto layout = Platform::FixedKeyboardLayout::Compile(QStringLiteral("us"));
        ASSERT_TRUE(layout) << layout.error().toStdString();
        Platform::KeyboardLayout::Install(*layout);
        SystemDefinedKeys::ResetForTesting();
    }
    void TearDown() override
    {
        ByNameWindowTest::TearDown();
        QVPreferences::Remove(QVPreferences::kMultipleClipboardSeparatorID);
        XClipboardHistory::ResetForTesting();
        UCGRemoteControl::ResetForTesting();
        Platform::InputEventSink::Install(nullptr);
        Platform::KeyboardLayout::Install(nullptr);
        Platform::XPasteboard::Install(nullptr);
        SystemDefinedKeys::ResetForTesting();
    }

    // Another application copies; the history has it once the call returns.
    void Copy(Platform::PasteboardContents contents)
    {
        ASSERT_TRUE(mPasteboard->Write(std::move(contents)).ok());
        XClipboardHistory::Sync();
    }
    void Copy(const QString& text) { Copy({{Platform::Utf8TextMimeType(), text.toUtf8()}}); }

    std::unique_ptr<HPasteByNameWindowController> Open(PasteByName** shown, bool multiple = false, bool sort = true)
    {
        *shown = Shown(PasteByName::newPasteByName(QString(), ByNameWidth::kNormal, sort, multiple,
                                                   QStringLiteral("paste-prompt")));
        return *shown ? (*shown)->NewHandle() : nullptr;
    }
    QString OnPasteboard() const
    {
        return QString::fromUtf8(mPasteboard->Read(Platform::Utf8TextMimeType()).value_or(QByteArray()));
    }
    QStringList KeyDowns() const { return mSink->Descriptions().filter(QStringLiteral("down ")); }

    std::shared_ptr<Platform::MemoryPasteboard> mPasteboard = std::make_shared<Platform::MemoryPasteboard>();
    std::shared_ptr<Platform::RecordingInputEventSink> mSink =
        std::make_shared<Platform::RecordingInputEventSink>();
};

TEST(PasteByNameSummary, BlankStartsBecomeAnEllipsisAndConcealedTextsShowTwoCharacters)
{
    struct Case
    {
        const char* name;
        QString text;
        bool concealed;
        QString summary;
    } cases[] = {
        {"blank first lines", "\n \n\tHello\nworld", false, "…Hello…"},
        {"first line only, marked as shortened", "one\ntwo", false, "one…"},
        {"one line", "one", false, "one"},
        {"white space alone", " \n\t ", false, "…"},
        {"concealed", "hunter22", true, "hu●●●●●●"},
        {"two characters stay", "ab", true, "ab"},
        {"trailing spaces trimmed", "end   ", false, "end"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PasteByName::SummaryOfText(c.text, c.concealed), c.summary);
    }
    const QString summary = PasteByName::SummaryOfText(QString(300, u'x'), false);
    EXPECT_LE(summary.size(), 201);
    EXPECT_TRUE(summary.startsWith(QString(200, u'x')));
}

TEST_F(PasteByNameTest, TheHistoryIsListedNewestFirstWithoutImagesAndFoundByItsWholeText)
{
    Copy(QStringLiteral("first\nwith a second line"));
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    Copy({{QStringLiteral("image/png"), png}});
    Copy(QStringLiteral("  \n  newest"));
    ASSERT_EQ(XClipboardHistory::Count(), 3);

    PasteByName* window = nullptr;
    auto handle = Open(&window);
    ASSERT_TRUE(window);
    EXPECT_EQ(Names(window->allEntries()), (QStringList{"…newest", "first…"}));
    // The second line is searched though not shown.
    Type(window, QStringLiteral("second"));
    Settle();
    EXPECT_EQ(Names(window->matchingEntries()), QStringList{"first…"});
    Key(window, Qt::Key_Return);
    ASSERT_TRUE(WaitComplete(handle));
    EXPECT_TRUE(handle->Good());
    EXPECT_EQ(handle->AnswerText(), QStringLiteral("second"));
    EXPECT_EQ(OnPasteboard(), QStringLiteral("first\nwith a second line"));
}

TEST_F(PasteByNameTest, TwoChosenClipboardsArePastedJoinedByTheSeparatorAfterATenthOfASecond)
{
    QVPreferences::Set(QVPreferences::kMultipleClipboardSeparatorID, QStringLiteral(" | "));
    Copy(QStringLiteral("older note"));
    Copy(QStringLiteral("newer note"));
    PasteByName* window = nullptr;
    auto handle = Open(&window, true);
    ASSERT_TRUE(window);
    Type(window, QStringLiteral("note"));
    Settle();
    // Typing never selects several; the extend key does.
    EXPECT_EQ(window->selectedEntries().size(), 1u);
    Key(window, Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(window->selectedEntries().size(), 2u);
    mSink->Clear();
    Key(window, Qt::Key_Return);
    ASSERT_TRUE(WaitComplete(handle));
    ASSERT_TRUE(handle->Good());
    EXPECT_EQ(OnPasteboard(), QStringLiteral("newer note | older note"));
    EXPECT_TRUE(KeyDowns().isEmpty()) << KeyDowns().join(' ').toStdString();
    Advance(0.1);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !KeyDowns().isEmpty(); }, 5));
    EXPECT_TRUE(KeyDowns().contains(QStringLiteral("down 9 [100000]"))) << KeyDowns().join(' ').toStdString();
}

TEST_F(PasteByNameTest, ShiftPastesPlainTextAndACommitWhoseClipboardLeftPastesNothing)
{
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0\\b bold words}";
    struct Case
    {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        bool styled;
    } cases[] = {{"Return keeps the styles", Qt::NoModifier, true}, {"Shift-Return is plain", Qt::ShiftModifier, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Copy({{QStringLiteral("text/rtf"), rtf}, {Platform::Utf8TextMimeType(), QByteArray("bold words")}});
        Copy(QStringLiteral("something else"));
        PasteByName* window = nullptr;
        auto handle = Open(&window);
        ASSERT_TRUE(window);
        Type(window, QStringLiteral("bold"));
        Key(window, Qt::Key_Return, c.modifiers);
        ASSERT_TRUE(WaitComplete(handle));
        ASSERT_TRUE(handle->Good());
        EXPECT_EQ(OnPasteboard(), QStringLiteral("bold words"));
        EXPECT_EQ(mPasteboard->Types().value_or(QStringList()).contains(QStringLiteral("text/rtf")), c.styled)
            << mPasteboard->Types().value_or(QStringList()).join(' ').toStdString();
    }

    PasteByName* window = nullptr;
    auto handle = Open(&window);
    ASSERT_TRUE(window);
    Type(window, QStringLiteral("something"));
    Settle();
    ASSERT_EQ(window->matchingEntries().size(), 1u);
    for (int index = XClipboardHistory::Count() - 1; index >= 0; --index)
        if (XClipboardHistory::Get(index)->PlainText() == QStringLiteral("something else"))
            XClipboardHistory::Delete(index);
    Key(window, Qt::Key_Return);
    ASSERT_TRUE(WaitComplete(handle));
    EXPECT_FALSE(handle->Good());
}

TEST_F(PasteByNameTest, WithoutSortingTheNewestMatchIsSelectedUnlessASummaryBeginsWithTheText)
{
    Copy(QStringLiteral("apple"));
    Copy(QStringLiteral("green apple pie"));
    Copy(QStringLiteral("red apple"));
    struct Case
    {
        const char* typed;
        QString selected;
    } cases[] = {{"pie", "green apple pie"}, {"appl", "apple"}, {"ple", "red apple"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        PasteByName* window = nullptr;
        auto handle = Open(&window, false, false);
        ASSERT_TRUE(window);
        Type(window, QString::fromLatin1(c.typed));
        Settle();
        EXPECT_EQ(Names(window->selectedEntries()), QStringList{c.selected});
        handle->ActionDestroyed();
        ASSERT_TRUE(WaitComplete(handle));
        EXPECT_FALSE(handle->Good());
    }
}

} // namespace PasteByNameTests
