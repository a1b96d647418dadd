// The "MainCell" row of a pick-by-name list: the entry's icon, its name and, over the right end
// of the name's field, its trigger text. The layout gives the three subviews the ids
// "mainCellImage", "mainCellText" and "mainCellTrigger"; copies of the cell keep them.
#pragma once

#include "HIFramework/QVImageView.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVView.h"

class AddSimpleByNameTableCellView : public QVView
{
    Q_OBJECT
public:
    explicit AddSimpleByNameTableCellView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    QVTextField* textField() const;
    QVImageView* imageView() const;
    QVTextField* triggerField() const;

    // The subviews were already moved for the later system's row insets.
    bool expandedBigSur = false;
};
