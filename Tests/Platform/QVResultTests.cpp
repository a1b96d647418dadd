#include <memory>

#include <gtest/gtest.h>

#include "Platform/Platform.h"
#include "Platform/QVResult.h"
#include "XCAF/XErrorHandler.h"

namespace
{
QVResult<QString> Text(bool succeed)
{
    if (!succeed)
        return QVFailure(QStringLiteral("no text"));
    return QString(); // an empty text is still a value
}
} // namespace

TEST(QVResult, TextValueAndFailureStayApart)
{
    const QVResult<QString> value = Text(true);
    ASSERT_TRUE(value.ok());
    EXPECT_TRUE(value->isEmpty());
    EXPECT_TRUE(value.error().isEmpty());

    const QVResult<QString> failure = Text(false);
    ASSERT_FALSE(failure);
    EXPECT_EQ(failure.error(), QStringLiteral("no text"));
    EXPECT_EQ(failure.value_or(QStringLiteral("fallback")), QStringLiteral("fallback"));

    const QVResult<QString> literal = QStringLiteral("made from a literal");
    EXPECT_EQ(*literal, QStringLiteral("made from a literal"));
    EXPECT_FALSE(QVResult<QString>::Failure(QStringLiteral("x")).ok());
}

TEST(QVResult, MoveOnlyValuesMoveOut)
{
    QVResult<std::unique_ptr<int>> result = std::make_unique<int>(7);
    ASSERT_TRUE(result.ok());
    std::unique_ptr<int> taken = std::move(result).value();
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, 7);
}

TEST(QVResult, ValueOfAFailureIsReportedAndEmpty)
{
    QString reported;
    Platform::SetReportProblemHook([&](const char* condition, const char*, int) { reported = condition; });
    const QVResult<QVariantMap> failure = QVFailure(QStringLiteral("unreadable"));
    EXPECT_TRUE(failure.value().isEmpty());
    InstallFoundationHooks();
    EXPECT_EQ(reported, QStringLiteral("QVResult::value() of a failure"));
}

TEST(QVResult, VoidCarriesOnlyTheMessage)
{
    const QVResult<void> done;
    EXPECT_TRUE(done.ok());
    EXPECT_TRUE(done.error().isEmpty());
    const QVResult<void> failed = QVFailure(QStringLiteral("Cannot write"));
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), QStringLiteral("Cannot write"));
}
