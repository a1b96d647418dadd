// The search window: the address built from the template (any case of "%Search%", the text
// percent-encoded), Return searching, Escape and losing the keyboard closing without searching,
// the default text preselected and the placeholder shown only while the text is empty.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "HIFramework/QVWindow.h"
#include "Prompts/QVEngineWindows.h"
#include "Prompts/SearchWindowController.h"
#include "TestSupport.h"

using TestSupport::RunMainLoopUntil;

namespace
{
struct SearchUnderTest
{
    SearchUnderTest(const QString& url, const QString& defaultSearch)
    {
        SearchWindowController::SetOpenHookForTesting([this](const QString& opened) { this->opened << opened; });
        QVEngineWindows windows;
        auto made = windows.NewSearchWindow(QStringLiteral("Find"), url, defaultSearch);
        if (made)
            handle = std::move(*made);
        controller = qvr::windowControllerWithClass<SearchWindowController>();
    }
    ~SearchUnderTest()
    {
        if (handle)
            handle->ActionDestroyed();
        RunMainLoopUntil([&] { return controller.isNull(); }, 5);
        SearchWindowController::SetOpenHookForTesting({});
    }
    QStringList opened;
    std::unique_ptr<HEngineWindowController> handle;
    QPointer<SearchWindowController> controller;
};
} // namespace

TEST(SearchWindow, TheAddressPutsTheEncodedTextInPlaceOfEveryPlaceholder)
{
    const struct
    {
        const char* url;
        const char* text;
        const char* expected;
    } cases[] = {
        {"https://example.com/?q=%Search%", "a b", "https://example.com/?q=a%20b"},
        {"https://example.com/?q=%search%", "x", "https://example.com/?q=x"},
        {"https://example.com/%SEARCH%/%Search%", "1&2", "https://example.com/1%262/1%262"},
        {"https://example.com/?q=%Search%", "", "https://example.com/?q="},
        {"https://example.com/", "a", "https://example.com/"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(SearchWindowController::SearchURL(QString::fromUtf8(c.url), QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.expected));
    }
}

TEST(SearchWindow, ReturnSearchesEscapeAndLosingTheKeyboardCloseWithoutSearching)
{
    const struct
    {
        const char* how;
        bool searches;
    } cases[] = {{"Return", true}, {"Enter", true}, {"Escape", false}, {"deactivate", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.how);
        SearchUnderTest search(QStringLiteral("https://example.com/?q=%Search%"), QStringLiteral("a b"));
        ASSERT_TRUE(search.handle && search.controller);
        QLineEdit* edit = search.controller->searchField()->lineEdit();
        EXPECT_EQ(edit->text(), QStringLiteral("a b"));
        EXPECT_EQ(edit->selectedText(), QStringLiteral("a b"));
        EXPECT_EQ(search.controller->window()->windowTitle(), QStringLiteral("Find"));
        EXPECT_TRUE(search.controller->emptyLabel()->isHidden());
        EXPECT_FALSE(search.handle->IsComplete());
        const QString how = QString::fromUtf8(c.how);
        if (how == u"Return")
            QTest::keyClick(edit, Qt::Key_Return);
        else if (how == u"Enter")
            QTest::keyClick(edit, Qt::Key_Enter);
        else if (how == u"Escape")
            QTest::keyClick(edit, Qt::Key_Escape);
        else
        {
            QEvent deactivate(QEvent::WindowDeactivate);
            QCoreApplication::sendEvent(search.controller->window(), &deactivate);
        }
        EXPECT_TRUE(RunMainLoopUntil([&] { return search.handle->IsComplete(); }, 5));
        if (c.searches)
        {
            EXPECT_TRUE(RunMainLoopUntil([&] { return !search.opened.isEmpty(); }, 5));
        }
        EXPECT_EQ(search.opened, c.searches ? QStringList{QStringLiteral("https://example.com/?q=a%20b")} : QStringList{});
    }
}

TEST(SearchWindow, ThePlaceholderShowsOnlyWhileTheTextIsEmpty)
{
    SearchUnderTest search(QStringLiteral("https://example.com/?q=%Search%"), QString());
    ASSERT_TRUE(search.controller);
    QLineEdit* edit = search.controller->searchField()->lineEdit();
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_FALSE(search.controller->emptyLabel()->isHidden());
    EXPECT_EQ(search.controller->emptyLabel()->stringValue(), QStringLiteral("Find"));
    QTest::keyClicks(edit, QStringLiteral("q"));
    EXPECT_TRUE(search.controller->emptyLabel()->isHidden());
    edit->clear();
    EXPECT_FALSE(search.controller->emptyLabel()->isHidden());
}
