// The date-field table and its menu: the shipped table, a user's copy in its place, lines that
// lack fields, and the limits on what is read.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "Defines/QVPreferences.h"
#include "EditorFields/ICUDateFields.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "LogTestSupport.h"
#include "UITestSupport.h"
#include "Utility/Keyboard/Modifiers.h"

namespace
{
void WriteUserDateFields(const QByteArray& contents)
{
    const QString path = QVPreferences::FilePath(QStringLiteral("ICU Date Fields.txt"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}
} // namespace

TEST(DateFields, TheShippedTableThenTheUsersCopyInItsPlace)
{
    QFile::remove(QVPreferences::FilePath(QStringLiteral("ICU Date Fields.txt")));
    const auto shipped = ICUDateFields::ReadTable();
    ASSERT_GT(shipped.size(), 20u);
    for (const auto& entry : shipped)
    {
        EXPECT_NE(entry->code(), QStringLiteral("?"));
        EXPECT_NE(entry->name(), QStringLiteral("?"));
    }
    // Sorted by group, then by menu name.
    for (size_t i = 1; i < shipped.size(); ++i)
        EXPECT_LE(shipped[i - 1]->compare(*shipped[i]), 0) << shipped[i]->menuName().toStdString();

    WriteUserDateFields("ww\t27\tWeek\tWeek of year\r\n\r\nyyyy\t2026\tYear\tFull year\n");
    const auto user = ICUDateFields::ReadTable();
    ASSERT_EQ(user.size(), 2u);
    EXPECT_EQ(user[0]->type(), QStringLiteral("Week"));
    EXPECT_EQ(user[0]->menuName(), QStringLiteral("Week of year (27)"));
    EXPECT_EQ(user[1]->code(), QStringLiteral("yyyy"));
    EXPECT_EQ(user[1]->byNameText(), QStringLiteral("Full year (2026)"));
    EXPECT_EQ(user[1]->byNameInfo(), QString());
    QFile::remove(QVPreferences::FilePath(QStringLiteral("ICU Date Fields.txt")));
}

TEST(DateFields, ALineWithoutFourFieldsAndTheLimits)
{
    ScopedLogPreferences log({});
    const auto entries = ICUDateFields::EntriesFromText(QStringLiteral("d\t2\tDay\n"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->code(), QStringLiteral("d"));
    EXPECT_EQ(entries[0]->type(), QStringLiteral("Day"));
    EXPECT_EQ(entries[0]->name(), QStringLiteral("?"));
    XErrorHandler::Flush();
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Assertion Failed: entries.count == 4")).size(), 1);

    QString text = QString(1001, u'x') + QStringLiteral("\tlong\tLong\tLong line\n");
    for (int i = 0; i < ICUDateFields::kMaxLines + 10; ++i)
        text += QStringLiteral("c%1\t1\tMany\tField %1\n").arg(i);
    const auto limited = ICUDateFields::EntriesFromText(text);
    // The over-long line counts towards the limit but gives no entry.
    EXPECT_EQ(limited.size(), size_t(ICUDateFields::kMaxLines - 1));
    XErrorHandler::Flush();
    EXPECT_EQ(log.Lines().filter(QStringLiteral("date-field table")).size(), 1) << "logged once";
}

TEST(DateFields, TheMenuHasAGroupPerTypeWithShiftAlternates)
{
    QFile::remove(QVPreferences::FilePath(QStringLiteral("ICU Date Fields.txt")));
    QVMenu menu;
    QObject target;
    ICUDateFields::FillMenu(&menu, &target, "doInsertICUDateField:");
    QVMenuItem* year = menu.itemWithTitle(QStringLiteral("Year"));
    ASSERT_TRUE(year && year->submenu());
    const QList<QVMenuItem*> items = year->submenu()->items();
    ASSERT_GE(items.size(), 2);
    for (qsizetype i = 0; i + 1 < items.size(); i += 2)
    {
        EXPECT_FALSE(items[i]->isAlternate());
        EXPECT_TRUE(items[i + 1]->isAlternate());
        EXPECT_EQ(items[i + 1]->keyEquivalentModifierMask(), kCocoaShift);
        EXPECT_EQ(items[i + 1]->title(), items[i]->representedObject().toString());
        EXPECT_EQ(items[i + 1]->representedObject(), items[i]->representedObject());
    }
}
