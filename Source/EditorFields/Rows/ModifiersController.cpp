#include "EditorFields/Rows/ModifiersController.h"

#include "HIFramework/QVButton.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVView.h"
#include "EditorFields/Rows/WidgetButtons.h"
#include "XCAF/XErrorHandler.h"

void ModifiersController::awakeFromNib()
{
    QList<QVButton*> buttons = WidgetButtons::Collect(mView, this, "doModifiersChanged:");
    QVAssertText(buttons.size() == 4 || buttons.size() == 5, "[views count] == 4 || [views count] == 5");
    setButtonViews(buttons);
}

void ModifiersController::setModifierBits(uint32_t bits)
{
    for (QVButton* button : buttonViews())
        if (button)
            qvr::setIntegerAndToolTipWithBooleanValue(button, (uint32_t(button->tag()) & bits) != 0);
}

uint32_t ModifiersController::modifierBits() const
{
    uint32_t bits = 0;
    for (QVButton* button : buttonViews())
        if (button && qvr::qvr_booleanControlValue(button))
            bits |= uint32_t(button->tag());
    return bits;
}

void ModifiersController::doModifiersChanged(QObject*)
{
    QVAssertText(mDelegate, "self.delegate");
    if (mDelegate)
        mDelegate->modifiersControllerModifiersChanged(this, modifierBits());
}

QList<QVButton*> ModifiersController::buttonViews() const
{
    return WidgetButtons::Strong(mButtons);
}

void ModifiersController::setButtonViews(const QList<QVButton*>& buttons)
{
    mButtons = WidgetButtons::Weak(buttons);
}
