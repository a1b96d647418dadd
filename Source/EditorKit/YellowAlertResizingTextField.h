// The banner's message: a wrapping field that takes the height its text needs, growing or
// shrinking the banner by the same amount with its top edge fixed, and keeping its centre
// button centred in the banner.
#pragma once

#include <QPointer>

#include "HIFramework/QVButton.h"
#include "HIFramework/QVWrappingTextField.h"

class YellowAlertResizingTextField : public QVWrappingTextField
{
    Q_OBJECT
public:
    explicit YellowAlertResizingTextField(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    QVButton* centerButton() const { return i_centerButton; }
    void setCenterButton(QVButton* button) { i_centerButton = button; }

    // Re-fits the field and the banner to the text (and re-centres the button).
    void adjustFrameSize();
    Q_INVOKABLE void awakeFromNib();
    void setStringValue(const QString& value) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QVButton> i_centerButton;
    bool mAdjusting = false;
};
