// The system's numbered cursors as the editor asks for them. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

class QCursor;

// A cursor that stands for one of the system's numbered cursors. Only the help cursor (40) has a
// counterpart here; it maps to Qt's own help cursor.
class QVRCoreCursor
{
public:
    explicit QVRCoreCursor(int64_t type);
    // The cursor of that number, or none when the system has no image for it.
    static std::optional<QVRCoreCursor> qvr_cursorWithType(int64_t type);
    int64_t _coreCursorType() const { return type_; }
    QCursor cursor() const;

    static constexpr int64_t kHelpCursor = 40;

private:
    int64_t type_;
};

namespace qvr
{
QCursor qvr_helpCursor();
} // namespace qvr
