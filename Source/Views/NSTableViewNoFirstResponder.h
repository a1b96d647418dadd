// A list that never takes the keyboard: clicks select rows and leave the keyboard where it was
// (in a pick-by-name window, in the search field).
#pragma once

#include "Views/QVTableView.h"

class NSTableViewNoFirstResponder : public QVTableView
{
    Q_OBJECT
public:
    explicit NSTableViewNoFirstResponder(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    bool acceptsFirstResponder() const override { return false; }
};
