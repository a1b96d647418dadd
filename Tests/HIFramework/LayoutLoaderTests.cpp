// Layout files build windows for their owners: classes from the registry, outlets, actions,
// awakeFromNib; the cache by name; and the lint over every compiled-in layout.
#include <gtest/gtest.h>

#include <QPushButton>

#include "HIFramework/QVButton.h"
#include "HIFramework/QVColorWell.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVTextView.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowController.h"
#include "LogTestSupport.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"

// Anonymous, tests included: layouts name these classes by their meta-object names, which a
// named namespace would prefix.
namespace
{
QStringList gAwakened;

class AwakeProbe : public QVView
{
    Q_OBJECT
public:
    using QVView::QVView;
    Q_INVOKABLE void awakeFromNib() { gAwakened << objectName(); }
};

class ProbeOwner : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* nameField MEMBER nameField)
    Q_PROPERTY(AwakeProbe* box MEMBER box)
public:
    QVTextField* nameField = nullptr;
    AwakeProbe* box = nullptr;
    int saves = 0;
    Q_INVOKABLE void awakeFromNib() { gAwakened << QStringLiteral("owner"); }
    Q_INVOKABLE void save(QObject*) { ++saves; }
};

const char* kProbeLayout = R"({
  "owner": "ProbeOwner",
  "objects": [
    { "class": "AwakeProbe", "id": "box", "frame": [0, 0, 200, 100],
      "subviews": [
        { "class": "AwakeProbe", "id": "inner", "frame": [5, 10, 40, 20], "autoresizingMask": 8,
          "subviews": [ { "class": "AwakeProbe", "id": "deepest", "frame": [1, 2, 3, 4] } ] },
        { "class": "QVTextField", "id": "nameField", "frame": [50, 60, 100, 24], "stringValue": "Ann" },
        { "class": "QVButton", "id": "saveButton", "frame": [120, 10, 70, 28], "title": "Save",
          "action": "save:" }
      ] }
  ],
  "outlets": { "nameField": "nameField", "box": "box" }
})";

class LayoutLoader : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        QVLayoutLoader::RegisterClass<AwakeProbe>();
        QVLayoutLoader::RegisterOwnerClass(ProbeOwner::staticMetaObject, [] { return new ProbeOwner; });
    }
    void SetUp() override { gAwakened.clear(); }
};

QRect QtGeometryInWindow(const QWidget* widget, const QWidget* window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

TEST_F(LayoutLoader, ObjectsAreBuiltConnectedAndWokenParentsFirstThenTheOwner)
{
    const auto layout = QVLayoutLoader::Parse(kProbeLayout, QStringLiteral("Probe"));
    ASSERT_TRUE(layout) << layout.error().toStdString();
    auto owner = std::make_unique<ProbeOwner>();
    const auto built = QVLayoutLoader::Instantiate(**layout, owner.get());
    ASSERT_TRUE(built) << built.error().toStdString();

    EXPECT_EQ(gAwakened, (QStringList{"box", "inner", "deepest", "owner"}));
    ASSERT_TRUE(owner->nameField);
    ASSERT_EQ(owner->box, built->objectsById.value("box"));
    EXPECT_EQ(owner->nameField->stringValue(), QStringLiteral("Ann"));
    auto* inner = qobject_cast<QVView*>(built->objectsById.value("inner"));
    EXPECT_EQ(inner->frame(), QRectF(5, 10, 40, 20));
    EXPECT_EQ(inner->autoresizingMask(), uint32_t(QVView::MinYMargin));
    EXPECT_EQ(inner->superview(), owner->box);

    auto* save = qobject_cast<QVButton*>(built->objectsById.value("saveButton"));
    ASSERT_TRUE(save);
    EXPECT_EQ(save->target(), owner.get());
    save->button()->click();
    EXPECT_EQ(owner->saves, 1);

    // The parentless top-level view goes with its owner.
    QPointer<QObject> box(owner->box);
    owner.reset();
    EXPECT_TRUE(box.isNull());
}

TEST_F(LayoutLoader, AnAccessibilityTitleNamesTheWidgetThatTakesTheFocus)
{
    // A check box whose type remakes its button after the name, a field, a field that only tells
    // (a label), and a group that holds nothing focusable.
    const auto layout = QVLayoutLoader::Parse(R"({
      "owner": "ProbeOwner",
      "objects": [ { "class": "AwakeProbe", "id": "box", "frame": [0, 0, 300, 100], "subviews": [
        { "class": "QVButton", "id": "check", "frame": [0, 0, 100, 20], "accessibleName": "Enable macro",
          "title": "Triggered by:", "buttonType": 3 },
        { "class": "QVTextField", "id": "field", "frame": [0, 30, 100, 20], "accessibleName": "Macro name" },
        { "class": "QVTextField", "id": "line", "frame": [0, 60, 100, 20], "accessibleName": "Status",
          "editable": false, "selectable": false, "stringValue": "2 of 5 selected" },
        { "class": "AwakeProbe", "id": "group", "frame": [150, 0, 100, 100], "accessibleName": "Options" }
      ] } ]
    })",
                                              QStringLiteral("Names"));
    ASSERT_TRUE(layout) << layout.error().toStdString();
    ProbeOwner owner;
    const auto built = QVLayoutLoader::Instantiate(**layout, &owner);
    ASSERT_TRUE(built) << built.error().toStdString();
    auto* check = qobject_cast<QVButton*>(built->objectsById.value("check"));
    auto* field = qobject_cast<QVTextField*>(built->objectsById.value("field"));
    auto* line = qobject_cast<QVTextField*>(built->objectsById.value("line"));
    auto* group = qobject_cast<QVView*>(built->objectsById.value("group"));
    ASSERT_TRUE(check && field && line && group);
    const struct
    {
        const char* name;
        QWidget* named;
        QWidget* holder;
    } cases[] = {
        {"Enable macro", check->button(), check},
        {"Macro name", field->lineEdit(), field},
        // A label takes no focus: the field holds its name around its text.
        {"Status", line, nullptr},
        {"Options", group, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.named->accessibleName(), QString::fromUtf8(c.name));
        if (c.holder)
        {
            EXPECT_TRUE(c.holder->accessibleName().isEmpty()) << "a reader would hear the name twice";
        }
        EXPECT_EQ(qvr::accessibilityTitle(c.holder ? c.holder : c.named), QString::fromUtf8(c.name));
    }
    // The field's name goes with its editor when it wraps as a paragraph.
    field->setWrapsAsParagraph(true);
    EXPECT_EQ(qvr::accessibilityTitle(field), QStringLiteral("Macro name"));
    EXPECT_TRUE(line->isLabel());
    EXPECT_FALSE(line->focusPolicy() & Qt::TabFocus);
}

TEST_F(LayoutLoader, BrokenLayoutsAreRefusedNamingTheFileAndTheObject)
{
    struct Case
    {
        const char* name;
        const char* json;
        const char* error;
    } cases[] = {
        {"not JSON", "{", "Bad.json: (layout): not a JSON object"},
        {"no owner", R"({"objects": [{"class": "QVView", "id": "a"}]})", "Bad.json: (layout): no owner class"},
        {"duplicate id",
         R"({"owner": "ProbeOwner", "objects": [{"class": "QVView", "id": "a", "subviews": [{"class": "QVView", "id": "a"}]}]})",
         "Bad.json: a: the id is used twice"},
        {"bad frame", R"({"owner": "ProbeOwner", "objects": [{"class": "QVView", "id": "a", "frame": [1, 2, 3]}]})",
         "Bad.json: a: the frame is not four numbers"},
        {"outlet to nothing", R"({"owner": "ProbeOwner", "objects": [{"class": "QVView", "id": "a"}], "outlets": {"box": "zz"}})",
         "Bad.json: zz: outlet box names no object"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto layout = QVLayoutLoader::Parse(c.json, QStringLiteral("Bad"));
        ASSERT_FALSE(layout);
        EXPECT_TRUE(layout.error().startsWith(QString::fromUtf8(c.error))) << layout.error().toStdString();
    }

    struct BuildCase
    {
        const char* name;
        const char* json;
        const char* error;
    } buildCases[] = {
        {"unknown class", R"({"owner": "ProbeOwner", "objects": [{"class": "NoSuchView", "id": "a"}]})",
         "Bad.json: a: unknown class NoSuchView"},
        {"outlet of another class",
         R"({"owner": "ProbeOwner", "objects": [{"class": "QVView", "id": "a"}], "outlets": {"nameField": "a"}})",
         "Bad.json: a: cannot connect outlet nameField"},
        {"unknown property", R"({"owner": "ProbeOwner", "objects": [{"class": "QVView", "id": "a", "colour": 1}]})",
         "Bad.json: a: cannot set colour"},
    };
    for (const BuildCase& c : buildCases)
    {
        SCOPED_TRACE(c.name);
        const auto layout = QVLayoutLoader::Parse(c.json, QStringLiteral("Bad"));
        ASSERT_TRUE(layout) << layout.error().toStdString();
        ProbeOwner owner;
        const auto built = QVLayoutLoader::Instantiate(**layout, &owner);
        ASSERT_FALSE(built);
        EXPECT_EQ(built.error(), QString::fromUtf8(c.error));
        EXPECT_EQ(owner.nameField, nullptr);
    }
}

TEST_F(LayoutLoader, TheSampleLayoutShowsAWindowWhoseScreenshotMatchesItsFrames)
{
    auto* controller = new QVWindowController;
    ASSERT_TRUE(qvr::qvr_cachedNibNamed(QStringLiteral("SampleControls"), controller));
    std::unique_ptr<QVWindowController> owned(controller);
    QVWindow* window = controller->window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->frame(), QRectF(200, 300, 360, 200));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Sample Controls"));

    const QHash<QString, QRectF> frames{
        {"nameField", {20, 156, 220, 24}},  {"enabledSwitch", {20, 120, 160, 22}}, {"widthChoice", {20, 82, 160, 26}},
        {"colorWell", {200, 82, 48, 28}},   {"imageView", {280, 120, 60, 60}},     {"notes", {20, 16, 220, 52}},
        {"closeButton", {260, 16, 80, 28}},
    };
    for (auto it = frames.begin(); it != frames.end(); ++it)
    {
        SCOPED_TRACE(it.key().toStdString());
        auto* view = window->findChild<QVView*>(it.key());
        ASSERT_TRUE(view);
        EXPECT_EQ(view->frame(), it.value());
        // Bottom-up in a 200-point-high window.
        const QRectF f = it.value();
        EXPECT_EQ(QtGeometryInWindow(view, window), QRect(int(f.x()), int(200 - f.y() - f.height()), int(f.width()), int(f.height())));
    }
    EXPECT_EQ(window->findChild<QVButton*>("enabledSwitch")->state(), 1);
    EXPECT_EQ(window->findChild<QVPopUpButton*>("widthChoice")->titleOfSelectedItem(), QStringLiteral("Normal"));
    EXPECT_EQ(window->findChild<QVTextView*>("notes")->string(), QStringLiteral("Notes"));
    EXPECT_EQ(window->findChild<QVTextField*>("nameField")->placeholderString(), QStringLiteral("Name"));

    ASSERT_TRUE(TestSupport::ActivateForTest(window));
    const QImage screenshot = window->grab().toImage();
    auto* well = window->findChild<QVColorWell*>("colorWell");
    const QColor expected = NamedColors::colorWithName(QStringLiteral("Text Error"))->Resolve();
    EXPECT_EQ(well->color(), expected);
    EXPECT_EQ(TestSupport::PixelAt(screenshot, window, well, QPointF(24, 14)).rgb(), expected.rgb());
    EXPECT_NE(TestSupport::PixelAt(screenshot, window, well, QPointF(24, 40)).rgb(), expected.rgb());

    // The close button's action travels the responder chain to the window.
    window->findChild<QVButton*>("closeButton")->button()->click();
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return !window->isVisible(); }, 5));

    // The window belongs to its controller alone: handed over, it outlives it.
    QPointer<QVWindow> handedOver(window);
    controller->setWindow(nullptr);
    owned.reset();
    ASSERT_FALSE(handedOver.isNull());
    delete handedOver.data();
}

TEST_F(LayoutLoader, ALayoutThatCannotBeLoadedIsLoggedAndLookedForAgain)
{
    ScopedLogPreferences logging({});
    // Two owners, so that the log does not fold the second line into "repeated".
    QVWindowController first, second;
    EXPECT_FALSE(qvr::qvr_cachedNibNamed(QStringLiteral("NoSuchLayout"), &first));
    EXPECT_FALSE(qvr::qvr_cachedNibNamed(QStringLiteral("NoSuchLayout"), &second));
    EXPECT_FALSE(qvr::qvr_cachedNibNamed(QStringLiteral("../Layouts/SampleControls"), &first));
    const QString prefix = QStringLiteral("Could not load nib named “NoSuchLayout” for owner <QVWindowController: 0x");
    EXPECT_EQ(TestSupport::LogLines().filter(prefix).size(), 2) << TestSupport::LogLines().join('\n').toStdString();
    EXPECT_EQ(first.window(), nullptr);
}

TEST_F(LayoutLoader, TheLintPassesEveryLayoutAndCatchesAPlantedUnknownSelector)
{
    const QStringList names = QVLayoutLoader::LayoutNames();
    ASSERT_TRUE(names.contains(QStringLiteral("SampleControls")));
    for (const QString& name : names)
    {
        SCOPED_TRACE(name.toStdString());
        QFile file(QStringLiteral(":/Layouts/%1.json").arg(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QVLayoutLoader::Lint(name, file.readAll()).join('\n').toStdString(), "");
    }

    EXPECT_EQ(QVLayoutLoader::Lint(QStringLiteral("Probe"), kProbeLayout), QStringList());
    QByteArray planted(kProbeLayout);
    planted.replace("\"save:\"", "\"saveAll:\"");
    EXPECT_EQ(QVLayoutLoader::Lint(QStringLiteral("Probe"), planted),
              QStringList{QStringLiteral("Probe.json: saveButton: ProbeOwner does not answer saveAll:")});
    QByteArray unknown(kProbeLayout);
    unknown.replace("\"QVTextField\"", "\"QVTextFeld\"");
    unknown.replace("\"box\": \"box\"", "\"boxes\": \"box\"");
    EXPECT_EQ(QVLayoutLoader::Lint(QStringLiteral("Probe"), unknown),
              (QStringList{QStringLiteral("Probe.json: nameField: unknown class QVTextFeld"),
                           QStringLiteral("Probe.json: box: ProbeOwner has no outlet boxes")}));
}

} // namespace

#include "LayoutLoaderTests.moc"
