// The debugger's row view: flipped, so its lines are laid from the top down at an 18-point
// pitch.
#pragma once

#include "Views/ViewListItem.h"

class MacroDebuggerViewListItem : public ViewListItem
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit MacroDebuggerViewListItem(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    bool isFlipped() const override { return true; }

    Q_INVOKABLE void earlyAwakeFromNib();
    Q_INVOKABLE void awakeFromNib();

protected:
    void paintEvent(QPaintEvent* event) override;
};
