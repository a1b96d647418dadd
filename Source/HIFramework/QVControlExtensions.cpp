#include "HIFramework/QVControlExtensions.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include "HIFramework/QVEvent.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVViewExtensions.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kOn = QStringLiteral(" On");
const QString kOff = QStringLiteral(" Off");

// A pop-up that stretches with its window would be resized again by its window at once.
void CheckNotStretching(const QVPopUpButton* popUp)
{
    QVAssertText((popUp->autoresizingMask() & QVView::WidthSizable) == 0,
                 "(self.autoresizingMask&NSViewWidthSizable) == 0");
}

template <typename Resize> void WithSelectedTitleOnly(QVPopUpButton* popUp, Resize resize)
{
    CheckNotStretching(popUp);
    const QStringList titles = qvr::qvr_removeTitles(popUp);
    resize();
    qvr::qvr_restoreTitles(popUp, titles);
}
} // namespace

namespace qvr
{
QStringList qvr_removeTitles(QVPopUpButton* popUp)
{
    const QStringList titles = popUp->itemTitles();
    const QList<QVMenuItem*> items = popUp->menu()->items();
    for (int i = 0; i < items.size(); ++i)
        if (i != popUp->indexOfSelectedItem())
            items.at(i)->setTitle(QStringLiteral("A"));
    return titles;
}

void qvr_restoreTitles(QVPopUpButton* popUp, const QStringList& titles)
{
    const QList<QVMenuItem*> items = popUp->menu()->items();
    qsizetype idx = 0;
    for (; idx < items.size(); ++idx)
    {
        if (idx >= titles.size())
        {
            // Items past the end of a shorter list keep the title they have.
            QVAssertFailed("idx < titles.count");
            break;
        }
        items.at(idx)->setTitle(titles.at(idx));
    }
    QVAssertText(idx == titles.size(), "idx == titles.count");
}

void qvr_resizePopUpButtonHorizontallyToFit(QVPopUpButton* popUp)
{
    popUp->resizePopUpButtonHorizontallyToFit();
}

void qvr_resizeSelectedTitleHorizontallyToFit(QVPopUpButton* popUp)
{
    WithSelectedTitleOnly(popUp, [popUp] { qvr_resizeHorizontallyToFitPad(popUp, -10); });
}

void qvr_resizePopUpButtonHorizontallyFromRightToFit(QVPopUpButton* popUp)
{
    WithSelectedTitleOnly(popUp, [popUp] { qvr_resizeHorizontallyFromRightToFitPad(popUp, 0); });
}

void qvr_justResizePopUpButtonHorizontallyToFit(QVPopUpButton* popUp)
{
    WithSelectedTitleOnly(popUp, [popUp] { popUp->sizeToFit(); });
}

void qvr_justResizePopUpButtonHorizontallyFromRightToFit(QVPopUpButton* popUp)
{
    WithSelectedTitleOnly(popUp,
                          [popUp]
                          {
                              const QRectF old = popUp->frame();
                              popUp->sizeToFit();
                              const double width = popUp->frame().width();
                              popUp->setFrame(
                                  QRectF(old.x() + old.width() - width, old.y(), width, old.height()));
                          });
}

bool qvr_selectItemWithRepresentedObject(QVPopUpButton* popUp, const QVariant& object)
{
    if (!object.isValid())
    {
        QVAssertFailed("obj");
        return false;
    }
    const QList<QVMenuItem*> items = popUp->menu()->items();
    for (int i = 0; i < items.size(); ++i)
    {
        const QVariant represented = items.at(i)->representedObject();
        // Strict for property-list values (a boolean is no number); other objects by their type's
        // own equality.
        if (PlistEqual(represented, object) ||
            (represented.metaType() == object.metaType() && represented == object))
        {
            popUp->selectItemAtIndex(i);
            return true;
        }
    }
    return false;
}

void qvr_removeItemsWithTag(QVMenu* menu, int64_t tag)
{
    while (QVMenuItem* item = menu->itemWithTag(tag))
    {
        menu->removeItem(item);
    }
}

void qvr_removeItemsMatching(QVMenu* menu, const std::function<bool(QVMenuItem*)>& matches)
{
    qsizetype index = 0;
    QList<QVMenuItem*> items = menu->items();
    while (index < items.size())
    {
        QVMenuItem* item = items.at(index);
        if (matches(item))
        {
            menu->removeItem(item);
            // The next item has moved into this index: it is tested next.
            items.removeAt(index);
        }
        else
            ++index;
    }
}

void qvr_removeAllItemsExceptFirst(QVMenu* menu)
{
    // An empty menu stays empty.
    const QList<QVMenuItem*> items = menu->items();
    for (qsizetype i = items.size() - 1; i >= 1; --i)
    {
        menu->removeItem(items.at(i));
    }
}

QVMenuItem* qvr_itemWithSelector(QVMenu* menu, const QByteArray& selector)
{
    for (QVMenuItem* item : menu->items())
        if (item->action() == selector)
            return item;
    return nullptr;
}

QVMenuItem* addMenuItemWithTitle(QVMenu* menu, const QString& titleKey, QObject* target,
                                 const QByteArray& action, const QVariant& representedObject)
{
    QVMenuItem* item = menu->addItemWithTitle(localized(titleKey), action, QString());
    item->setTarget(target);
    item->setRepresentedObject(representedObject);
    return item;
}

QVMenuItem* addMenuItemWithCount(QVMenu* menu, int32_t count, const QString& singleKey,
                                 const QString& pluralKey, QObject* target, const QByteArray& action,
                                 const QVariant& representedObject)
{
    return addMenuItemWithTitle(menu, stringWithNumber(count, singleKey, pluralKey), target, action,
                                representedObject);
}

void setIntegerWithBooleanValue(QVControl* control, int64_t value)
{
    control->setIntValue(value != 0 ? 1 : 0);
}

bool qvr_booleanControlValue(const QVControl* control)
{
    return control->intValue() != 0;
}

QString ToolTipWithBooleanValue(const QString& toolTip, int64_t value)
{
    const QString& current = value != 0 ? kOn : kOff;
    const QString& other = value != 0 ? kOff : kOn;
    QString result = toolTip;
    if (result.contains(other))
        result.replace(other, current);
    else if (!result.contains(current))
        result += current;
    return result;
}

void setIntegerAndToolTipWithBooleanValue(QVControl* control, int64_t value)
{
    setIntegerWithBooleanValue(control, value);
    control->setToolTip(ToolTipWithBooleanValue(control->toolTip(), value));
}

void sendTargetAction(QVControl* control)
{
    control->sendAction();
}

void qvr_resizeHorizontallyToFitPad(QVControl* control, int32_t pad)
{
    const QRectF old = control->frame();
    control->sizeToFit();
    const QRectF fitted = control->frame();
    const float growth = float(fitted.width() - old.width() + double(pad));
    if (QVView* superview = control->superview())
        qvr_resizeHorizontallyForFrame(superview, old, growth, control);
    control->setFrame(QRectF(old.x(), old.y(), fitted.width() + pad, old.height()));
}

void qvr_resizeHorizontallyFromRightToFitPad(QVControl* control, int32_t pad)
{
    const QRectF old = control->frame();
    control->sizeToFit();
    const QRectF fitted = control->frame();
    const float growth = float(fitted.width() + double(pad) - old.width());
    if (QVView* superview = control->superview())
        qvr_resizeHorizontallyForFrameFromRight(superview, old, growth, control);
    control->setFrame(QRectF(old.x() - growth, old.y(), fitted.width() + pad, old.height()));
}

void setTextIntegerValue(QVTextField* field, int64_t value)
{
    field->setStringValue(QString::number(value));
}

QSizeF minSizeForContent(const QVTextField* field)
{
    const QRectF frame = field->frame();
    if (field->wrapsAsParagraph())
        return QSizeF(frame.width(), field->ParagraphHeight());
    const QLineEdit* edit = field->lineEdit();
    // The editor's margins around its text: the frame less the rectangle the text is drawn in.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = QRect(QPoint(), frame.size().toSize());
    option.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect textRect = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    const double textHeight = edit->fontMetrics().height();
    if (isFirstResponder(field))
        return QSizeF(frame.width(),
                      textHeight + frame.height() - (textRect.height() - margins.top() - margins.bottom()));
    return QSizeF(frame.width(), edit->sizeHint().height());
}

bool isFirstResponder(const QVTextField* field)
{
    return isOrOwnsFirstResponder(field);
}

char16_t qvr_characterIgnoringModifiers(const QVKeyEvent& event)
{
    const QString& characters = event.charactersIgnoringModifiers();
    return characters.size() == 1 ? characters.at(0).unicode() : 0;
}
} // namespace qvr
