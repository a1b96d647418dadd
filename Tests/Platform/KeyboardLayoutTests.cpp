// Listing and selecting keyboard layouts: the groups of the keymap with the identifiers of its
// rule names, selection by identifier, and the failures for an unknown or missing identifier.
#include <gtest/gtest.h>

#include "Platform/KeyboardLayout.h"

namespace
{

using Platform::KeyboardLayout;
using Platform::KeyboardLayoutEntry;

TEST(KeyboardLayouts, AreListedAndSelectedByIdentifier)
{
    auto layout =
        Platform::FixedKeyboardLayout::Compile(QStringLiteral("us,de"), QStringLiteral(",nodeadkeys"));
    ASSERT_TRUE(layout) << layout.error().toStdString();
    KeyboardLayout::Install(*layout);
    const auto entries = KeyboardLayout::Current().Layouts();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].layoutID, "us");
    EXPECT_EQ(entries[1].layoutID, "de(nodeadkeys)");
    EXPECT_TRUE(entries[1].name.contains(QStringLiteral("German"))) << entries[1].name.toStdString();

    const QString before = KeyboardLayout::Current().Identifier();
    EXPECT_EQ(KeyboardLayout::Set(QStringLiteral("de(nodeadkeys)")), 0);
    EXPECT_EQ(KeyboardLayout::Current().Group(), 1u);
    EXPECT_NE(KeyboardLayout::Current().Identifier(), before);

    EXPECT_EQ(KeyboardLayout::Set(QStringLiteral("fr")), KeyboardLayout::kNoSuchLayout);
    EXPECT_EQ(KeyboardLayout::Current().Group(), 1u);
    EXPECT_EQ(KeyboardLayout::SetForAction(QStringLiteral("fr")).error(),
              "Failed to select keyboard layout fr error -43");
    EXPECT_EQ(KeyboardLayout::SetForAction(std::nullopt).error(),
              "Failed to select keyboard layout, layout not configured");
    EXPECT_TRUE(KeyboardLayout::SetForAction(QStringLiteral("us")));
    EXPECT_EQ(KeyboardLayout::Current().Group(), 0u);

    // Without a layout there is nothing to select.
    KeyboardLayout::Install(nullptr);
    EXPECT_TRUE(KeyboardLayout::Current().Layouts().empty());
    EXPECT_EQ(KeyboardLayout::Set(QStringLiteral("us")), KeyboardLayout::kNoSuchLayout);
}

} // namespace
