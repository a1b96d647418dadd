#include <gtest/gtest.h>

#include "Platform/Simulated/SimulatedDesktop.h"
#include "Utility/Tokens/TokenText.h"

using Platform::DesktopApplication;
using Platform::DesktopScreen;
using Platform::DesktopWindow;
using Platform::SimulatedDesktop;
using Platform::XDesktop;

namespace
{

QString Expand(const char* text)
{
    return TokenText::GetResult(QString::fromUtf8(text));
}

using Cases = std::vector<std::pair<const char*, const char*>>;

void Check(const Cases& cases)
{
    for (const auto& [token, expected] : cases)
        EXPECT_EQ(Expand(token).toStdString(), std::string(expected)) << token;
}

// Two screens, a panel on the zero screen; three applications, the front one with two windows.
class DesktopTokens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDesktop = std::make_shared<SimulatedDesktop>();
        mDesktop->SetScreens({DesktopScreen{QRectF(0, 0, 1920, 1080), true, QRectF(0, 25, 1920, 1055)},
                              DesktopScreen{QRectF(-1280, 0, 1280, 1024), false}});
        mDesktop->LaunchInFront(DesktopApplication{0, "org.example.helper", "/usr/lib/helper", "Helper", true});
        mDesktop->LaunchInFront(DesktopApplication{0, "org.example.older", "/usr/bin/older", "Older"});
        const qint64 front = mDesktop->LaunchInFront(DesktopApplication{0, "org.example.front", "/usr/bin/front", "Front"});
        DesktopWindow first;
        first.processIdentifier = front;
        first.title = QStringLiteral("Notes");
        first.frame = QRectF(10.5, 20, 300, 200);
        first.focused = true;
        DesktopWindow second = first;
        second.title = QStringLiteral("Report");
        second.frame = QRectF(400, 50, 100, 80);
        second.focused = false;
        mDesktop->SetWindows({first, second});
        XDesktop::Install(mDesktop);
    }
    void TearDown() override { XDesktop::Install(nullptr); }

    std::shared_ptr<SimulatedDesktop> mDesktop;
};

} // namespace

TEST_F(DesktopTokens, Screens)
{
    Check({
        {"%Screen%All%", "-1280,0,1280,1024\n0,0,1920,1080\n"},
        {"%Screen[1],%All%", "-1280\n0\n"},
        {"%Screen%1%", "-1280,0,1280,1024"},
        {"%Screen%main%", "0,0,1920,1080"},
        {"%ScreenVisible%Main%", "0,25,1920,1055"},
        {"%Screen%3%", "0,0,0,0"},
        {"%Screen[3],%0%", "1920"},
        {"%Screen%%", "%Screen%"}, // no argument: the token stays, its "%" pairs with the next
    });
}

TEST_F(DesktopTokens, WindowsOfTheFrontApplication)
{
    Check({
        {"%WindowFrame%front%", "11,20,300,200"},
        {"%WindowFrame%FRONT%", "11,20,300,200"},
        // Not the word Front: a calculation, which fails, so the token stays.
        {"%WindowFrame%Frontmost%", "%WindowFrame%Frontmost%"},
        {"%WindowPosition%2%", "400,50"},
        {"%WindowSize%-1%", "100,80"},
        {"%WindowFrame%3%", "0,0,0,0"},
        {"%WindowName%3%", ""},
        {"%WindowName%1+1%", "Report"},
        {"%FrontWindowName%", "Notes"},
        {"%WindowName%All%", "Notes\nReport\n"},
        {"%WindowPosition[2],%All%", "20\n50\n"},
    });
}

TEST_F(DesktopTokens, ApplicationsAndBrowsers)
{
    Check({
        {"%ApplicationName%Foreground%", "Front\nOlder\n"},
        {"%ApplicationName%All%", "Front\nOlder\nHelper\n"},
        {"%ApplicationName%Background%", "Helper\n"},
        {"%ApplicationPath%1%", "/usr/bin/front"},
        {"%ApplicationPath%0%", "/usr/bin/front"},
        {"%Application%front%", "Front"},
        {"%ApplicationName%-1%", "Older"},
        {"%ApplicationBundleID%2%", "org.example.older"},
        {"%ApplicationName%7%", "Unknown"},
        {"%ApplicationVersion%1%", "Unknown"},
        {"%SafariName%", "Unknown"},
        {"%FrontBrowserName%", "Unknown"},
    });
    mDesktop->LaunchInFront(DesktopApplication{0, "chromium", "/usr/lib/chromium/chromium", "Chromium"});
    mDesktop->LaunchInFront(DesktopApplication{0, "org.example.editor", "/usr/bin/editor", "Editor"});
    Check({{"%ChromeName%", "Chromium"}, {"%FrontBrowserPath%", "/usr/lib/chromium/chromium"}, {"%Safari%", "Unknown"}});
}

// Without a desktop nothing is made up: the tokens stay as typed.
TEST(DesktopTokensWithoutDesktop, StayAsTyped)
{
    XDesktop::Install(nullptr);
    Check({
        {"%Screen%All%", "%Screen%All%"},
        {"%WindowFrame%1%", "%WindowFrame%1%"},
        {"%FrontWindowName%", "%FrontWindowName%"},
        {"%ApplicationName%1%", "%ApplicationName%1%"},
        {"%ChromeName%", "%ChromeName%"},
    });
}
