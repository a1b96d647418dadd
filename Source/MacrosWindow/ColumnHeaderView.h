// The plain view behind the column headings of the macro list: the header fill with one line of
// the header stroke along its bottom edge.
#pragma once

#include "HIFramework/QVView.h"

class ColumnHeaderView : public QVView
{
    Q_OBJECT
public:
    explicit ColumnHeaderView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
