// Mouse Move and Click: moves the pointer to a point measured from a corner of the main screen,
// the front window, the pointer itself, a picture found on the screen, or from nothing, and
// clicks there (once, twice or three times), presses and holds, drags, releases only, or just
// moves. With restoreMouseLocation the pointer goes back afterwards. The input service posts
// the events in turn with the macro's other input.
//
// The recorder makes these from the clicks it sees (CreateRecordedClick) and folds two or three
// recorded clicks on one place into a double or triple click (Merge).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QPointF>
#include <QRectF>
#include <QVariantMap>

#include "Actions/Framework/HActionOf.h"
#include "Actions/InterfaceControl/AFindImage.h"
#include "Actions/Sources/ActionImageSource.h"
#include "Actions/Sources/HScreenArea.h"
#include "Actions/Sources/MatchImage.h"
#include "Defines/VariableInstanceInformation.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "XCAF/XPlistFields.h"

enum class MouseRelativeType : int32_t
{
    Screen = 0,
    Window,
    Mouse,
    Image,
    Absolute,
};

enum class MouseRelativeCornerType : int32_t
{
    TopLeft = 0,
    TopRight,
    BottomLeft,
    BottomRight,
    Center,
};

enum class MouseDragType : int32_t
{
    None = 0,
    To,
    Absolute,
    Relative,
    Hold,
};

class AMouseMoveAndClick : public HActionOf<AMouseMoveAndClick, HActionType::MouseMoveAndClick>
{
public:
    AMouseMoveAndClick() { TakeFieldDefaults(); }
    ~AMouseMoveAndClick() override;

    using HActionOf::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary, bool includeRecordedDetails) const override;

    QString InternalGetActionDescriptionString() const override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    bool IsClickAction() const override { return true; }
    bool HasTimeOutWithSettings() const override { return mWaitForImage; }
    std::unique_ptr<HBaseAction> Merge(const HBaseAction& next) const override;

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    // The front window's frame: the front application's focused (else main) window when the
    // accessibility permission is there, else the frontmost window on the screen.
    static bool GetFrontWindowRect(QRectF& rect);
    // `button` counts from 1; the points are global.
    static std::unique_ptr<AMouseMoveAndClick> CreateRecordedClick(int button, int clickCount, QPointF mouseDown,
                                                                   QPointF mouseUp, bool insideUnchangedFrontWindow,
                                                                   uint32_t modifiers);
    // A plain click recorded where the pointer is now; null when the pointer cannot be read.
    static std::unique_ptr<AMouseMoveAndClick> CreateRecordedClick();
    // The recorded click's position measured from the corner of the reference `relative` names:
    // false, leaving the outputs alone, when the details lack the point or the frame needed, or
    // hold them in any other form than their text forms.
    static bool GetRecordedDetailLocation(const std::optional<QVariantMap>& details, MouseRelativeType relative,
                                          MouseRelativeCornerType corner, double& horizontal, double& vertical);
    bool GetRecordedDetailLocation(MouseRelativeType relative, MouseRelativeCornerType corner, double& horizontal,
                                   double& vertical) const;
    // Those of the searched area, for a click on a found image.
    std::optional<QStringList> ActionCouldBeRegExStrings() const override;

    void CancelThisMacro(const QString& message);
    QString GetActionDescriptionShortString() const;
    QString GetActionDescriptionAtString(bool lowercase, bool fullImage) const;

    int32_t GetClickCount() const { return mClickCount; }
    void SetClickCount(int32_t count) { mClickCount = count; }
    uint32_t GetButton() const { return mButton; }
    void SetButton(uint32_t button) { mButton = button; }
    MouseRelativeType GetRelative() const { return mRelative; }
    void SetRelative(MouseRelativeType relative) { mRelative = relative; }
    MouseRelativeCornerType GetCorner() const { return mCorner; }
    void SetCorner(MouseRelativeCornerType corner) { mCorner = corner; }
    const QString& GetHorizontal() const { return mHorizontal; }
    void SetHorizontal(const QString& text) { mHorizontal = text; }
    const QString& GetVertical() const { return mVertical; }
    void SetVertical(const QString& text) { mVertical = text; }
    uint32_t GetModifiers() const { return mModifiers; }
    void SetModifiers(uint32_t modifiers) { mModifiers = modifiers; }
    MouseDragType GetDrag() const { return mDrag; }
    void SetDrag(MouseDragType drag) { mDrag = drag; }
    const QString& GetDragHorizontal() const { return mDragHorizontal; }
    const QString& GetDragVertical() const { return mDragVertical; }
    bool GetRestoreMouseLocation() const { return mRestoreMouseLocation; }
    void SetRestoreMouseLocation(bool restore) { mRestoreMouseLocation = restore; }
    const std::optional<QVariantMap>& GetRecordedDetails() const { return mRecordedDetails; }
    void SetRecordedDetails(const QVariantMap& details) { mRecordedDetails = details; }
    void SetImageSource(const ActionImageSource& source) { mImageSource = source; }
    const ActionImageSource& GetImageSource() const { return mImageSource; }
    const HScreenArea& GetSearchArea() const { return mArea; }
    AFindImageSelectionType GetImageSelection() const { return mSelection; }
    uint32_t GetFuzz() const { return mFuzz; }
    bool GetWaitForImage() const { return mWaitForImage; }
    void SetSearchArea(const HScreenArea& area) { mArea = area; }
    void SetImageSelection(AFindImageSelectionType selection) { mSelection = selection; }
    void SetWaitForImage(bool wait) { mWaitForImage = wait; }

    // Whole numbers (halves away from zero) as decimal text.
    void SetHorizontalPos(double value);
    void SetVerticalPos(double value);
    void SetDragHorizontalPos(double value);
    void SetDragVerticalPos(double value);

private:
    friend HActionOf;
    static const PlistFields<AMouseMoveAndClick>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AMouseMoveAndClick& from);

    void StartSearch();
    void SearchCompleted(const std::optional<QString>& error, bool unique,
                         const std::vector<MatchImage::ResultEntry>& matches);
    void PostMouseStep();

    int32_t mClickCount{};
    uint32_t mButton{};
    MouseRelativeType mRelative{};
    MouseRelativeCornerType mCorner{};
    QString mHorizontal;
    QString mVertical;
    uint32_t mModifiers{};
    MouseDragType mDrag{};
    QString mDragHorizontal;
    QString mDragVertical;
    bool mRestoreMouseLocation{};
    ActionImageSource mImageSource;
    AFindImageSelectionType mSelection{};
    uint32_t mFuzz{};
    bool mDisplayMatches{};
    HScreenArea mArea;
    bool mWaitForImage{};
    std::optional<QVariantMap> mRecordedDetails;

    // While it runs.
    QRectF mRect;
    bool mFound = false;
    QPointF mClickOffset;
    QPointF mDragValues;
    ThreadFinishedActionToken mSearchToken;
    ThreadFinishedActionToken mPostToken;
    bool mPosted = false;
    VariableInstanceInformation mInstance;
    QString mFoundImageResult;
    bool mStoreFoundImage = false;
    std::optional<QVImage> mNeedle;
    QString mCancelMessage;
};
