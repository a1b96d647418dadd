// Operations that let controls built from layout files take titles from localised text and
// user data: pop-up buttons and other controls sized to fit with their neighbours pushed aside,
// menus filled and pruned in code, boolean values with a tooltip that names the state, and a
// few small conveniences on text fields and key events. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include <QByteArray>
#include <QSizeF>
#include <QStringList>
#include <QVariant>

class QObject;
class QVControl;
class QVKeyEvent;
class QVMenu;
class QVMenuItem;
class QVPopUpButton;
class QVTextField;

namespace qvr
{
// Pop-up buttons. Sizing measures the selected title only: every other item is titled "A" while
// the pop-up fits itself, then gets its own title back.
QStringList qvr_removeTitles(QVPopUpButton* popUp);
void qvr_restoreTitles(QVPopUpButton* popUp, const QStringList& titles);
// Neighbours to the right move. The button answers it (resizePopUpButtonHorizontallyToFit): a
// plain pop-up sizes to its selected title, 10 points less than the fitting size.
void qvr_resizePopUpButtonHorizontallyToFit(QVPopUpButton* popUp);
void qvr_resizeSelectedTitleHorizontallyToFit(QVPopUpButton* popUp);
// The right edge stays; neighbours to the left move.
void qvr_resizePopUpButtonHorizontallyFromRightToFit(QVPopUpButton* popUp);
// No neighbour moves: the left edge stays, or the right edge.
void qvr_justResizePopUpButtonHorizontallyToFit(QVPopUpButton* popUp);
void qvr_justResizePopUpButtonHorizontallyFromRightToFit(QVPopUpButton* popUp);
// Selects the first item whose represented object equals `object`; false when none does.
bool qvr_selectItemWithRepresentedObject(QVPopUpButton* popUp, const QVariant& object);

// Menus.
void qvr_removeItemsWithTag(QVMenu* menu, int64_t tag);
void qvr_removeItemsMatching(QVMenu* menu, const std::function<bool(QVMenuItem*)>& matches);
void qvr_removeAllItemsExceptFirst(QVMenu* menu);
QVMenuItem* qvr_itemWithSelector(QVMenu* menu, const QByteArray& selector);
// Appends an item titled with the localised text of `titleKey`, without a key equivalent.
QVMenuItem* addMenuItemWithTitle(QVMenu* menu, const QString& titleKey, QObject* target,
                                 const QByteArray& action, const QVariant& representedObject = QVariant());
// The same, titled with the count through the singular or plural format key.
QVMenuItem* addMenuItemWithCount(QVMenu* menu, int32_t count, const QString& singleKey,
                                 const QString& pluralKey, QObject* target, const QByteArray& action,
                                 const QVariant& representedObject = QVariant());

// Controls.
void setIntegerWithBooleanValue(QVControl* control, int64_t value);
bool qvr_booleanControlValue(const QVControl* control);
// Also keeps the tooltip's trailing " On" or " Off" in line with the value.
void setIntegerAndToolTipWithBooleanValue(QVControl* control, int64_t value);
// The tooltip for `value`: the other state word replaced everywhere, or the current one
// appended when neither is there.
QString ToolTipWithBooleanValue(const QString& toolTip, int64_t value);
void sendTargetAction(QVControl* control);
// Sizes the control to fit plus `pad` points, keeping its left edge (or its right edge) and
// height, and moves the neighbours on that side by the change.
void qvr_resizeHorizontallyToFitPad(QVControl* control, int32_t pad);
void qvr_resizeHorizontallyFromRightToFitPad(QVControl* control, int32_t pad);
inline void qvr_resizeHorizontallyToFit(QVControl* control)
{
    qvr_resizeHorizontallyToFitPad(control, 0);
}
inline void qvr_resizeHorizontallyFromRightToFit(QVControl* control)
{
    qvr_resizeHorizontallyFromRightToFitPad(control, 0);
}

// Text fields.
void setTextIntegerValue(QVTextField* field, int64_t value);
// The field's width and the height its content needs.
QSizeF minSizeForContent(const QVTextField* field);
// The field is being edited.
bool isFirstResponder(const QVTextField* field);

// Events: the one character typed ignoring modifiers, or 0 when there is not exactly one.
char16_t qvr_characterIgnoringModifiers(const QVKeyEvent& event);
} // namespace qvr
