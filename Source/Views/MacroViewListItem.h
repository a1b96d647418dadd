// The one-line row of the editor's lists: a small icon, a title cut with an ellipsis where it
// does not fit, and optionally a trigger text right-aligned at the right end. Its colours tell
// whether it is selected, whether its list has the focus, whether the window is key and whether
// its item is enabled; it follows the large-text setting. Frames are recomputed only when marked
// stale; a row out of sight puts its drawing off by 1 to 3 ms instead of drawing at once, so a
// long list redraws what shows first. Main thread only.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include "Views/ViewListItem.h"

class MacroViewListItem : public ViewListItem
{
    Q_OBJECT
public:
    // Background, enabled text, disabled text.
    struct MVColors
    {
        QColor background;
        QColor enabled;
        QColor disabled;
    };

    explicit MacroViewListItem(const std::shared_ptr<ViewListItemProtocol>& controller = nullptr);

    // The content (title, trigger, image, enabled state) may be left to the controller, which
    // fills it in when the row is first shown or any of it is read: most rows of a long list are
    // never shown. The row's height is set at once, as the list places rows by it.
    void setContentPending();
    bool contentPending() const { return i_contentPending; }
    void ensureContent() const override;

    QString title() const;
    void setTitle(const QString& title);
    QString trigger() const;
    // An empty value (none, the null marker, "" or an empty collection) removes the trigger text.
    void setTrigger(const QVariant& trigger);
    const QImage& image() const
    {
        ensureContent();
        return i_image;
    }
    // The row keeps a shared copy: an image over memory of the caller's must be copied first.
    void setImage(const QImage& image);
    // The row's item: a disabled one draws in the disabled text colour. (QWidget's own enabled
    // state is left alone: a disabled item's row still selects.)
    bool itemEnabled() const
    {
        ensureContent();
        return !i_disabled;
    }
    void setItemEnabled(bool enabled);

    void setNeedsLayoutUpdate();
    void viewListDidChangeFirstResponder() override;
    void viewListWindowDidChangeKey() override;
    QString typeAheadText() const;
    QString description() const;
    // The width the row needs to show its title and trigger in full.
    double desiredWidth();
    void largeTextChanged();

    // The colours of each state, fetched once per process.
    static const MVColors& normalColors();
    static const MVColors& selectedFirstKeyColors();
    static const MVColors& selectedFirstColors();
    static const MVColors& selectedColors();
    // The triple the row draws with now.
    const MVColors& currentColors() const;

    // The computed frames (after updateLayoutRects), for readers and tests.
    QRectF titleFrame() const { return i_titleFrame; }
    QRectF triggerFrame() const { return i_triggerFrame; }
    QRectF imageFrame() const { return i_imageFrame; }
    bool hasTrigger() const
    {
        ensureContent();
        return !i_trigger.isEmpty();
    }
    // Whether a postponed redraw is pending, and how often the row drew itself in full.
    bool asyncInProgress() const { return i_asyncInProgress; }
    int fullDrawCount() const { return mFullDrawCount; }

    // The shared layout values.
    static int TextHeight();
    static int IconSize();

    void updateLayoutRects();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static void updateLayoutSizes();
    static void updateHeightTestString();
    void updateFrameHeight();
    void SetFirstHeight();
    void sizeTextViews();
    static QFont LabelFont();
    // The measured width of a text in the label font, rounded up.
    static double MeasuredWidth(const QString& text);

    bool i_contentPending = false;
    bool i_disabled = false;
    QString i_title;
    bool i_hasTitle = false;
    QRectF i_titleFrame;
    QString i_trigger;
    QRectF i_triggerFrame;
    QImage i_image;
    QRectF i_imageFrame;
    double i_triggerFrameRightDistance = 0;
    double i_titleFrameRightDistance = 5;
    double i_triggerWidth = 0;
    double i_titleWidth = -1;
    bool i_needsLayoutUpdate = true;
    bool i_forceDrawNextTime = false;
    bool i_asyncInProgress = false;
    bool i_doneFirstTitle = false;
    int mFullDrawCount = 0;
};
