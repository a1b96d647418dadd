// The variable scope: its text form, the current and fake scopes, and the access report.
#include <gtest/gtest.h>

#include "Defines/QVVariables.h"
#include "TestSupport.h"

namespace
{

const QUuid kGroup = QUuid::fromString(QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"));
const QUuid kMacro = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));
const QUuid kOtherGroup = QUuid::fromString(QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001"));

TEST(VariableScope, ExportAndParse)
{
    EXPECT_EQ(VariableInstanceInformation(kGroup, kMacro).Export(),
              QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0:11111111-2222-3333-4444-555555555555"));
    EXPECT_EQ(VariableInstanceInformation(QUuid(), kMacro).Export(),
              QStringLiteral("=:11111111-2222-3333-4444-555555555555"));
    EXPECT_EQ(VariableInstanceInformation::kNullInstance.Export(), QStringLiteral("=:="));

    const std::pair<QString, VariableInstanceInformation> cases[] = {
        {VariableInstanceInformation(kGroup, kMacro).Export(), VariableInstanceInformation(kGroup, kMacro)},
        {QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0:="), VariableInstanceInformation(kGroup, QUuid())},
        {QStringLiteral("=:11111111-2222-3333-4444-555555555555"), VariableInstanceInformation(QUuid(), kMacro)},
        {QStringLiteral("=:="), VariableInstanceInformation()},
        {QStringLiteral("a:b:c"), VariableInstanceInformation()},
        {kGroup.toString(QUuid::WithoutBraces) + ":" + kMacro.toString(QUuid::WithoutBraces) + ":=",
         VariableInstanceInformation()},
        {QStringLiteral(""), VariableInstanceInformation()},
        {QStringLiteral("garbage"), VariableInstanceInformation()},
        {QStringLiteral("{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}:="), VariableInstanceInformation()},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(VariableInstanceInformation(text), expected) << text.toStdString();
}

TEST(VariableScope, FromCurrentPrefersTheFakeScope)
{
    EXPECT_TRUE(VariableInstanceInformation::FromCurrent().IsNull());

    VariableInstanceInformation::SetCurrentExecutionHook([] { return VariableInstanceInformation(kGroup, kMacro); });
    EXPECT_EQ(VariableInstanceInformation::FromCurrent(), VariableInstanceInformation(kGroup, kMacro));

    // Either part set is enough for the fake scope to win.
    VariableInstanceInformation::StartFakeInstance(VariableInstanceInformation(QUuid(), kOtherGroup));
    EXPECT_EQ(VariableInstanceInformation::FromCurrent(), VariableInstanceInformation(QUuid(), kOtherGroup));
    VariableInstanceInformation::FinishFakeInstance();
    EXPECT_EQ(VariableInstanceInformation::FromCurrent(), VariableInstanceInformation(kGroup, kMacro));

    VariableInstanceInformation::SetCurrentExecutionHook({});
    EXPECT_TRUE(VariableInstanceInformation::FromCurrent().IsNull());
}

std::vector<QString> ReportNames(const QUuid& group)
{
    std::vector<QVVariables::AccessReportEntry> entries;
    QVVariables::AccessReportForExecutionGroup(group, entries);
    std::vector<QString> names;
    for (const auto& entry : entries)
        names.push_back(entry.name);
    return names;
}

class AccessReport : public ::testing::Test
{
protected:
    void TearDown() override
    {
        QVVariables::ExecutionAllFinished();
        QVVariables::SetIsDebuggingHook({});
        QVVariables::SetNoteVariableAccessedHook({});
    }
};

TEST_F(AccessReport, MostRecentFirstPerGroup)
{
    const VariableInstanceInformation scope(kGroup, kMacro);
    QVVariables::RecordVariableAccess(scope, QStringLiteral("A"));
    QVVariables::RecordVariableAccess(scope, QStringLiteral("B"));
    QVVariables::RecordVariableAccess(scope, QStringLiteral("A"));
    QVVariables::RecordVariableAccess(VariableInstanceInformation(kOtherGroup, QUuid()), QStringLiteral("C"));
    // Outside an execution nothing is recorded.
    QVVariables::RecordVariableAccess(VariableInstanceInformation(QUuid(), kMacro), QStringLiteral("D"));

    EXPECT_EQ(ReportNames(kGroup), (std::vector<QString>{"A", "B"}));
    EXPECT_EQ(ReportNames(kOtherGroup), (std::vector<QString>{"C"}));
    EXPECT_TRUE(ReportNames(QUuid()).empty());

    // Appends to what the caller already holds.
    std::vector<QVVariables::AccessReportEntry> entries(1);
    QVVariables::AccessReportForExecutionGroup(kOtherGroup, entries);
    EXPECT_EQ(entries.size(), 2u);
}

TEST_F(AccessReport, LocalVariablesCarryTheirMacroInstanceAndAreForgotten)
{
    const VariableInstanceInformation scope(kGroup, kMacro);
    QVVariables::RecordVariableAccess(scope, QStringLiteral("LocalName"));
    QVVariables::RecordVariableAccess(scope, QStringLiteral("Global"));

    std::vector<QVVariables::AccessReportEntry> entries;
    QVVariables::AccessReportForExecutionGroup(kGroup, entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (QVVariables::AccessReportEntry{kGroup, QUuid(), "Global"}));
    EXPECT_EQ(entries[1], (QVVariables::AccessReportEntry{kGroup, kMacro, "LocalName"}));

    QVVariables::ExecutionMacroInstanceFinished(kGroup, kMacro);
    EXPECT_EQ(ReportNames(kGroup), (std::vector<QString>{"Global"}));
    QVVariables::RecordVariableAccess(VariableInstanceInformation(kOtherGroup, QUuid()), QStringLiteral("C"));
    QVVariables::ExecutionGroupFinished(kGroup);
    EXPECT_TRUE(ReportNames(kGroup).empty());
    EXPECT_EQ(ReportNames(kOtherGroup), (std::vector<QString>{"C"}));

    // Reading again after the group ended records afresh (nothing of the forgotten entries
    // is reused).
    QVVariables::RecordVariableAccess(scope, QStringLiteral("Global"));
    QVVariables::RecordVariableAccess(scope, QStringLiteral("Global"));
    EXPECT_EQ(ReportNames(kGroup), (std::vector<QString>{"Global"}));
}

TEST_F(AccessReport, OpenDebuggerIsToldLater)
{
    int notes = 0;
    bool debugging = false;
    QVVariables::SetIsDebuggingHook([&] { return debugging; });
    QVVariables::SetNoteVariableAccessedHook([&] { ++notes; });
    const VariableInstanceInformation scope(kGroup, kMacro);

    QVVariables::RecordVariableAccess(scope, QStringLiteral("A"));
    debugging = true;
    QVVariables::RecordVariableAccess(scope, QStringLiteral("A"));
    EXPECT_EQ(notes, 0); // asynchronously, on the main queue
    TestSupport::RunPendingEvents();
    EXPECT_EQ(notes, 1);
}

} // namespace
