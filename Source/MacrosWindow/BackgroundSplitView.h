// Columns side by side on the editor's box background, with a one-point line in each gap.
#pragma once

#include "HIFramework/QVView.h"

class BackgroundSplitView : public QVView
{
    Q_OBJECT
public:
    explicit BackgroundSplitView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
