// The window side of every palette: its heads-up panel, floating above other programs' windows
// without taking the keyboard; when it shows; where it goes when its content changes size (kept
// in the same proportion to the edges of its screen area); and, for palettes whose settings
// shrink, the collapse to an icon when the pointer leaves and the animated expansion when it
// comes onto the icon. The concrete palettes supply the entries, the icon, the saved position and
// a few flags through the hooks, whose base versions report "false".
//
// Frames are QVWindow's bottom-up screen rectangles. X11 tells of a display change only after it
// (RandR, and Qt's screen signals after it), so each palette keeps the frame and screen area it
// had before the next change current after every move and resize, and the end of a change runs on
// the main loop once the screens have changed. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QPointer>
#include <QRectF>

#include "Defines/QVPreferences.h"
#include "HIFramework/QVWindowController.h"
#include "MFramework/MacroPaletteItem.h"
#include "MFramework/ThemedPaletteInfo.h"
#include "Platform/QVResult.h"
#include "HIFramework/QVView.h"
#include "Themed/HUDPanelController.h"
#include "Themed/ThemedPaletteController.h"
#include "Themed/ThemedPaletteOwner.h"

class HUDPanel;
class MacroPaletteAnimation;

class ThemedPaletteWindowController : public QVWindowController, public HUDPanelController, public ThemedPaletteOwner
{
    Q_OBJECT
    Q_PROPERTY(ThemedPaletteController* i_themedPaletteController READ themedPaletteController WRITE
                   setThemedPaletteController)
    Q_PROPERTY(QVView* i_contentView READ contentView WRITE setContentView)
public:
    ThemedPaletteWindowController();
    ~ThemedPaletteWindowController() override;

    // The hooks of the concrete palettes.
    virtual void UpdateMacroItemList(std::vector<MacroPaletteItem>& items);
    virtual void SetWindowPositionFromPref();
    virtual void SaveWindowPositionToPref();
    // None: the content shows the engine's own picture.
    virtual std::optional<QImage> GetIconImage() { return std::nullopt; }
    virtual bool ForceHidden() const { return false; }
    std::optional<bool> ForceKey() const override { return false; }
    std::optional<bool> TransparentWindow() const override { return true; }
    virtual bool TriggerIncludesPalette() const { return true; }
    int64_t highlightLetterForName(const QString& name) override { return kNotFound; }
    void ActionWasPerformed(ThemedPaletteController* content) override {}
    Q_INVOKABLE virtual void CloseWindow(QObject* sender);
    Q_INVOKABLE virtual void LaunchQuavrel(QObject* sender);

    // Loads the panel from the layout "MacroPalette" and lists the controller among the kept
    // window controllers until its panel closes. False when the layout cannot be built.
    bool Setup();
    void setTitle(const QString& title);
    // True when it filled the shown palette again for the theme (a hidden one is filled when it shows).
    bool setTheme(const ThemedPaletteInfo& info);
    void ShowHide();
    void ResyncMatrix(bool show);
    void ResyncWindow(bool show);
    void UpdateMarkedIcons();
    QVResult<void> FireMacroByIndex(int64_t index, uint64_t modifiers, bool edit);
    void SetWindowPositionFromPref(const QVPreferences::PreferenceID& id);

    HUDPanel* panel() const;
    bool isIcon() const { return i_expansion == 0; }
    bool isFullyExpanded() const { return i_expansion == 1; }
    bool hasAnyEntries();
    float expansion() const { return i_expansion; }
    bool isAnimating() const { return i_expansionAnimation != nullptr; }
    const MacroPaletteAnimation* animation() const { return i_expansionAnimation.get(); }
    bool isTracking() const { return i_enableTracking; }
    bool shouldShrink() const { return i_shouldShrink; }

    ThemedPaletteController* themedPaletteController() const { return i_themedPaletteController; }
    void setThemedPaletteController(ThemedPaletteController* content) { i_themedPaletteController = content; }
    QVView* contentView() const { return mContentView; }
    void setContentView(QVView* view) { mContentView = view; }

    // Every palette.
    static void Start();
    static void Finish();
    static void setConcealAll(bool conceal);
    static void setConcealAllUnillSwitch();
    static bool isConcealAll();
    static void refreshConcealAll();
    // The screens are about to change / have changed: every palette records / adjusts.
    static void DisplayBeginConfiguration();
    static void DisplayEndConfiguration();
    void displayBeginConfiguration();
    void displayEndConfiguration();

    // `frame` resized to `size`, keeping the ratio of its free space on both sides of each axis
    // within the screen area of `frame`.
    static QRectF ScaleFrameToSize(const QRectF& frame, const QSizeF& size);
    // The same within `area`: the free spaces measured from `frame` in `area`, the result placed
    // in `newArea` with `size`.
    static QRectF ScaleFrameInArea(const QRectF& frame, const QRectF& area, const QRectF& newArea, const QSizeF& size);
    // The screen that best holds `frame` (else the zero screen) without the part above its
    // visible frame; the zero screen's frame when there are no screens.
    static QRectF bestScreenUsedRectForFrame(const QRectF& frame);
    // Whether a saved rectangle from a preference file is one to place a palette with: finite,
    // not negative in size, within 16,384 points, and more than 1 point high.
    static bool IsUsableSavedFrame(const QRectF& frame);

    // Hover tracking and the animation's steps.
    void EnableTracking(bool on);
    void RedoTracking();
    void MouseInsideBody();
    void MouseOutsideBackground();
    // One step of the running animation (virtual: a benchmark times the steps).
    virtual void SetCurrentProgress(double progress);
    void animationDidEnd(MacroPaletteAnimation* animation);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Runs when the panel closes.
    virtual void windowWillClose();

private:
    void SetTrackingRect();
    void RemoveTracking();
    void ResyncMatrixForExpansion();
    void StopAnimation();
    void StartAnimation(bool expanding);
    float RestingExpansion() const { return i_shouldShrink ? 0.f : 1.f; }
    // The pointer's place in the content view's own (y-up) coordinates, read from the desktop.
    std::optional<QPointF> PointerInContentView() const;
    bool InsideBody(const QPointF& point) const;
    bool InsideBackground(const QPointF& point) const;
    bool mouseIsOutsideBackground() const;
    void NoteFrameForConfiguration();
    // Clear where a compositing manager shows it so, opaque over black otherwise.
    void ChooseBackground();
    void BodyTrackingMoved(const QPointF& point);

    QPointer<ThemedPaletteController> i_themedPaletteController;
    QPointer<QVView> mContentView;
    bool i_cachedHasAnyEntires = false;
    bool i_matrixIsDirty = true;
    bool i_enableTracking = false;
    // The tracking areas: installed flags and whether the pointer is inside each.
    bool i_backgroundTrackingArea = false;
    bool i_bodyTrackingArea = false;
    bool mInsideBackground = false;
    bool mInsideBody = false;
    QRectF i_originalFrame;
    bool i_originalFrameDirty = true;
    QRectF i_originalAnimationFrame;
    // Where the running animation ends, worked out at its first step from its start frame and
    // the target size, with the start frame's screen area: the frames of its steps all lie in
    // that area, so the steps ask nothing more of the screens.
    struct AnimationTarget
    {
        QRectF start;
        QSizeF size;
        QRectF area;
        QRectF frame;
    };
    std::optional<AnimationTarget> i_animationTarget;
    float i_expansion = 1;
    std::unique_ptr<MacroPaletteAnimation> i_expansionAnimation;
    bool i_expanding = false;
    bool i_shouldShrink = false;
    QRectF i_preConfigurationFrame;
    QRectF i_preConfigurationScreenUsedRect;
    bool mClosed = false;
};
