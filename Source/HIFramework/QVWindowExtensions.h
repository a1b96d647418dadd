// Where windows go and how they come back: choosing the screen that shows most of a window,
// keeping a window fully on a screen's visible frame, the stored positions of the engine's
// windows (top-down 16-bit numbers) and the editor's settings strings, safe sheets and child
// windows, and the process-wide set that keeps the controllers of free-standing windows alive.
//
// Rectangles are in bottom-up screen coordinates (origin at the bottom-left of the zero screen),
// as QVWindow::frame() gives them; the screens come from ScreenInfo, which is top-down, and are
// converted here and nowhere else. Main thread only, except the kept-alive controller set.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QRectF>
#include <QString>
#include <QVariant>

#include "Defines/QVPreferences.h"
#include "HIFramework/QVViewExtensions.h"
#include "MFramework/QVIconRegistry.h"
#include "MFramework/ScreenInfo.h"

class QDialog;
class QMessageBox;
class QObject;
class QVWindow;
class QVWindowController;
struct QMetaObject;

class QIcon;

namespace qvr
{
// Screens, bottom-up. A rectangle that touches no screen has no best screen; the main one is the
// zero screen (nullopt only when there are no screens at all).
std::optional<ScreenInfo::Display> qvr_bestScreenForFrame(const QRectF& frame);
std::optional<ScreenInfo::Display> qvr_bestOrMainScreenForFrame(const QRectF& frame);
QRectF ScreenFrame(const ScreenInfo::Display& screen);
QRectF ScreenVisibleFrame(const ScreenInfo::Display& screen);
// `rect` moved (never resized) to lie within `visible`; the left and top edges win.
QRectF MoveRectOntoVisibleFrame(const QRectF& rect, const QRectF& visible);

// The stored-position dictionary ("top", "left", "bottom", "right") of `frame` with the zero
// screen `zeroHeight` high, and back; the zero rectangle for anything malformed.
QVariantMap StoredPositionFromFrame(const QRectF& frame, double zeroHeight);
QRectF FrameFromStoredPosition(const QVariant& stored, double zeroHeight);

// Window placement.
std::optional<ScreenInfo::Display> qvr_bestScreen(const QVWindow* window);
void MoveWindowOntoScreen(QVWindow* window);
void MoveWindowUnderMouse(QVWindow* window);
// Centred on the screen that best holds it (the main one when none does).
void CenterWindowOnScreen(QVWindow* window);
// Where a window goes that has no stored place, as desktop dialogs open: centred across the
// visible frame of the screen that holds the window the user is in (else the pointer's screen,
// else the zero screen), a little above the middle: the space above it is half the space below.
void PlaceWindowAsDialog(QVWindow* window);
QRectF WindowPositionFromPref(const QVPreferences::PreferenceID& id);
void SetWindowPositionAndSizeFromPref(QVWindow* window, const QVPreferences::PreferenceID& id);
void SetWindowPositionFromPref(QVWindow* window, const QVPreferences::PreferenceID& id);
void SaveWindowPositionAndSizeToPref(const QVWindow* window, const QVPreferences::PreferenceID& id);
QString positionAndSizeSettings(const QVWindow* window);
QString positionAndSizeSettingsForNewWindow(const QVWindow* window);
void restoreWindowPositionAndSizeFromSettings(QVWindow* window, const QVariant& settings);
QRectF ContentRect(const QVWindow* window);

// Window state and focus.
bool makeFirstResponderAndKey(QVWindow* window, QObject* responder);
// Not exposed: covered, minimised or not shown.
bool qvr_windowIsOccluded(const QVWindow* window);
void qvr_resizeWindowHeightBy(QVWindow* window, float change, float minimum = 0);
bool isHiddenOrHasHiddenAncestorOrIsNotInWindow(const QVWindow* window);
bool qvr_isKeyWindow(const QVWindow* window);
QObject* realFirstResponder(const QVWindow* window);

// Sheets: window-modal dialogs opened with QDialog::open(). The handler receives the code the
// sheet ended with (qvr_safeEndSheet's, or QDialog's 1 and 0 when the user accepts or
// rejects); an alert's handler receives 1000 + the index of the clicked button. Without a free
// window the fallback beeps, logs and answers -1000 at once; with no handler nothing happens.
using SheetHandler = std::function<void(int response)>;
inline constexpr int kModalResponseStop = -1000;
inline constexpr int kModalResponseAbort = -1001;
inline constexpr int kModalResponseContinue = -1002;
inline constexpr int kAlertFirstButtonReturn = 1000;
void qvr_safeBeginSheet(QVWindow* window, QDialog* sheet, const SheetHandler& handler);
void qvr_safeEndSheet(QVWindow* window, QDialog* sheet, int returnCode);
QDialog* attachedSheet(const QVWindow* window);
void qvr_safeBeginSheetModalForWindow(QMessageBox* alert, QVWindow* parent, const SheetHandler& handler);
// `ordered`: 1 above the parent, -1 below.
void qvr_safeAddChildWindow(QVWindow* window, QVWindow* child, int ordered);
void qvr_safeRemoveChildWindow(QVWindow* window, QVWindow* child);

// The kept-alive window controllers; any thread. A controller removed from the set is deleted
// on its own thread unless it is added again first.
void addWindowController(QVWindowController* controller);
void removeWindowController(QVWindowController* controller);
void removeAllWindowControllers();
std::vector<QVWindowController*> windowControllersWithClass(const QMetaObject& metaObject);
QVWindowController* windowControllerWithClass(const QMetaObject& metaObject);
template <typename Controller>
Controller* windowControllerWithClass()
{
    return static_cast<Controller*>(windowControllerWithClass(Controller::staticMetaObject));
}
QVWindow* panel(const QVWindowController* controller);
// The built-in icon as a window or button icon; empty when the entry has no image.
QIcon iconForRegistryEntry(QVIconRegistry entry);
void openBackgroundFloatingPanel(QVWindowController* controller);
} // namespace qvr
