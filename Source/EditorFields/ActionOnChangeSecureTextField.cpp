#include "EditorFields/ActionOnChangeSecureTextField.h"

#include <QLineEdit>

#include "HIFramework/QVControlExtensions.h"
#include "Utility/Colors/NamedColors.h"

ActionOnChangeSecureTextField::ActionOnChangeSecureTextField(const QRectF& frame, QWidget* parent)
    : QVSecureTextField(frame, parent)
{
    connect(this, &QVTextField::textEdited, this, [this] { qvr::sendTargetAction(this); });
    QPalette palette = lineEdit()->palette();
    palette.setColor(QPalette::Base, NamedColors::opaqueTextBackground().Resolve());
    lineEdit()->setPalette(palette);
    lineEdit()->setAutoFillBackground(true);
}
