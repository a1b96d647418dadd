// A text field that acts like a link: while the button is down over it, its text shows the
// pressed colour; releasing over it sends its action, releasing elsewhere sends nothing. Clicks
// on it never drag a borderless window.
#pragma once

#include <optional>

#include <QColor>

#include "HIFramework/QVTextField.h"

class NSTextFieldClickable : public QVTextField
{
    Q_OBJECT
public:
    explicit NSTextFieldClickable(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    void mouseDown(const QVMouseEvent& event) override;
    void mouseDragged(const QVMouseEvent& event) override;
    void mouseUp(const QVMouseEvent& event) override;
    bool mouseDownCanMoveWindow() const override { return false; }

    bool qvr_dragging() const { return i_dragging; }

private:
    void Track(const QVMouseEvent& event);
    void EnterInside();
    void LeaveInside();

    bool i_inside = false;
    bool i_dragging = false;
    // The text colour to restore, kept only while inside (the outer optional: anything kept).
    std::optional<std::optional<QColor>> i_wasColor;
};
