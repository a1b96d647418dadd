// The colour well of prompt windows: its chooser is a modeless colour panel (Qt's own, never the
// desktop's) that comes to the front with the keyboard as an engine window does, follows the
// colour as the user changes it, and closes when the well stops being active. Closed by the
// user, it gives the keyboard back to the well's window.
#pragma once

#include "HIFramework/QVColorWell.h"

class PFUIColorWell : public QVColorWell
{
    Q_OBJECT
public:
    explicit PFUIColorWell(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

protected:
    void PresentChooser(QColorDialog* chooser) override;
    void DismissChooser(QColorDialog* chooser) override;

private:
    bool mFollowing = false;
    bool mDismissing = false;
};
