// The text source chooser in every kind of each role, and the error colour of an
// environment-variable name that no shell would take.
#include <memory>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Shared/ActionTextSourceController.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "ScreenRegistry.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"

namespace
{
// A window holding one chooser; the owner offers Nothing and same-as-source.
class TextSourceScreenWindow : public QVWindow, public ActionTextSourceProtocol, public ActionTextDestinationProtocol
{
public:
    using QVWindow::QVWindow;
    void actionTextSourceControllerSetSource(ActionTextSourceController*, const ActionTextSource&) override {}
    void actionTextSourceControllerSetDestination(ActionTextSourceController*, const ActionTextDestination&) override {}
    bool actionTextSourceControllerIsSourceValid(ActionTextSourceController*) override { return true; }
    bool actionTextSourceControllerIsNothingEverValid(ActionTextSourceController*) override { return true; }
    std::unique_ptr<ActionTextSourceController> chooser;
};

std::unique_ptr<TextSourceScreenWindow> TextSourceScreen(ActionTextSourceType kind, bool destination)
{
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    ActionEditorRegistry::InstallActionEditors();
    auto window = std::make_unique<TextSourceScreenWindow>(QRectF(100, 100, 600, 40));
    window->setWindowTitle(destination ? u"Text Destination"_qs : u"Text Source"_qs);
    ActionTextEither value(kind);
    value.SetVariable(u"Doc"_qs);
    value.SetText(u"Dear %Variable%Name%,"_qs);
    value.SetCalculation(u"LENGTH * 2"_qs);
    value.SetPath(u"~/Documents/notes.txt"_qs);
    if (destination)
    {
        ActionTextDestination either;
        static_cast<ActionTextEither&>(either) = value;
        window->chooser = ActionTextSourceController::SetupWithDelegate(
            static_cast<ActionTextDestinationProtocol*>(window.get()), window->contentView(), u"to"_qs, either);
    }
    else
    {
        ActionTextSource either;
        static_cast<ActionTextEither&>(either) = value;
        window->chooser = ActionTextSourceController::SetupWithDelegate(
            static_cast<ActionTextSourceProtocol*>(window.get()), window->contentView(), u"Search"_qs, either);
    }
    if (window->chooser)
        window->resize(600, int(window->chooser->view()->frame().height()));
    return window;
}

const bool kTextSourceScreensRegistered = [] {
    for (int kind = 0; kind <= int(ActionTextSourceType::kFile); ++kind)
        for (const bool destination : {false, true})
        {
            const auto type = ActionTextSourceType(kind);
            // Each role offers what it can hold.
            if ((destination && type == ActionTextSourceType::kText) ||
                (!destination && type == ActionTextSourceType::kSource))
                continue;
            Screens::Register(QStringLiteral("TextSource%1%2")
                                  .arg(destination ? u"Destination"_qs : u"Source"_qs,
                                       QString::fromLatin1(kActionTextSourceTypes.Name(type))),
                              [type, destination] { return TextSourceScreen(type, destination); });
        }
    return true;
}();
} // namespace

TEST(TextSourceScreen, AnInvalidEnvironmentNameShowsInTheErrorColour)
{
    std::unique_ptr<TextSourceScreenWindow> window = TextSourceScreen(ActionTextSourceType::kEnvironmentVariable, false);
    ASSERT_TRUE(window && window->chooser);
    window->show();
    ASSERT_TRUE(TestSupport::ActivateForTest(window.get()));
    QVTextField* field = window->chooser->environmentVariableField();
    QLineEdit* edit = field->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, u"MY VAR"_qs);
    const QColor error = NamedColors::textError().Resolve();
    const auto countError = [&] {
        const QImage image = window->grab().toImage();
        int count = 0;
        const QRectF frame = field->frame();
        for (int x = 0; x < int(frame.width()); ++x)
            for (int y = 0; y < int(frame.height()); ++y)
            {
                const QColor pixel = TestSupport::PixelAt(image, window.get(), field, QPointF(x, y));
                count += std::abs(pixel.red() - error.red()) + std::abs(pixel.green() - error.green()) +
                             std::abs(pixel.blue() - error.blue()) <
                         60;
            }
        return count;
    };
    EXPECT_GT(countError(), 10) << "the typed name is drawn in the error colour";
    edit->selectAll();
    QTest::keyClicks(edit, u"MY_VAR"_qs);
    EXPECT_EQ(countError(), 0) << "a valid name is drawn in the normal colour";
}
