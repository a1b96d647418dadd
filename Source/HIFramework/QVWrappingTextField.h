// A text field that only shows text, over as many lines as its width needs (words wrap, line
// breaks are kept). It measures the height a text needs at a width with its own font, so a
// window can grow or shrink to show all of it. Main thread only.
#pragma once

#include "HIFramework/QVControl.h"

class QLabel;

class QVWrappingTextField : public QVControl
{
    Q_OBJECT
    Q_PROPERTY(bool bold READ isBold WRITE setBold)
    Q_PROPERTY(bool selectable READ isSelectable WRITE setSelectable)
public:
    explicit QVWrappingTextField(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    QVariant objectValue() const override;
    void setObjectValue(const QVariant& value) override;
    QString stringValue() const override;
    void setStringValue(const QString& value) override;

    bool isBold() const;
    void setBold(bool bold);
    bool isSelectable() const;
    void setSelectable(bool selectable);

    // The height, in whole points, that `text` needs at `width` in this field's font.
    double HeightForWidth(const QString& text, double width) const;
    QSizeF fittingSize() const override;

    QLabel* label() const { return mLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* mLabel;
};
