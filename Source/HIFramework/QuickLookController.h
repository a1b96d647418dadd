// The one preview panel: it floats beside the window that feeds it (the clipboard switcher
// pushes each new selection) without taking the keyboard, and shows an image, styled text or a
// one-line message. Found through the live window controllers, so at most one is open.
// Main thread only.
#pragma once

#include <memory>
#include <optional>

#include <QPointer>

#include "HIFramework/QVImageView.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindowController.h"
#include "HIFramework/TextResultsTextView.h"
#include "Utility/Images/QVImage.h"
#include "Utility/Text/QVStyledText.h"

class XClipboardDataSet;

class QuickLookController : public QVWindowController
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* i_notDisplaying READ notDisplaying WRITE setNotDisplaying)
    Q_PROPERTY(QVImageView* i_image READ imageView WRITE setImageView)
    Q_PROPERTY(QVView* i_textScrollView READ textScrollView WRITE setTextScrollView)
    Q_PROPERTY(TextResultsTextView* i_textView READ textView WRITE setTextView)
public:
    QuickLookController();
    ~QuickLookController() override;

    // The open preview, or none.
    static QuickLookController* controller();
    // The open preview, or a new one that joins the live controllers when shown; none without a
    // GUI application or when its layout cannot be built.
    static QuickLookController* controllerCreating();

    void show();
    void setContents(const std::shared_ptr<XClipboardDataSet>& contents);
    void setImage(const std::optional<QVImage>& image);
    // The image with a crosshair where a click relative to it lands: `corner` 1 top left, 2 top
    // right, 3 bottom left, 4 bottom right, 5 centre; positive `yoff` goes down.
    void setImage(const QVImage& image, int corner, double xoff, double yoff);
    void setContentsImage(const QVImage& image);
    void setMessage(const QString& message);
    void setNothing();
    void setMultiple();
    void updateAttributedString();
    void notificationLargeTextChanged002();
    void adjustNotDisplayingFrame();
    Q_INVOKABLE void closeWindow(QObject* sender = nullptr);

    // The picture `setImage` with a click point shows (an empty image for a corner code of 0 or
    // offsets beyond ±1000: then the image itself shows).
    static QImage ImageWithClickPoint(const QVImage& image, int corner, double xoff, double yoff);

    QVTextField* notDisplaying() const { return i_notDisplaying; }
    void setNotDisplaying(QVTextField* field) { i_notDisplaying = field; }
    QVImageView* imageView() const { return i_image; }
    // The image shown, if any.
    std::optional<QVImage> image() const { return i_image ? i_image->image() : std::nullopt; }
    void setImageView(QVImageView* view) { i_image = view; }
    QVView* textScrollView() const { return i_textScrollView; }
    void setTextScrollView(QVView* view) { i_textScrollView = view; }
    TextResultsTextView* textView() const { return i_textView; }
    void setTextView(TextResultsTextView* view) { i_textView = view; }
    bool sourceConcealed() const { return i_sourceConcealed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowWillClose();

    QPointer<QVTextField> i_notDisplaying;
    QPointer<QVImageView> i_image;
    QPointer<QVView> i_textScrollView;
    QPointer<TextResultsTextView> i_textView;
    std::optional<QVStyledText> i_sourceAttributedString;
    bool i_sourceConcealed = false;
    bool mClosing = false;
};
