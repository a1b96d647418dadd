#include "ActionEditors/Shared/ActionImageSourceController.h"

#include <cmath>

#include "Defines/QVFileTypes.h"
#include "EditorFields/Files/FileReferenceButtonController.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/RyViewAnimation.h"
#include "MFramework/CSClipboardDomain.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
double ImageSourceBottomOf(const QVView* view)
{
    return view ? view->frame().y() + view->frame().height() : 0;
}
} // namespace

void ActionImageSourceController::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(staticMetaObject, [] { return new ActionImageSourceController; });
}

ActionImageSourceController::ActionImageSourceController() = default;

ActionImageSourceController::~ActionImageSourceController()
{
    stopObserving();
    // The placeholder is ours while it is out of the view.
    if (i_screenAreaPlaceholder && !i_screenAreaPlaceholder->parent())
        delete i_screenAreaPlaceholder.data();
    if (mView && !mView->parent())
        delete mView.data();
}

std::unique_ptr<ActionImageSourceController>
ActionImageSourceController::Setup(ActionImageSourceProtocol* delegate, QVView* container,
                                   const ActionImageSource& source, bool observe)
{
    QVAssertText(delegate, "delegate");
    QVAssertText(container, "view");
    auto controller = std::make_unique<ActionImageSourceController>();
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("ActionImageSourceView"), controller.get()) ||
        !controller->mView || !controller->SetupWithDelegate(delegate, container, source, observe))
    {
        QVAssertFailed("controller");
        return nullptr;
    }
    return controller;
}

bool ActionImageSourceController::SetupWithDelegate(ActionImageSourceProtocol* delegate, QVView* container,
                                                    const ActionImageSource& source, bool observe)
{
    if (!i_sourceMenu || !i_screenAreaPlaceholder || !i_namedClipboardPopUp || !i_filePath || !i_fileButton ||
        !i_imageWell || !i_iconView)
        return false;
    qvr::flipAutoresizingMask(mView);
    i_delegate = delegate;
    i_containerView = container;
    i_sourceMenu->setTarget(this);
    i_sourceMenu->setAction(QByteArrayLiteral("doSourceChanged:"));
    i_imageWell->setEditable(true);
    i_imageWell->setTarget(this);
    i_imageWell->setAction(QByteArrayLiteral("doImageChanged:"));
    i_iconView->setTarget(this);
    i_namedClipboard = new NamedClipboardPopupMenuController(i_namedClipboardPopUp, this, this);
    i_fileReference = new FileReferenceButtonController(this, i_filePath, i_fileButton);
    i_fileReference->setParent(this);

    i_screenAreaController =
        ScreenAreaController::Setup(this, i_screenAreaPlaceholder, source.GetScreenArea());
    if (!i_screenAreaController)
        return false;
    i_screenAreaPlaceholder->removeFromSuperview();

    setSource(source);
    if (observe)
        XNotificationCenter::AddApplicationInternalObserver(
            this,
            [this](const XNotification&)
            {
                if (i_namedClipboard)
                    i_namedClipboard->updateTitle();
            },
            kQVClipDataChangedNotification);

    if (container)
    {
        RyViewAnimation::setHeightBySlidingToHeight(int(mView->frame().height()), container, false);
        mView->setFrame(container->bounds());
        container->addSubview(mView);
        // A view added to a shown container shows only when told.
        mView->show();
    }
    return true;
}

void ActionImageSourceController::stopObserving()
{
    XNotificationCenter::RemoveApplicationInternalObserver(this);
}

void ActionImageSourceController::setSource(const ActionImageSource& source)
{
    i_fileReference->setPath(source.GetPath());
    i_sourceMenu->selectItemAtIndex(int(source.GetType()));
    i_namedClipboard->setNamedClipboardUID(source.GetClipboardReference().GetClipboardUID());
    i_imageWell->setImage(source.GetImage());
    i_iconView->setIcon(source.GetIcon(), source.GetIcon().Defined());
    i_screenAreaController->setScreenArea(source.GetScreenArea());
    updateVisiblesForSourceType(source.GetType(), false);
}

void ActionImageSourceController::updateImage(const ActionImageSource& source)
{
    if (!i_imageWell->isHidden())
        i_imageWell->setImage(source.GetImage());
    if (!i_iconView->isHidden())
        i_iconView->setIcon(source.GetIcon(), source.GetIcon().Defined());
}

void ActionImageSourceController::updateVisiblesForSourceType(ActionImageSourceType type,
                                                              bool forceFirstResponder)
{
    i_namedClipboardPopUp->setHidden(type != ActionImageSourceType::NamedClipboard);
    const bool fileWasHidden = i_fileReference->isHidden();
    if (type != ActionImageSourceType::File)
        i_fileReference->setHidden(true);
    i_imageWell->setHidden(type != ActionImageSourceType::Image);
    i_iconView->setHidden(type != ActionImageSourceType::Icon);
    if (type != ActionImageSourceType::Screen && i_screenAreaPlaceholder->parent())
        i_screenAreaPlaceholder->removeFromSuperview();

    i_sourceMenu->resizePopUpButtonHorizontallyToFit();
    double height = ImageSourceBottomOf(i_sourceMenu) + 5;
    QObject* candidate = nullptr;
    switch (type)
    {
    case ActionImageSourceType::Image:
        i_imageWell->setHidden(false);
        height = ImageSourceBottomOf(i_imageWell) + 5;
        break;
    case ActionImageSourceType::Icon:
        i_iconView->setHidden(false);
        height = ImageSourceBottomOf(i_iconView) + 5;
        break;
    case ActionImageSourceType::NamedClipboard:
        i_namedClipboardPopUp->setHidden(false);
        break;
    case ActionImageSourceType::File:
        forceFirstResponder = forceFirstResponder || fileWasHidden;
        i_fileReference->setHidden(false);
        candidate = i_fileReference->desiredFirstResponder();
        break;
    case ActionImageSourceType::Screen:
        if (!i_screenAreaPlaceholder->parent())
        {
            i_screenAreaPlaceholder->setFrame(QRectF(0, ImageSourceBottomOf(i_sourceMenu),
                                                     mView->bounds().width(),
                                                     i_screenAreaPlaceholder->bounds().height()));
            mView->addSubview(i_screenAreaPlaceholder);
            i_screenAreaPlaceholder->show();
            forceFirstResponder = true;
        }
        height = ImageSourceBottomOf(i_screenAreaPlaceholder);
        candidate = i_screenAreaController->desiredFirstResponder();
        break;
    case ActionImageSourceType::SystemClipboard:
    case ActionImageSourceType::TriggerClipboard:
        break;
    }
    RyViewAnimation::Animations animations;
    RyViewAnimation::addAnimationsForSlidingToHeight(int(height), mView, animations);
    RyViewAnimation::processQVAnimations(animations, true);
    if (forceFirstResponder && candidate)
        if (QVWindow* window = mView->qvWindow())
            window->makeFirstResponder(candidate);
}

QObject* ActionImageSourceController::desiredFirstResponder() const
{
    return i_fileReference && !i_fileReference->isHidden() ? i_fileReference->desiredFirstResponder()
                                                           : nullptr;
}

ActionImageSource ActionImageSourceController::SourceFromControls(ActionImageSourceType type) const
{
    ActionImageSource source;
    source.SetType(type);
    switch (type)
    {
    case ActionImageSourceType::Image:
        source.SetImage(i_imageWell->image());
        break;
    case ActionImageSourceType::Icon:
        source.SetIcon(i_iconView->icon());
        break;
    case ActionImageSourceType::NamedClipboard:
        source.SetClipboardUID(i_namedClipboard->namedClipboardUID());
        break;
    case ActionImageSourceType::File:
        source.SetPath(i_fileReference->path());
        break;
    case ActionImageSourceType::Screen:
        source.SetScreenArea(i_screenAreaController->screenArea());
        break;
    case ActionImageSourceType::SystemClipboard:
    case ActionImageSourceType::TriggerClipboard:
        break;
    }
    return source;
}

void ActionImageSourceController::madeChange(const ActionImageSource& source)
{
    if (i_delegate)
        i_delegate->actionImageSourceControllerSetSource(this, source);
}

void ActionImageSourceController::doSourceChanged(QObject*)
{
    const int index = i_sourceMenu->indexOfSelectedItem();
    if (index < 0 || index > int(ActionImageSourceType::Screen))
        return;
    const auto type = ActionImageSourceType(index);
    const ActionImageSource source = SourceFromControls(type);
    updateVisiblesForSourceType(type, true);
    madeChange(source);
}

void ActionImageSourceController::doImageChanged(QObject*)
{
    madeChange(SourceFromControls(ActionImageSourceType::Image));
}

void ActionImageSourceController::iconChooserImageViewChooseXIcon(IconChooserImageView*, const XIcon& icon)
{
    i_iconView->setIcon(icon, icon.Defined());
    madeChange(SourceFromControls(ActionImageSourceType::Icon));
}

void ActionImageSourceController::iconChooserImageViewDidDoubleClick(IconChooserImageView*)
{
    // The icon chooser window sits above the panes, which cannot reach it.
    QVLog("always", "The icon chooser window is not available on this system");
}

bool ActionImageSourceController::namedClipboardPopupMenuDisplay(NamedClipboardPopupMenuController*, int32_t)
{
    // Named clipboards only: the screen and the two clipboards are kinds of their own.
    return false;
}

void ActionImageSourceController::namedClipboardPopupMenuSelectNamedClipboard(
    NamedClipboardPopupMenuController*, const QString&)
{
    madeChange(SourceFromControls(ActionImageSourceType::NamedClipboard));
}

void ActionImageSourceController::fileReferenceButtonSetPath(FileReferenceButtonController*, const QString&)
{
    madeChange(SourceFromControls(ActionImageSourceType::File));
}

bool ActionImageSourceController::fileReferenceButtonCanChooseDirectory(FileReferenceButtonController*)
{
    return false;
}

bool ActionImageSourceController::fileReferenceButtonShouldShowFilename(FileReferenceButtonController*,
                                                                        const QString& path)
{
    return QVFileTypes::ShouldShowImage(path);
}

void ActionImageSourceController::screenAreaControllerSetScreenArea(ScreenAreaController*, const HScreenArea&)
{
    madeChange(SourceFromControls(ActionImageSourceType::Screen));
}

IconClickWhere ActionImageSourceController::getClickWhere()
{
    if (i_delegate)
        if (const std::optional<IconClickWhere> where =
                i_delegate->actionImageSourceControllerGetClickWhere(this))
            return *where;
    return IconClickWhere{};
}
