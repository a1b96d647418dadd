// What stands behind the theme editor's preview: a desktop picture, a solid-colour swatch or a
// grey, moving on to the next kind at each new connection (picture, colour, picture, grey, ...;
// a kind with nothing to show is skipped, grey always has something) and at each click. It fills
// the scroll view that holds it, less 17 points each way, and never gets smaller than the
// palette plus its margins. Main thread only.
#pragma once

#include <optional>

#include <QColor>
#include <QImage>
#include <QSizeF>

#include "HIFramework/QVView.h"
#include "ThemeEditor/ThemeEditorBackgroundImageSet.h"

class ThemeEditorBackgroundView : public QVView
{
    Q_OBJECT
public:
    explicit ThemeEditorBackgroundView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    bool isFlipped() const override { return true; }

    void selectNewImage();
    bool hasSelection() const { return i_currentPicture || i_currentColorSwatch || i_currentColor; }
    // 0 picture, 1 colour swatch, 2 picture, 3 grey: the kind the next selection tries first.
    int currentKind() const { return i_currentKind; }
    // What is shown now: 0 picture, 1 colour swatch, 3 grey, -1 nothing.
    int shownKind() const;
    QSizeF minimumSize() const { return i_minimumSize; }
    void setMinimumSize(QSizeF size) { i_minimumSize = size; }
    // Sets the frame (origin 0,0) to fill the enclosing scroll view, at least the minimum size.
    void setBackgroundFrame(const QRectF& frame);

    // Tests: the folders pictures and colours are looked for in, and a fixed grey.
    static void SetBackgroundFoldersForTesting(std::optional<QStringList> folders);
    void SetFixedGreyForTesting(std::optional<double> white);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void ClearSelection();

    std::optional<QImage> i_currentPicture;
    std::optional<QImage> i_currentColorSwatch;
    std::optional<QColor> i_currentColor;
    int i_currentKind = 0;
    QSizeF i_minimumSize;
    std::optional<ThemeEditorBackgroundImageSet> i_desktopPictures;
    std::optional<ThemeEditorBackgroundImageSet> i_desktopColors;
    std::optional<double> mFixedGrey;
};
