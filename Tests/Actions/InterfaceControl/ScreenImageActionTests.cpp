// Screen Capture and Find Image: what each keeps in a macro file, which match Find Image takes,
// and both run by the executor on the simulated desktop, whose background repeats every 256
// pixels (in the 300-pixel square searched, a piece near the corner is found four times and one
// at 240,150 once).
#include <gtest/gtest.h>

#include "Actions/ActionTestSupport.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/InterfaceControl/AFindImage.h"
#include "Actions/InterfaceControl/AScreenCapture.h"
#include "Actions/Sources/MatchImage.h"
#include "Actions/Variables/VariableActionFixture.h"
#include "DesktopTestSupport.h"
#include "MFramework/CSClipboardDomain.h"
#include "Platform/MemoryPasteboard.h"
#include "TestSupport.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

using Platform::SimulatedDesktop;

namespace
{
MatchImage::ResultEntry Match(double x, double y, float fuzz = 0)
{
    return {x, y, 30, 30, fuzz};
}

QVariantMap Area(const char* left, const char* top, const char* width, const char* height)
{
    return {{"ScreenAreaType", "Area"},
            {"LeftExpression", left},
            {"TopExpression", top},
            {"WidthExpression", width},
            {"HeightExpression", height}};
}

QVariantMap FindImage(const QVImage& image, const char* selection, QVariantMap extra = {})
{
    ActionImageSource source;
    source.SetImage(image);
    QVariantMap dictionary{{"MacroActionType", "FindImage"}, {"Fuzz", qint64(0)},
                           {"Selection", selection},         {"Variable", "Place"},
                           {"ScreenArea", Area("0", "0", "300", "300")}};
    source.SaveToDictionary(dictionary);
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        dictionary.insert(it.key(), it.value());
    return dictionary;
}
} // namespace

TEST(FindImageSelection, TakesTheMatchEachSelectionNamesFromACopy)
{
    using S = AFindImageSelectionType;
    const std::vector<MatchImage::ResultEntry> spread{Match(50, 20, 4), Match(10, 20, 2), Match(30, 5, 3),
                                                      Match(30, 90, 1), Match(90, 40, 5)};
    // Halves round away from zero: 9.5 and 10.4 are both 10, so the tops tie and left decides.
    const std::vector<MatchImage::ResultEntry> tiedTops{Match(70, 10.4), Match(60, 9.5), Match(80, 10)};
    const struct
    {
        const char* name;
        std::vector<MatchImage::ResultEntry> matches;
        S selection;
        std::optional<QString> chosen;
    } cases[] = {
        {"none, Unique", {}, S::Unique, std::nullopt},
        {"none, Best", {}, S::Best, std::nullopt},
        {"one, Unique", {Match(10.5, 3, 2.5)}, S::Unique, "11,3,30,30,3"},
        {"two, Unique", {Match(10, 10), Match(60, 60)}, S::Unique, std::nullopt},
        {"Best", spread, S::Best, "30,90,30,30,1"},
        {"Top", spread, S::Top, "30,5,30,30,3"},
        {"Left", spread, S::Left, "10,20,30,30,2"},
        {"Bottom", spread, S::Bottom, "30,90,30,30,1"},
        {"Right", spread, S::Right, "90,40,30,30,5"},
        {"Top, equal tops", tiedTops, S::Top, "60,10,30,30,0"},
        {"Bottom, equal tops", tiedTops, S::Bottom, "80,10,30,30,0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto before = c.matches;
        MatchImage::ResultEntry chosen;
        const bool found = AFindImage::SelectedMatchResult(c.matches, c.selection, chosen);
        EXPECT_EQ(found ? std::optional(chosen.AnswerString()) : std::nullopt, c.chosen);
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(c.matches[i].x, before[i].x);
    }
}

TEST(FindImageKeys, ReadsLegacySelectionsAndOutOfRangeFuzz)
{
    using S = AFindImageSelectionType;
    const struct
    {
        const char* name;
        QVariantMap keys;
        S selection;
        uint32_t fuzz;
    } cases[] = {
        {"neither key", {}, S::Unique, 15},
        {"Unique false only", {{"Unique", false}}, S::Best, 15},
        {"Unique true only", {{"Unique", true}}, S::Unique, 15},
        {"unknown selection, Unique false", {{"Selection", "top"}, {"Unique", false}}, S::Best, 15},
        {"selection wins", {{"Selection", "Right"}, {"Unique", true}}, S::Right, 15},
        {"fuzz -1", {{"Fuzz", qint64(-1)}}, S::Unique, 15},
        {"fuzz 2^32", {{"Fuzz", qint64(1) << 32}}, S::Unique, 15},
        {"fuzz 2^32 - 1", {{"Fuzz", (qint64(1) << 32) - 1}}, S::Unique, 4294967295u},
        {"fuzz text", {{"Fuzz", "40"}}, S::Unique, 15},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        QVariantMap dictionary = c.keys;
        dictionary.insert("MacroActionType", "FindImage");
        std::unique_ptr<HBaseAction> loaded;
        try
        {
            loaded = Load(dictionary);
        }
        catch (const XException& e)
        {
            FAIL() << e.Message().toStdString();
        }
        const auto& action = dynamic_cast<const AFindImage&>(*loaded);
        EXPECT_EQ(action.GetSelection(), c.selection);
        EXPECT_EQ(action.GetFuzz(), c.fuzz);
        EXPECT_EQ(action.GetVariable(), "VarName");
        EXPECT_FALSE(action.HasTimeOut());
    }

    // Saved: "Unique" only beside another selection, "WaitForImage" only when set.
    AFindImage action;
    QVariantMap saved = action.CopyToPropertyList();
    EXPECT_EQ(saved.value("Selection"), "Unique");
    EXPECT_FALSE(saved.contains("Unique"));
    EXPECT_FALSE(saved.contains("WaitForImage"));
    EXPECT_TRUE(PlistEqual(saved.value("Fuzz"), qint64(15)));
    EXPECT_TRUE(PlistEqual(saved.value("DisplayMatches"), false));
    action.SetSelection(AFindImageSelectionType::Bottom);
    action.SetWaitForImage(true);
    action.SetVariable(QString());
    saved = action.CopyToPropertyList();
    EXPECT_TRUE(PlistEqual(saved.value("Unique"), false));
    EXPECT_TRUE(PlistEqual(saved.value("WaitForImage"), true));
    EXPECT_TRUE(PlistEqual(saved.value("Variable"), QString("")));
    const auto reloaded = Load(saved);
    EXPECT_EQ(dynamic_cast<const AFindImage&>(*reloaded).GetSelection(), AFindImageSelectionType::Bottom);
    EXPECT_TRUE(reloaded->HasTimeOut());
}

TEST(ScreenCaptureKeys, ReadsTheSourceKeysOfOlderFiles)
{
    const struct
    {
        const char* name;
        QVariantMap keys;
        ScreenAreaType type;
        QString index;
        QString windowName;
    } cases[] = {
        {"window index without an index", {{"Source", "WindowIndex"}}, ScreenAreaType::WindowIndex, "2", ""},
        {"screen index", {{"Source", "ScreenIndex"}, {"Index", "3"}}, ScreenAreaType::ScreenIndex, "3", ""},
        {"window name", {{"Source", "WindowNameContaining"}, {"WindowName", "Notes"}, {"Index", "5"}},
         ScreenAreaType::WindowNameContaining, "2", "Notes"},
        {"unknown source", {{"Source", "Anywhere"}, {"Index", "5"}}, ScreenAreaType::ScreenAll, "2", ""},
        {"source not text", {{"Source", qint64(11)}}, ScreenAreaType::ScreenAll, "2", ""},
        {"the area wins",
         {{"Source", "WindowIndex"}, {"ScreenArea", QVariantMap{{"ScreenAreaType", "WindowFront"}}}},
         ScreenAreaType::WindowFront, "2", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        QVariantMap dictionary = c.keys;
        dictionary.insert("MacroActionType", "ScreenCapture");
        const auto loaded = Load(dictionary);
        const HScreenArea& area = dynamic_cast<const AScreenCapture&>(*loaded).GetScreenArea();
        EXPECT_EQ(area.GetType(), c.type);
        EXPECT_EQ(area.GetIndexExpression(), c.index);
        EXPECT_EQ(area.GetWindowName(), c.windowName);
    }
    // Written back under the area's own key, with both flags.
    const QVariantMap saved =
        Load({{"MacroActionType", "ScreenCapture"}, {"Source", "WindowIndex"}, {"IncludeShadows", false}})
            ->CopyToPropertyList();
    EXPECT_FALSE(saved.contains("Source"));
    EXPECT_EQ(PlistDictionary(saved.value("ScreenArea")).value_or(QVariantMap()).value("ScreenAreaType"),
              "WindowIndex");
    EXPECT_TRUE(PlistEqual(saved.value("IncludeShadows"), false));
    EXPECT_TRUE(PlistEqual(saved.value("AlwaysNominalResolution"), false));
}

class ScreenImageActions : public VariableActionFixture
{
protected:
    std::shared_ptr<SimulatedDesktop> mDesktop = std::make_shared<SimulatedDesktop>();
    ScopedDesktop mInstalled{mDesktop};
};

TEST_F(ScreenImageActions, FindImageStoresTheChosenPlaceOrEmpty)
{
    const QVImage repeated = ScreenPiece(10, 10, 30, 30);
    const QVImage once = ScreenPiece(240, 150, 30, 30);
    const struct
    {
        const char* name;
        QVariantMap action;
        QString place;
    } cases[] = {
        {"unique", FindImage(once, "Unique"), "240,150,30,30,0"},
        {"four, Unique", FindImage(repeated, "Unique"), ""},
        {"four, Top", FindImage(repeated, "Top"), "10,10,30,30,0"},
        {"four, Bottom", FindImage(repeated, "Bottom"), "266,266,30,30,0"},
        {"four, Right", FindImage(repeated, "Right"), "266,266,30,30,0"},
        {"not there", FindImage(once, "Best", {{"ScreenArea", Area("300", "300", "200", "200")}}), ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Put("Place", "before");
        EXPECT_EQ(RunAction(c.action), std::nullopt);
        EXPECT_EQ(Get("Place"), c.place);
    }
}

TEST_F(ScreenImageActions, FindImageSharesItsAnswerWithTheFoundImageToken)
{
    auto list = std::make_shared<HActionList>();
    list->AppendAction(Load(FindImage(ScreenPiece(240, 150, 30, 30), "Best")));
    list->AppendAction(Load(
        {{"MacroActionType", "SetVariableToText"}, {"Variable", "Token"}, {"Text", "%FoundImage%"}}));
    Run(list);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&]
        {
            Tick();
            return !HExecuteActionListManager::IsExecuting();
        },
        10));
    EXPECT_EQ(Get("Token"), "240,150,30,30,0");
}

TEST_F(ScreenImageActions, FindImageFailuresLeaveTheVariable)
{
    Put("Place", "before");
    ActionImageSource file;
    file.SetType(ActionImageSourceType::File);
    file.SetPath("/nonexistent/picture.png");
    QVariantMap noImage = FindImage(ScreenPiece(0, 0, 10, 10), "Best");
    file.SaveToDictionary(noImage);
    EXPECT_EQ(RunAction(noImage), "Find Image failed to get image to search for");
    EXPECT_TRUE(RunAction(FindImage(ScreenPiece(0, 0, 10, 10), "Best",
                                    {{"ScreenArea", Area("5000", "5000", "100", "100")}}))
                    .value_or(QString())
                    .startsWith("Find Image failed with error "));
    EXPECT_EQ(Get("Place"), "before");
}

TEST_F(ScreenImageActions, WaitForImageSearchesUntilThePictureAppears)
{
    // A window hides the piece until the test takes it away.
    Platform::DesktopWindow cover;
    cover.windowNumber = 77;
    cover.frame = QRectF(200, 100, 150, 150);
    cover.onScreen = true;
    mDesktop->SetWindows({cover});
    Put("Place", "before");
    // The matching log says when each search starts.
    ScopedLogPreferences logs({{"Debug", "MatchImage"}});
    const auto searches = [] { return ScopedLogPreferences::Lines().filter("Screen Image Frame is ").size(); };
    auto list = std::make_shared<HActionList>();
    list->AppendAction(Load(FindImage(ScreenPiece(240, 150, 30, 30), "Unique",
                                                    {{"WaitForImage", true}})));
    Run(list);
    // Several searches come back empty while the window is there; the variable waits.
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&]
        {
            Tick();
            return searches() >= 3;
        },
        10));
    EXPECT_TRUE(HExecuteActionListManager::IsExecuting());
    EXPECT_EQ(Get("Place"), "before");
    mDesktop->SetWindows({});
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&]
        {
            Tick();
            return !HExecuteActionListManager::IsExecuting();
        },
        10));
    EXPECT_EQ(Get("Place"), "240,150,30,30,0");
}

TEST_F(ScreenImageActions, AnAbortWhileWaitingLeavesTheVariableAndTheLateAnswer)
{
    Platform::DesktopWindow cover;
    cover.windowNumber = 77;
    cover.frame = QRectF(200, 100, 150, 150);
    cover.onScreen = true;
    mDesktop->SetWindows({cover});
    Put("Place", "before");
    ScopedLogPreferences logs({{"Debug", "MatchImage"}});
    const auto searches = [] { return ScopedLogPreferences::Lines().filter("Screen Image Frame is ").size(); };
    auto list = std::make_shared<HActionList>();
    list->AppendAction(
        Load(FindImage(ScreenPiece(240, 150, 30, 30), "Unique", {{"WaitForImage", true}})));
    Run(list);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&]
        {
            Tick();
            return searches() >= 2;
        },
        10));
    HExecuteActionListManager::CancelAllExecution();
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }));
    // The picture appears after the abort: a search still under way finds nobody to tell.
    mDesktop->SetWindows({});
    const qsizetype after = searches();
    // The search under way ends by itself; the process must not end before it.
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return MatchImage::SearchesUnderWay() == 0; }, 10));
    EXPECT_LE(searches(), after + 1);
    EXPECT_EQ(Get("Place"), "before");
    EXPECT_EQ(ThreadFinished::PendingCount(), 0u);
}

TEST_F(ScreenImageActions, ScreenCapturePutsThePictureOnTheClipboardOrSaysWhyNot)
{
    QV_REQUIRE_PRIVATE_BUS();
    auto pasteboard = std::make_shared<Platform::MemoryPasteboard>();
    Platform::XPasteboard::Install(pasteboard);
    CSClipboardDomain::Start();
    const auto capture = [](QVariantMap area, QVariantMap extra = {})
    {
        QVariantMap dictionary{{"MacroActionType", "ScreenCapture"}, {"ScreenArea", area}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            dictionary.insert(it.key(), it.value());
        return dictionary;
    };

    EXPECT_EQ(RunAction(capture(Area("240", "150", "30", "20"))), std::nullopt);
    const QVResult<QByteArray> tiff = pasteboard->Read("image/tiff");
    ASSERT_TRUE(tiff) << pasteboard->Types().value_or(QStringList()).join(' ').toStdString();
    const std::optional<QVImage> pasted = QVImage::FromEncodedData(*tiff);
    ASSERT_TRUE(pasted);
    const QVImage expected = ScreenPiece(240, 150, 30, 20);
    ASSERT_EQ(pasted->PixelSize(), QSize(30, 20));
    for (const QPoint p : {QPoint(0, 0), QPoint(15, 9), QPoint(29, 19)})
        EXPECT_EQ(pasted->PixelAt(p.x(), p.y()), expected.PixelAt(p.x(), p.y())) << p.x() << "," << p.y();

    EXPECT_TRUE(RunAction(capture(Area("5000", "5000", "30", "20")))
                    .value_or(QString())
                    .startsWith("Screen Capture failed to capture screen with error "));
    EXPECT_EQ(RunAction(capture(Area("240", "150", "30", "20"), {{"DestinationUseNamedClipboard", true},
                                                                  {"DestinationNamedClipboardUID", "GONE"},
                                                                  {"DestinationNamedClipboardRedundantDisplayName",
                                                                   "Gone"}})),
              "Screen Capture failed to write result with error could not find named clipboard Gone");
    CSClipboardDomain::Stop();
    Platform::XPasteboard::Install(nullptr);
}
