// The JavaScript variables prelude, modern and classic: property names, passwords, the included
// list, quoting, and the script after it.
#include <gtest/gtest.h>

#include "Actions/Sources/AsyncNSTask.h"
#include "Actions/Sources/WebBrowserAction.h"
#include "Defines/QVVariables.h"
#include "FreshVariableStoreTest.h"

class JavaScriptPrelude : public FreshVariableStoreTest
{
protected:
    void SetUp() override
    {
        FreshVariableStoreTest::SetUp();
        for (const auto& [name, value] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"My Var", "it's \"x\"\n"}, {"MyOther", "o"}, {"Password", "s1"}, {"ItemPW", "s2"}, {"pwSecret", "s3"}})
            QVVariables::Set(VariableInstanceInformation(), QString::fromLatin1(name), QString::fromLatin1(value),
                             QVVariables::kFromEngineUnitTest);
    }
};

TEST_F(JavaScriptPrelude, WrapsTheScriptWithTheIncludedVariables)
{
    const struct
    {
        const char* label;
        int32_t syntax;
        QStringList included;
        const char* expected;
    } cases[] = {
        {"modern, all", 1, AsyncNSTask::IncludeAllVariables(),
         "(function () { \n var qvvar = { \n \"My_Var\" : \"it\\x27s \\x22x\\x22\\x0A\", \n\"MyOther\" : \"o\", \n} \n"
         "return 1;\n })() \n"},
        {"classic, by any case", 0, {"myother", "PASSWORD", "itempw"},
         "{\n document.qvvar = {};\ndocument.qvvar.MyOther = \"o\";\nundefined; \n } \nreturn 1;"},
        {"none named", 2, {"Nobody"}, "(function () { \n var qvvar = { \n } \nreturn 1;\n })() \n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        QString result = WebBrowserAction::JavaScriptWithVariables(c.syntax, c.included, QStringLiteral("return 1;"));
        // The store lists names in its own order: compare the lines as a set.
        QStringList got = result.split(QLatin1Char('\n'));
        QStringList want = QString::fromUtf8(c.expected).split(QLatin1Char('\n'));
        for (QStringList* lines : {&got, &want})
        {
            for (QString& line : *lines)
                line = line.trimmed();
            lines->sort();
        }
        EXPECT_EQ(got, want) << result.toStdString();
        EXPECT_FALSE(result.contains(QStringLiteral("s1")) || result.contains(QStringLiteral("s2")) ||
                     result.contains(QStringLiteral("s3")));
    }
}
