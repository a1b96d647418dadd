// The environment a process starts with: what main() settles before any thread starts, as its
// child processes then see it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "Platform/EngineEnvironment.h"
#include "TestSupport.h"

namespace
{
// Prints LANG, LC_ALL and SHLVL as children would get them ("-" for unset), after starting
// with the variables given as NAME=VALUE arguments ("NAME=" unsets NAME).
QV_TEST_CHILD(PrepareProcessEnvironment)
{
    for (const QString& argument : arguments)
    {
        const QByteArray name = argument.section(QLatin1Char('='), 0, 0).toUtf8();
        const QByteArray value = argument.section(QLatin1Char('='), 1).toUtf8();
        if (value.isEmpty())
            ::unsetenv(name.constData());
        else
            ::setenv(name.constData(), value.constData(), 1);
    }
    Platform::PrepareProcessEnvironment();
    const QProcessEnvironment children = Platform::EngineEnvironment::ProcessEnvironment();
    for (const char* name : {"LANG", "LC_ALL", "SHLVL"})
        std::printf("%s\n", qPrintable(children.value(QString::fromLatin1(name), QStringLiteral("-"))));
    return 0;
}

QStringList Prepared(const QStringList& variables)
{
    auto child = TestSupport::StartChild(QStringLiteral("PrepareProcessEnvironment"), variables);
    if (!child || !child->waitForFinished(10000))
        return {};
    return QString::fromUtf8(child->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

TEST(ProcessEnvironment, ALocaleIsSetOnlyWhenNeitherVariableNamesOne)
{
    const QStringList unset = Prepared({QStringLiteral("LANG="), QStringLiteral("LC_ALL="), QStringLiteral("SHLVL=3")});
    ASSERT_EQ(unset.size(), 3);
    EXPECT_TRUE(unset[0] == QLatin1String("en_US.UTF-8") || unset[0] == QLatin1String("C.UTF-8")) << unset[0].toStdString();
    EXPECT_EQ(unset[1], unset[0]);
    EXPECT_EQ(unset[2], QStringLiteral("-"));

    const struct
    {
        QStringList variables;
        QStringList expected;
    } kept[] = {
        {{QStringLiteral("LANG=de_DE.UTF-8"), QStringLiteral("LC_ALL=")}, {QStringLiteral("de_DE.UTF-8"), QStringLiteral("-")}},
        {{QStringLiteral("LANG="), QStringLiteral("LC_ALL=C")}, {QStringLiteral("-"), QStringLiteral("C")}},
    };
    for (const auto& c : kept)
        EXPECT_EQ(Prepared(c.variables).mid(0, 2), c.expected) << c.variables.join(QLatin1Char(' ')).toStdString();
}
