// A button: a push button that sends its action when the user clicks it, or a switch or radio
// button whose state (0 off, 1 on) is its value. The inner Qt button fills the view.
#pragma once

#include <memory>

#include "HIFramework/QVControl.h"

class AnimatingButtonCell;
class QAbstractButton;

class QVButton : public QVControl
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(int buttonType READ buttonType WRITE setButtonType)
    Q_PROPERTY(int state READ state WRITE setState)
    Q_PROPERTY(bool flipped READ isFlipped WRITE setFlipped)
    Q_PROPERTY(QString keyEquivalent READ keyEquivalent WRITE setKeyEquivalent)
    Q_PROPERTY(int keyEquivalentModifierMask READ keyEquivalentModifierMask WRITE setKeyEquivalentModifierMask)
public:
    enum ButtonType : int
    {
        MomentaryPushIn = 0,
        PushOnPushOff = 1,
        Switch = 3,
        Radio = 4,
    };

    explicit QVButton(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~QVButton() override;

    QString title() const;
    void setTitle(const QString& title);
    // Raises the title by this many points (a baseline offset over the whole title); 0 leaves
    // the title where the style puts it.
    double titleBaselineOffset() const { return mTitleBaselineOffset; }
    void setTitleBaselineOffset(double offset);
    int buttonType() const { return mType; }
    void setButtonType(int type);
    int state() const;
    void setState(int state);

    QVariant objectValue() const override;
    void setObjectValue(const QVariant& value) override;

    QSizeF fittingSize() const override;

    // The key that presses the button in its window ("\r" Return, "\x1b" Escape, or one
    // character) and the modifiers it needs (kCommandKeyMask: Ctrl). Only data: the window's
    // controller decides which keys reach which button.
    static constexpr int kCommandKeyMask = 1 << 20;
    const QString& keyEquivalent() const { return mKeyEquivalent; }
    void setKeyEquivalent(const QString& key) { mKeyEquivalent = key; }
    int keyEquivalentModifierMask() const { return mKeyEquivalentModifierMask; }
    void setKeyEquivalentModifierMask(int mask) { mKeyEquivalentModifierMask = mask; }

    bool isFlipped() const override { return mFlipped; }
    void setFlipped(bool flipped);
    // Pressed: the mouse is down on the button.
    bool isHighlighted() const;

    // A cell that draws the button in code; the button's own look is then not drawn.
    AnimatingButtonCell* cell() const { return mCell.get(); }
    void setCell(std::unique_ptr<AnimatingButtonCell> cell);

    QAbstractButton* button() const { return mButton; }
    // Clicks as the user would: the action follows.
    Q_INVOKABLE void performClick(QObject* sender);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeButton();
    void PaintRaisedTitle();

    QAbstractButton* mButton = nullptr;
    int mType = MomentaryPushIn;
    bool mFlipped = false;
    QString mKeyEquivalent;
    int mKeyEquivalentModifierMask = 0;
    double mTitleBaselineOffset = 0;
    std::unique_ptr<AnimatingButtonCell> mCell;
};
