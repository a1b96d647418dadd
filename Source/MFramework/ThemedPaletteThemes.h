// Palette themes: the objects that measure and draw everything inside a palette window. All
// geometry lives in ThemedPaletteThemeStandard; each named theme derives from it and overrides
// only colours, fonts and fills. A theme object carries its own copy of the settings and is
// replaced, never changed, when they change.
//
// Coordinates: the palette's view is drawn in y-up coordinates (the title bar at the largest y),
// so the theme's rectangles are those; a drawing call converts a y-down (Qt widget) painter once
// at its top. A cell's frame comes from the matrix of cells and is used as given, y-down.
//
// Themes are registered by an explicit list (InstallThemes), called from each program's install
// code, never from static initialisers. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGlyphRun>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>

#include "MFramework/ThemedPaletteInfo.h"

// The view a theme draws into: its bounds in its own coordinates, and whether those grow
// downwards (a Qt widget's) or upwards.
class ThemedPaletteView
{
public:
    virtual ~ThemedPaletteView() = default;
    virtual QRectF bounds() const = 0;
    virtual bool isFlipped() const { return true; }
    // The window's shadow follows the drawn outline.
    virtual void invalidateShadow() {}
};

// A plain view of a given size, for pictures and tests.
class ThemedPaletteBoundsView : public ThemedPaletteView
{
public:
    explicit ThemedPaletteBoundsView(QSizeF size, bool flipped = true) : mSize(size), mFlipped(flipped) {}
    QRectF bounds() const override { return QRectF(QPointF(0, 0), mSize); }
    bool isFlipped() const override { return mFlipped; }

private:
    QSizeF mSize;
    bool mFlipped;
};

// The matrix of cells as the view-size computation places it.
class ThemedPaletteMatrix
{
public:
    virtual ~ThemedPaletteMatrix() = default;
    virtual int64_t numberOfColumns() const = 0;
    virtual int64_t numberOfRows() const = 0;
    virtual void setFrame(const QRectF& frame) = 0;
    virtual void setCellSize(const QSizeF& size) = 0;
    virtual void deselectAllCells() = 0;
};

// A title-bar button or the shrunk palette's icon view.
class ThemedPaletteControl
{
public:
    virtual ~ThemedPaletteControl() = default;
    virtual void setFrame(const QRectF& frame) = 0;
    virtual void setHidden(bool hidden) = 0;
};

// No highlighted letter.
inline constexpr uint64_t kThemedPaletteNoHighlight = std::numeric_limits<uint64_t>::max();

// The protocol every theme answers.
class ThemedPaletteThemes
{
public:
    virtual ~ThemedPaletteThemes() = default;

    virtual QSizeF viewSizeForIconView() = 0;
    virtual QSizeF viewSizeForIconViewPositionIcon(ThemedPaletteControl& iconView) = 0;
    virtual void drawIconRect(QPainter& painter, const QRectF& ignored, ThemedPaletteView& view) = 0;
    virtual QRectF bodyBoundsForView(const ThemedPaletteView& view) = 0;
    virtual QRectF bodyIconBoundsForView(const ThemedPaletteView& view) = 0;
    // Sets the matrix's frame and cell size, deselects its cells and places or hides the
    // buttons (either may be absent); answers the content view's size.
    virtual QSizeF viewSizeForTitle(const QString& title, QSizeF cellSize, ThemedPaletteMatrix& matrix,
                                    ThemedPaletteControl* close, ThemedPaletteControl* launch) = 0;
    virtual void drawRect(QPainter& painter, const QRectF& ignored, ThemedPaletteView& view, const QString& title,
                          bool selected) = 0;
    virtual void drawButtonForView(QPainter& painter, ThemedPaletteView& view, const QString& title,
                                   bool selected) = 0;
    // A small picture of a palette in `rect`, on a y-up painter (the icon images' painters).
    virtual void drawIconInRect(QPainter& painter, const QRectF& rect) = 0;
    // `frame` is the cell's, y-down as the matrix gives it; `image` may be null.
    virtual void drawCellWithFrame(QPainter& painter, const QRectF& frame, const QString& title,
                                   uint64_t highlightLetter, const QImage& image, const QString& trigger,
                                   bool highlighted) = 0;
    virtual QSizeF cellSizeForTitle(const QString& title, const QString& trigger) = 0;
};

// Holds the settings and brackets drawing with the graphics state.
class ThemedPaletteThemesBase
{
public:
    virtual ~ThemedPaletteThemesBase();

    const ThemedPaletteInfo& themedPaletteInfo() const { return i_themedPaletteInfo; }
    void setThemedPaletteInfo(const ThemedPaletteInfo& info) { i_themedPaletteInfo = info; }

    // The outermost save also switches to the copy blend mode, so fills replace what is below,
    // alpha included.
    void SaveContext(QPainter& painter);
    void RestoreContext(QPainter& painter);
    int32_t contextDepth() const { return i_contextSaved; }

protected:
    ThemedPaletteInfo i_themedPaletteInfo;
    int32_t i_contextSaved = 0;
};

class ThemedPaletteThemeStandard : public ThemedPaletteThemesBase, public ThemedPaletteThemes
{
public:
    // The theme's name, as registered.
    virtual QString themeName() const = 0;

    // MARK: The protocol

    QSizeF viewSizeForIconView() override;
    QSizeF viewSizeForIconViewPositionIcon(ThemedPaletteControl& iconView) override;
    void drawIconRect(QPainter& painter, const QRectF& ignored, ThemedPaletteView& view) override;
    QRectF bodyBoundsForView(const ThemedPaletteView& view) override;
    QRectF bodyIconBoundsForView(const ThemedPaletteView& view) override;
    QSizeF viewSizeForTitle(const QString& title, QSizeF cellSize, ThemedPaletteMatrix& matrix,
                            ThemedPaletteControl* close, ThemedPaletteControl* launch) override;
    void drawRect(QPainter& painter, const QRectF& ignored, ThemedPaletteView& view, const QString& title,
                  bool selected) override;
    void drawButtonForView(QPainter& painter, ThemedPaletteView& view, const QString& title, bool selected) override;
    void drawIconInRect(QPainter& painter, const QRectF& rect) override;
    void drawCellWithFrame(QPainter& painter, const QRectF& frame, const QString& title, uint64_t highlightLetter,
                           const QImage& image, const QString& trigger, bool highlighted) override;
    QSizeF cellSizeForTitle(const QString& title, const QString& trigger) override;

    // MARK: What a theme overrides (rectangles y-up, on the y-up painter of the call)

    virtual void drawViewBackground(QPainter& painter, const QRectF& rect);
    virtual void drawTitleBarBackground(QPainter& painter, const QRectF& rect);
    virtual void drawTitleBarLine(QPainter& painter, const QRectF& rect);
    virtual void drawMainBackground(QPainter& painter, const QRectF& rect);
    virtual void drawFrame(QPainter& painter, const QPainterPath& outline);
    virtual QColor titleTextColor();
    virtual QFont titleFont();
    // nullopt: no shadow. The title draws it as a faint halo; cell texts, whose shadow blurs by a
    // tenth of a point, draw none.
    virtual std::optional<QColor> titleShadowColor();
    virtual QFont cellFontOfSize(float points);
    virtual QColor cellTextColorHighlighted(bool selected);
    virtual QColor cellTextColorOfHighlightedLetterHighlighted(bool selected);
    virtual std::optional<QColor> cellShadowColorHighlighted(bool selected);
    // Every theme provides it; the base reports the omission and draws nothing. `rect` is the
    // cell's frame, y-down.
    virtual void drawCellBackground(QPainter& painter, const QRectF& rect, bool selected);
    virtual QSizeF cellPadding();
    virtual float iconGap() { return 6; }
    virtual float triggerGap() { return 6; }

    // MARK: Derived values

    float sizeAdjustFactor() const { return float(DrawnSize(i_themedPaletteInfo)) * 0.0625f; }
    float roundedPadding(float x) const;
    QSizeF roundedCellPadding();
    int32_t roundedIconGap() { return int32_t(roundedPadding(iconGap())); }
    int32_t roundedTriggerGap() { return int32_t(roundedPadding(triggerGap())); }
    double actualTitleBarHeight() const { return i_themedPaletteInfo.mUseTitle ? 20 : 0; }
    double actualIconViewTitleBarHeight() const { return i_themedPaletteInfo.mUseTitle ? 10 : 0; }
    double actualTopPadding() const { return i_themedPaletteInfo.mUseTitle ? 27 : 7; }
    static const QImage& texture1();
    bool drawsTitle() const { return i_drawTitle; }

    // The icon size and column count drawing works with: the stored values, except that a size
    // of 0 or less or above 512 points, or more than 1,000 columns, is held to those bounds (and
    // logged once) so that no palette makes an absurd matrix.
    static int32_t DrawnSize(const ThemedPaletteInfo& info);
    static int64_t DrawnColumns(int64_t columns);

    // MARK: Text

    QSizeF sizeForTitleString(const QString& title);
    QSizeF sizeForCellString(const QString& text);
    // `rect` y-up, on the y-up painter.
    void drawTitle(QPainter& painter, const QString& title, const QRectF& rect);
    // `rect` y-down, as cells are.
    void drawCellTitle(QPainter& painter, const QString& title, bool selected, uint64_t highlightLetter,
                       const QRectF& rect, Qt::Alignment alignment);
    void drawCellTrigger(QPainter& painter, const QString& trigger, bool selected, const QRectF& rect);

    // MARK: The registry

    using Factory = std::unique_ptr<ThemedPaletteThemeStandard> (*)();
    // Records the class under the theme name, replacing an earlier entry of that name.
    static void addClass(const QString& className, Factory factory, const QString& themeName);
    static QStringList themeClassNames();
    static bool isThemeClassName(const QString& name);
    // The class name registered for a theme (empty when none).
    static QString classNameForTheme(const QString& name);
    // A new theme of the settings' class, Traditional's (with an assertion) for an unknown one.
    static std::unique_ptr<ThemedPaletteThemeStandard> themedPaletteThemeStandardForInfo(const ThemedPaletteInfo& info);
    // The registration list of every built-in theme.
    static void InstallThemes();

protected:
    // Fills helpers: `rect` in the painter's current coordinates.
    static void FillRect(QPainter& painter, const QRectF& rect, const QColor& colour);
    // `angle` in degrees, y-up: 270 runs from `from` at the top to `to` at the bottom.
    static void FillGradient(QPainter& painter, const QRectF& rect, const QColor& from, const QColor& to, double angle);
    static void StrokeOutline(QPainter& painter, const QPainterPath& outline, const QColor& colour);
    static void DrawTexture(QPainter& painter, const QRectF& rect);
    double opacity() const { return double(i_themedPaletteInfo.mOpacity) / 100.0; }

    bool i_drawTitle = false;
    bool i_isButton = false;

private:
    struct CellFont
    {
        float points;
        QFont font;
        QFontMetricsF metrics;
        QString key; // font.key()
    };
    // cellFontOfSize of the current size, asked once per size.
    const CellFont& CurrentCellFont();

public:
    // A cell text as the cell font shapes and measures it. A palette redraws the same names at
    // every change of selection and after every reload (with a new theme object each time it is
    // laid out), and shaping is most of what drawing a cell costs, so each text is shaped once
    // for its cell font and kept by the font's key and the text, for every theme of the process
    // to draw from (see the source).
    struct ShapedText
    {
        std::unique_ptr<QTextLayout> layout; // laid out as one line; null until first drawn
        double width = 0;                    // the line's natural width
        QList<QGlyphRun> runs;               // the whole line's glyphs, from its origin
        // The glyphs of one highlighted letter, by its position.
        std::unordered_map<uint64_t, QList<QGlyphRun>> letters;
    };
    // Forgets every kept shaping, so that a test can draw as a process that never drew.
    static void ForgetShapedTextsForTesting();

private:
    ShapedText& ShapedCellText(const QString& text);
    static QTextLine LayOut(ShapedText& shaped, const QString& text, const QFont& font);

    // Background and title of the expanded palette, on the y-up painter.
    void DrawExpanded(QPainter& painter, const QRectF& bounds, ThemedPaletteView& view, const QString& title,
                      bool selected);
    void DrawCellText(QPainter& painter, const QString& text, bool selected, uint64_t highlightLetter,
                      const QRectF& rect, Qt::Alignment alignment);

    // Draws a cell's icon into `target` as a smooth scale of `image` would, from a copy scaled
    // once per image and size where the painter allows an exact copy (see the source).
    void DrawCellIcon(QPainter& painter, const QRectF& target, const QImage& image);

    std::optional<CellFont> mCellFont;
    // Cell icons scaled to the drawn size, by the source image's cache key and size; each keeps
    // its source so the key stays its own. Emptied past a bound.
    struct ScaledIcon
    {
        QImage source;
        int size = 0;
        QImage scaled;
    };
    std::unordered_map<qint64, ScaledIcon> mScaledIcons;
    static constexpr size_t kScaledIconsBound = 256;
    // Texts of mCellFont shaped off the main thread (the kept ones are the main thread's);
    // emptied when that font changes, and when it grows past a bound.
    std::unordered_map<QString, ShapedText> mShapedTexts;
    static constexpr size_t kShapedTextsBound = 4096;
};

// The theme object for the settings; an unknown theme name gives Traditional (with an
// assertion), every other setting kept.
std::unique_ptr<ThemedPaletteThemeStandard> GetThemedPaletteThemes(const ThemedPaletteInfo& settings);

// HSB colour with components as fractions (clamped into range), as the theme tables give them.
QColor ThemedPaletteHSB(double hue, double saturation, double brightness, double alpha = 1);
QColor ThemedPaletteWhite(double white, double alpha = 1);
