// The recording window on screen: a small floating strip in the recording colour with the
// count-down number (or the recording icon), a pause switch, an add-pause button (real time with
// Option) and a stop button, built from the layout "Recording". What it shows and what its
// buttons do is the recording controller's; this class only draws it and passes the clicks on.
// It never takes the keyboard, so the keys a user types go on to the program being recorded.
// Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "HIFramework/BasicColorView.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVERecordingWindowFactory.h"
#include "HIFramework/QVImageView.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindowController.h"
#include "Recording/QVERecording.h"

class QVERecordingWindow final : public QVWindowController, public QVERecordingWindowController
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* i_label READ label WRITE setLabel)
    Q_PROPERTY(QVImageView* i_icon READ icon WRITE setIcon)
    Q_PROPERTY(QVButton* i_pauseButton READ pauseButton WRITE setPauseButton)
    Q_PROPERTY(QVButton* i_addPauseButton READ addPauseButton WRITE setAddPauseButton)
    Q_PROPERTY(BasicColorView* i_background READ background WRITE setBackground)
public:
    QVERecordingWindow();
    ~QVERecordingWindow() override;

    // See NewRecordingWindow().
    static std::unique_ptr<QVERecordingWindowController> Create();

    Q_INVOKABLE void awakeFromNib();
    // The buttons' actions.
    Q_INVOKABLE void pauseRecording(QObject* sender);
    Q_INVOKABLE void addPauseToRecording(QObject* sender);
    Q_INVOKABLE void stopStartRecording(QObject* sender);

    QVTextField* label() const { return i_label; }
    void setLabel(QVTextField* view) { i_label = view; }
    QVImageView* icon() const { return i_icon; }
    void setIcon(QVImageView* view) { i_icon = view; }
    QVButton* pauseButton() const { return i_pauseButton; }
    void setPauseButton(QVButton* button) { i_pauseButton = button; }
    QVButton* addPauseButton() const { return i_addPauseButton; }
    void setAddPauseButton(QVButton* button) { i_addPauseButton = button; }
    BasicColorView* background() const { return i_background; }
    void setBackground(BasicColorView* view) { i_background = view; }

    bool CoversScreenPoint(const QPointF& point) const override;

protected:
    // Closed by the window manager: the timers stop, as when recording ends.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ShowCount(int64_t count) override;
    void ShowCountDownFinished() override;
    void ShowColor(bool recording) override;
    void ShowPauseButton(bool on) override;
    void ShowRealTimeButton(bool on) override;
    void OrderFront() override;
    void CloseWindow() override;

private:
    QPointer<QVTextField> i_label;
    QPointer<QVImageView> i_icon;
    QPointer<QVButton> i_pauseButton;
    QPointer<QVButton> i_addPauseButton;
    QPointer<BasicColorView> i_background;
};
