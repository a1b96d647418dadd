// Find Image: looks for a picture in an area of the screen, picks one of the places it is found
// and stores that place ("left,top,width,height,score") in a variable and in the execution
// group's found-image value. With waitForImage it searches again until the picture appears or
// the action times out.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QVariantMap>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Sources/ActionImageSource.h"
#include "Actions/Sources/HScreenArea.h"
#include "Actions/Sources/MatchImage.h"
#include "Actions/Sources/VariableContainer.h"
#include "Defines/VariableInstanceInformation.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "XCAF/XPlistFields.h"

enum class AFindImageSelectionType : int32_t
{
    Unique = 0,
    Best,
    Top,
    Left,
    Bottom,
    Right,
};

inline constexpr const char* kFindImageSelectionTypeNames[] = {"Unique", "Best", "Top", "Left", "Bottom", "Right"};

class AFindImage : public HActionOf<AFindImage, HActionType::FindImage>
{
public:
    AFindImage() { TakeFieldDefaults(); }
    // Takes the settings; never the search in flight.
    AFindImage(const AFindImage& other);
    AFindImage& operator=(const AFindImage&) = delete;
    ~AFindImage() override;

    std::unique_ptr<HBaseAction> Clone() const override { return std::make_unique<AFindImage>(*this); }

    bool HasTimeOutWithSettings() const override { return mWaitForImage; }
    void AddMatchStrings(StringSearchee& searchee) const override;

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    QString GetVariable() const { return mVariable.GetName(); }
    void SetVariable(const QString& name) { mVariable = name.isNull() ? QString("") : name; }

    const ActionImageSource& GetImageSource() const { return mImageSource; }
    void SetImageSource(const ActionImageSource& source) { mImageSource = source; }
    uint32_t GetFuzz() const { return mFuzz; }
    void SetFuzz(uint32_t fuzz) { mFuzz = fuzz; }
    AFindImageSelectionType GetSelection() const { return mSelection; }
    void SetSelection(AFindImageSelectionType selection) { mSelection = selection; }
    bool GetDisplayMatches() const { return mDisplayMatches; }
    void SetDisplayMatches(bool display) { mDisplayMatches = display; }
    const HScreenArea& GetScreenArea() const { return mArea; }
    void SetScreenArea(const HScreenArea& area) { mArea = area; }
    bool GetWaitForImage() const { return mWaitForImage; }
    void SetWaitForImage(bool wait) { mWaitForImage = wait; }

    // The match the selection takes from `matches` (which is left as it is); false when there
    // is none, or for Unique when there are several.
    static bool SelectedMatchResult(const std::vector<MatchImage::ResultEntry>& matches,
                                    AFindImageSelectionType selection, MatchImage::ResultEntry& match);

    // What searching actions share. The search runs in `instance`'s variables; `completed`
    // hears of it only while `token` is still pending, so an abandoned search never reaches an
    // action that has gone.
    using SearchCompletion = std::function<void(const std::optional<QString>& error, bool unique,
                                                const std::vector<MatchImage::ResultEntry>& matches)>;
    static void StartDisplaySearch(unsigned long long token, const VariableInstanceInformation& instance,
                                   const HScreenArea& area, const QVImage& needle, uint32_t fuzz,
                                   AFindImageSelectionType selection, SearchCompletion completed);
    // Flashes the matches when asked, then takes the selection's match.
    static bool ShowAndSelectMatch(bool display, bool unique, AFindImageSelectionType selection,
                                   const std::vector<MatchImage::ResultEntry>& matches,
                                   MatchImage::ResultEntry& chosen);

    // A new action writes to the clipboards and variables the user last chose.
    void UpdateToDefaultValues(bool forNewAction) override;
    std::optional<QStringList> ActionCouldBeRegExStrings() const override { return mArea.ActionCouldBeRegExStrings(); }
private:
    friend HActionOf;
    static const PlistFields<AFindImage>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);

    void StartSearch();
    void SearchCompleted(const std::optional<QString>& error, bool unique,
                         const std::vector<MatchImage::ResultEntry>& matches);

    ActionImageSource mImageSource;
    uint32_t mFuzz{};
    AFindImageSelectionType mSelection = AFindImageSelectionType::Unique;
    VariableContainer mVariable{QStringLiteral("VarName")};
    bool mDisplayMatches{};
    HScreenArea mArea;
    bool mWaitForImage{};

    std::optional<QVImage> mNeedle;
    VariableInstanceInformation mInstance;
    ThreadFinishedActionToken mToken;
    QString mResult;
};
