// Other applications' menu key bindings, in the forms toolkits give them, as command characters
// and modifier flags.
#include <gtest/gtest.h>

#include "Platform/Accessibility.h"

TEST(AccessibleKeyBinding, ToolkitFormsByTheTable)
{
    const struct
    {
        const char* binding;
        const char* key; // nullptr: no binding
        qint64 flags;
    } cases[] = {
        {"Ctrl+N", "N", 0},
        {"Ctrl+Shift+W", "W", 1},
        {"Alt+F4", "F4", 8 | 2},
        {"Meta+Ctrl+q", "Q", 4},
        {"Ctrl++", "+", 0},
        {"<Control>s", "S", 0},
        {"<Control><Shift>z", "Z", 1},
        {"<Primary><Alt>Delete", "Delete", 2},
        {"_F;<Alt>f;<Control>o", "O", 0},
        {"F5", "F5", 8},
        {"", nullptr, 0},
        {";;", nullptr, 0},
        {"<Control", nullptr, 0},
        {"<Control>", nullptr, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.binding);
        const auto parsed = Platform::ParseAccessibleKeyBinding(QString::fromUtf8(c.binding));
        ASSERT_EQ(parsed.has_value(), c.key != nullptr);
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->first, QString::fromUtf8(c.key));
        EXPECT_EQ(parsed->second, c.flags);
    }
}
