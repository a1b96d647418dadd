#include "Palette/ToggleMacroGroupController.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QLineEdit>

#include "Actions/Executor/HEngineWindows.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/XIcon.h"
#include "Macros/MMacroGroup.h"
#include "Platform/Clock.h"
#include "Themed/EngineWindowKind.h"
#include "Themed/HUDDrawing.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// The panel shown last; a second toggle closes it at once.
QPointer<ToggleMacroGroupController> gController;
} // namespace

ToggleMacroGroupController::ToggleMacroGroupController() = default;

ToggleMacroGroupController::~ToggleMacroGroupController()
{
    if (mCloseAfter)
        Platform::Clock::Get().Cancel(mCloseAfter);
    if (QVWindow* shown = window())
        shown->removeEventFilter(this);
}

ToggleMacroGroupController* ToggleMacroGroupController::Current()
{
    return gController.data();
}

QVColor ToggleMacroGroupController::BackgroundColour(bool enabled)
{
    const std::optional<QVPreferences::RGBAColor> stored =
        QVPreferences::Get(enabled ? QVPreferences::kMacroToggleEnabledColorID : QVPreferences::kMacroToggleDisabledColorID);
    if (!stored)
        return NamedColors::huddToggleMacroGroupBackground();
    const auto component = [](uint16_t value) { return std::min<int>(value, 255); };
    return QVColor(QColor(component(stored->red), component(stored->green), component(stored->blue),
                          component(stored->alpha)));
}

QVResult<ToggleMacroGroupController*> ToggleMacroGroupController::Show(const MMacroGroup& group, bool enabled)
{
    QVAssertMainThread();
    if (gController)
    {
        if (QVWindow* shown = gController->window())
            shown->close();
        gController.clear();
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QVFailure(EngineWindowNotAvailable(QStringLiteral("macro group toggle window")));
    auto* controller = new ToggleMacroGroupController;
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("ToggleMacroGroup"), controller) || !controller->hudPanel() ||
        !controller->i_background || !controller->i_group || !controller->i_image)
    {
        QVLog("always", "The macro group toggle window could not be built");
        delete controller;
        return QVFailure(EngineWindowNotAvailable(QStringLiteral("macro group toggle window")));
    }
    controller->Show(group.GetName(), group.GetXIcon(), enabled);
    gController = controller;
    return controller;
}

HUDPanel* ToggleMacroGroupController::hudPanel() const
{
    return qobject_cast<HUDPanel*>(window());
}

void ToggleMacroGroupController::Show(const QString& name, const XIcon& icon, bool enabled)
{
    HUDPanel* shown = hudPanel();
    i_drawing = std::make_shared<HUDDrawing>(BackgroundColour(enabled));
    shown->setController(this, this);
    i_background->setController(this, this);
    // The panel woke before its controller was known.
    shown->setAttribute(Qt::WA_TranslucentBackground);
    shown->setAutoFillBackground(false);

    if (i_enabled && i_disabled)
        (enabled ? i_disabled : i_enabled)->setHidden(true);
    i_group->setStringValue(qvr::stringWithoutSortingCharacters(name));
    // Light, centred texts on the dark panel.
    for (QVTextField* field : i_background->findChildren<QVTextField*>())
    {
        field->setTextColor(QColor(Qt::white));
        if (QLineEdit* edit = field->lineEdit())
            edit->setAlignment(Qt::AlignCenter);
    }
    const XIcon shownIcon = enabled ? icon.UndimmedIcon() : icon.DimmedIcon();
    std::optional<QVImage> image = shownIcon.GetImageForDisplay();
    if (image)
        image = image->WithPointSize(i_image->frame().size());
    i_image->setImage(image);

    const QString title = shown->windowTitle();
    shown->setWindowTitle(title.contains(QLatin1String("%@")) ? QString(title).replace(QLatin1String("%@"), QStringLiteral("Quavrel"))
                                                               : title);
    shown->setCloseOnResignKey(false);
    shown->setLevel(EngineWindowKind::kHeadsUpWindowLevel);
    shown->setWindowFlag(Qt::NoDropShadowWindowHint);
    qvr::CenterWindowOnScreen(shown);
    shown->installEventFilter(this);
    shown->makeKeyAndOrderFront(nullptr);
    shown->setFadeOutPeriod(kFadeOutPeriod);
    QPointer<HUDPanel> panel(shown);
    mCloseAfter = Platform::Clock::Get().After(kDisplayPeriod, [this, panel] {
        mCloseAfter = 0;
        if (panel)
            panel->CloseWindow();
    });
    qvr::addWindowController(this);
}

bool ToggleMacroGroupController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && event->type() == QEvent::Close)
        windowWillClose();
    return QVWindowController::eventFilter(watched, event);
}

void ToggleMacroGroupController::windowWillClose()
{
    if (i_closed)
        return;
    i_closed = true;
    if (mCloseAfter)
    {
        Platform::Clock::Get().Cancel(mCloseAfter);
        mCloseAfter = 0;
    }
    if (HUDPanel* shown = hudPanel())
        shown->setController(nullptr, nullptr);
    if (i_background)
        i_background->setController(nullptr, nullptr);
    qvr::removeWindowController(this);
}
