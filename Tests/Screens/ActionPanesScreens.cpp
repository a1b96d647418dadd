// The action panes built from their layouts over fixture actions: Set Action Delay with a
// calculation, Set Next Engine Window moving and resizing, the text action panes, the keychain,
// Set Variable to Text and to Calculation,
// Use Variable and clipboard panes; the screen area sub-editor in one kind of each set of fields,
// and the image source sub-editor in each of its kinds.
#include <memory>

#include "../ActionEditors/ActionPaneTest.h"
#include "ActionEditors/Shared/ActionImageSourceController.h"
#include "ActionEditors/Shared/ScreenAreaController.h"
#include "ScreenRegistry.h"

namespace
{
// Keeps the pane and the action it edits as long as the window shows them.
class ActionPaneScreenKeeper : public QObject
{
public:
    std::unique_ptr<ActionPaneTestOwner> owner;
    std::unique_ptr<ActionEditorPane> pane;
};

std::unique_ptr<QWidget> ActionPaneScreen(const QString& fixture, const QString& title)
{
    auto keeper = std::make_unique<ActionPaneScreenKeeper>();
    keeper->owner = std::make_unique<ActionPaneTestOwner>(ActionPaneFixture(fixture));
    ActionPaneUnderTest built = BuildActionPane(*keeper->owner);
    if (!built.pane)
        return nullptr;
    built.window->setWindowTitle(title);
    keeper->pane = std::move(built.pane);
    keeper.release()->setParent(built.window.get());
    return std::move(built.window);
}
} // namespace

QV_REGISTER_SCREEN(ActionPaneSetActionDelay, "ActionPaneSetActionDelay")
{
    return ActionPaneScreen(QStringLiteral("ASetActionDelay"), QStringLiteral("Set Action Delay"));
}

QV_REGISTER_SCREEN(ActionPaneSetNextEngineWindow, "ActionPaneSetNextEngineWindow")
{
    return ActionPaneScreen(QStringLiteral("ASetNextEngineWindow"), QStringLiteral("Set Next Engine Window"));
}

// The text action panes, each over its fixture.
static const bool kTextActionPaneScreensRegistered = [] {
    const std::pair<const char*, const char*> panes[] = {
        {"AInsertText", "Insert Text"},
        {"ASearchReplace", "Search and Replace"},
        {"AApplyTextFactory", "Apply Text Factory"},
        {"APasteByName", "Paste by Name"},
        {"ASearchRegEx", "Search using Regular Expression"},
        {"ASubstring", "Substring"},
        {"AFilter", "Filter"},
    };
    for (const auto& [fixture, title] : panes)
        Screens::Register(u"ActionPane"_qs + QString::fromLatin1(fixture).mid(1), [fixture, title] {
            return ActionPaneScreen(QString::fromLatin1(fixture), QString::fromLatin1(title));
        });
    return true;
}();

QV_REGISTER_SCREEN(ActionPaneSetKeychainPasswordToText, "ActionPaneSetKeychainPasswordToText")
{
    return ActionPaneScreen(QStringLiteral("ASetKeychainPasswordToText"),
                            QStringLiteral("Set Keychain Password to Text"));
}

QV_REGISTER_SCREEN(ActionPaneSetVariableToKeychainPassword, "ActionPaneSetVariableToKeychainPassword")
{
    return ActionPaneScreen(QStringLiteral("ASetVariableToKeychainPassword"),
                            QStringLiteral("Set Variable to Keychain Password"));
}

QV_REGISTER_SCREEN(ActionPaneUseVariable, "ActionPaneUseVariable")
{
    return ActionPaneScreen(QStringLiteral("AUseVariable"), QStringLiteral("Use Variable"));
}

QV_REGISTER_SCREEN(ActionPaneSetVariableToText, "ActionPaneSetVariableToText")
{
    return ActionPaneScreen(QStringLiteral("ASetVariableToText"), QStringLiteral("Set Variable to Text"));
}

QV_REGISTER_SCREEN(ActionPaneSetVariableToCalculation, "ActionPaneSetVariableToCalculation")
{
    return ActionPaneScreen(QStringLiteral("ASetVariableToCalculation"), QStringLiteral("Set Variable to Calculation"));
}

QV_REGISTER_SCREEN(ActionPaneCopyClipboard, "ActionPaneCopyClipboard")
{
    return ActionPaneScreen(QStringLiteral("ACopyClipboard"), QStringLiteral("Copy Clipboard"));
}

QV_REGISTER_SCREEN(ActionPaneDeletePastClipboard, "ActionPaneDeletePastClipboard")
{
    return ActionPaneScreen(QStringLiteral("ADeletePastClipboard"), QStringLiteral("Delete Past Clipboard"));
}

QV_REGISTER_SCREEN(ActionPaneSetClipboardToImage, "ActionPaneSetClipboardToImage")
{
    return ActionPaneScreen(QStringLiteral("ASetClipboardToImage"), QStringLiteral("Set Clipboard to Image"));
}

QV_REGISTER_SCREEN(ActionPaneSetClipboardToFileReference, "ActionPaneSetClipboardToFileReference")
{
    return ActionPaneScreen(QStringLiteral("ASetClipboardToFileReference"),
                            QStringLiteral("Set Clipboard to File Reference"));
}

namespace
{
class ScreenAreaScreenWindow : public QVWindow, public ScreenAreaControllerProtocol
{
public:
    using QVWindow::QVWindow;
    void screenAreaControllerSetScreenArea(ScreenAreaController*, const HScreenArea&) override {}
    std::vector<std::unique_ptr<ScreenAreaController>> editors;
};
} // namespace

// A sub-editor of one kind in a window of its own: a kind without the rectangle slides the
// rectangle's fields away, and the window with them.
std::unique_ptr<QWidget> ScreenAreaScreen(ScreenAreaType kind)
{
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    ActionEditorRegistry::InstallActionEditors();
    auto window = std::make_unique<ScreenAreaScreenWindow>(QRectF(100, 100, 560, 60));
    window->setWindowTitle(QStringLiteral("Screen Area"));
    HScreenArea area;
    area.SetType(kind);
    area.SetWindowName(QStringLiteral("Notes"));
    if (auto editor = ScreenAreaController::Setup(window.get(), window->contentView(), area))
        window->editors.push_back(std::move(editor));
    return window;
}

// One kind of each set of fields: none, an index, a window name, a window index, a rectangle.
QV_REGISTER_SCREEN(ScreenAreaScreenAll, "ScreenAreaScreenAll")
{
    return ScreenAreaScreen(ScreenAreaType::ScreenAll);
}
QV_REGISTER_SCREEN(ScreenAreaScreenIndex, "ScreenAreaScreenIndex")
{
    return ScreenAreaScreen(ScreenAreaType::ScreenIndex);
}
QV_REGISTER_SCREEN(ScreenAreaWindowName, "ScreenAreaWindowName")
{
    return ScreenAreaScreen(ScreenAreaType::WindowName);
}
QV_REGISTER_SCREEN(ScreenAreaWindowIndex, "ScreenAreaWindowIndex")
{
    return ScreenAreaScreen(ScreenAreaType::WindowIndex);
}
QV_REGISTER_SCREEN(ScreenAreaArea, "ScreenAreaArea")
{
    return ScreenAreaScreen(ScreenAreaType::Area);
}

namespace
{
class ImageSourceScreenWindow : public QVWindow, public ActionImageSourceProtocol
{
public:
    using QVWindow::QVWindow;
    void actionImageSourceControllerSetSource(ActionImageSourceController*, const ActionImageSource&) override
    {
    }
    std::unique_ptr<ActionImageSourceController> editor;
};

// A sub-editor of one kind, with a value in every control so that switching shows them.
std::unique_ptr<QWidget> ImageSourceScreen(ActionImageSourceType kind)
{
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    ActionEditorRegistry::InstallActionEditors();
    auto window = std::make_unique<ImageSourceScreenWindow>(QRectF(100, 300, 560, 10));
    window->setWindowTitle(QStringLiteral("Image Source"));
    ActionImageSource source;
    source.SetType(kind);
    source.SetPath(QStringLiteral("~/Pictures/Logo.png"));
    QImage picture(48, 48, QImage::Format_ARGB32);
    picture.fill(QColor(40, 120, 220));
    source.SetImage(QVImage::FromQImage(picture));
    HScreenArea area;
    area.SetType(ScreenAreaType::Area);
    area.SetArea(QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("300"), QStringLiteral("200"));
    source.SetScreenArea(area);
    window->editor = ActionImageSourceController::Setup(window.get(), window->contentView(), source);
    return window;
}
} // namespace

QV_REGISTER_SCREEN(ImageSourcePastedImage, "ImageSourcePastedImage")
{
    return ImageSourceScreen(ActionImageSourceType::Image);
}
QV_REGISTER_SCREEN(ImageSourceIcon, "ImageSourceIcon")
{
    return ImageSourceScreen(ActionImageSourceType::Icon);
}
QV_REGISTER_SCREEN(ImageSourceSystemClipboard, "ImageSourceSystemClipboard")
{
    return ImageSourceScreen(ActionImageSourceType::SystemClipboard);
}
QV_REGISTER_SCREEN(ImageSourceTriggerClipboard, "ImageSourceTriggerClipboard")
{
    return ImageSourceScreen(ActionImageSourceType::TriggerClipboard);
}
QV_REGISTER_SCREEN(ImageSourceNamedClipboard, "ImageSourceNamedClipboard")
{
    return ImageSourceScreen(ActionImageSourceType::NamedClipboard);
}
QV_REGISTER_SCREEN(ImageSourceFile, "ImageSourceFile")
{
    return ImageSourceScreen(ActionImageSourceType::File);
}
QV_REGISTER_SCREEN(ImageSourceScreenArea, "ImageSourceScreenArea")
{
    return ImageSourceScreen(ActionImageSourceType::Screen);
}
