// The Prompt for User Input window built as the engine builds it: once with every kind of field,
// once with three buttons and no title, so both can be looked at as a user sees them; and the
// rules they show: rows are 32 points apart, the first starts 10 points below the prompt (the
// layout's row templates sit 25 points below the prompt's top, and rows move down by the
// prompt's height less 15), the colour well shows its colour, and three buttons share one width.
#include <gtest/gtest.h>

#include <QPointer>

#include "HIFramework/PFUIColorWell.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVControl.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "HIFramework/QVWrappingTextField.h"
#include "Prompts/QVPromptForUserInputController.h"
#include "ScreenRegistry.h"
#include "TestSupport.h"
#include "UITestSupport.h"

namespace
{
QVariantMap Field(const QString& name, const QString& defaultValue, const QString& type = QString())
{
    QVariantMap variable{{QStringLiteral("Variable"), name}, {QStringLiteral("Default"), defaultValue}};
    if (!type.isEmpty())
        variable.insert(QStringLiteral("Type"), type);
    return variable;
}

QVariantMap Button(const QString& title, bool cancel = false)
{
    QVariantMap button{{QStringLiteral("Button"), title}};
    if (cancel)
        button.insert(QStringLiteral("Cancel"), true);
    return button;
}

const QVariantList kEveryKind{
    Field(QStringLiteral("Full Name"), QStringLiteral("Ada Lovelace")),
    Field(QStringLiteral("Password"), QStringLiteral("secret")),
    Field(QStringLiteral("Subscribe"), QStringLiteral("1|0")),
    Field(QStringLiteral("Size"), QStringLiteral("Small|Medium|-|Large")),
    Field(QStringLiteral("Volume"), QStringLiteral("0,7,10,1"), QStringLiteral("Slider")),
    Field(QStringLiteral("Colour"), QStringLiteral("255,0,0"), QStringLiteral("Color")),
    Field(QStringLiteral("Birthday"), QStringLiteral("631152000"), QStringLiteral("Date")),
    Field(QStringLiteral("Alarm"), QStringLiteral("27000"), QStringLiteral("Time")),
};

struct PromptScreen
{
    std::unique_ptr<QWidget> window;
    QPointer<QVWrappingTextField> prompt;
    std::vector<QPointer<QVControl>> controls;
    std::vector<QPointer<QVButton>> buttons;
};

// The prompt's window as Show leaves it, taken from its controller.
PromptScreen BuildPromptScreen(const QVariantList& variables, const QVariantList& buttons,
                               const QString& title)
{
    PromptScreen screen;
    // Built in a macro's scope, as the action builds it.
    VariableInstanceInformation::StartFakeInstance(
        VariableInstanceInformation(QUuid::createUuid(), QUuid::createUuid()));
    QVPromptForUserInputController* controller = QVPromptForUserInputController::newPromptForUserInput();
    VariableInstanceInformation::FinishFakeInstance();
    if (!controller)
    {
        screen.window = std::make_unique<QWidget>();
        return screen;
    }
    controller->setTitle(title);
    controller->setPrompt(QStringLiteral("Please enter the details for these variables."));
    controller->setVariables(variables);
    controller->setButtons(buttons);
    controller->Show();
    screen.prompt = controller->promptView();
    for (int i = 0; i < variables.size(); ++i)
        screen.controls.emplace_back(controller->controlForVariable(i));
    for (const QPointer<QVButton>& button : controller->madeButtons())
        screen.buttons.emplace_back(button);
    QVWindow* window = controller->window();
    controller->setWindow(nullptr);
    qvr::removeWindowController(controller);
    screen.window.reset(window);
    return screen;
}

PromptScreen EveryKind()
{
    return BuildPromptScreen(kEveryKind,
                             {Button(QStringLiteral("OK")), Button(QStringLiteral("Cancel"), true)},
                             QStringLiteral("Your details"));
}

PromptScreen ThreeButtonsNoTitle()
{
    return BuildPromptScreen({Field(QStringLiteral("Name"), QString())},
                             {Button(QStringLiteral("Save/s")), Button(QStringLiteral("Don't Save/d"), true),
                              Button(QStringLiteral("Cancel/."), true)},
                             QString());
}

// The top edge of `view` in the window's pixels.
int TopInWindow(const QWidget* window, const QWidget* view)
{
    return view->mapTo(window, QPoint(0, 0)).y();
}
} // namespace

QV_REGISTER_SCREEN(PromptForUserInputEveryKind, "PromptForUserInput")
{
    return EveryKind().window;
}

QV_REGISTER_SCREEN(PromptForUserInputThreeButtons, "PromptForUserInputThreeButtonsNoTitle")
{
    return ThreeButtonsNoTitle().window;
}

TEST(PromptForUserInputScreens, RowsAre32PointsApartStartingBelowThePrompt)
{
    const PromptScreen screen = EveryKind();
    ASSERT_TRUE(screen.prompt);
    ASSERT_EQ(screen.controls.size(), size_t(kEveryKind.size()));
    screen.window->show();
    const QWidget* window = screen.window.get();
    const int promptBottom = TopInWindow(window, screen.prompt) + screen.prompt->height();
    // The first row's top: the template's (25 below the prompt's top) moved down by the
    // prompt's height less 15. Controls of other heights are centred on the same row.
    const QVControl* first = screen.controls[0];
    ASSERT_TRUE(first);
    EXPECT_EQ(TopInWindow(window, first), promptBottom + 10);
    for (size_t i = 1; i < screen.controls.size(); ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_TRUE(screen.controls[i]);
        const int centre = TopInWindow(window, screen.controls[i]) + screen.controls[i]->height() / 2;
        const int previous =
            TopInWindow(window, screen.controls[i - 1]) + screen.controls[i - 1]->height() / 2;
        EXPECT_EQ(centre - previous, 32);
    }
    // The colour well shows the colour of its default.
    const auto* well = qobject_cast<const PFUIColorWell*>(screen.controls[5].data());
    ASSERT_TRUE(well);
    const QImage image = screen.window->grab().toImage();
    EXPECT_EQ(TestSupport::PixelAt(image, window, well, well->bounds().center()), QColor(255, 0, 0));
}

TEST(PromptForUserInputScreens, ThreeButtonsShareOneWidthAndTheTitleLineIsGone)
{
    const PromptScreen screen = ThreeButtonsNoTitle();
    ASSERT_EQ(screen.buttons.size(), 3u);
    screen.window->show();
    const QWidget* window = screen.window.get();
    const QImage image = screen.window->grab().toImage();
    EXPECT_GE(image.height(), 120);
    for (size_t i = 1; i < screen.buttons.size(); ++i)
    {
        EXPECT_EQ(screen.buttons[i]->width(), screen.buttons[0]->width());
        EXPECT_LT(screen.buttons[i]->mapTo(window, QPoint(0, 0)).x(),
                  screen.buttons[i - 1]->mapTo(window, QPoint(0, 0)).x());
    }
    EXPECT_EQ(screen.buttons[1]->title(), QStringLiteral("Don't Save"));
    // The prompt took the title's place, 20 points from the top.
    ASSERT_TRUE(screen.prompt);
    EXPECT_EQ(TopInWindow(window, screen.prompt), 20);
}
