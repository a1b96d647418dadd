#include "Views/NSTableViewNoFirstResponder.h"

NSTableViewNoFirstResponder::NSTableViewNoFirstResponder(const QRectF& frame, QWidget* parent)
    : QVTableView(frame, parent)
{
    setFocusPolicy(Qt::NoFocus);
}
