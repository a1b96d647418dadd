#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Actions/Sources/ActionImageSource.h"
#include "Collections/CBaseCollection.h"
#include "Collections/CCollectionType.h"
#include "Conditions/CBaseCondition.h"
#include "Conditions/CConditionType.h"
#include "Conditions/CMacroCondition.h"
#include "Conditions/CScriptCondition.h"
#include "Defines/QVPreferences.h"
#include "Defines/QVWikiHelpData.h"
#include "Macros/MMacroGroup.h"
#include "Platform/Folders.h"

namespace
{
TEST(ConditionEditorHooks, ExecutingKindsAreForMacrosOnly)
{
    const QString groupUID = QStringLiteral("5B1A0000-0000-4000-8000-0000000000D1");
    const QString macroUID = QStringLiteral("5B1A0000-0000-4000-8000-0000000000D2");
    MMacroGroup group(QVariantMap{
        {"Name", "Tools"}, {"UID", groupUID},
        {"Macros", QVariantList{QVariantMap{{"Name", "M"}, {"UID", macroUID}, {"Triggers", QVariantList{}}, {"Actions", QVariantList{}}}}}});
    const struct
    {
        const char* what;
        QString uid;
        bool executingAllowed;
    } cases[] = {
        {"a group", groupUID, false},
        {"a macro", macroUID, true},
        {"a deleted macro", QStringLiteral("5B1A0000-0000-4000-8000-0000000000DF"), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CMacroCondition condition;
        condition.mUID = c.uid;
        for (int kind = CMacroCondition::kIsEnabled; kind <= CMacroCondition::kIsNotExecuting; ++kind)
        {
            const bool executing = kind == CMacroCondition::kIsExecuting || kind == CMacroCondition::kIsNotExecuting;
            EXPECT_EQ(condition.MacroConditionTypeAllowed(CMacroCondition::Kind(kind)), !executing || c.executingAllowed)
                << kind;
        }
    }
}

TEST(ConditionEditorHooks, ScriptSourceKindsAlternateTextAndFile)
{
    const struct
    {
        int kind;
        bool text;
    } cases[] = {{0, true}, {1, false}, {2, true}, {7, false}, {8, true}, {9, false}, {10, true}, {11, true}};
    for (const auto& c : cases)
    {
        CScriptCondition condition;
        condition.mSourceKind = CScriptCondition::SourceKind(c.kind);
        EXPECT_EQ(condition.ScriptSourceIsText(), c.text) << c.kind;
    }
}

TEST(ConditionEditorHooks, OnlyAnImageSourceOfKindImageHoldsARawImage)
{
    ActionImageSource source;
    source.SetImage(QVImage::Drawn(QSizeF(4, 4), [](QPainter& painter, const QRectF& rect) { painter.fillRect(rect, Qt::red); }));
    for (int kind = 0; kind <= int(ActionImageSourceType::Screen); ++kind)
    {
        source.SetType(ActionImageSourceType(kind));
        EXPECT_EQ(source.GetRawImage().has_value(), kind == int(ActionImageSourceType::Image)) << kind;
    }
}
} // namespace

namespace
{
// The developer dump of the help names: nothing without the preference; with it, one name a
// line for every condition and collection type, in type order.
TEST(ConditionEditorHooks, HelpNamesAreWrittenOnlyWhenAskedFor)
{
    const QString folder = Platform::HomeFolder() + QStringLiteral("/Documents/Quavrel Wiki Help Data");
    QDir(folder).removeRecursively();
    QVPreferences::Remove(QVPreferences::kWriteHelpFilesID);
    CBaseCondition::WriteWikiHelpData();
    CBaseCollection::WriteWikiHelpData();
    EXPECT_FALSE(QFileInfo::exists(folder));

    QVPreferences::SetBoolean(QVPreferences::kWriteHelpFilesID, true);
    CBaseCondition::WriteWikiHelpData();
    CBaseCollection::WriteWikiHelpData();
    QVPreferences::Remove(QVPreferences::kWriteHelpFilesID);
    const struct
    {
        const char* file;
        int count;
        std::function<QString(int)> name;
    } dumps[] = {
        {"Conditions.txt", kConditionTypeCount,
         [](int type) { return CBaseCondition::Create(static_cast<ConditionType>(type))->WikiName(); }},
        {"Collections.txt", kCollectionTypeCount,
         [](int type) { return CBaseCollection::Create(static_cast<CollectionType>(type))->WikiName(); }},
    };
    for (const auto& dump : dumps)
    {
        SCOPED_TRACE(dump.file);
        QFile file(folder + u'/' + QLatin1String(dump.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        ASSERT_TRUE(text.endsWith(u'\n'));
        const QStringList names = text.chopped(1).split(u'\n');
        ASSERT_EQ(names.size(), dump.count);
        for (int type = 0; type < dump.count; ++type)
        {
            EXPECT_EQ(names[type], dump.name(type));
            EXPECT_FALSE(names[type].isEmpty());
        }
    }
    // A name that would leave the folder writes nothing.
    QVPreferences::WriteWikiHelpData(QStringLiteral("../Escaped.txt"), QStringLiteral("x"));
    EXPECT_FALSE(QFileInfo::exists(Platform::HomeFolder() + QStringLiteral("/Documents/Escaped.txt")));
}
} // namespace
