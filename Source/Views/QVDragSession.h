// The one place a drag out of our windows begins. In the programs it runs Qt's drag (a nested
// event loop until the drop); tests install a runner of their own that captures what would be
// dragged and answers the operation, so no nested loop runs under test. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include <QImage>
#include <QRectF>

#include "Platform/Pasteboard.h"

class QVMouseEvent;
class QWidget;

// Operations of a drag (the platform's mask values).
enum : uint64_t
{
    kQVDragOperationNone = 0,
    kQVDragOperationCopy = 1,
    kQVDragOperationLink = 2,
    kQVDragOperationGeneric = 4,
    kQVDragOperationMove = 16,
    kQVDragOperationDelete = 32,
};

struct QVDraggingItem
{
    Platform::PasteboardContents contents;
    QImage picture;
    // Where the picture lies at the start, in the source view's own coordinates.
    QRectF frame;
};

class QVDragSession
{
public:
    // Runs a drag from `source`; answers the operation it ended with.
    using Runner = std::function<uint64_t(QWidget* source, const QVDraggingItem& item,
                                          const QVMouseEvent& mouseDown, uint64_t allowedOperations)>;

    static uint64_t Begin(QWidget* source, const QVDraggingItem& item, const QVMouseEvent& mouseDown,
                          uint64_t allowedOperations);
    // nullptr restores Qt's drag.
    static void SetRunner(Runner runner);
};
