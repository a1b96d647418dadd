#include "Actions/InterfaceControl/AFindImage.h"

#include <algorithm>
#include <cmath>

#include "Actions/Executor/HEngineWindows.h"
#include "Defines/QVVariables.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
constexpr PlistEnum<AFindImageSelectionType> kSelections{kFindImageSelectionTypeNames,
                                                         AFindImageSelectionType::Unique};

const QString kSelectionKey = QStringLiteral("Selection");
const QString kUniqueKey = QStringLiteral("Unique");
const QString kVariableKey = QStringLiteral("Variable");
const QString kScreenAreaKey = QStringLiteral("ScreenArea");
constexpr uint32_t kDefaultFuzz = 15;
constexpr float kFindImageCredit = 10;

struct RoundedPlace
{
    double left, top;
};
RoundedPlace Rounded(const MatchImage::ResultEntry& entry)
{
    // std::round takes halves away from zero, as the answer string does.
    return {std::round(entry.x), std::round(entry.y)};
}
} // namespace

QV_DEFINE_ACTION_MAKER(AFindImage)
{
    Q_UNUSED(kind);
    return std::make_unique<AFindImage>();
}

const PlistFields<AFindImage>& AFindImage::Fields()
{
    static const PlistFields<AFindImage> fields{
        PlistKey<&AFindImage::mFuzz>(QStringLiteral("Fuzz"), kDefaultFuzz, PlistWrite::Always)
            .ReadWith([](AFindImage& action, const QVariant& value)
                      { action.mFuzz = PlistUnsigned32(value).value_or(kDefaultFuzz); }),
        PlistKey<&AFindImage::mDisplayMatches>(QStringLiteral("DisplayMatches"), false, PlistWrite::Always),
        PlistKey<&AFindImage::mWaitForImage>(QStringLiteral("WaitForImage"), false, PlistWrite::IfNotDefault),
    };
    return fields;
}

AFindImage::AFindImage(const AFindImage& other)
    : HActionOf(other), mImageSource(other.mImageSource), mFuzz(other.mFuzz), mSelection(other.mSelection),
      mVariable(other.mVariable), mDisplayMatches(other.mDisplayMatches), mArea(other.mArea),
      mWaitForImage(other.mWaitForImage)
{
    QVAssertText(other.mToken.Token() == 0, "other.mToken == ThreadFinished::kNull");
}

AFindImage::~AFindImage()
{
    mToken.AbandonToken();
}

void AFindImage::SaveOtherKeys(QVariantMap& dictionary) const
{
    mImageSource.SaveToDictionary(dictionary);
    dictionary.insert(kSelectionKey, QString::fromLatin1(kSelections.Name(mSelection)));
    if (mSelection != AFindImageSelectionType::Unique)
        dictionary.insert(kUniqueKey, false);
    mVariable.SaveToDictionary(dictionary, kVariableKey);
    dictionary.insert(kScreenAreaKey, mArea.CopyToPropertyList());
}

void AFindImage::LoadOtherKeys(const QVariantMap& dictionary)
{
    mImageSource.InitializeFromDictionary(dictionary);
    std::optional<AFindImageSelectionType> selection = kSelections.Find(dictionary.value(kSelectionKey));
    if (!selection)
        selection = PlistBool(dictionary.value(kUniqueKey)) == false ? AFindImageSelectionType::Best
                                                                     : AFindImageSelectionType::Unique;
    mSelection = *selection;
    mVariable.LoadFromDictionary(dictionary, kVariableKey, QStringLiteral("VarName"));
    mArea = HScreenArea();
    mArea.LoadFromPropertyList(dictionary.value(kScreenAreaKey));
}

void AFindImage::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mVariable.GetName());
    mArea.AddMatchStrings(searchee);
    mImageSource.AddMatchStrings(searchee);
}

bool AFindImage::SelectedMatchResult(const std::vector<MatchImage::ResultEntry>& matches,
                                     AFindImageSelectionType selection, MatchImage::ResultEntry& match)
{
    if (matches.empty())
        return false;
    using Entry = MatchImage::ResultEntry;
    // Each order puts the wanted match first; the first of equals wins, as after a stable sort.
    auto before = [selection](const Entry& a, const Entry& b)
    {
        const RoundedPlace pa = Rounded(a), pb = Rounded(b);
        switch (selection)
        {
        case AFindImageSelectionType::Unique:
        case AFindImageSelectionType::Best:
            return a.fuzz < b.fuzz;
        case AFindImageSelectionType::Top:
            return pa.top != pb.top ? pa.top < pb.top : pa.left < pb.left;
        case AFindImageSelectionType::Left:
            return pa.left != pb.left ? pa.left < pb.left : pa.top < pb.top;
        case AFindImageSelectionType::Bottom:
            return pa.top != pb.top ? pa.top > pb.top : pa.left > pb.left;
        case AFindImageSelectionType::Right:
            return pa.left != pb.left ? pa.left > pb.left : pa.top > pb.top;
        }
        return false;
    };
    if (selection == AFindImageSelectionType::Unique && matches.size() > 1)
        return false;
    match = *std::min_element(matches.begin(), matches.end(), before);
    return true;
}

float AFindImage::DoAction()
{
    mInstance = VariableInstanceInformation::FromCurrent();
    QVAssertText(mInstance.HasMacroInstance(), "instance.GetThisExecutionMacro()");
    mResult.clear();
    mNeedle = mImageSource.GetSourceResult(true, true);
    if (!mNeedle)
    {
        ThisActionFailed(QStringLiteral("Find Image failed to get image to search for"));
        return kFindImageCredit;
    }
    mToken.AbandonToken();
    mToken = ThreadFinishedActionToken();
    mToken.Start();
    StartSearch();
    return kFindImageCredit;
}

void AFindImage::StartDisplaySearch(unsigned long long token, const VariableInstanceInformation& instance,
                                    const HScreenArea& area, const QVImage& needle, uint32_t fuzz,
                                    AFindImageSelectionType selection, SearchCompletion completed)
{
    auto completion = [token, completed = std::move(completed)](
                          const std::optional<QString>& error, bool, bool unique,
                          const std::vector<MatchImage::ResultEntry>& matches, const QString&)
    {
        if (ThreadFinished::IsFinished(token))
            return;
        completed(error, unique, matches);
    };
    // Tokens in the area's calculations read the macro's variables while the area is captured.
    VariableInstanceInformation::StartFakeInstance(instance);
    MatchImage::MatchDisplay(token, area, needle, long(fuzz), selection != AFindImageSelectionType::Unique,
                             std::move(completion));
    VariableInstanceInformation::FinishFakeInstance();
}

bool AFindImage::ShowAndSelectMatch(bool display, bool unique, AFindImageSelectionType selection,
                                    const std::vector<MatchImage::ResultEntry>& matches,
                                    MatchImage::ResultEntry& chosen)
{
    if (display)
        HEngineWindows::Get().AddFoundImageMatches(matches, unique, selection == AFindImageSelectionType::Unique);
    return SelectedMatchResult(matches, selection, chosen);
}

void AFindImage::StartSearch()
{
    // The action outlives its token: an abort or the destructor abandons it first.
    StartDisplaySearch(mToken.Token(), mInstance, mArea, *mNeedle, mFuzz, mSelection,
                       [this](const std::optional<QString>& error, bool unique,
                              const std::vector<MatchImage::ResultEntry>& matches)
                       { SearchCompleted(error, unique, matches); });
}

void AFindImage::SearchCompleted(const std::optional<QString>& error, bool unique,
                                 const std::vector<MatchImage::ResultEntry>& matches)
{
    MatchImage::ResultEntry chosen;
    mResult = ShowAndSelectMatch(mDisplayMatches, unique, mSelection, matches, chosen) ? chosen.AnswerString()
                                                                                       : QString();
    if (error)
    {
        ThisActionFailed(QVFormat("Find Image failed with error %@", *error));
        mToken.AbandonToken();
        return;
    }
    if (mResult.isEmpty() && mWaitForImage)
    {
        StartSearch();
        return;
    }
    ThreadFinished::Finished(mToken.Token());
}

bool AFindImage::IsActionCompleted()
{
    if (!mToken.IsFinished())
        return false;
    const VariableInstanceInformation instance = VariableInstanceInformation::FromCurrent();
    QVAssertText(instance.HasMacroInstance(), "instance.GetThisExecutionMacro()");
    QVVariables::Set(instance, mVariable.GetName(), mResult, QVVariables::kFromEngineAction);
    QVVariables::SetExecutionGroupSpecialValue(instance, kQVVariablesLastFoundImage, mResult);
    return true;
}

void AFindImage::ActionAborted()
{
    mToken.AbandonToken();
}

void AFindImage::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mVariable.UpdateToDefaultValues(forNewAction);
    mImageSource.UpdateClipboardReference(forNewAction);
}
