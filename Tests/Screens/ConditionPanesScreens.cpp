// The condition panes, each filled from a condition as a user would have set it, one over the
// other; and a probe that the calculation pane draws the text from the error on in the error
// colour.
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ConditionEditors/CCalculationConditionEditor.h"
#include "ConditionEditors/ConditionEditorRegistry.h"
#include "Conditions/CCalculationCondition.h"
#include "Conditions/CScriptCondition.h"
#include "Conditions/CTextCondition.h"
#include "Conditions/CVariableCondition.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "ScreenRegistry.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Tokens/Calculate.h"

namespace
{
void InstallConditionPanes()
{
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    ConditionEditorRegistry::InstallConditionEditors();
}

// The panes, one over the other; they go with the widget.
std::unique_ptr<QWidget> BuildConditionPanes(const std::vector<std::unique_ptr<CBaseCondition>>& conditions)
{
    InstallConditionPanes();
    auto sheet = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(sheet.get());
    for (const auto& condition : conditions)
    {
        std::unique_ptr<ConditionEditorProtocol> pane =
            ConditionEditorRegistry::Create(condition->ConditionEditor());
        pane->SetupWithController(nullptr);
        pane->setCondition(condition.get());
        QVView* view = pane->view();
        view->setMinimumSize(view->size());
        layout->addWidget(view);
        if (auto* owned = dynamic_cast<QObject*>(pane.get()))
            owned->setParent(sheet.get());
        pane.release();
    }
    return sheet;
}

std::unique_ptr<CBaseCondition> Condition(ConditionType type, const QVariantMap& settings = {})
{
    QVariantMap dictionary = settings;
    dictionary.insert(QStringLiteral("ConditionType"), ConditionTypeName(type));
    return CBaseCondition::CreateFromPropertyList(QVariant(dictionary));
}
} // namespace

QV_REGISTER_SCREEN(ConditionPanesText, "ConditionPanes-Text-Variable-Clipboard-Environment")
{
    std::vector<std::unique_ptr<CBaseCondition>> conditions;
    conditions.push_back(
        Condition(ConditionType::Text, {{QStringLiteral("Text"), QStringLiteral("%SystemClipboard%")},
                                        {QStringLiteral("TextConditionType"), QStringLiteral("StartsWith")},
                                        {QStringLiteral("TextValue"), QStringLiteral("https://")}}));
    auto variable =
        Condition(ConditionType::Variable, {{QStringLiteral("Variable"), QStringLiteral("Answer")},
                                            {QStringLiteral("VariableConditionType"), QStringLiteral("Is")},
                                            {QStringLiteral("VariableValue"), QStringLiteral("yes")}});
    conditions.push_back(std::move(variable));
    conditions.push_back(Condition(ConditionType::Clipboard,
                                   {{QStringLiteral("ClipboardConditionType"), QStringLiteral("HasImage")}}));
    conditions.push_back(
        Condition(ConditionType::EnvironmentVariable,
                  {{QStringLiteral("EnvironmentVariable"), QStringLiteral("HOME")},
                   {QStringLiteral("EnvironmentVariableConditionType"), QStringLiteral("StartsWith")},
                   {QStringLiteral("EnvironmentVariableText"), QStringLiteral("/home/")}}));
    return BuildConditionPanes(conditions);
}

QV_REGISTER_SCREEN(ConditionPanesResults, "ConditionPanes-ActionResult-Location-Calculation-Script")
{
    std::vector<std::unique_ptr<CBaseCondition>> conditions;
    conditions.push_back(Condition(ConditionType::ActionResult));
    conditions.push_back(Condition(ConditionType::Location,
                                   {{QStringLiteral("LocationConditionType"), QStringLiteral("Matches")},
                                    {QStringLiteral("LocationName"), QStringLiteral("^Office")}}));
    conditions.push_back(
        Condition(ConditionType::Calculation, {{QStringLiteral("Text"), QStringLiteral("Counter + ) * 2")}}));
    conditions.push_back(
        Condition(ConditionType::Script,
                  {{QStringLiteral("ScriptConditionSourceType"), QStringLiteral("ShellScriptText")},
                   {QStringLiteral("ScriptConditionType"), QStringLiteral("ReturnsStatus")},
                   {QStringLiteral("ScriptText"), QStringLiteral("test -d \"$HOME\"")},
                   {QStringLiteral("ScriptTerminationStatus"), qint64(1)}}));
    return BuildConditionPanes(conditions);
}

// Whether some pixel of the image is within a small distance of `colour`.
static bool Shows(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                    std::abs(pixel.blue() - colour.blue()) <
                60)
                return true;
        }
    return false;
}

TEST(ConditionPanesScreens, TheCalculationIsDrawnInTheErrorColourOnlyFromTheError)
{
    InstallConditionPanes();
    const QColor error = Calculate::ColorForError(CalculateErrorType::kSyntaxError, false).Resolve();
    struct Case
    {
        const char* text;
        bool showsError;
    };
    const Case cases[] = {{"1 + 2", false}, {") + 1", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        CCalculationCondition condition;
        condition.mText = QString::fromUtf8(c.text);
        auto pane = CCalculationConditionEditor::New();
        ASSERT_NE(pane, nullptr);
        pane->SetupWithController(nullptr);
        pane->setCondition(&condition);
        pane->view()->resize(pane->view()->size());
        const QImage image = pane->calculationField()->grab().toImage();
        EXPECT_EQ(Shows(image, error), c.showsError);
    }
}

QV_REGISTER_SCREEN(ConditionPanesFiles, "ConditionPanes-FileAttribute-Path-Disk-Application")
{
    std::vector<std::unique_ptr<CBaseCondition>> conditions;
    conditions.push_back(
        Condition(ConditionType::FileAttribute,
                  {{QStringLiteral("FileAttribute"), QStringLiteral("FileSize")},
                   {QStringLiteral("FileAttrtibuteConditionType"), QStringLiteral("GreaterThan")},
                   {QStringLiteral("ConditionValue"), QStringLiteral("1024*1024")},
                   {QStringLiteral("Path"), QStringLiteral("~/Downloads/report.pdf")}}));
    conditions.push_back(Condition(ConditionType::Path,
                                   {{QStringLiteral("Path"), QStringLiteral("~/Documents")},
                                    {QStringLiteral("PathConditionType"), QStringLiteral("FolderExists")}}));
    conditions.push_back(Condition(
        ConditionType::Disk, {{QStringLiteral("DiskTitle"), QStringLiteral("Backup")},
                              {QStringLiteral("DiskConditionSelectionType"), QStringLiteral("Contains")},
                              {QStringLiteral("DiskConditionType"), QStringLiteral("DoesNotExist")}}));
    return BuildConditionPanes(conditions);
}

QV_REGISTER_SCREEN(ConditionPanesInput, "ConditionPanes-Key-Modifiers-MouseButton-TypedString-USB")
{
    std::vector<std::unique_ptr<CBaseCondition>> conditions;
    conditions.push_back(
        Condition(ConditionType::Key, {{QStringLiteral("KeyCode"), qint64(98)},
                                       {QStringLiteral("KeyConditionType"), QStringLiteral("Up")}}));
    conditions.push_back(
        Condition(ConditionType::Modifiers, {{QStringLiteral("ModifiersDown"), qint64(0x100 | 0x800)},
                                             {QStringLiteral("ModifiersUp"), qint64(0x200)}}));
    conditions.push_back(Condition(ConditionType::MouseButton, {{QStringLiteral("Button"), qint64(1)},
                                                                {QStringLiteral("Pressed"), false}}));
    conditions.push_back(Condition(ConditionType::TypedString,
                                   {{QStringLiteral("TrippedCaseBehaviour"), QStringLiteral("Uppercase")}}));
    conditions.push_back(
        Condition(ConditionType::USBDevice,
                  {{QStringLiteral("USBDeviceConditionName"), QStringLiteral("Keyboard")},
                   {QStringLiteral("USBDeviceConditionSelectionType"), QStringLiteral("Matches")}}));
    return BuildConditionPanes(conditions);
}

QV_REGISTER_SCREEN(ConditionPanesWirelessNetwork, "ConditionPanes-WirelessNetwork-Full-Compact")
{
    std::vector<std::unique_ptr<CBaseCondition>> conditions;
    conditions.push_back(
        Condition(ConditionType::WirelessNetwork,
                  {{QStringLiteral("WirelessNetworkConditionName"), QStringLiteral("Office")},
                   {QStringLiteral("WirelessNetworkMatchType"), QStringLiteral("NameContains")},
                   {QStringLiteral("WirelessNetworkConditionType"), QStringLiteral("IsNotConnected")}}));
    conditions.push_back(Condition(ConditionType::WirelessNetwork,
                                   {{QStringLiteral("WirelessNetworkMatchType"), QStringLiteral("Any")}}));
    return BuildConditionPanes(conditions);
}
