// A row of a pick-by-name list: always drawn as emphasised, so the selection keeps the focused
// highlight although the list never has the keyboard.
#pragma once

#include "Views/QVTableView.h"

class AddSimpleByNameRowView : public QVTableRowView
{
    Q_OBJECT
public:
    using QVTableRowView::QVTableRowView;
    bool isEmphasized() const override { return true; }
};
