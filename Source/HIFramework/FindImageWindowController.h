// One screen's found-image overlay: a click-through window over the whole screen whose view
// paints the master's entries that lie on that screen.
#pragma once

#include <vector>

#include <QPointer>
#include <QRectF>
#include <QScreen>
#include <QWidget>

struct FindImageDisplayEntry;

class FindImageView final : public QWidget
{
    Q_OBJECT
public:
    explicit FindImageView(QWidget* parent = nullptr);

    // Box colours by colour index, at the entry's alpha.
    static QColor BoxColor(uint8_t colorIndex, double alpha);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class FindImageWindowController
{
public:
    FindImageWindowController();
    ~FindImageWindowController();

    void SetupForScreen(QScreen* screen);
    QWidget* window() const { return i_window.data(); }
    FindImageView* findImageView() const { return i_view.data(); }
    QScreen* forScreen() const { return i_forScreen.data(); }
    double lastUsed() const { return i_lastUsed; }
    void setLastUsed(double time) { i_lastUsed = time; }
    QRectF forScreenFrame() const { return i_forScreenFrame; }
    void setForScreenFrame(const QRectF& frame) { i_forScreenFrame = frame; }
    // Moves the window onto its screen's frame.
    void setWindowFrame(const QRectF& frame);
    // Limits the window to the boxes on its screen and redraws them.
    void Redisplay(const std::vector<FindImageDisplayEntry>& entries);

private:
    QPointer<QWidget> i_window;
    QPointer<FindImageView> i_view;
    QPointer<QScreen> i_forScreen;
    double i_lastUsed = 0;
    QRectF i_forScreenFrame;
};
