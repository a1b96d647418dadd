#include "ActionEditors/Shared/ScreenAreaController.h"

#include <algorithm>
#include <cmath>

#include "Defines/SoundEffects.h"
#include "EditorFields/Numbers/NumberExpressionStepperController.h"
#include "EditorFields/Numbers/NumberExpressionStepperExpansionController1.h"
#include "EditorFields/Numbers/NumberExpressionStepperExpansionController4.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/RyViewAnimation.h"
#include "MFramework/ScreenInfo.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

void ScreenAreaController::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(staticMetaObject, [] { return new ScreenAreaController; });
}

ScreenAreaController::ScreenAreaController() = default;

ScreenAreaController::~ScreenAreaController()
{
    if (i_index)
        i_index->setDelegate(nullptr);
    for (auto& number : i_rect)
        if (number)
            number->setDelegate(nullptr);
}

std::unique_ptr<ScreenAreaController> ScreenAreaController::Setup(ScreenAreaControllerProtocol* delegate,
                                                                  QVView* placeholder, const HScreenArea& area,
                                                                  bool onlyScreens)
{
    QVAssert(delegate);
    auto controller = std::make_unique<ScreenAreaController>();
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("ScreenAreaView"), controller.get()) || !controller->mView ||
        !controller->SetupWithDelegate(delegate, area, onlyScreens))
    {
        QVAssertFailed("controller");
        return nullptr;
    }
    qvr::flipAutoresizingMask(controller->mView);
    if (placeholder)
    {
        RyViewAnimation::setHeightBySlidingToHeight(int(controller->mView->frame().height()), placeholder, false);
        placeholder->addSubview(controller->mView);
        controller->mView->setFrame(placeholder->bounds());
    }
    return controller;
}

bool ScreenAreaController::SetupWithDelegate(ScreenAreaControllerProtocol* delegate, const HScreenArea& area,
                                             bool onlyScreens)
{
    i_delegate = delegate;
    i_onlyScreens = onlyScreens;
    i_index = std::make_unique<NumberExpressionStepperController>(this, i_indexField, i_indexStepper);
    i_indexExpansionController1 = std::make_unique<NumberExpressionStepperExpansionController1>(i_index.get());
    i_index->setExpansionController(i_indexExpansionController1.get());
    if (!onlyScreens)
    {
        if (i_windowName)
        {
            i_windowName->setTarget(this);
            i_windowName->setAction(QByteArrayLiteral("doWindowNameChanged:"));
        }
        QList<QVView*> parts = i_areaFieldsContainer ? i_areaFieldsContainer->subviews() : QList<QVView*>();
        std::stable_sort(parts.begin(), parts.end(),
                         [](const QVView* a, const QVView* b) { return a->frame().x() < b->frame().x(); });
        if (parts.size() != 13)
        {
            QVAssertFailed("subviews.count == 13");
            return false;
        }
        for (int which = 0; which < 4; ++which)
            i_rect[which] = std::make_unique<NumberExpressionStepperController>(
                this, qobject_cast<QVTextField*>(parts[3 * which + 1]), qobject_cast<QVControl*>(parts[3 * which + 2]),
                qobject_cast<QVTextField*>(parts[3 * which]));
        i_rect[3]->setTrailingText(parts[12]);
        i_areaExpansion = std::make_unique<NumberExpressionStepperExpansionController4>(
            i_rect[0].get(), i_rect[1].get(), i_rect[2].get(), i_rect[3].get());
        for (auto& number : i_rect)
            number->setExpansionController(i_areaExpansion.get());
    }
    fillMenu(area);
    if (i_areaType)
    {
        i_areaType->setTarget(this);
        i_areaType->setAction(QByteArrayLiteral("doSourceChanged:"));
    }
    setScreenArea(area);
    return true;
}

void ScreenAreaController::fillMenu(const HScreenArea& area)
{
    if (!i_areaType)
        return;
    const int screens = ScreenInfo::ScreenCount();
    const bool threeScreenKinds = screens >= 3 || ScreenAreaTypeSensibleOnlyWithAtLeastThreeScreens(area.GetType());
    const bool twoScreenKinds = screens >= 2 || ScreenAreaTypeSensibleOnlyWithAtLeastTwoScreens(area.GetType());
    QStringList titles;
    QVariantList tags;
    for (int kind = 0; kind <= int(ScreenAreaType::Area); ++kind)
    {
        const auto type = ScreenAreaType(kind);
        if ((i_onlyScreens && !ScreenAreaTypeIsScreen(type)) ||
            (!twoScreenKinds && ScreenAreaTypeSensibleOnlyWithAtLeastTwoScreens(type)) ||
            (!threeScreenKinds && ScreenAreaTypeSensibleOnlyWithAtLeastThreeScreens(type)))
            continue;
        titles << qvr::localized(QStringLiteral("kScreenAreaType") + ScreenAreaTypeName(type));
        tags << qint64(kind);
    }
    i_areaType->setItemTitles(titles);
    i_areaType->setItemTags(tags);
}

void ScreenAreaController::setScreenArea(const HScreenArea& area)
{
    i_screenArea = area;
    if (i_areaType)
    {
        if (!i_areaType->selectItemWithTag(qint64(area.GetType())))
            i_areaType->selectItemAtIndex(-1);
        i_areaType->resizePopUpButtonHorizontallyToFit();
    }
    i_index->setNumberValue(area.GetIndexExpression());
    if (!i_onlyScreens)
    {
        if (i_windowName)
            i_windowName->setStringValue(area.GetWindowName());
        const QString values[] = {area.GetLeft(), area.GetTop(), area.GetWidth(), area.GetHeight()};
        for (int which = 0; which < 4; ++which)
            i_rect[which]->setNumberValue(values[which]);
    }
    updateWindowVisibles(false);
}

void ScreenAreaController::updateWindowVisibles(bool animate)
{
    const ScreenAreaType type = i_screenArea.GetType();
    if (i_windowName)
        i_windowName->setHidden(i_onlyScreens || !ScreenAreaTypeUsesWindowName(type));
    i_index->setPartsHidden(!ScreenAreaTypeUsesIndex(type));
    if (i_areaFieldsContainer)
        RyViewAnimation::setHiddenBySliding(i_onlyScreens || !ScreenAreaTypeUsesArea(type), i_areaFieldsContainer,
                                            animate);
}

QObject* ScreenAreaController::desiredFirstResponder() const
{
    if (QVTextField* index = i_index->desiredFirstResponder(); index && !index->isHidden())
        return index;
    if (i_windowName && !i_windowName->isHidden())
        return i_windowName;
    if (!i_areaFieldsContainer || i_areaFieldsContainer->isHidden() || !i_rect[0])
        return nullptr;
    return i_rect[0]->desiredFirstResponder();
}

void ScreenAreaController::madeChange()
{
    if (i_delegate)
        i_delegate->screenAreaControllerSetScreenArea(this, i_screenArea);
}

void ScreenAreaController::doSourceChanged(QObject*)
{
    if (!i_areaType || i_areaType->selectedTag() < 0)
        return;
    i_screenArea.SetType(ScreenAreaType(i_areaType->selectedTag()));
    i_areaType->resizePopUpButtonHorizontallyToFit();
    updateWindowVisibles(true);
    // The index wins when both apply.
    QVWindow* window = mView ? mView->qvWindow() : nullptr;
    if (window && i_windowName && !i_windowName->isHidden())
        window->makeFirstResponder(i_windowName);
    if (QVTextField* index = i_index->desiredFirstResponder(); window && index && !index->isHidden())
        window->makeFirstResponder(index);
    madeChange();
}

void ScreenAreaController::doWindowNameChanged(QObject*)
{
    if (i_windowName)
        i_screenArea.SetWindowName(i_windowName->stringValue());
    madeChange();
}

void ScreenAreaController::numberExpressionStepperValueChangedTo(NumberExpressionStepperController* controller,
                                                                 const QString& text)
{
    if (controller == i_index.get())
        i_screenArea.SetIndexExpression(text);
    else if (controller == i_rect[0].get())
        i_screenArea.SetLeftNumber(text);
    else if (controller == i_rect[1].get())
        i_screenArea.SetTopNumber(text);
    else if (controller == i_rect[2].get())
        i_screenArea.SetWidthNumber(text);
    else if (controller == i_rect[3].get())
        i_screenArea.SetHeightNumber(text);
    else
        QVAssertFailed("false");
    madeChange();
}

void ScreenAreaController::doGet(QObject*)
{
    // One pick at a time: a new one replaces the last.
    i_promptForRectGetButton.reset();
    i_promptForRectGetButton =
        QVPromptForRectGetButtonController::newPromptForRectGetButtonController(i_getButton, true, false, this);
}

std::array<QString, 4> ScreenAreaController::PickedRectangleStrings(const QRectF& rect)
{
    const double values[] = {rect.x() + std::min(rect.width(), 0.0), rect.y() + std::min(rect.height(), 0.0),
                             std::abs(rect.width()), std::abs(rect.height())};
    std::array<QString, 4> strings;
    for (int which = 0; which < 4; ++which)
        strings[size_t(which)] = qvr::stringWithLongInt(long(std::lround(values[which])));
    return strings;
}

void ScreenAreaController::promptForRectGetButtonControllerGotRect(QVPromptForRectGetButtonController*,
                                                                   const QRectF& rect)
{
    const std::array<QString, 4> strings = PickedRectangleStrings(rect);
    i_screenArea.SetArea(strings[0], strings[1], strings[2], strings[3]);
    if (!i_onlyScreens)
        for (int which = 0; which < 4; ++which)
            i_rect[which]->setNumberValue(strings[size_t(which)]);
    madeChange();
    if (QVWindow* window = mView ? mView->qvWindow() : nullptr; window && i_rect[0])
        window->makeFirstResponder(i_rect[0]->desiredFirstResponder());
    SoundEffects::Play(SoundEffect::Copied);
}
