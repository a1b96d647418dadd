// The macro selection pop-up and the repeat interval in a program started as a user starts one,
// over a macro file, on a private X server with openbox: a macro picked through the pop-up's
// All Macros search from the keyboard, a macro UID dragged onto the pop-up from a Qt and a GTK
// program of our own, and the interval stepped with a click on its stepper; a screen reader reads what they show.
#include <QDir>

#include <gtest/gtest.h>

#include "FocusWatch.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "SamplerProcess.h"
#include "XCAF/XPropertyList.h"

namespace MacroWidgetsRunTest
{
using FieldsTest::FileDragSource;
using FieldsTest::FindTitled;
using FieldsTest::MiddleOf;
using FieldsTest::MovePointer;
using FieldsTest::RunXdotool;
using FieldsTest::Sampler;
using TestSupport::RunMainLoopUntil;

const QString kCherryUID = QStringLiteral("5E1EC7AA-0000-4000-8000-000000000022");
const QString kBananaUID = QStringLiteral("5E1EC7AA-0000-4000-8000-000000000012");
const QString kAppleUID = QStringLiteral("5E1EC7AA-0000-4000-8000-000000000011");

QVariantMap RunMacro(const QString& uid, const QString& name)
{
    return {{QStringLiteral("UID"), uid},
            {QStringLiteral("Name"), name},
            {QStringLiteral("Actions"), QVariantList()},
            {QStringLiteral("Triggers"), QVariantList()}};
}

QString WriteMacroFile()
{
    const QVariantMap group{{QStringLiteral("UID"), QStringLiteral("5E1EC7AA-0000-4000-8000-000000000001")},
                            {QStringLiteral("Name"), QStringLiteral("Fruit")},
                            {QStringLiteral("Macros"), QVariantList{RunMacro(kAppleUID, "Apple"),
                                                                    RunMacro(kBananaUID, "Banana"),
                                                                    RunMacro(kCherryUID, "Cherry")}}};
    const QString path = QDir::homePath() + QStringLiteral("/Run Macros.plist");
    const QVResult<QByteArray> data = PlistToData(QVariantMap{{QStringLiteral("MacroGroups"), QVariantList{group}}});
    if (!data || !TestSupport::WriteFile(path, *data))
        return QString();
    return path;
}

// Each child of `element` as a screen reader reads it: role, title, and the states and actions it
// is handed.
QStringList ReadChildren(const XAXUIElement& element)
{
    QStringList read;
    const std::optional<QVariantList> children = element.CopyAttributeValueAsArray(QStringLiteral("AXChildren"));
    for (const QVariant& value : children.value_or(QVariantList()))
    {
        if (!value.canConvert<Platform::AccessibleElement>())
            continue;
        const XAXUIElement child(value.value<Platform::AccessibleElement>());
        QStringList line{child.GetAttributeValueAsString(QStringLiteral("AXRole")),
                         u'"' + child.GetTitle(QString()).value_or(QString()) + u'"'};
        if (!child.GetIsEnabled(true))
            line << QStringLiteral("disabled");
        if (child.GetIsHidden(false))
            line << QStringLiteral("hidden");
        if (child.CopyAttributeValueAsBoolean(QStringLiteral("AXFocused")).value_or(false))
            line << QStringLiteral("focused");
        line << child.CopyActionNames().value_or(QStringList()).join(u',');
        read << line.join(u' ');
    }
    return read;
}

// `line` said once more than the `before` times counted earlier: each drop lights the pop-up anew.
::testing::AssertionResult WaitForOneMore(Sampler& sampler, const QString& line, qsizetype before, double seconds = 20)
{
    if (RunMainLoopUntil([&] { return sampler.Lines().count(line) > before; }, seconds))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no new line \"" << line.toStdString() << "\" in:\n"
                                         << sampler.Lines().join(u'\n').toStdString();
}

// Drags an array of one macro UID from a program of `toolkit` onto `popUp`, drops it and waits for
// the sampler to report the choice and the highlight going off again.
void DropMacro(const QString& display, Sampler& sampler, const XAXUIElement& popUp,
               TestSupport::AccessibleToolkit toolkit, const QString& uid)
{
    SCOPED_TRACE(toolkit == TestSupport::AccessibleToolkit::Gtk ? "from GTK" : "from Qt");
    const QString payload = QDir::homePath() + QStringLiteral("/Dragged UIDs.plist");
    const QVResult<QByteArray> uids = PlistToData(QVariantList{uid});
    ASSERT_TRUE(uids && TestSupport::WriteFile(payload, *uids));
    FileDragSource source(display, toolkit, payload, QStringLiteral("com.tollmere.quavrel.macrouidsarray"));
    const std::optional<QString> placed = source.WaitForLine(QStringLiteral("drag source at "));
    ASSERT_TRUE(placed) << source.Output().toStdString();
    const QStringList place = placed->split(u' ');
    ASSERT_EQ(place.size(), 7) << placed->toStdString();
    const QPoint grip(place[3].toInt() + place[5].toInt() / 2, place[4].toInt() + place[6].toInt() / 2);
    const std::optional<QPoint> target = MiddleOf(popUp);
    ASSERT_TRUE(target);
    ASSERT_EQ(MovePointer(display, grip), 0);
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("mousedown"), QStringLiteral("1")}), 0);
    ASSERT_EQ(MovePointer(display, grip + QPoint(20, 20)), 0);
    ASSERT_TRUE(source.WaitForLine(QStringLiteral("drag started"))) << source.Output().toStdString();
    const QString lit = QStringLiteral("highlight macroPopup 1");
    const QString unlit = QStringLiteral("highlight macroPopup 0");
    const qsizetype litBefore = sampler.Lines().count(lit);
    const qsizetype unlitBefore = sampler.Lines().count(unlit);
    ASSERT_EQ(MovePointer(display, *target), 0);
    if (!WaitForOneMore(sampler, lit, litBefore, 10))
    {
        // A source that starts its drag on the first motion past the distance speaks to the
        // window under the pointer on the next one.
        ASSERT_EQ(MovePointer(display, *target + QPoint(1, 0)), 0);
        ASSERT_TRUE(WaitForOneMore(sampler, lit, litBefore)) << "the pop-up did not light up for the dragged macro";
    }
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("mouseup"), QStringLiteral("1")}), 0);
    const std::optional<QString> ended = source.WaitForLine(QStringLiteral("drag ended "));
    ASSERT_TRUE(ended) << source.Output().toStdString();
    EXPECT_NE(*ended, QStringLiteral("drag ended 0")) << "the drop was refused";
    EXPECT_TRUE(sampler.WaitForLine(QStringLiteral("macro ") + uid));
    EXPECT_TRUE(WaitForOneMore(sampler, unlit, unlitBefore));
}

TEST(MacroWidgetsRun, APickedDroppedAndSteppedChoiceReachesThePane)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));
    const QString macros = WriteMacroFile();
    ASSERT_FALSE(macros.isEmpty());

    Sampler sampler;
    ASSERT_TRUE(sampler.Start(display, {QStringLiteral("--macro-widgets=") + macros}));
    const qint64 pid = sampler.ProcessIdentifier();
    const auto popUp = FindTitled(pid, QStringLiteral("macroPopup"));
    ASSERT_TRUE(popUp) << "the macro pop-up is not among the sampler's elements";
    // A pop-up menu is no child of its program's windows: a screen reader reaches it through the
    // focus moving into it.
    TestSupport::FocusWatch watch(pid);
    ASSERT_TRUE(watch.Listening());
    const std::vector<Platform::AccessibleElement>& focused = watch.Focused();

    // The menu opens with no item active: Down to the chosen item, past the separator to Select
    // by Name, to All Macros, whose search field takes the typing; then the first match.
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *popUp));
    const QString opened = QStringLiteral(
        "menu macroPopup (no macro group selected)|-|Select Macro by Name…|All Macros>|-|Macro Groups|Fruit>");
    ASSERT_TRUE(sampler.WaitForLine(opened)) << "the menu did not open with the model's groups";
    for (const char* key : {"Down", "Down", "Down", "Right"})
        ASSERT_EQ(RunXdotool(display, {QStringLiteral("key"), QString::fromLatin1(key)}), 0);
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                                   QStringLiteral("cher")}),
              0);
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("key"), QStringLiteral("Down")}), 0);
    // The screen reader hears the focus on the match and is handed the searched menu as it
    // shows: the field and the one match.
    std::optional<XAXUIElement> searched;
    size_t looked = 0;
    ASSERT_TRUE(RunMainLoopUntil([&] {
        for (; looked < focused.size() && !searched; ++looked)
        {
            const XAXUIElement item(focused[looked]);
            if (item.GetTitle(QString()) == QStringLiteral("Cherry"))
                if (const auto menu = item.CopyAttributeValueAsElement(QStringLiteral("AXParent")))
                    searched = XAXUIElement(*menu);
        }
        return searched.has_value();
    })) << "no focus on the match heard among " << focused.size();
    const QStringList expected{QStringLiteral("AXMenuItem \"\" AXPress"),
                               QStringLiteral("AXMenuItem \"Cherry\" focused AXPress")};
    QStringList read;
    EXPECT_TRUE(RunMainLoopUntil([&] { return (read = ReadChildren(*searched)) == expected; }))
        << read.join(u'\n').toStdString();
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("key"), QStringLiteral("Return")}), 0);
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("macro ") + kCherryUID));
    const auto chosen = FindTitled(pid, QStringLiteral("Cherry"));
    ASSERT_TRUE(chosen) << "the pop-up does not show the choice";

    // A macro UID dragged onto the pop-up from a Qt program, then one from a GTK program.
    DropMacro(display, sampler, *popUp, TestSupport::AccessibleToolkit::Qt, kBananaUID);
    EXPECT_TRUE(FindTitled(pid, QStringLiteral("Banana")));
    DropMacro(display, sampler, *popUp, TestSupport::AccessibleToolkit::Gtk, kAppleUID);
    EXPECT_TRUE(FindTitled(pid, QStringLiteral("Apple")));

    // The interval: 90 seconds; one click on the stepper's up arrow makes it 91.
    const auto field = FindTitled(pid, QStringLiteral("intervalField"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->GetAttributeValueAsString(QStringLiteral("AXValue")), QStringLiteral("90"));
    const auto up = FindTitled(pid, QStringLiteral("Increment"));
    ASSERT_TRUE(up) << "the stepper is not among the sampler's elements";
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *up));
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("interval 91")));
    EXPECT_TRUE(RunMainLoopUntil(
        [&] { return field->GetAttributeValueAsString(QStringLiteral("AXValue")) == QStringLiteral("91"); }))
        << field->GetAttributeValueAsString(QStringLiteral("AXValue")).toStdString();
}
} // namespace MacroWidgetsRunTest
