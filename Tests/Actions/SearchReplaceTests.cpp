// The search and replace routines behind the scripting commands.
#include <gtest/gtest.h>

#include "Actions/ASearchReplace.h"

TEST(ASearchReplace, LiteralAndRegularExpressionReplacement)
{
    struct Case
    {
        const char* text;
        const char* search;
        const char* replace;
        bool regex;
        bool process;
        const char* expected;
    };
    const Case cases[] = {
        {"abc.pdf", ".pdf", "", true, false, "abc"},
        {"a/b:c", "[/:]", "-", true, false, "a-b-c"},
        {"10:11:12", "(.*):(.*):(.*)", "$2", true, false, "11"},
        {"10:11:12", "(.*):(.*):(.*)", "$0", true, false, "10:11:12"},
        {"12/03/2018", "(\\d\\d)/(\\d\\d)/(\\d\\d\\d\\d)", "$3-$2-$1", true, false, "2018-03-12"},
        {"1234", "(..)$", ".$1", true, false, "12.34"},
        // With tokens processed, backslash references and escapes apply; a missing group stays.
        {"abcdef", "(cde)", "v$1w$2x\\1y\\2z", true, true, "abvcdew$2xcdey\\2zf"},
        {"abcdef", "(cde)", "v\\$1w\\\\1y", true, true, "abv$1w\\1yf"},
        // Without, the replacement is literal but for "$N".
        {"abcdef", "(cde)", "v\\1%y", true, false, "abv\\1%yf"},
        {"abcdef", "cd", "$1", false, false, "ab$1ef"},
        {"AbcAbc", "abc", "x", false, false, "xx"},
        {"abc", "", "x", false, false, "abc"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(ASearchReplace::SearchAndReplaceForAppleScript(QString::fromUtf8(c.text), QString::fromUtf8(c.search),
                                                                 QString::fromUtf8(c.replace), c.regex, false,
                                                                 c.process, false, false),
                  QString::fromUtf8(c.expected));
    }
}
