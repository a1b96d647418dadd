// A text field for a secret: it shows bullets in place of the text, and its text can be neither
// copied, cut nor dragged out (nor shown in a context menu's edit actions). The program reads
// and sets the text as with any text field. Main thread only.
#pragma once

#include "HIFramework/QVTextField.h"

class QVSecureTextField : public QVTextField
{
    Q_OBJECT
public:
    explicit QVSecureTextField(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    // The field's own width needs no text: bullets say nothing about it.
    QSizeF fittingSize() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
