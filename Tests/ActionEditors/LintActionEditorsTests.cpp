// The pane layout conventions: every action pane layout of the editor keeps them with nothing
// silenced, and small panes built in code show which departures are reported, and how.
#include <gtest/gtest.h>

#include <memory>

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Shared/LintActionEditors.h"
#include "EditorFields/ActionOnChangeTextView.h"
#include "EditorFields/EditorFieldClasses.h"
#include "EditorFields/InlinePopUpButton.h"
#include "EditorKit/PaneLayoutCheck.h"
#include "HIFramework/FlippedView.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVStepper.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/ScrollContainerWithFocusRing.h"

namespace
{
// A control of a pane built in code, its frame y downwards in the pane.
struct Control
{
    enum Type
    {
        Label,
        Field,
        Inline,
        Bordered,
        Stepper,
        InlineWithImage,
        // A scroll container holding a text field, then one holding a scroll view 10 points
        // narrower whose document is no text view, then a sound one.
        ContainerOfField,
        ContainerOfNarrowScroll,
        ContainerOfTextView,
    } type;
    QRectF frame;
    const char* text = "text";
};

QStringList Departures(const std::vector<Control>& controls, double height = 68)
{
    FlippedView pane;
    pane.setGeometry(0, 0, 600, int(height));
    for (const Control& control : controls)
    {
        QVView* view = nullptr;
        switch (control.type)
        {
        case Control::Label:
        case Control::Field:
        {
            auto* field = new QVTextField;
            field->setEditable(control.type == Control::Field);
            field->setStringValue(QString::fromLatin1(control.text));
            view = field;
            break;
        }
        case Control::Inline:
            view = new InlinePopUpButton;
            break;
        case Control::Bordered:
            view = new QVPopUpButton;
            break;
        case Control::Stepper:
            view = new QVStepper;
            break;
        case Control::InlineWithImage:
        {
            auto* popUp = new InlinePopUpButton;
            QImage image(8, 8, QImage::Format_ARGB32);
            image.fill(Qt::black);
            popUp->setImage(QVImage::FromQImage(image));
            view = popUp;
            break;
        }
        case Control::ContainerOfField:
        case Control::ContainerOfNarrowScroll:
        case Control::ContainerOfTextView:
        {
            auto* container = new ScrollContainerWithFocusRing(QRectF(QPointF(), control.frame.size()));
            if (control.type == Control::ContainerOfField)
                container->addSubview(new QVTextField(QRectF(QPointF(), control.frame.size())));
            else
            {
                const double narrower = control.type == Control::ContainerOfNarrowScroll ? 10 : 0;
                auto* scroll =
                    new QVScrollView(QRectF(0, 0, control.frame.width() - narrower, control.frame.height()));
                container->addSubview(scroll);
                if (control.type == Control::ContainerOfTextView)
                    scroll->setDocumentView(
                        new ActionOnChangeTextView(QRectF(QPointF(), control.frame.size())));
                else
                    scroll->setDocumentView(new QVView(QRectF(QPointF(), control.frame.size())));
            }
            view = container;
            break;
        }
        }
        view->setParent(&pane);
        view->setGeometry(control.frame.toRect());
    }
    QStringList found;
    PaneLayoutCheck::Check(&pane, [&](const PaneLayoutCheck::Departure& departure) {
        found << QStringLiteral("%1 %2").arg(QString::fromLatin1(departure.view->metaObject()->className()),
                                            departure.message);
    });
    return found;
}
} // namespace

TEST(LintActionEditors, EveryActionPaneLayoutKeepsTheConventions)
{
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    ActionEditorRegistry::InstallActionEditors();
    const LintActionEditors::Result result = LintActionEditors::Lint({});
    EXPECT_EQ(result.errorCount, 0) << result.lines.join(u'\n').toStdString();
    EXPECT_EQ(result.lines.last(), u"LintActionEditors found 0 errors"_qs);
}

TEST(LintActionEditors, DeparturesOfSmallPanes)
{
    const struct
    {
        const char* what;
        std::vector<Control> controls;
        double height;
        QStringList expected;
    } cases[] = {
        {"a first line at its distances",
         {{Control::Label, {17, 34, 60, 17}},
          {Control::Inline, {80, 35, 100, 17}},
          {Control::Field, {190, 31, 80, 22}}},
         68,
         {}},
        // The second top value is named first, then the top distance, then the measure.
        {"a stepper two points low",
         {{Control::Stepper, {100, 30, 15, 27}}},
         69,
         {u"QVStepper CheckTops failed not 30 (28) [30]"_qs}},
        {"a label two points right",
         {{Control::Label, {19, 34, 60, 17}}},
         65,
         {u"QVTextField CheckLefts failed not 19 (17) for label"_qs}},
        {"a bordered pop-up first on its line",
         {{Control::Bordered, {20, 31, 100, 26}}},
         69,
         {u"QVPopUpButton PopUpButton is not InlinePopUpButton"_qs,
          u"QVPopUpButton CheckLefts failed not 99 for bordered popup"_qs}},
        {"a label and a field one point apart",
         {{Control::Label, {17, 35, 60, 17}}, {Control::Field, {80, 33, 80, 22}}},
         70,
         {u"QVTextField CheckTops failed not 34 [35]"_qs, u"QVTextField CheckTops failed not 31 [33]"_qs,
          u"QVTextField inconsistent allignment -1"_qs, u"QVTextField inconsistent allignment 1"_qs}},
        // The lowest control then keeps its margin above the result field's line.
        {"a result field at the bottom",
         {{Control::Field, {20, 31, 80, 22}}, {Control::Label, {17, 61, 566, 17}, ""}},
         90,
         {}},
        {"a result field too narrow",
         {{Control::Field, {20, 31, 80, 22}}, {Control::Label, {17, 61, 560, 17}, ""}},
         90,
         {u"QVTextField FindDisplayView failed width diff not 34 (is 40) for display view"_qs}},
        {"an inline pop-up with an image of its own",
         {{Control::InlineWithImage, {15, 35, 100, 17}}},
         65,
         {u"InlinePopUpButton InlinePopUpButton has image"_qs}},
        {"a scroll container around a field",
         {{Control::ContainerOfField, {20, 31, 300, 22}}},
         68,
         {u"ScrollContainerWithFocusRing ScrollContainerWithFocusRing does not contain a single NSScrollView"_qs}},
        {"a scroll container around a narrower scroll view of no text",
         {{Control::ContainerOfNarrowScroll, {20, 31, 300, 22}}},
         68,
         {u"ScrollContainerWithFocusRing ScrollContainerWithFocusRing frame != NSScrollView frame "
          "(300.000000,22.000000 != 290.000000,22.000000)"_qs,
          u"ScrollContainerWithFocusRing ScrollContainerWithFocusRing NSClipView does not contain a single "
          "ActionOnChangeTextView"_qs}},
        {"a scroll container around a text view",
         {{Control::ContainerOfTextView, {20, 31, 300, 22}}},
         68,
         {}},
        {"too much room below",
         {{Control::Field, {20, 31, 80, 22}}},
         72,
         {u"QVTextField CheckBottoms failed not 15 (by 4)"_qs}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Departures(c.controls, c.height).join(u'\n').toStdString(), c.expected.join(u'\n').toStdString());
    }
}

// A pane whose one pop-up sits a point low.
class LintTestPane : public ActionEditorPane
{
    Q_OBJECT
public:
    std::optional<QString> detailNibName() const override { return QStringLiteral("ALintTestPane"); }
};

TEST(LintActionEditors, SilencedDeparturesAreNeitherLoggedNorCounted)
{
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    ActionEditorRegistry::InstallActionEditors();
    QVLayoutLoader::RegisterOwnerClass(LintTestPane::staticMetaObject, [] { return new LintTestPane; });
    ActionEditorRegistry::Register(u"LintTestPane"_qs, [] { return std::make_unique<LintTestPane>(); });
    const QString key = u"ALintTestPane.json:CheckTops failed not 35 [34]:InlinePopUpButton:{{15, 34}, {100, 17}}"_qs;

    const LintActionEditors::Result reported = LintActionEditors::Lint({});
    EXPECT_EQ(reported.errorCount, 1);
    EXPECT_TRUE(reported.lines.contains(
        u"ALintTestPane.json: CheckTops failed not 35 [34] rect {{15, 34}, {100, 17}} - One - InlinePopUpButton inline"_qs))
        << reported.lines.join(u'\n').toStdString();
    EXPECT_TRUE(reported.lines.contains(u"Silence with "_qs + key));

    // A silence that matches nothing is reported as excess.
    const QString unused = u"ASetActionDelay.json:CheckTops failed not 35 [36]:InlinePopUpButton:{{15, 36}, {60, 17}}"_qs;
    const LintActionEditors::Result silenced = LintActionEditors::Lint({key, unused});
    EXPECT_EQ(silenced.errorCount, 0);
    EXPECT_FALSE(silenced.lines.join(u'\n').contains(u"ALintTestPane.json: "_qs));
    EXPECT_TRUE(silenced.lines.contains(u"LintActionEditors: Excess silence: "_qs + unused));
    EXPECT_FALSE(silenced.lines.contains(u"LintActionEditors: Excess silence: "_qs + key));
    ActionEditorRegistry::Unregister(u"LintTestPane"_qs);
}

#include "LintActionEditorsTests.moc"
