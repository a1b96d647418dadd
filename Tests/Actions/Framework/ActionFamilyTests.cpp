// The type table names the family folder of every written class; the class's source must sit
// there, so a class that moves or a row that names the wrong folder fails here. The row is also
// the one place of a type's failure and time-out policy: a class that restates it differently
// fails here too.
#include <gtest/gtest.h>

#include <QString>

#include "Actions/Framework/HActionType.h"
#include "Actions/Framework/HActionTypeInfo.h"
#include "Actions/Framework/HBaseAction.h"

// Each written class's maker names its source file (QV_DEFINE_ACTION_MAKER).
#define QV_SOURCE_StandIn(Class)
#define QV_SOURCE_Class(Class) const char* ActionSourceFile_##Class();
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
};

#define QV_ROW_StandIn(Class) nullptr
#define QV_ROW_Class(Class) &ActionSourceFile_##Class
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
