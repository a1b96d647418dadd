// Stand-in: the tutorial window, its script and the ring's own window are not built yet; only
// the ring view is, with the class-wide count of open and save panels, during which no ring
// draws (a ring over a panel would point at a control the user cannot reach). Main thread.
#pragma once

#include <QWidget>

class TutorialHiliteView : public QWidget
{
    Q_OBJECT
public:
    explicit TutorialHiliteView(QWidget* parent = nullptr);
    ~TutorialHiliteView() override;

    // Bracket the display of any panel. The first to open redraws every ring at once (so that
    // none shows); the last to close redraws them 0.1 s later, when the panel has gone.
    static void PanelWillOpen();
    static void PanelDidClose();
    static int PanelsDisplayed();

    // -1 hidden; 0 to 1 the drawn fraction of the ring. Setting either redraws.
    double ring() const { return i_ring; }
    void setRing(double ring);
    double padding() const { return i_padding; }
    void setPadding(double padding);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double i_padding = 10;
    double i_ring = -1;
};
