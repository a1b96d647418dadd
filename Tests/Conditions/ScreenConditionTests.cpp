// The conditions that read the screen and the mouse: pixel colours, images on the screen, text
// read by recognition and mouse buttons, on the simulated desktop and on no desktop at all.
#include <csignal>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "Actions/Sources/AOCRImageExecutionInfo.h"
#include "Actions/Sources/MatchImage.h"
#include "Conditions/CConditionList.h"
#include "Conditions/CMouseButtonCondition.h"
#include "Conditions/COCRCondition.h"
#include "MFramework/TesseractFile.h"
#include "Conditions/CPixelCondition.h"
#include "Conditions/CScreenImageCondition.h"
#include "Defines/QVVariables.h"
#include "DesktopTestSupport.h"
#include "FreshVariableStoreTest.h"
#include "LogTestSupport.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "XCAF/XPropertyList.h"

using Platform::SimulatedDesktop;
using Platform::XDesktop;

namespace
{
std::unique_ptr<CScreenImageCondition> LookFor(CScreenImageCondition::Kind kind, std::optional<QVImage> image)
{
    auto condition = std::make_unique<CScreenImageCondition>();
    condition->mKind = kind;
    condition->mImageSource.SetImage(image);
    condition->mFuzz = 0;
    condition->mScreenArea.LoadFromPropertyList(QVariantMap{
        {"ScreenAreaType", "Area"}, {"Left", "100"}, {"Top", "100"}, {"Width", "200"}, {"Height", "150"}});
    return condition;
}

bool RunTest(CBaseCondition& condition)
{
    condition.ConditionTestStart();
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return condition.ConditionTestCompleted(); }, 20));
    return condition.ConditionTrue();
}

// Through a list, which keeps the per-evaluation slot the way the executor's actions do.
bool TestInList(std::unique_ptr<CBaseCondition> condition)
{
    CConditionList list;
    list.AppendCondition(std::move(condition));
    std::unique_ptr<HBaseExecutionInfo> slot;
    ConditionTestResult result = ConditionTestResult::kInProgress;
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return (result = list.ConditionResult(slot)) != ConditionTestResult::kInProgress; }, 20));
    return result == ConditionTestResult::kTrue;
}

const CScreenImageCondition::Kind kImageKinds[] = {
    CScreenImageCondition::kContains, CScreenImageCondition::kContainsUnique,
    CScreenImageCondition::kDoesNotContain, CScreenImageCondition::kDoesNotContainUnique};
} // namespace

TEST(PixelCondition, KindsCompareComponentsAndBrightness)
{
    using C = CPixelCondition;
    const C::Colour teal{0, 128, 128};
    const struct
    {
        C::Kind kind;
        C::Colour pixel;
        bool expected;
    } cases[] = {
        {C::kIs, {10, 140, 120}, true},       {C::kIs, {60, 128, 128}, false},
        {C::kIsNot, {10, 140, 120}, false},   {C::kIsNot, {60, 128, 128}, true},
        {C::kIs, {50, 128, 128}, true},       {C::kIs, {52, 128, 128}, false}, // 0.2 of 255 is 51
        {C::kIsBrighter, {0, 0, 129}, true},  {C::kIsBrighter, {128, 0, 0}, false},
        {C::kIsDarker, {0, 127, 0}, true},    {C::kIsDarker, {0, 0, 128}, false},
        {C::kIsMoreRed, {1, 0, 0}, true},     {C::kIsLessRed, {0, 128, 128}, false},
        {C::kIsMoreGreen, {0, 129, 0}, true}, {C::kIsLessGreen, {0, 127, 255}, true},
        {C::kIsMoreBlue, {0, 0, 128}, false}, {C::kIsLessBlue, {255, 255, 127}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " " << int(c.pixel.red) << "," << int(c.pixel.green)
                                        << "," << int(c.pixel.blue));
        EXPECT_EQ(C::Matches(c.kind, teal, c.pixel), c.expected);
    }
    const CPixelCondition fresh;
    EXPECT_EQ(fresh.mKind, C::kIs);
    EXPECT_EQ(C::Colour({fresh.mRed, fresh.mGreen, fresh.mBlue}).green, 128);
}

TEST(PixelCondition, TheKindIsStoredUnderBothTablesAndOlderNamesLoad)
{
    CPixelCondition condition;
    condition.mKind = CPixelCondition::kIsMoreBlue;
    const QVariantMap saved = condition.CopyToPropertyList();
    EXPECT_EQ(saved.value("PixelConditionType"), QStringLiteral("IsLessBlueIsNot"));
    EXPECT_EQ(saved.value("PixelConditionTypeGood"), QStringLiteral("IsMoreBlue"));
    EXPECT_EQ(saved.value("Red"), qint64(0));
    EXPECT_EQ(saved.value("Green"), qint64(128));

    const struct
    {
        QVariantMap keys;
        CPixelCondition::Kind expected;
    } cases[] = {
        {{{"PixelConditionType", "IsNot"}}, CPixelCondition::kIs},
        {{{"PixelConditionType", "IsDarker"}}, CPixelCondition::kIsBrighter},
        {{{"PixelConditionType", "IsLessBlue"}}, CPixelCondition::kIsLessBlue},
        {{{"PixelConditionTypeGood", "Bogus"}, {"PixelConditionType", "IsMoreRed"}},
         CPixelCondition::kIsDarker},
        {{{"PixelConditionTypeGood", "IsNot"}, {"PixelConditionType", "IsNot"}}, CPixelCondition::kIsNot},
        {{{"PixelConditionTypeGood", qint64(3)}}, CPixelCondition::kIs},
        {{{"PixelConditionType", "Teleport"}}, CPixelCondition::kIs},
        {{}, CPixelCondition::kIs},
    };
    for (const auto& c : cases)
    {
        QVariantMap stored = c.keys;
        stored.insert("ConditionType", "Pixel");
        SCOPED_TRACE(QVFormat("%@", stored).toStdString());
        const auto loaded = CBaseCondition::CreateFromPropertyList(stored);
        EXPECT_EQ(static_cast<CPixelCondition&>(*loaded).mKind, c.expected);
    }
    // Components outside 0 to 255 fall back to the default colour's.
    const auto odd = CBaseCondition::CreateFromPropertyList(QVariantMap{
        {"ConditionType", "Pixel"}, {"Red", qint64(300)}, {"Green", qint64(-1)}, {"Blue", qint64(7)}});
    const auto& pixel = static_cast<CPixelCondition&>(*odd);
    EXPECT_EQ(std::make_tuple(pixel.mRed, pixel.mGreen, pixel.mBlue),
              std::make_tuple(uint8_t(0), uint8_t(128), uint8_t(7)));
}

TEST(PixelCondition, ReadsTheScreenAndIsFalseWhereItCannot)
{
    CPixelCondition condition;
    condition.mHorizontal = QStringLiteral("100 + 20");
    condition.mVertical = QStringLiteral("140");
    {
        // The simulated screen there is red 0x40, green 140, blue 120.
        auto desktop = std::make_shared<SimulatedDesktop>();
        ScopedDesktop installed(desktop);
        condition.mKind = CPixelCondition::kIsMoreRed;
        EXPECT_TRUE(condition.ConditionTrue());
        condition.mKind = CPixelCondition::kIsLessBlue;
        EXPECT_TRUE(condition.ConditionTrue());
        condition.mKind = CPixelCondition::kIsMoreGreen;
        EXPECT_TRUE(condition.ConditionTrue());
        condition.mKind = CPixelCondition::kIs;
        EXPECT_FALSE(condition.ConditionTrue());

        ScopedLogPreferences log({});
        desktop->SetPermissions(true, false);
        condition.mKind = CPixelCondition::kIsMoreRed;
        EXPECT_FALSE(condition.ConditionTrue());
        EXPECT_FALSE(log.Lines().filter("Screen Recording is disabled").isEmpty());
    }
    // No desktop: every kind is false, the darker ones included.
    ScopedLogPreferences log({});
    for (int kind = 0; kind < CPixelCondition::kKindCount; ++kind)
    {
        condition.mKind = CPixelCondition::Kind(kind);
        EXPECT_FALSE(condition.ConditionTrue()) << kind;
    }
    EXPECT_FALSE(log.Lines().filter("Screen capture is not available on this system").isEmpty());
}

TEST(MouseButtonCondition, TestsTheButtonsBitAndIsFalseWithoutADesktop)
{
    const auto test = [](uint32_t button, bool pressed)
    {
        CMouseButtonCondition condition;
        condition.mButton = button;
        condition.mPressed = pressed;
        return condition.ConditionTrue();
    };
    {
        auto desktop = std::make_shared<SimulatedDesktop>();
        ScopedDesktop installed(desktop);
        desktop->SetPressedMouseButtons(0b1); // the primary button alone
        EXPECT_TRUE(test(0, true));
        EXPECT_FALSE(test(0, false));
        EXPECT_TRUE(test(1, false));
        EXPECT_FALSE(test(1, true));
        EXPECT_TRUE(test(40, false));
        desktop->SetPressedMouseButtons(0b110);
        EXPECT_TRUE(test(2, true));
        EXPECT_TRUE(test(0, false));
    }
    ScopedLogPreferences log({});
    EXPECT_FALSE(test(0, true));
    EXPECT_FALSE(test(0, false));
    EXPECT_FALSE(log.Lines().filter("Reading the mouse buttons is not available on this system").isEmpty());

    // Saved: the button always, pressed only when false; a number past 32 bits loads as 0.
    CMouseButtonCondition condition;
    condition.mButton = 3;
    EXPECT_TRUE(PlistEqual(condition.CopyToPropertyList(),
                           QVariantMap{{"ConditionType", "MouseButton"}, {"Button", qint64(3)}}));
    const auto loaded = CBaseCondition::CreateFromPropertyList(
        QVariantMap{{"ConditionType", "MouseButton"}, {"Button", qint64(1) << 33}, {"Pressed", false}});
    EXPECT_EQ(static_cast<CMouseButtonCondition&>(*loaded).mButton, 0u);
    EXPECT_FALSE(static_cast<CMouseButtonCondition&>(*loaded).mPressed);
}

class ScreenImageCondition : public FreshVariableStoreTest
{
protected:
    void TearDown() override
    {
        VariableInstanceInformation::FinishFakeInstance();
        FreshVariableStoreTest::TearDown();
    }
    static QString FoundImage(const VariableInstanceInformation& scope)
    {
        return QVVariables::GetExecutionGroupSpecialValue(scope, kQVVariablesLastFoundImage);
    }
};

TEST_F(ScreenImageCondition, FindsTheImageAndStoresTheBestMatchForTheRun)
{
    ScopedDesktop installed(std::make_shared<SimulatedDesktop>());
    const VariableInstanceInformation scope(QUuid::createUuid(), QUuid::createUuid());
    VariableInstanceInformation::StartFakeInstance(scope);
    // A piece across the gradient's wrap from blue 255 to 0, so that it matches at one place only.
    const QVImage piece = ScreenPiece(240, 150, 30, 30);
    const struct
    {
        CScreenImageCondition::Kind kind;
        bool expected;
    } cases[] = {{CScreenImageCondition::kContains, true},
                 {CScreenImageCondition::kContainsUnique, true},
                 {CScreenImageCondition::kDoesNotContain, false},
                 {CScreenImageCondition::kDoesNotContainUnique, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.kind));
        auto condition = LookFor(c.kind, piece);
        EXPECT_EQ(RunTest(*condition), c.expected);
        EXPECT_EQ(FoundImage(scope), QStringLiteral("240,150,30,30,0"));
    }
}

TEST_F(ScreenImageCondition, ShowsItsMatchesOnlyWhenAskedTo)
{
    ScopedDesktop installed(std::make_shared<SimulatedDesktop>());
    const QVImage piece = ScreenPiece(240, 150, 30, 30);
    struct Shown
    {
        std::vector<MatchImage::ResultEntry> matches;
        bool withoutDuplicates, requiresUnique;
    };
    std::vector<Shown> shown;
    MatchImage::SetShowMatchesHook([&](const std::vector<MatchImage::ResultEntry>& matches, bool withoutDuplicates,
                                       bool requiresUnique) { shown.push_back({matches, withoutDuplicates, requiresUnique}); });
    const struct
    {
        CScreenImageCondition::Kind kind;
        bool display;
        bool requiresUnique;
    } cases[] = {{CScreenImageCondition::kContains, false, false},
                 {CScreenImageCondition::kContains, true, false},
                 {CScreenImageCondition::kDoesNotContainUnique, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.kind) << c.display);
        shown.clear();
        auto condition = LookFor(c.kind, piece);
        condition->mDisplayMatches = c.display;
        RunTest(*condition);
        if (!c.display)
        {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        ASSERT_EQ(shown[0].matches.size(), 1u);
        EXPECT_EQ(shown[0].matches[0].x, 240);
        EXPECT_EQ(shown[0].matches[0].width, 30);
        EXPECT_TRUE(shown[0].withoutDuplicates);
        EXPECT_EQ(shown[0].requiresUnique, c.requiresUnique);
    }
    MatchImage::SetShowMatchesHook(nullptr);
}

TEST_F(ScreenImageCondition, AnAbortedSearchAnswersNothingAndLeavesTheFoundImage)
{
    ScopedDesktop installed(std::make_shared<SimulatedDesktop>());
    const VariableInstanceInformation first(QUuid::createUuid(), QUuid::createUuid());
    QVVariables::SetExecutionGroupSpecialValue(first, kQVVariablesLastFoundImage, QStringLiteral("before"));
    VariableInstanceInformation::StartFakeInstance(first);
    auto aborted = LookFor(CScreenImageCondition::kContains, ScreenPiece(240, 150, 30, 30));
    aborted->ConditionTestStart();
    aborted->ConditionTestAbort();
    VariableInstanceInformation::FinishFakeInstance();

    // Searches run one after the other: once a later one has answered, the aborted one has too.
    const VariableInstanceInformation second(QUuid::createUuid(), QUuid::createUuid());
    VariableInstanceInformation::StartFakeInstance(second);
    auto later = LookFor(CScreenImageCondition::kContains, ScreenPiece(240, 150, 30, 30));
    EXPECT_TRUE(RunTest(*later));
    TestSupport::RunPendingEvents();
    EXPECT_FALSE(aborted->ConditionTrue());
    EXPECT_EQ(FoundImage(first), QStringLiteral("before"));
    EXPECT_EQ(ThreadFinished::PendingCount(), 0u);

    // A condition that goes away mid-search is not called back either.
    auto dropped = LookFor(CScreenImageCondition::kContains, ScreenPiece(240, 150, 30, 30));
    dropped->ConditionTestStart();
    dropped.reset();
    EXPECT_TRUE(RunTest(*later));
}

TEST_F(ScreenImageCondition, NoImageOrNoScreenIsFalseForEveryKind)
{
    ScopedLogPreferences log({});
    {
        ScopedDesktop installed(std::make_shared<SimulatedDesktop>());
        for (const auto kind : kImageKinds)
            EXPECT_FALSE(RunTest(*LookFor(kind, std::nullopt))) << int(kind);
    }
    // The simulated desktop's picture, or a piece of the screen itself, searched on no desktop.
    VariableInstanceInformation::StartFakeInstance(
        VariableInstanceInformation(QUuid::createUuid(), QUuid::createUuid()));
    for (const auto kind : kImageKinds)
    {
        EXPECT_FALSE(RunTest(*LookFor(kind, ScreenPiece(240, 150, 30, 30)))) << int(kind);
        auto fromScreen = LookFor(kind, std::nullopt);
        fromScreen->mImageSource.SetType(ActionImageSourceType::Screen);
        EXPECT_FALSE(RunTest(*fromScreen)) << int(kind);
    }
    EXPECT_FALSE(log.Lines().filter("Listing screens is not available on this system").isEmpty());
    // A search whose capture fails on a desktop that is there is false too.
    ScopedDesktop installed(std::make_shared<SimulatedDesktop>());
    for (const auto kind : kImageKinds)
    {
        auto offScreen = LookFor(kind, ScreenPiece(240, 150, 30, 30));
        offScreen->mScreenArea.SetArea("5000", "5000", "100", "100");
        EXPECT_FALSE(RunTest(*offScreen)) << int(kind);
    }
    EXPECT_FALSE(log.Lines().filter("MatchImage::Match failed to create source image").isEmpty());
}

TEST_F(ScreenImageCondition, LoadsLenientlyAndComparesWithoutFuzzOrDisplay)
{
    const auto loaded =
        CBaseCondition::CreateFromPropertyList(QVariantMap{{"ConditionType", "ScreenImage"},
                                                           {"ScreenImageConditionType", "Sometimes"},
                                                           {"Fuzz", qint64(101)},
                                                           {"ScreenArea", "not an area"},
                                                           {"DisplayMatches", true}});
    const auto& condition = static_cast<CScreenImageCondition&>(*loaded);
    EXPECT_EQ(condition.mKind, CScreenImageCondition::kContains);
    EXPECT_EQ(condition.mFuzz, 15u);
    EXPECT_TRUE(condition.mDisplayMatches);
    EXPECT_EQ(condition.mScreenArea, HScreenArea());

    CScreenImageCondition other;
    other.mFuzz = 80;
    EXPECT_EQ(condition.Compare(other), 0);
    other.mKind = CScreenImageCondition::kDoesNotContain;
    EXPECT_NE(condition.Compare(other), 0);
}

class OCRCondition : public FreshVariableStoreTest
{
protected:
    void TearDown() override
    {
        AOCRImageExecutionInfo::SetRecognitionProgram(QString());
        FreshVariableStoreTest::TearDown();
    }
    // A stand-in for the recognition program that answers `text` for any image.
    static QString FakeReader(const QByteArray& script)
    {
        const QString path = TestSupport::TestRoot() + QStringLiteral("/fake-reader");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("#!/bin/sh\n" + script);
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
    static std::unique_ptr<COCRCondition> Reading(GenericConditionType op, const QString& value = {})
    {
        auto condition = std::make_unique<COCRCondition>();
        condition->mImageSource.SetType(ActionImageSourceType::Image);
        condition->mImageSource.SetImage(ScreenPiece(0, 0, 8, 8));
        condition->mOperator = op;
        condition->mValue = value;
        return condition;
    }
};

TEST_F(OCRCondition, TestsTheRecognisedTextTrimmed)
{
    AOCRImageExecutionInfo::SetRecognitionProgram(
        FakeReader("test \"$2\" = stdout && test -s \"$1\" || exit 9\n"
                   "for a; do last=$a; done; printf '  Hello %s \\n\\n' \"$last\"\n"));
    const struct
    {
        GenericConditionType op;
        QString value;
        bool expected;
    } cases[] = {
        {kGenericConditionIs, QStringLiteral("Hello eng"), true},
        {kGenericConditionContains, QStringLiteral("llo"), true},
        {kGenericConditionIsNotEmpty, {}, true},
        {kGenericConditionIsEmpty, {}, false},
        {kGenericConditionIs, QStringLiteral("Hello"), false},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(TestInList(Reading(c.op, c.value)) == c.expected) << kGenericConditionNames[c.op];
    // A named language reads with its data file.
    QDir().mkpath(TesseractFile::DataFolder() + QStringLiteral("/Languages"));
    QFile data(TesseractFile::DataFolder() + QStringLiteral("/Languages/fra.traineddata"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write("french");
    data.close();
    auto french = Reading(kGenericConditionIs, QStringLiteral("Hello fra"));
    french->SetLanguage(QStringLiteral("Languages/fra"));
    EXPECT_TRUE(TestInList(std::move(french)));
}

TEST_F(OCRCondition, NoImageIsAnAbsentTextAndAFailedReadingReadsBAD)
{
    AOCRImageExecutionInfo::SetRecognitionProgram(FakeReader("echo text\n"));
    auto empty = Reading(kGenericConditionIsEmpty);
    empty->mImageSource.SetImage(std::nullopt);
    EXPECT_TRUE(TestInList(std::move(empty)));
    auto missing = Reading(kGenericConditionDoesNotExist);
    missing->mImageSource.SetImage(std::nullopt);
    EXPECT_TRUE(TestInList(std::move(missing)));

    ScopedLogPreferences log({});
    // The screen on no desktop: nothing was read, so not even IsEmpty holds.
    auto screen = Reading(kGenericConditionIsEmpty);
    screen->mImageSource.SetType(ActionImageSourceType::Screen);
    EXPECT_FALSE(TestInList(std::move(screen)));
    EXPECT_FALSE(log.Lines().filter("Listing screens is not available on this system").isEmpty());

    for (const QByteArray& reader : {QByteArray("echo broken >&2\nexit 1\n"), QByteArray()})
    {
        AOCRImageExecutionInfo::SetRecognitionProgram(
            reader.isEmpty() ? QStringLiteral("/nonexistent/tesseract") : FakeReader(reader));
        EXPECT_FALSE(TestInList(Reading(kGenericConditionIsEmpty)));
        EXPECT_TRUE(TestInList(Reading(kGenericConditionIs, QStringLiteral("BAD"))));
    }
    EXPECT_FALSE(log.Lines().filter("Text recognition is not available on this system").isEmpty());
    auto badLanguage = Reading(kGenericConditionIsEmpty);
    badLanguage->SetLanguage(QStringLiteral("--psm 1"));
    EXPECT_FALSE(TestInList(std::move(badLanguage)));
}

TEST_F(OCRCondition, AnAbortStopsTheReader)
{
    const QString pidFile = TestSupport::TestRoot() + QStringLiteral("/reader.pid");
    AOCRImageExecutionInfo::SetRecognitionProgram(
        FakeReader("echo $$ > '" + pidFile.toUtf8() + "'\nexec sleep 300\n"));
    auto condition = Reading(kGenericConditionIsNotEmpty);
    ConditionExecutionSlot slot;
    condition->ConditionTestStart(slot);
    QFile file(pidFile);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return file.exists() && file.size() > 1; }, 20));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(file.readAll().trimmed().toLongLong());
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(condition->ConditionTestCompleted(slot));
    condition->ConditionTestAbort(slot);
    EXPECT_EQ(slot, nullptr);
    // Gone, or a zombie nobody has reaped yet.
    const auto gone = [pid]
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        return ::kill(pid, 0) != 0 || !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
    };
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(gone, 20));
}

TEST_F(OCRCondition, LoadsTheDefaultLanguageAndWritesTheValueOnlyWhenUsed)
{
    const COCRCondition fresh;
    EXPECT_EQ(fresh.mImageSource.GetType(), ActionImageSourceType::SystemClipboard);
    EXPECT_EQ(fresh.GetLanguage(), QString());
    EXPECT_FALSE(fresh.CopyToPropertyList().contains("ConditionResult"));
    const auto loaded = CBaseCondition::CreateFromPropertyList(
        QVariantMap{{"ConditionType", "OCR"}, {"OCRConditionType", "Is"}, {"ConditionResult", "x"}});
    const auto& condition = static_cast<COCRCondition&>(*loaded);
    EXPECT_EQ(condition.GetLanguage(), QStringLiteral("Apple Text Recognition"));
    EXPECT_EQ(condition.CopyToPropertyList().value("ConditionResult"), QStringLiteral("x"));
}
