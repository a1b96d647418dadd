// The pipe framer between the engine and the HTML prompt helper: messages cut from bytes in any
// pieces, and the stream broken for good by what no engine or helper sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utility/Network/JSONMessageFramer.h"

using json = nlohmann::json;

namespace
{
std::string Length(size_t n)
{
    return {char(n >> 24), char((n >> 16) & 0xFF), char((n >> 8) & 0xFF), char(n & 0xFF)};
}

std::string Nested(int depth)
{
    return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
}

TEST(JSONMessageFramer, CutsMessagesFromPiecesOfAnySize)
{
    const std::vector<json> messages = {{{"type", "Open"}, {"id", 1}, {"path", "/tmp/a b.html"}},
                                        json::object(),
                                        {{"type", "Evaluate"}, {"script", std::string(70000, 'x')}},
                                        {{"text", "\u00e9\u4e2d"}}};
    std::string stream;
    for (const json& message : messages)
        stream += *JSONMessageFramer::Frame(message);
    for (size_t piece : {size_t(1), size_t(3), size_t(4), size_t(4096), stream.size()})
    {
        SCOPED_TRACE(piece);
        JSONMessageFramer framer;
        std::vector<json> taken;
        for (size_t at = 0; at < stream.size(); at += piece)
        {
            framer.Append(stream.data() + at, std::min(piece, stream.size() - at));
            while (std::optional<json> message = framer.Take())
                taken.push_back(*message);
        }
        EXPECT_EQ(taken, messages);
        EXPECT_FALSE(framer.IsBroken());
        EXPECT_EQ(framer.Pending(), 0u);
    }
}

TEST(JSONMessageFramer, BreaksOnWhatNoPeerSends)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool broken;
    };
    const std::string deepest = Nested(JSONMessageFramer::kMaxNesting);
    const std::string tooDeep = Nested(JSONMessageFramer::kMaxNesting + 1);
    const std::string inString = "{\"a\":\"" + std::string(600, '[') + "\"}";
    const Case cases[] = {
        {"length over 64 MiB, before its bytes arrive", Length(JSONMessageFramer::kMaxMessageBytes + 1) + "{}", true},
        {"length of exactly 64 MiB, still arriving", Length(JSONMessageFramer::kMaxMessageBytes) + "{", false},
        {"not JSON", Length(5) + "{nope", true},
        {"an array", Length(2) + "[]", true},
        {"a string", Length(4) + "\"ab\"", true},
        {"two values", Length(4) + "{}{}", true},
        {"nested 513 deep", Length(tooDeep.size() + 6) + "{\"a\":" + tooDeep + "}", true},
        {"nested 512 deep, in an object", Length(deepest.size() - 2 + 6) + "{\"a\":" + deepest.substr(1, deepest.size() - 2) + "}", false},
        {"brackets inside a string", Length(inString.size()) + inString, false},
        {"escaped quote before brackets", Length(16) + "{\"a\":\"\\\"[[[[[\"}", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        JSONMessageFramer framer;
        framer.Append(c.bytes.data(), c.bytes.size());
        const std::optional<json> message = framer.Take();
        EXPECT_EQ(framer.IsBroken(), c.broken) << framer.Problem();
        if (c.broken)
        {
            EXPECT_FALSE(message);
            EXPECT_FALSE(framer.Problem().empty());
            // Nothing more is taken once broken, and nothing is held.
            const std::string more = *JSONMessageFramer::Frame(json::object());
            framer.Append(more.data(), more.size());
            EXPECT_FALSE(framer.Take());
            EXPECT_EQ(framer.Pending(), 0u);
        }
    }
}

TEST(JSONMessageFramer, RefusesToFrameAMessageOverTheBound)
{
    EXPECT_FALSE(JSONMessageFramer::Frame({{"text", std::string(JSONMessageFramer::kMaxMessageBytes, 'x')}}));
    // Text that is not UTF-8 (from a page) is framed with replacement characters, not thrown on.
    const std::optional<std::string> bytes = JSONMessageFramer::Frame({{"text", std::string("a\xff")}});
    ASSERT_TRUE(bytes);
    JSONMessageFramer framer;
    framer.Append(bytes->data(), bytes->size());
    const std::optional<json> message = framer.Take();
    ASSERT_TRUE(message);
    EXPECT_EQ((*message)["text"], "a\xef\xbf\xbd");
}
} // namespace
