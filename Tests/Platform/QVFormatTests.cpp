#include <gtest/gtest.h>

#include "Platform/QVFormat.h"

TEST(QVFormat, Directives)
{
    struct Case
    {
        QString got;
        const char* expected;
    } cases[] = {
        {QVFormat("%d|%ld|%lld", 1, -2L, 3LL), "1|-2|3"},
        {QVFormat("%u %lu %llu", 1u, 2ul, 18446744073709551615ull), "1 2 18446744073709551615"},
        {QVFormat("%x %X %08X", 255, 255, 0xBEEF), "ff FF 0000BEEF"},
        {QVFormat("%f %.2f %.0f", 1.5, 2.345, 2.5), "1.500000 2.35 2"},
        {QVFormat("%s and %s", "bytes", QStringLiteral("text")), "bytes and text"},
        {QVFormat("%@ %@ %@", QStringLiteral("a"), 7, true), "a 7 1"},
        {QVFormat("%@", QVariant(false)), "0"},
        {QVFormat("%@", QVariant()), "(null)"},
        {QVFormat("100%% done"), "100% done"},
        {QVFormat("%5d|%-5d|", 42, 42), "   42|42   |"},
        {QVFormat("%@", QVariant(QVariantList{1, QStringLiteral("x")})), "(1, x)"},
        {QVFormat("%d %d", 1), "1 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, QString::fromUtf8(c.expected));
}
