// The password variant of the change-reporting field: bullets for the text, and every change
// the user makes is sent at once, with no comparison and no filtering. Main thread only.
#pragma once

#include "HIFramework/QVSecureTextField.h"

class ActionOnChangeSecureTextField : public QVSecureTextField
{
    Q_OBJECT
public:
    explicit ActionOnChangeSecureTextField(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

protected:
    // Every change went out already.
    void EditingEnded() override {}
};
