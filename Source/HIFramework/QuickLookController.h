// Stand-in: the preview window's layout, saved frame, text and message forms and the click
// crosshair; only a floating window that shows an image and never takes the keyboard.
// The application's one preview panel, shared by every view that previews an image.
#pragma once

#include <optional>

#include <QPointer>

#include "Utility/Images/QVImage.h"

class QLabel;
class QWidget;

class QuickLookController
{
public:
    // The shared controller when the panel exists, else none.
    static QuickLookController* controller();
    // The same, made when needed.
    static QuickLookController* controllerCreating();

    void show();
    // Closes the panel; the shared controller is gone afterwards.
    void close();
    void setImage(const std::optional<QVImage>& image);
    // The click marker is not drawn here: the image alone is shown.
    void setImage(const std::optional<QVImage>& image, int clickWhere, float xoff, float yoff);

    QWidget* window() const;
    const std::optional<QVImage>& image() const { return mImage; }

private:
    QuickLookController();
    ~QuickLookController();

    QPointer<QWidget> mWindow;
    QPointer<QLabel> mLabel;
    std::optional<QVImage> mImage;
};
