// A top-down container that can fill itself with a colour (short of its right edge by
// fillInsetRight) and can let clicks through to the views behind it. Setting a colour does not
// redisplay the view: the caller does.
#pragma once

#include <optional>

#include "HIFramework/QVView.h"
#include "Utility/Colors/QVColor.h"

class FlippedView : public QVView
{
    Q_OBJECT
    Q_PROPERTY(QString namedColor READ namedColorText WRITE setNamedColorText)
    Q_PROPERTY(bool disableHitTesting READ disableHitTesting WRITE setDisableHitTesting)
    Q_PROPERTY(double fillInsetRight READ fillInsetRight WRITE setFillInsetRight)
public:
    explicit FlippedView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    bool isFlipped() const override { return true; }

    const std::optional<QVColor>& color() const { return i_color; }
    // Forgets any colour name.
    void setColor(const std::optional<QVColor>& color);
    const std::optional<QString>& namedColor() const { return i_namedColor; }
    // The named colour of that name; an empty name removes the fill.
    void setNamedColor(const std::optional<QString>& name);

    bool disableHitTesting() const { return i_disableHitTesting; }
    // Clicks pass through the view and its subviews to the views behind.
    void setDisableHitTesting(bool disable);
    double fillInsetRight() const { return i_fillInsetRight; }
    void setFillInsetRight(double inset) { i_fillInsetRight = inset; }

    // Null while hit testing is disabled, so presses go to the views behind.
    QVView* hitTest(const QPointF& point) override;

    // Turns the subviews laid out bottom-up in the layout file top-down, once.
    Q_INVOKABLE void earlyAwakeFromNib();
    Q_INVOKABLE void awakeFromNib();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString namedColorText() const { return i_namedColor.value_or(QString()); }
    void setNamedColorText(const QString& name) { setNamedColor(name); }

    std::optional<QVColor> i_color;
    std::optional<QString> i_namedColor;
    bool i_disableHitTesting = false;
    double i_fillInsetRight = 0;
};
