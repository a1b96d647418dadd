// The type table names the family folder of every written class; the class's source must sit
// there, so a class that moves or a row that names the wrong folder fails here. The row is also
// the one place of a type's failure and time-out policy, and a class's field list the one place
// of its defaults: a class that restates either differently fails here too.
#include <gtest/gtest.h>

#include <memory>

#include <QString>
#include <QVariantMap>

#include "Actions/Framework/HActionType.h"
#include "Actions/Framework/HActionTypeInfo.h"
#include "Actions/Framework/HBaseAction.h"

// Each written class's maker names its source file and gives an action its field defaults
// (QV_DEFINE_ACTION_MAKER).
#define QV_SOURCE_StandIn(Class)
#define QV_SOURCE_Class(Class)                                                                               \
    const char* ActionSourceFile_##Class();                                                                  \
    bool ActionTakeFieldDefaults_##Class(HBaseAction& action);
#define QV_ACTION_TYPE(Name, Class, Reports, Kind, TitleKey, Icon, Badge, CanFail, Stops, TimeOut, Binding,  \
                       Family)                                                                               \
    QV_SOURCE_##Binding(Class)
#include "Actions/Framework/HActionTypes.def"
#undef QV_ACTION_TYPE

namespace
{
struct TypeRow
{
    const char* name;
    const char* className;
    const char* family;
    // Null while the stand-in serves the type.
    const char* (*sourceFile)();
    bool (*takeFieldDefaults)(HBaseAction& action);
};

#define QV_ROW_StandIn(Class) nullptr, nullptr
#define QV_ROW_Class(Class) &ActionSourceFile_##Class, &ActionTakeFieldDefaults_##Class
const TypeRow kRows[] = {
#define QV_ACTION_TYPE(Name, Class, Reports, Kind, TitleKey, Icon, Badge, CanFail, Stops, TimeOut, Binding,  \
                       Family)                                                                               \
    {#Name, #Class, #Family, QV_ROW_##Binding(Class)},
#include "Actions/Framework/HActionTypes.def"
#undef QV_ACTION_TYPE
};
} // namespace

TEST(ActionFamilyTests, EveryWrittenClassSitsInTheFolderOfItsFamily)
{
    int written = 0;
    for (const TypeRow& row : kRows)
    {
        SCOPED_TRACE(row.name);
        const QString family = QString::fromLatin1(row.family);
        if (!row.sourceFile)
        {
            EXPECT_EQ(family, QStringLiteral("StandIn"));
            continue;
        }
        ++written;
        EXPECT_NE(family, QStringLiteral("StandIn"));
        // __FILE__ reads ".../Source/Actions/<Family>/<Class>.cpp" wherever the tree is.
        const QString file = QString::fromUtf8(row.sourceFile());
        EXPECT_TRUE(file.endsWith(
            QStringLiteral("/Source/Actions/%1/%2.cpp").arg(family, QLatin1String(row.className))))
            << file.toStdString();
    }
    // The check would pass vacuously if the table lost its written classes.
    EXPECT_GT(written, 0);
}

// Every type, written or stand-in, made through the factory as the editor makes a new action.
TEST(ActionFamilyTests, EveryClassAnswersItsRowsFailureAndTimeOutPolicy)
{
    for (int32_t value = 0; value < kHActionTypeCount; ++value)
    {
        const auto type = HActionType(value);
        const HActionTypeInfo& row = GetHActionTypeInfo(type);
        SCOPED_TRACE(row.name);
        const std::unique_ptr<HBaseAction> action = HBaseAction::CreateActionOfType(type);
        ASSERT_TRUE(action);
        EXPECT_EQ(action->DefaultStopOnFailure(), row.stopsByDefault);
        if (row.canFail != HCanFailPolicy::Settings)
        {
            EXPECT_EQ(action->ActionCanFail(), row.canFail == HCanFailPolicy::Yes);
        }
        switch (row.timeOut)
        {
        case HTimeOutPolicy::None:
            EXPECT_FALSE(action->HasTimeOut());
            break;
        case HTimeOutPolicy::Fixed:
            EXPECT_TRUE(action->HasTimeOut());
            EXPECT_EQ(action->DefaultTimeOutPeriod(), row.defaultTimeOutPeriod);
            break;
        case HTimeOutPolicy::Settings:
            EXPECT_EQ(action->DefaultTimeOutPeriod(), row.defaultTimeOutPeriod);
            break;
        }
    }
}

// A class's field list is the one place its defaults are written: a new action, made as the
// editor makes one, saves exactly what the same action saves once every listed field has been
// set to its stated default, which is also what a stored action without the key reads.
TEST(ActionFamilyTests, ANewActionSavesItsFieldListsDefaults)
{
    for (int32_t value = 0; value < kHActionTypeCount; ++value)
    {
        const auto type = HActionType(value);
        const TypeRow& row = kRows[value];
        SCOPED_TRACE(row.name);
        if (!row.takeFieldDefaults)
            continue;
        const std::unique_ptr<HBaseAction> fresh = HBaseAction::CreateActionOfType(type);
        ASSERT_TRUE(fresh);
        // A clone keeps what is no field, such as a number each new action draws afresh.
        const std::unique_ptr<HBaseAction> reset = fresh->Clone();
        const bool listsFields = row.takeFieldDefaults(*reset);
        // The check would pass vacuously if no class were found to list its fields.
        if (type == HActionType::Pause)
        {
            EXPECT_TRUE(listsFields);
        }
        if (!listsFields)
            continue;
        QVariantMap saved, defaults;
        fresh->SaveToDictionary(saved);
        reset->SaveToDictionary(defaults);
        QVariantMap keys = saved;
        keys.insert(defaults);
        for (const QString& key : keys.keys())
            EXPECT_TRUE(saved.value(key) == defaults.value(key))
                << key.toStdString() << ": new " << saved.value(key).toString().toStdString() << ", listed "
                << defaults.value(key).toString().toStdString();
    }
}
