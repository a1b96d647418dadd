// A plain colour swatch: fills its bounds with its colour, or black without one.
#pragma once

#include <optional>

#include "HIFramework/QVView.h"
#include "Utility/Colors/QVColor.h"

class BasicColorView : public QVView
{
    Q_OBJECT
    Q_PROPERTY(QString namedColor READ namedColorText WRITE setNamedColorText)
public:
    explicit BasicColorView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    const std::optional<QVColor>& color() const { return i_color; }
    void setColor(const std::optional<QVColor>& color);
    const std::optional<QString>& namedColor() const { return i_namedColor; }
    void setNamedColor(const std::optional<QString>& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString namedColorText() const { return i_namedColor.value_or(QString()); }
    void setNamedColorText(const QString& name) { setNamedColor(name); }

    std::optional<QVColor> i_color;
    std::optional<QString> i_namedColor;
};
