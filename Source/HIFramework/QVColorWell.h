// A colour well: shows its colour; a click activates it and opens the colour chooser (without a
// nested loop), whose choice becomes the well's colour and sends its action. Setting the colour
// by program sends nothing. Only one well is active at a time.
#pragma once

#include <QColor>
#include <QPointer>

#include "HIFramework/QVControl.h"

class QColorDialog;

class QVColorWell : public QVControl
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(QString colorName READ colorName WRITE setColorName)
public:
    explicit QVColorWell(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~QVColorWell() override;

    QColor color() const { return mColor; }
    void setColor(const QColor& color);
    // A named colour of the interface, resolved now; unknown names leave the colour as it is.
    QString colorName() const { return mColorName; }
    void setColorName(const QString& name);

    QVariant objectValue() const override { return mColor; }
    void setObjectValue(const QVariant& value) override { setColor(value.value<QColor>()); }

    bool isActive() const { return mActive; }
    Q_INVOKABLE void activate(bool exclusive = true);
    Q_INVOKABLE void deactivate();
    // The chooser while the well is active.
    QColorDialog* chooser() const;

protected:
    // How the chooser comes up and goes: a window-modal sheet by default.
    virtual void PresentChooser(QColorDialog* chooser);
    virtual void DismissChooser(QColorDialog* chooser);
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColor mColor = Qt::white;
    QString mColorName;
    bool mActive = false;
    QPointer<QColorDialog> mChooser;
};
