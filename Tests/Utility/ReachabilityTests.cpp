// Reachability follows what the system reports and says so once per change.
#include <gtest/gtest.h>

#include "Platform/SystemInfo.h"
#include "TestSupport.h"
#include "Utility/Network/Reachability.h"
#include "XCAF/XNotificationCenter.h"

namespace
{

class SimulatedNetwork final : public Platform::SystemInfo
{
public:
    std::optional<bool> NetworkReachable() override { return reachable; }
    std::optional<bool> reachable = true;
};

TEST(Reachability, PostsOnceForEachChange)
{
    auto network = std::make_shared<SimulatedNetwork>();
    Platform::SystemInfo::Install(network);
    Reachability::Stop();
    int posted = 0;
    XNotificationCenter::AddApplicationInternalObserver(&posted, [&](const XNotification&) { ++posted; },
                                                         Reachability::kChangedNotification);
    EXPECT_TRUE(Reachability::CheckReachability());
    const std::pair<std::optional<bool>, int> steps[] = {
        {true, 0}, {false, 1}, {false, 1}, {std::nullopt, 1}, {true, 2}, {true, 2},
    };
    for (const auto& [reported, count] : steps)
    {
        network->reachable = reported;
        Reachability::Reevaluate();
        EXPECT_EQ(posted, count);
        EXPECT_EQ(Reachability::CheckReachability(), reported.value_or(false));
    }
    XNotificationCenter::RemoveApplicationInternalObserver(&posted);
    Reachability::Stop();
    Platform::SystemInfo::Install(nullptr);
}

} // namespace
