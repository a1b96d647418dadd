// A file dragged from another program onto the sampler's file button, as a user drags one: a
// small drag source of each toolkit, in a process of its own on the private X server with
// openbox, pressed on and moved from outside with xdotool. The button must light up while the
// file is over it, take it on release, and a screen reader must then read the stored path.
#include <optional>

#include <QDir>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "AccessibleTestApplication.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "SamplerProcess.h"

namespace FileDropRunTest
{
using FieldsTest::FileDragSource;
using FieldsTest::FindTitled;
using FieldsTest::MiddleOf;
using FieldsTest::MovePointer;
using FieldsTest::RunXdotool;
using FieldsTest::Sampler;
using TestSupport::AccessibleToolkit;
using TestSupport::RunMainLoopUntil;

class FileDropRun : public ::testing::TestWithParam<AccessibleToolkit>
{
};

TEST_P(FileDropRun, AFileDraggedFromAnotherProgramIsTakenByTheButton)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    if (GetParam() == AccessibleToolkit::Gtk)
        if (const QString problem = TestSupport::GtkTestProgramProblem(); !problem.isEmpty())
        {
            if (qEnvironmentVariableIsSet("QV_REQUIRE_X11"))
                GTEST_FAIL() << problem.toStdString();
            GTEST_SKIP() << problem.toStdString();
        }
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));
    const QString file = QDir::homePath() + QStringLiteral("/Dropped Files/report.txt");
    ASSERT_TRUE(QDir().mkpath(QDir::homePath() + QStringLiteral("/Dropped Files")));
    ASSERT_TRUE(TestSupport::WriteFile(file, "text"));

    Sampler sampler;
    ASSERT_TRUE(sampler.Start(display));
    const qint64 pid = sampler.ProcessIdentifier();
    const auto button = FindTitled(pid, QStringLiteral("fileButton"));
    ASSERT_TRUE(button) << "the file button is not among the sampler's elements";
    const auto field = FindTitled(pid, QStringLiteral("fileField"));
    ASSERT_TRUE(field);
    const std::optional<QPoint> target = MiddleOf(*button);
    ASSERT_TRUE(target) << "the file button has no place on the screen";

    FileDragSource source(display, GetParam(), file);
    const std::optional<QString> placed = source.WaitForLine(QStringLiteral("drag source at "));
    ASSERT_TRUE(placed) << source.Output().toStdString();
    const QStringList place = placed->split(u' ');
    ASSERT_EQ(place.size(), 7) << placed->toStdString();
    const QPoint grip(place[3].toInt() + place[5].toInt() / 2, place[4].toInt() + place[6].toInt() / 2);

    // Press on the source and move past the toolkit's drag distance, so the drag begins there.
    ASSERT_EQ(MovePointer(display, grip), 0);
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("mousedown"), QStringLiteral("1")}), 0);
    ASSERT_EQ(MovePointer(display, grip + QPoint(20, 20)), 0);
    ASSERT_TRUE(source.WaitForLine(QStringLiteral("drag started"))) << source.Output().toStdString();

    // Over the button, the plus shows once the button has taken the file as one it would choose.
    const auto highlighted = [&] { return button->GetTitle(QString()).value_or(QString()) == QStringLiteral("\u271A"); };
    ASSERT_EQ(MovePointer(display, *target), 0);
    if (!RunMainLoopUntil(highlighted, 10))
    {
        // A source that starts its drag on the first motion past the distance speaks to the
        // window under the pointer on the next one.
        ASSERT_EQ(MovePointer(display, *target + QPoint(1, 0)), 0);
        ASSERT_TRUE(RunMainLoopUntil(highlighted)) << "the button did not light up for the dragged file";
    }
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("mouseup"), QStringLiteral("1")}), 0);

    const QString stored = QStringLiteral("~/Dropped Files/report.txt");
    EXPECT_TRUE(sampler.WaitForLine(QStringLiteral("path fileField ") + stored));
    EXPECT_TRUE(RunMainLoopUntil(
        [&] { return field->GetAttributeValueAsString(QStringLiteral("AXValue")) == stored; }))
        << field->GetAttributeValueAsString(QStringLiteral("AXValue")).toStdString();
    // The source hears that the drop was taken: an action, not the refusal's none.
    const std::optional<QString> ended = source.WaitForLine(QStringLiteral("drag ended "));
    ASSERT_TRUE(ended) << source.Output().toStdString();
    EXPECT_NE(*ended, QStringLiteral("drag ended 0"));
    EXPECT_FALSE(highlighted());
}

INSTANTIATE_TEST_SUITE_P(Toolkits, FileDropRun, ::testing::Values(AccessibleToolkit::Qt, AccessibleToolkit::Gtk),
                         [](const ::testing::TestParamInfo<AccessibleToolkit>& info)
                         { return std::string(TestSupport::ToolkitName(info.param)); });
} // namespace FileDropRunTest
