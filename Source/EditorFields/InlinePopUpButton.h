// A pop-up or pull-down button that reads like a word in a sentence: no bezel, its title in
// bold 12-point type and a small chevron image, both in the highlight colour while the pointer
// is over it when it draws. It sizes itself to its title, and its menu prefers to open below it.
#pragma once

#include <QPainterPath>

#include "HIFramework/QVPopUpButton.h"

class InlinePopUpButton : public QVPopUpButton
{
    Q_OBJECT
    Q_PROPERTY(bool pullsDown READ pullsDown WRITE setPullsDown)
    Q_PROPERTY(bool forcePullDownLeft READ forcePullDownLeft WRITE setForcePullDownLeft)
public:
    explicit InlinePopUpButton(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    // A pull-down button shows its first item as its title whatever was chosen.
    void setPullsDown(bool pullsDown);
    // A pull-down drawn like a pop-up: arrow on the left, title left-aligned.
    bool forcePullDownLeft() const { return mForcePullDownLeft; }
    void setForcePullDownLeft(bool force);

    QString title() const;
    QFont titleFont() const;
    // The title's width rounded up, plus the 20 points of arrow and margin.
    static double WidthForTitleWidth(double titleWidth);
    QSizeF fittingSize() const override;
    // The plain control resize: this button's fitting size is its title's already.
    void resizePopUpButtonHorizontallyToFit() override;

    // The chevron strokes in a 16-point square, y downwards: one downward chevron for a
    // pull-down, an upward over a downward one for a pop-up.
    static QPainterPath ArrowPath(bool pullDown);
    // Where the arrow and the title go, in the widget's own (top-down) coordinates.
    QRectF ArrowRect() const;
    QRectF TitleRect() const;
    bool ArrowOnRight() const { return pullsDown() && !mForcePullDownLeft; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool mForcePullDownLeft = false;
};
