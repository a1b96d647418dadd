// The small editor widgets, the add/remove row kinds, the macro selection menu for each kind
// of choice, and a toolbar window of fixture panes, each built with fixture data.
#include <QLabel>
#include <QVBoxLayout>

#include "HIFramework/FlippedView.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVStepper.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVToolbarWindowController.h"
#include "HIFramework/QVWindow.h"
#include "Macros/MMacroDomain.h"
#include "MacrosWindow/AddRemoveEntryRows.h"
#include "MacrosWindow/AddRemoveMenuItemEntryController.h"
#include "MacrosWindow/AddRemovePromptForButtonEntryController.h"
#include "MacrosWindow/AddRemovePromptForVariableEntryController.h"
#include "EditorFields/Rows/AddRemoveSubroutineParameterEntryController.h"
#include "EditorFields/Rows/DayOfWeekController.h"
#include "MacrosWindow/MacroSelectionController.h"
#include "EditorFields/Rows/ModifiersController.h"
#include "EditorFields/Rows/NumberStepperController.h"
#include "EditorFields/Rows/RepeatingTimeController.h"
#include "ScreenRegistry.h"
#include "Triggers/TTriggerManagerDomain.h"

namespace
{
// A window whose views and controllers go with it.
class EditorWidgetsWindow : public QVWindow
{
public:
    using QVWindow::QVWindow;
    std::vector<std::unique_ptr<QObject>> keep;
};

QVButton* WidgetsBox(QVView* row, double x, const QString& title, qint64 tag = 0)
{
    auto* box = new QVButton(QRectF(x, 4, 44, 22));
    box->setButtonType(QVButton::Switch);
    box->setTitle(title);
    box->setTag(tag);
    row->addSubview(box);
    return box;
}

class ModifiersLog : public ModifiersControllerProtocol
{
public:
    void modifiersControllerModifiersChanged(ModifiersController*, uint32_t) override {}
};
} // namespace

QV_REGISTER_SCREEN(SmallEditorWidgets, "SmallEditorWidgets")
{
    auto window = std::make_unique<EditorWidgetsWindow>(QRectF(100, 100, 380, 150));
    window->setWindowTitle(QStringLiteral("Small Editor Widgets"));
    QVView* content = window->contentView();

    auto* week = new QVView(QRectF(10, 116, 360, 30));
    content->addSubview(week);
    const char* days[] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
    for (int i = 0; i < 7; ++i)
        WidgetsBox(week, 48.0 * i, QString::fromLatin1(days[i]));
    auto days_ = std::make_unique<DayOfWeekController>();
    days_->setView(week);
    days_->awakeFromNib();
    days_->setDayOfWeekBits(96);

    auto* text = new QVTextField(QRectF(10, 80, 50, 24));
    auto* stepper = new QVStepper(QRectF(62, 76, 16, 32));
    stepper->setMaxValue(1000);
    auto* units = new QVPopUpButton(QRectF(84, 80, 110, 24));
    const char* titles[] = {"hundredths", "seconds", "minutes", "hours"};
    for (int tag = 0; tag < 4; ++tag)
    {
        units->addItemWithTitle(QString::fromLatin1(titles[tag]));
        units->menu()->items().last()->setTag(tag);
    }
    for (QVView* view : {static_cast<QVView*>(text), static_cast<QVView*>(stepper), static_cast<QVView*>(units)})
        content->addSubview(view);
    auto interval = std::make_unique<RepeatingTimeController>(units, text, stepper);
    interval->setRepeatTime(7200);

    auto* numberText = new QVTextField(QRectF(220, 80, 50, 24));
    auto* numberStepper = new QVStepper(QRectF(272, 76, 16, 32));
    numberStepper->setMinValue(-10);
    numberStepper->setMaxValue(10);
    content->addSubview(numberText);
    content->addSubview(numberStepper);
    auto number = std::make_unique<NumberStepperController>(numberText, numberStepper);
    number->setNumberValue(-4);

    auto* modifiersRow = new QVView(QRectF(10, 40, 360, 30));
    content->addSubview(modifiersRow);
    const char* keys[] = {"⇧", "⌃", "⌥", "⌘"};
    for (int i = 0; i < 4; ++i)
        WidgetsBox(modifiersRow, 48.0 * i, QString::fromUtf8(keys[i]), qint64(1) << (17 + i));
    auto modifiers = std::make_unique<ModifiersController>();
    modifiers->setView(modifiersRow);
    modifiers->awakeFromNib();
    modifiers->setModifierBits((1u << 17) | (1u << 20));

    window->keep.push_back(std::move(days_));
    window->keep.push_back(std::move(interval));
    window->keep.push_back(std::move(number));
    window->keep.push_back(std::move(modifiers));
    return window;
}

namespace
{
class RowsOwner : public QObject, public AddRemoveEntryProtocol
{
public:
    void addRemoveEntryReplaceWith(AddRemoveEntryController*, const QVector<AddRemoveEntryController*>&) override {}
};
} // namespace

QV_REGISTER_SCREEN(EditorEntryRows, "EditorEntryRows")
{
    QVLayoutLoader::InstallToolkitClasses();
    AddRemoveEntryRows::InstallClasses();
    auto window = std::make_unique<EditorWidgetsWindow>(QRectF(100, 100, 400, 7 * 28));
    window->setWindowTitle(QStringLiteral("Entry Rows"));
    auto* list = new FlippedView(QRectF(0, 0, 400, 7 * 28));
    window->contentView()->addSubview(list);
    auto owner = std::make_unique<RowsOwner>();
    std::vector<std::unique_ptr<AddRemoveEntryController>> rows;
    const char* names[] = {"Format", "Text", "Bold"};
    for (int kind = 0; kind < 3; ++kind)
        if (auto row = AddRemoveEntryController::create<AddRemoveMenuItemEntryController>(owner.get()))
        {
            row->setKind(kind);
            row->setName(QString::fromLatin1(names[kind]));
            rows.push_back(std::move(row));
        }
    if (auto row = AddRemoveEntryController::create<AddRemoveSubroutineParameterEntryController>(owner.get()))
    {
        row->setHasInfo(true);
        row->setCanRemove(true);
        row->setParameter(QStringLiteral("Local Parameter Name 1"));
        rows.push_back(std::move(row));
    }
    if (auto row = AddRemoveEntryController::create<AddRemovePromptForVariableEntryController>(owner.get()))
    {
        row->setHasInfo(true);
        row->setCanRemove(true);
        row->setVariable({{QStringLiteral("Variable"), QStringLiteral("Size")},
                          {QStringLiteral("Default"), QStringLiteral("0,50,100,10")},
                          {QStringLiteral("Type"), QStringLiteral("Slider")}});
        rows.push_back(std::move(row));
    }
    if (auto row = AddRemoveEntryController::create<AddRemovePromptForButtonEntryController>(owner.get()))
    {
        row->setHasInfo(true);
        row->setCanRemove(true);
        row->setButton({{QStringLiteral("Button"), QStringLiteral("Cancel")}, {QStringLiteral("Cancel"), true}});
        rows.push_back(std::move(row));
    }
    // The add-only row of an empty parameter list.
    if (auto row = AddRemoveEntryController::create<AddRemoveSubroutineParameterEntryController>(owner.get()))
    {
        row->setHasInfo(false);
        row->setCanAdd(true);
        rows.push_back(std::move(row));
    }
    double y = 0;
    for (auto& row : rows)
    {
        row->view()->setFrameOrigin(QPointF(0, y));
        list->addSubview(row->view());
        y += row->view()->frame().height();
        window->keep.push_back(std::move(row));
    }
    window->keep.push_back(std::move(owner));
    return window;
}

namespace
{
QVariantMap ScreenMacro(int n, const char* name, bool subroutine)
{
    QVariantList triggers;
    if (subroutine)
        triggers.append(QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("Subroutine")}});
    return {{QStringLiteral("UID"), QStringLiteral("5C2EE700-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))},
            {QStringLiteral("Name"), QString::fromLatin1(name)},
            {QStringLiteral("Actions"), QVariantList()},
            {QStringLiteral("Triggers"), triggers}};
}

// The menu as it opens for `contains`, drawn into a picture (the menu goes with the model).
std::unique_ptr<QWidget> MacroSelectionMenuScreen(MacroSelectionContains contains)
{
    TTriggerManagerDomain::CreateTriggerManagers();
    QPixmap picture;
    {
        MMacroDomain domain;
        const QVariantList groups{
            QVariantMap{{QStringLiteral("UID"), QStringLiteral("5C2EE700-0000-4000-8000-000000000001")},
                        {QStringLiteral("Name"), QStringLiteral("Global Macro Group")},
                        {QStringLiteral("Macros"), QVariantList{ScreenMacro(11, "Open Mail", false),
                                                                ScreenMacro(12, "Resize Window", true)}}},
            QVariantMap{{QStringLiteral("UID"), QStringLiteral("5C2EE700-0000-4000-8000-000000000002")},
                        {QStringLiteral("Name"), QStringLiteral("Safari")},
                        {QStringLiteral("IsActive"), false},
                        {QStringLiteral("Macros"), QVariantList{ScreenMacro(21, "Resize Window", true)}}},
            QVariantMap{{QStringLiteral("UID"), QStringLiteral("5C2EE700-0000-4000-8000-000000000003")},
                        {QStringLiteral("Name"), QStringLiteral("Recent")},
                        {QStringLiteral("SearchStrings"), QVariantList{QStringLiteral("Window")}}}};
        domain.LoadFromPropertyList(QVariantMap{{QStringLiteral("MacroGroups"), groups}}, std::nullopt);
        QVWindow holder(QRectF(100, 100, 240, 40));
        auto* button = new MacroPopUpButton(QRectF(10, 8, 200, 24));
        holder.contentView()->addSubview(button);
        MacroSelectionController selection;
        selection.setButton(button);
        selection.setMacroSelectionContains(contains);
        selection.setMacroUID(QStringLiteral("5C2EE700-0000-4000-8000-000000000002"));
        selection.macroMenuPopupButtonWillPopUp();
        button->menu()->adjustSize();
        picture = button->menu()->grab();
    }
    TTriggerManagerDomain::Terminate();
    auto label = std::make_unique<QLabel>();
    label->setPixmap(picture);
    label->resize(picture.size());
    return label;
}
} // namespace

QV_REGISTER_SCREEN(MacroSelectionMacrosAndGroups, "MacroSelectionMenu-MacrosAndGroups")
{
    return MacroSelectionMenuScreen(MacroSelectionContains::kMacrosAndMacroGroups);
}
QV_REGISTER_SCREEN(MacroSelectionJustMacros, "MacroSelectionMenu-JustMacros")
{
    return MacroSelectionMenuScreen(MacroSelectionContains::kJustMacros);
}
QV_REGISTER_SCREEN(MacroSelectionJustGroups, "MacroSelectionMenu-JustGroups")
{
    return MacroSelectionMenuScreen(MacroSelectionContains::kJustMacroGroups);
}
QV_REGISTER_SCREEN(MacroSelectionWithSmartGroups, "MacroSelectionMenu-WithSmartGroups")
{
    return MacroSelectionMenuScreen(MacroSelectionContains::kMacrosMacroGroupsAndSmartGroups);
}
QV_REGISTER_SCREEN(MacroSelectionJustSubroutines, "MacroSelectionMenu-JustSubroutines")
{
    return MacroSelectionMenuScreen(MacroSelectionContains::kJustSubroutines);
}

namespace
{
class ScreenPane : public QObject, public QVToolbarViewController
{
public:
    ScreenPane(const QString& name, double height) : mView(new QVView(QRectF(0, 0, 360, height)))
    {
        setObjectName(name);
        auto* label = new QVTextField(QRectF(20, height - 40, 320, 22));
        label->setStringValue(name + QStringLiteral(" settings"));
        label->setEditable(false);
        mView->addSubview(label);
    }
    QVView* toolbarPaneView() const override { return mView; }
    QVView* mView;
};

class ScreenToolbarWindow : public QVToolbarWindowController
{
public:
    ScreenToolbarWindow()
    {
        auto* shown = new QVWindow(QRectF(200, 200, 360, 120));
        setWindow(shown);
        const char* names[] = {"General", "Appearance", "Keys"};
        const double heights[] = {120, 200, 160};
        for (int i = 0; i < 3; ++i)
        {
            auto* pane = new ScreenPane(QString::fromLatin1(names[i]), heights[i]);
            pane->setParent(this);
            shown->contentView()->addSubview(pane->toolbarPaneView());
            setProperty(QStringLiteral("i_controller%1").arg(i).toLatin1(), QVariant::fromValue<QObject*>(pane));
        }
    }
    QString toolbarFrameName() const override { return QStringLiteral("ScreenToolbarWindow"); }
    QString toolbarSelectionIdentifier() const override { return QStringLiteral("ScreenToolbarSelection"); }
    QString toolbarTitleFormat() const override { return QStringLiteral("Preferences: %@"); }
};
} // namespace

QV_REGISTER_SCREEN(ToolbarWindowFixture, "ToolbarWindowFixture")
{
    QPixmap picture;
    {
        auto* controller = new ScreenToolbarWindow;
        controller->SetupWithPane(nullptr);
        controller->changeToController(controller->controllers()[1]);
        picture = controller->window()->grab();
        controller->windowWillClose();
    }
    auto label = std::make_unique<QLabel>();
    label->setPixmap(picture);
    label->resize(picture.size());
    return label;
}
