// Operations on views that windows built from layout files use to adjust themselves in code:
// pushing neighbours aside when a control changes width, turning bottom-up designs into
// top-down ones once, inserting menu text into the field being edited, capturing a view as an
// image, walking view trees and describing them for diagnostics. They keep no state of their own
// except the capture counter and the per-view "flipped once" marker. Main thread only.
//
// Qt has no field editor: a text field being edited is itself the first responder, so "is or
// owns the first responder" needs no special case for it.
#pragma once

#include <functional>
#include <optional>

#include <QRectF>
#include <QString>

#include "Utility/Images/QVImage.h"

class QObject;
class QPalette;
class QWidget;
class QVView;
class QVScrollView;

namespace qvr
{
// The marker (a dynamic property) that records that a view's subviews were flipped already.
inline constexpr const char* kHaveFlippedAwakeFromNib = "haveFlippedAwakeFromNib";

// The textual form of a rectangle, "{{x, y}, {w, h}}", and its lenient reading: the first four
// numbers in order, missing ones 0.
QString StringFromRect(const QRectF& rect);
QRectF RectFromString(const QString& text);

// Responder and visibility tests.
bool tzn_visibleRectIsEmpty(const QVView* view);
bool isOrOwnsResponder(const QWidget* view, const QObject* responder);
bool isOrOwnsFirstResponder(const QWidget* view);
void qvr_makeFirstResponder(QWidget* view);
bool isHiddenOrHasHiddenAncestorOrIsNotInWindow(const QWidget* view);

// Geometry. `frame` is the control's old frame, `add` its change in width, `ignore` the control.
void qvr_resizeHorizontallyForFrame(QVView* container, const QRectF& frame, double add, const QVView* ignore);
void qvr_resizeHorizontallyForFrameFromRight(QVView* container, const QRectF& frame, double add, const QVView* ignore);
// `point` counts from the superview's top-left corner, y downwards.
void SetFrameFromTopLeftPoint(QVView* view, const QPointF& point);
// Back to one point per unit as the window sees it (undoing the view's own and its superviews'
// scales), then scaled by `size`: (½, ½) shows content laid out at twice the frame's size
// shrunk into the frame.
void SetScaleToSize(QVView* view, const QSizeF& size);
void flipAutoresizingMask(QVView* view);
void flippedAwakeFromNib(QVView* view);
void parentEarlyAwakeFromNib(QVView* view);
void qvr_adjustFrame(QVView* view, const std::function<void(QRectF* frame)>& adjust);
void qvr_setFrameWidth(QVView* view, int width);
void qvr_setFrameX(QVView* view, int x);
void qvr_setFrameX(QVView* view, int x, int width);
void qvr_setAutoresizeLeft(QVView* view);
void qvr_setAutoresizeRight(QVView* view);

// Text: the view is a text field or text view of ours, or a Qt line or text edit; anything else
// is refused with a debug assertion and nothing is inserted.
void insertTextFromMenu(QWidget* view, const QString& text, bool replacing, bool sendTextChanged);

// Images of the view's bounds with all subviews.
QVImage pdfImageWithSubviews(QWidget* view);
QVImage bitmapImageWithSubviews(QWidget* view);
bool doingPDFImageWithSubviews();

// Appearance: each answers the view's previous own palette (nullopt: it had none and
// inherited).
std::optional<QPalette> qvr_safeSetCurrentEffectiveAppearance(QWidget* view);
std::optional<QPalette> qvr_safeSetDarkAppearance(QWidget* view);
std::optional<QPalette> qvr_safeSetLightAppearance(QWidget* view);
std::optional<QPalette> qvr_safeClearCustomAppearance(QWidget* view);
void qvr_safeRestoreAppearance(QWidget* view, const std::optional<QPalette>& appearance);

// Tree walks over views of ours, depth first in subview order, each view before its subviews.
void qvr_enumerateEverySubview(const QVView* view, const std::function<void(QVView*)>& block);
void qvr_enumerateEveryVisibleSubview(const QVView* view, const std::function<void(QVView*)>& block);
void qvr_deactivateContainedColorWells(QWidget* view);

// Scrolling through the enclosing scroll view.
void qvr_scrollPageUp(QVView* view);
void qvr_scrollPageDown(QVView* view);
void qvr_scrollToTop(QVView* view);
void qvr_scrollToBottom(QVView* view);

// The scroll view whose clip view (the part that shows the document) `clipView` is; a debug
// assertion and null for any other widget.
QVScrollView* immediateEnclosingScrollView(const QWidget* clipView);

// Diagnostics.
QString longDescription(const QObject* view);
void dumpWithText(const QWidget* view, const QString& text, const QString& indent);
void dump(const QWidget* view);
} // namespace qvr
