#include "EditorKit/EditorWindow.h"

namespace
{
std::function<EditorWindow*()>& FrontHook()
{
    static std::function<EditorWindow*()> hook;
    return hook;
}

std::function<bool(QObject*)>& TryPasteHook()
{
    static std::function<bool(QObject*)> hook;
    return hook;
}
} // namespace

EditorWindow* EditorWindow::Front()
{
    return FrontHook() ? FrontHook()() : nullptr;
}

void EditorWindow::SetFrontHook(std::function<EditorWindow*()> hook)
{
    FrontHook() = std::move(hook);
}

bool EditorWindow::TryPasteForView(QObject* view)
{
    const auto& hook = TryPasteHook();
    return hook ? hook(view) : false;
}

void EditorWindow::SetTryPasteForViewHook(std::function<bool(QObject*)> hook)
{
    TryPasteHook() = std::move(hook);
}
