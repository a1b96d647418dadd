// Variable naming rules: validity, name classes and display names.
#include <gtest/gtest.h>

#include "Defines/QVVariables.h"

namespace
{

struct ValidityCase
{
    const char16_t* name;
    const char16_t* valid; // nullptr: invalid
};

TEST(VariableNames, ValidityTrimsAndRejects)
{
    const ValidityCase cases[] = {
        {u"Name", u"Name"},
        {u"  Name  ", u"Name"},
        {u"\n\tFirst Name \u00A0", u"First Name"},
        {u"A_b c9", u"A_b c9"},
        {u"\u00C7a va", u"\u00C7a va"},
        {u"\U0001D400bc", u"\U0001D400bc"}, // a letter outside the basic plane
        {u"1abc", nullptr},
        {u"a-b", nullptr},
        {u"", nullptr},
        {u"   ", nullptr},
        {u"_a", nullptr},
        {u"a\nb", nullptr},
        {u"a\xD800", nullptr}, // unpaired surrogate
    };
    for (const ValidityCase& c : cases)
    {
        const QString name = QString::fromUtf16(c.name);
        const std::optional<QString> valid = QVVariables::ValidVariable(name);
        if (c.valid)
        {
            ASSERT_TRUE(valid.has_value()) << name.toStdString();
            EXPECT_EQ(*valid, QString::fromUtf16(c.valid));
        }
        else
            EXPECT_FALSE(valid.has_value()) << name.toStdString();
    }
    EXPECT_TRUE(QVVariables::IsStrictlyValidVariable(QStringLiteral("Name")));
    EXPECT_FALSE(QVVariables::IsStrictlyValidVariable(QStringLiteral(" Name")));
}

struct ClassCase
{
    const char* name;
    char kind; // 'P'assword, 'L'ocal, 'I'nstance, 'G'lobal, '-' invalid
};

TEST(VariableNames, ClassesFollowPrecedence)
{
    const ClassCase cases[] = {
        {"pwd", 'P'},          {"MyPW", 'P'},          {"Password Hint", 'P'}, {"LocalPassword", 'P'},
        {"LocalPW", 'P'},      {"InstancePassword", 'P'}, {"my password", 'P'}, {" Stopwatch ", 'G'},
        {"Localize", 'L'},     {"Locale", 'L'},        {"LOCAL x", 'L'},       {"instance_count", 'I'},
        {"Instance", 'I'},     {"Global", 'G'},        {"Pass", 'G'},          {"1pw", '-'},
    };
    for (const ClassCase& c : cases)
    {
        const QString name = QString::fromLatin1(c.name);
        const char kind = QVVariables::IsPasswordVariable(name)   ? 'P'
                          : QVVariables::IsLocalVariable(name)    ? 'L'
                          : QVVariables::IsInstanceVariable(name) ? 'I'
                          : QVVariables::ValidVariable(name)      ? 'G'
                                                                  : '-';
        EXPECT_EQ(kind, c.kind) << c.name;
        // The classes never overlap.
        EXPECT_LE(int(QVVariables::IsPasswordVariable(name)) + int(QVVariables::IsLocalVariable(name)) +
                      int(QVVariables::IsInstanceVariable(name)),
                  1)
            << c.name;
    }
}

TEST(VariableNames, CleanForDisplay)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Local__First Name", "First Name"},
        {"A__B__C", "C"},
        {"a___b", "b"},
        {"Instance Count", "Count"},
        {"instance__", "instance__"},
        {"Local_ _Name", "Name"},
        {"Local", "Local"},
        {"Localize", "ize"},
        {"  Plain  ", "Plain"},
        {"1abc", "Unknown"},
        {"", "Unknown"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(QVVariables::CleanVariableNameForDisplay(QString::fromLatin1(name)), QString::fromLatin1(expected))
            << name;
}

} // namespace
