// The type table names the family folder of every written class; the class's source must sit
// there, so a class that moves or a row that names the wrong folder fails here.
#include <gtest/gtest.h>

#include <QString>

#include "Actions/Framework/HActionType.h"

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
