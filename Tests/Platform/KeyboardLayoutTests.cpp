// Listing and selecting keyboard layouts: the groups of the keymap with the identifiers of its
// rule names, selection by identifier, and the failures for an unknown or missing identifier.
#include <gtest/gtest.h>

#include <algorithm>

#include <QFile>
#include <QTemporaryDir>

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

namespace
{

TEST(KeyboardLayouts, NameAndIdentifierOfTheSelectedOne)
{
    auto layout = Platform::FixedKeyboardLayout::Compile(QStringLiteral("us,de"), QStringLiteral(",nodeadkeys"));
    ASSERT_TRUE(layout) << layout.error().toStdString();
    KeyboardLayout::Install(*layout);
    ASSERT_EQ(KeyboardLayout::Set(QStringLiteral("de(nodeadkeys)")), 0);
    QString name;
    QString identifier;
    KeyboardLayout::Get(&name, &identifier);
    EXPECT_TRUE(name.contains(QStringLiteral("German"))) << name.toStdString();
    EXPECT_EQ(identifier, KeyboardLayout::Current().Identifier());
    KeyboardLayout::Get(nullptr, nullptr);

    // The enabled ones are the keymap's groups.
    const auto enabled = KeyboardLayout::List(false);
    ASSERT_EQ(enabled.size(), 2u);
    EXPECT_EQ(enabled[1].layoutID, "de(nodeadkeys)");

    KeyboardLayout::Install(nullptr);
    KeyboardLayout::Get(&name, &identifier);
    EXPECT_EQ(name, "Unknown");
    EXPECT_EQ(identifier, "");
    EXPECT_TRUE(KeyboardLayout::List(false).empty());
}

TEST(KeyboardLayouts, AllInstalledComeFromTheRulesFile)
{
    const auto installed = KeyboardLayout::List(true);
    // Every layout the keyboard data installs, each variant as "layout(variant)".
    ASSERT_GT(installed.size(), 50u);
    const auto find = [&](const QString& id) {
        return std::find_if(installed.begin(), installed.end(), [&](const KeyboardLayoutEntry& e) { return e.layoutID == id; });
    };
    ASSERT_NE(find("us"), installed.end());
    EXPECT_FALSE(find("us")->name.isEmpty());
    ASSERT_NE(find("de(nodeadkeys)"), installed.end());
    EXPECT_TRUE(find("de(nodeadkeys)")->name.contains(QStringLiteral("German")));
    for (const KeyboardLayoutEntry& entry : installed)
        EXPECT_FALSE(entry.name.isEmpty() || entry.layoutID.isEmpty()) << entry.layoutID.toStdString();
}

TEST(KeyboardLayouts, RulesFilesThatCannotBeReadListNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const struct
    {
        const char* what;
        QByteArray content;
        size_t count;
    } cases[] = {
        {"small", "<xkbConfigRegistry><layoutList><layout><configItem><name>aa</name><description>A</description>"
                  "</configItem><variantList><variant><configItem><name>v</name><description>A v</description>"
                  "</configItem></variant></variantList></layout></layoutList>"
                  "<optionList><group><configItem><name>opt</name></configItem></group></optionList></xkbConfigRegistry>",
         2},
        {"unclosed", "<xkbConfigRegistry><layoutList><layout><configItem><name>aa</name>", 0},
        {"not xml", "\x01\x02 garbage", 0},
        {"deep", QByteArray("<a>").repeated(100) + QByteArray("</a>").repeated(100), 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const QString path = folder.filePath(QString::fromUtf8(c.what));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        const auto entries = KeyboardLayout::InstalledLayouts(path);
        EXPECT_EQ(entries.size(), c.count);
        if (c.count == 2)
        {
            EXPECT_EQ(entries[0], KeyboardLayoutEntry({"A", "aa"}));
            EXPECT_EQ(entries[1], KeyboardLayoutEntry({"A v", "aa(v)"}));
        }
    }
    EXPECT_TRUE(KeyboardLayout::InstalledLayouts(folder.filePath("missing")).empty());
}

} // namespace
