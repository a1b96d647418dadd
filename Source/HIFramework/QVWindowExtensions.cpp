#include "HIFramework/QVWindowExtensions.h"

#include <QIcon>
#include <QPixmap>

#include <cmath>
#include <mutex>
#include <set>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QWindow>

#include "HIFramework/EngineWindowHandling.h"
#include "HIFramework/QVApplication.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowController.h"
#include "Platform/Desktop.h"
#include "HIFramework/EngineWindowKind.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
constexpr const char* kAttachedSheetProperty = "qvrAttachedSheet";

// The kept-alive controllers. Held as QPointers so that a controller deleted by its owner
// cannot leave a dangling entry behind.
std::mutex gControllersMutex;
std::vector<QPointer<QVWindowController>>& Controllers()
{
    static auto* controllers = new std::vector<QPointer<QVWindowController>>;
    return *controllers;
}

double ZeroScreenHeight()
{
    return ScreenInfo::ZeroScreenFrame().height();
}

std::optional<int16_t> StoredNumber(const QVariantMap& map, const char* key)
{
    const auto it = map.find(QLatin1String(key));
    if (it == map.end())
        return std::nullopt;
    const auto number = PlistReal(*it);
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    // Read as a 16-bit number reads it: truncated, then the low 16 bits.
    return int16_t(uint16_t(qint64(std::trunc(std::clamp(*number, -9.0e18, 9.0e18))) & 0xFFFF));
}


// A sheet that cannot show: the handler hears "stopped" at once, after a beep and a log line.
void SheetFallback(const qvr::SheetHandler& handler, const char* text)
{
    if (!handler)
        return;
    XErrorHandler::Alert(QString::fromLatin1(text));
    handler(qvr::kModalResponseStop);
}

void Attach(QVWindow* window, QDialog* sheet)
{
    // A dialog of the window, modal to it alone: what a sheet is on this desktop.
    sheet->setParent(window, (sheet->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setProperty(kAttachedSheetProperty, true);
    QObject::connect(sheet, &QDialog::finished, sheet, [sheet] { sheet->setProperty(kAttachedSheetProperty, false); });
}
} // namespace

namespace qvr
{
QRectF ScreenFrame(const ScreenInfo::Display& screen)
{
    return ScreenInfo::SaneWindowFrameToCocoaWindowFrame(ScreenInfo::ScreenFrame(screen));
}

QRectF ScreenVisibleFrame(const ScreenInfo::Display& screen)
{
    return ScreenInfo::SaneWindowFrameToCocoaWindowFrame(ScreenInfo::ScreenFrameVisible(screen));
}

std::optional<ScreenInfo::Display> qvr_bestScreenForFrame(const QRectF& frame)
{
    std::optional<ScreenInfo::Display> best;
    float bestArea = 0;
    for (const ScreenInfo::Display& screen : ScreenInfo::AllScreens())
    {
        const QRectF common = frame.intersected(ScreenFrame(screen));
        const float area = float(common.width()) * float(common.height());
        if (area > bestArea)
        {
            bestArea = area;
            best = screen;
        }
    }
    return best;
}

std::optional<ScreenInfo::Display> qvr_bestOrMainScreenForFrame(const QRectF& frame)
{
    if (auto best = qvr_bestScreenForFrame(frame))
        return best;
    return ScreenInfo::ZeroScreen(std::nullopt);
}

QRectF MoveRectOntoVisibleFrame(const QRectF& rect, const QRectF& visible)
{
    QRectF moved = rect;
    if (moved.x() + moved.width() > visible.x() + visible.width())
        moved.moveLeft(visible.x() + visible.width() - moved.width());
    if (moved.x() < visible.x())
        moved.moveLeft(visible.x());
    if (moved.y() < visible.y())
        moved.moveTop(visible.y());
    if (moved.y() + moved.height() > visible.y() + visible.height())
        moved.moveTop(visible.y() + visible.height() - moved.height());
    return moved;
}

QVariantMap StoredPositionFromFrame(const QRectF& frame, double zeroHeight)
{
    const auto whole = [](double value) { return qint64(int16_t(qint64(std::trunc(value)))); };
    const qint64 bottom = whole(zeroHeight - frame.y());
    return {{QStringLiteral("top"), whole(double(bottom) - frame.height())},
            {QStringLiteral("left"), whole(frame.x())},
            {QStringLiteral("bottom"), bottom},
            {QStringLiteral("right"), whole(frame.x() + frame.width())}};
}

QRectF FrameFromStoredPosition(const QVariant& stored, double zeroHeight)
{
    const auto map = PlistDictionary(stored);
    if (!map)
        return QRectF();
    const auto top = StoredNumber(*map, "top");
    const auto left = StoredNumber(*map, "left");
    const auto bottom = StoredNumber(*map, "bottom");
    const auto right = StoredNumber(*map, "right");
    if (!top || !left || !bottom || !right)
        return QRectF();
    return QRectF(*left, zeroHeight - *bottom, *right - *left, *bottom - *top);
}

std::optional<ScreenInfo::Display> qvr_bestScreen(const QVWindow* window)
{
    const QRectF frame = window->frame();
    const QRectF titleStrip(frame.x(), frame.y() + frame.height() - 20, frame.width(), 20);
    if (auto best = qvr_bestScreenForFrame(titleStrip))
        return best;
    return qvr_bestOrMainScreenForFrame(frame);
}

void MoveWindowOntoScreen(QVWindow* window)
{
    const auto screen = qvr_bestScreen(window);
    if (!screen)
        return;
    const QRectF frame = window->frame();
    const QRectF moved = MoveRectOntoVisibleFrame(frame, ScreenVisibleFrame(*screen));
    if (moved != frame)
        window->setFrame(moved);
}

void MoveWindowUnderMouse(QVWindow* window)
{
    if (const auto mouse = ScreenInfo::MousePosition())
    {
        const QRectF frame = window->frame();
        const double mouseY = ZeroScreenHeight() - mouse->y();
        window->setFrame(QRectF(std::round(mouse->x() - frame.width() / 2), std::round(mouseY - frame.height() / 2),
                                frame.width(), frame.height()));
    }
    MoveWindowOntoScreen(window);
}

void CenterWindowOnScreen(QVWindow* window)
{
    const std::optional<ScreenInfo::Display> screen = qvr_bestOrMainScreenForFrame(window->frame());
    if (!screen)
        return;
    const QRectF area = ScreenFrame(*screen);
    const QRectF frame = window->frame();
    window->setFrame(QRectF(std::round(area.center().x() - frame.width() / 2),
                            std::round(area.center().y() - frame.height() / 2), frame.width(), frame.height()));
}

void PlaceWindowAsDialog(QVWindow* window)
{
    std::optional<ScreenInfo::Display> screen;
    if (const QVResult<Platform::DesktopWindow> front = Platform::XDesktop::Current().FrontWindow())
        screen = qvr_bestScreenForFrame(ScreenInfo::SaneWindowFrameToCocoaWindowFrame(front->frame));
    if (!screen)
        if (const std::optional<QPoint> mouse = ScreenInfo::MousePosition())
            screen = qvr_bestScreenForFrame(ScreenInfo::SaneWindowFrameToCocoaWindowFrame(QRectF(*mouse, QSizeF(1, 1))));
    if (!screen)
        screen = ScreenInfo::ZeroScreen(std::nullopt);
    if (!screen)
        return;
    const QRectF visible = ScreenVisibleFrame(*screen);
    const QRectF frame = window->frame();
    // Bottom-up: two thirds of the free height lie below the window.
    const double x = std::round(visible.x() + (visible.width() - frame.width()) / 2);
    const double y = std::round(visible.y() + (visible.height() - frame.height()) * 2 / 3);
    window->setFrame(MoveRectOntoVisibleFrame(QRectF(x, y, frame.width(), frame.height()), visible));
}

QRectF WindowPositionFromPref(const QVPreferences::PreferenceID& id)
{
    const auto stored = QVPreferences::GetDictionary(id);
    if (!stored)
        return QRectF();
    return FrameFromStoredPosition(*stored, ZeroScreenHeight());
}

void SetWindowPositionAndSizeFromPref(QVWindow* window, const QVPreferences::PreferenceID& id)
{
    const QRectF stored = WindowPositionFromPref(id);
    if (stored.height() > 1)
        window->setFrame(stored);
    MoveWindowOntoScreen(window);
}

void SetWindowPositionFromPref(QVWindow* window, const QVPreferences::PreferenceID& id)
{
    const QRectF stored = WindowPositionFromPref(id);
    if (stored.height() > 1)
    {
        const QRectF frame = window->frame();
        window->setFrame(QRectF(stored.x(), stored.y() + stored.height() - frame.height(), frame.width(),
                                frame.height()));
    }
    MoveWindowOntoScreen(window);
}

void SaveWindowPositionAndSizeToPref(const QVWindow* window, const QVPreferences::PreferenceID& id)
{
    QVPreferences::Set(id, StoredPositionFromFrame(window->frame(), ZeroScreenHeight()));
}

QString positionAndSizeSettings(const QVWindow* window)
{
    return StringFromRect(window->frame());
}

QString positionAndSizeSettingsForNewWindow(const QVWindow* window)
{
    const QRectF frame = window->frame();
    const QRectF offset = frame.translated(20, -20);
    const auto screen = qvr_bestOrMainScreenForFrame(frame);
    if (!screen)
        return StringFromRect(offset);
    const QRectF visible = ScreenVisibleFrame(*screen);
    QRectF result = MoveRectOntoVisibleFrame(offset, visible);
    if (result != offset)
    {
        // The cascade ran off the screen: start again near the top-left of the visible frame.
        const QRectF restart(20, visible.y() + visible.height() - frame.height() - 10, frame.width(), frame.height());
        result = MoveRectOntoVisibleFrame(restart, visible);
    }
    return StringFromRect(result);
}

void restoreWindowPositionAndSizeFromSettings(QVWindow* window, const QVariant& settings)
{
    const auto text = PlistString(settings);
    if (!text)
        return;
    const QRectF rect = RectFromString(*text);
    const QSize minimum = window->minimumSize();
    if (rect.width() >= minimum.width() && rect.height() >= minimum.height())
        window->setFrame(rect);
    MoveWindowOntoScreen(window);
}

QRectF ContentRect(const QVWindow* window)
{
    // The frame is the client area already: what a window manager draws is not counted.
    return window->frame();
}

bool makeFirstResponderAndKey(QVWindow* window, QObject* responder)
{
    const bool made = window->makeFirstResponder(responder);
    if (responder)
        window->makeKeyWindow();
    return made;
}

bool qvr_windowIsOccluded(const QVWindow* window)
{
    const QWindow* handle = window->windowHandle();
    return !handle || !handle->isExposed();
}

void qvr_resizeWindowHeightBy(QVWindow* window, float change, float minimum)
{
    QRectF frame = window->frame();
    const float height = float(frame.height());
    if (minimum > height + change)
        change = minimum - height;
    frame.setRect(frame.x(), frame.y() - change, frame.width(), frame.height() + change);
    window->setFrame(frame);
}

bool isHiddenOrHasHiddenAncestorOrIsNotInWindow(const QVWindow* window)
{
    return !window->isVisible();
}

bool qvr_isKeyWindow(const QVWindow* window)
{
    return window->isKeyWindow() || QApplication::activeWindow() == window;
}

QObject* realFirstResponder(const QVWindow* window)
{
    // The Qt editor inside one of our fields (its focus proxy) stands for the field, as a field
    // editor stands for the text field it edits.
    QObject* responder = window->firstResponder();
    if (auto* widget = qobject_cast<QWidget*>(responder))
        if (QWidget* parent = widget->parentWidget(); parent && parent != window && parent->focusProxy() == widget)
            return parent;
    return responder;
}

QDialog* attachedSheet(const QVWindow* window)
{
    for (QObject* child : window->children())
        if (auto* dialog = qobject_cast<QDialog*>(child))
            if (dialog->property(kAttachedSheetProperty).toBool() && dialog->isVisible())
                return dialog;
    return nullptr;
}

void qvr_safeBeginSheet(QVWindow* window, QDialog* sheet, const SheetHandler& handler)
{
    QVAssertText(sheet, "sheetWindow");
    if (!window || !sheet || attachedSheet(window))
    {
        SheetFallback(handler, "No available window for modal sheet");
        return;
    }
    Attach(window, sheet);
    if (handler)
        QObject::connect(sheet, &QDialog::finished, sheet, [handler](int result) { handler(result); },
                         Qt::SingleShotConnection);
    sheet->open();
}

void qvr_safeEndSheet(QVWindow*, QDialog* sheet, int returnCode)
{
    QVAssertText(sheet, "sheetWindow");
    if (sheet)
        sheet->done(returnCode);
}

void qvr_safeBeginSheetModalForWindow(QMessageBox* alert, QVWindow* parent, const SheetHandler& handler)
{
    QVAssertText(parent, "parentWindow");
    if (!parent || !alert || attachedSheet(parent))
    {
        SheetFallback(handler, "No available window for modal sheet alert");
        return;
    }
    Attach(parent, alert);
    QPointer<QMessageBox> box(alert);
    if (handler)
        QObject::connect(
            alert, &QDialog::finished, alert,
            [handler, box](int result) {
                // Alert buttons answer by their position, first button 1000.
                const int index = box && box->clickedButton() ? int(box->buttons().indexOf(box->clickedButton())) : -1;
                handler(index >= 0 ? kAlertFirstButtonReturn + index : result);
            },
            Qt::SingleShotConnection);
    alert->open();
}

void qvr_safeAddChildWindow(QVWindow* window, QVWindow* child, int ordered)
{
    QVAssertText(child, "childWin");
    if (!child || !window)
        return;
    const bool shown = child->isVisible();
    child->setParent(window, child->windowFlags() | Qt::Window);
    if (shown || window->isVisible())
        child->show();
    if (ordered < 0)
        child->lower();
    else
        child->raise();
}

void qvr_safeRemoveChildWindow(QVWindow* window, QVWindow* child)
{
    QVAssertText(child, "childWin");
    if (!child || child->parentWidget() != window)
        return;
    const bool shown = child->isVisible();
    child->setParent(nullptr, child->windowFlags() | Qt::Window);
    if (shown)
        child->show();
}

void addWindowController(QVWindowController* controller)
{
    if (!controller)
        return;
    std::lock_guard lock(gControllersMutex);
    auto& controllers = Controllers();
    for (const auto& kept : controllers)
        if (kept == controller)
            return;
    controllers.emplace_back(controller);
}

void removeWindowController(QVWindowController* controller)
{
    if (!controller)
        return;
    std::lock_guard lock(gControllersMutex);
    auto& controllers = Controllers();
    for (auto it = controllers.begin(); it != controllers.end(); ++it)
        if (*it == controller)
        {
            controllers.erase(it);
            // The set held the last strong reference.
            controller->deleteLater();
            return;
        }
}

void removeAllWindowControllers()
{
    std::lock_guard lock(gControllersMutex);
    for (const auto& controller : Controllers())
        if (controller)
            controller->deleteLater();
    Controllers().clear();
}

std::vector<QVWindowController*> windowControllersWithClass(const QMetaObject& metaObject)
{
    std::lock_guard lock(gControllersMutex);
    std::vector<QVWindowController*> found;
    for (const auto& controller : Controllers())
        if (controller && controller->metaObject()->inherits(&metaObject))
            found.push_back(controller.data());
    return found;
}

QVWindowController* windowControllerWithClass(const QMetaObject& metaObject)
{
    const auto found = windowControllersWithClass(metaObject);
    return found.empty() ? nullptr : found.front();
}

QVWindow* panel(const QVWindowController* controller)
{
    return controller ? controller->window() : nullptr;
}

void openBackgroundFloatingPanel(QVWindowController* controller)
{
    QVWindow* window = panel(controller);
    if (!window)
        return;
    // A tool window stays above the others and keeps taking input while a dialog of the
    // application is modal elsewhere.
    EngineWindowKind::SetWindowFlagsKeepingPlace(window, window->windowFlags() | Qt::Tool | Qt::WindowStaysOnTopHint);
    window->setWindowModality(Qt::NonModal);
    window->setAttribute(Qt::WA_ShowWithoutActivating, false);
    EngineWindowHandling::ActivateAndMakeKey(window);
}
QIcon iconForRegistryEntry(QVIconRegistry entry)
{
    const std::optional<QVImage> image = QVIconRegistryImageWithName(entry);
    if (!image || image->Representations().empty())
        return {};
    return QIcon(QPixmap::fromImage(image->Representations().front().pixels));
}
} // namespace qvr
