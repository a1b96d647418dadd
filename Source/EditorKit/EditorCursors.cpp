#include "EditorKit/EditorCursors.h"

#include <QCursor>

QVRCoreCursor::QVRCoreCursor(int64_t type) : type_(type) {}

std::optional<QVRCoreCursor> QVRCoreCursor::qvr_cursorWithType(int64_t type)
{
    if (type != kHelpCursor)
        return std::nullopt;
    return QVRCoreCursor(type);
}

QCursor QVRCoreCursor::cursor() const
{
    return QCursor(type_ == kHelpCursor ? Qt::WhatsThisCursor : Qt::ArrowCursor);
}

namespace qvr
{
QCursor qvr_helpCursor()
{
    return QVRCoreCursor(QVRCoreCursor::kHelpCursor).cursor();
}
} // namespace qvr
