// The editor's quavrel: links: which form a text is, the values it carries after decoding, and
// the errors the bus command answers; then a link that arrives before any editor window exists,
// which waits for one on the test clock.
#include <gtest/gtest.h>

#include "App/QVAppDelegate.h"
#include "App/QVAppDelegateGURL.h"
#include "Platform/Clock.h"
#include "TestSupport.h"

void PrintTo(const EditorURLRequest& request, std::ostream* out)
{
    const auto text = [](const std::optional<QString>& value) {
        return value ? "\"" + value->toStdString() + "\"" : std::string("none");
    };
    *out << "kind " << request.kind << " group " << text(request.group) << " macro " << text(request.macro)
         << " category " << text(request.category) << " search " << text(request.search);
}

namespace
{
std::optional<QString> Value(const char* text)
{
    return QString::fromUtf8(text);
}

struct URLCase
{
    const char* text;
    // Empty: the text matches no form.
    std::vector<EditorURLRequest> expected;
};
} // namespace

TEST(EditorURL, FormsAndTheirDecodedValues)
{
    const URLCase cases[] = {
        {"quavrel://m=Hello%20World", {{.kind = 0, .macro = Value("Hello World")}}},
        // Capitals, one slash, angle brackets and surrounding spaces change nothing.
        {"QUAVREL:/m=Hello%20World", {{.kind = 0, .macro = Value("Hello World")}}},
        {"  <quavrel://m=Hello%20World>  ", {{.kind = 0, .macro = Value("Hello World")}}},
        {"<QuaVrel:///m=Hello%20World>", {{.kind = 0, .macro = Value("Hello World")}}},
        {"quavrel://m=0E1D7A11-0000-4000-8000-0000000000B1",
         {{.kind = 0, .macro = Value("0E1D7A11-0000-4000-8000-0000000000B1")}}},
        // A plus sign stays a plus sign; UTF-8 is decoded, and bytes that are not UTF-8 as Latin-1.
        {"quavrel://m=a+b", {{.kind = 0, .macro = Value("a+b")}}},
        {"quavrel://m=Caf%C3%A9", {{.kind = 0, .macro = Value("Café")}}},
        {"quavrel://m=Caf%E9", {{.kind = 0, .macro = Value("Café")}}},
        // Decoded once: an encoded percent sign stays "%20" after decoding.
        {"quavrel://m=%2520", {{.kind = 0, .macro = Value("%20")}}},
        {"quavrel://q=mail", {{.kind = 1, .search = Value("mail")}}},
        {"quavrel://g=Work%20Group/q=build", {{.kind = 2, .group = Value("Work Group"), .search = Value("build")}}},
        {"quavrel://a=Pause", {{.kind = 3, .search = Value("Pause")}}},
        {"quavrel://c=Text/a=Search", {{.kind = 4, .category = Value("Text"), .search = Value("Search")}}},
        // Forms that are not: g= without q=, another scheme, a slash in the value, no value,
        // no slash after the colon, a form letter in capitals, text around the link.
        {"quavrel://g=Work", {}},
        {"qvtrigger://m=Hello", {}},
        {"http://m=Hello", {}},
        {"quavrel://m=Hello/World", {}},
        {"quavrel://m=", {}},
        {"quavrel:m=Hello", {}},
        {"quavrel://M=Hello", {}},
        {"see quavrel://m=Hello", {}},
        // A value runs to the next slash, brackets and spaces inside it included.
        {"quavrel://m=Hello> more", {{.kind = 0, .macro = Value("Hello> more")}}},
        {"", {}},
    };
    for (const URLCase& entry : cases)
    {
        SCOPED_TRACE(entry.text);
        EXPECT_EQ(ParseEditorURL(QString::fromUtf8(entry.text)), entry.expected);
    }
}

TEST(EditorURL, ALinkPastTheBoundIsRefusedUnread)
{
    const QString prefix = QStringLiteral("quavrel://m=");
    const QString fits = prefix + QString(kMaxEditorURLLength - prefix.size(), u'a');
    ASSERT_EQ(ParseEditorURL(fits).size(), 1u);
    EXPECT_TRUE(ParseEditorURL(fits + u'a').empty());
}

TEST(EditorURL, TheCommandAnswersItsTwoErrors)
{
    TestSupport::ScopedTestClock clock;
    QVAppDelegate delegate;
    const struct
    {
        std::optional<QString> url;
        const char* error;
    } cases[] = {
        {std::nullopt, "a URL must be specified"},
        {QStringLiteral("quavrel://g=Work"), "unknown URL specified"},
        {QStringLiteral("other://m=Hello"), "unknown URL specified"},
        {QStringLiteral("quavrel://m=Hello/World"), "unknown URL specified"},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.url.value_or(QStringLiteral("(none)")).toStdString());
        const QVResult<void> handled = delegate.handleGetURL(entry.url);
        ASSERT_FALSE(handled);
        EXPECT_EQ(handled.error(), QString::fromUtf8(entry.error));
    }
    // Nothing was left waiting for a window.
    EXPECT_EQ(clock->PendingAfterCount(), 0u);
}

// Without a GUI application no editor window is ever built: the request keeps waiting, one
// retry every 0.1 s, and no retry is lost or doubled.
TEST(EditorURL, ALinkBeforeAnyWindowIsRetriedEveryTenthOfASecond)
{
    TestSupport::ScopedTestClock clock;
    {
        QVAppDelegate delegate;
        ASSERT_TRUE(delegate.handleGetURL(QStringLiteral("quavrel://m=Hello")));
        EXPECT_EQ(clock->PendingAfterCount(), 1u);
        for (int i = 0; i < 5; ++i)
        {
            clock.Advance(0.099);
            EXPECT_EQ(clock->PendingAfterCount(), 1u);
            clock.Advance(0.001);
            EXPECT_EQ(clock->PendingAfterCount(), 1u);
        }
    }
    // A retry that comes after the delegate is gone does nothing and schedules nothing.
    clock.Advance(0.1);
    EXPECT_EQ(clock->PendingAfterCount(), 0u);
}
