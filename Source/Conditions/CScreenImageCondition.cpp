#include "Conditions/CScreenImageCondition.h"

#include "Actions/Sources/MatchImage.h"
#include "Defines/QVVariables.h"
#include "Platform/Desktop.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
constexpr const char* kScreenImageConditionKindNames[] = {"Contains", "ContainsUnique", "DoesNotContain", "DoesNotContainUnique"};
constexpr PlistEnum<CScreenImageCondition::Kind> kScreenImageConditionKinds{kScreenImageConditionKindNames, CScreenImageCondition::kContains};
bool ResultFor(CScreenImageCondition::Kind kind, bool found, bool foundUniquely)
{
    switch (kind)
    {
    case CScreenImageCondition::kContains:
        return found;
    case CScreenImageCondition::kContainsUnique:
        return foundUniquely;
    case CScreenImageCondition::kDoesNotContain:
        return !found;
    case CScreenImageCondition::kDoesNotContainUnique:
        return !foundUniquely;
    }
    return false;
}

const QString kScreenAreaKey = QStringLiteral("ScreenArea");
constexpr uint32_t kDefaultFuzz = 15;
} // namespace

const PlistFields<CScreenImageCondition>& CScreenImageCondition::Fields()
{
    static const PlistFields<CScreenImageCondition> fields{
        PlistKey<&CScreenImageCondition::mKind>(QStringLiteral("ScreenImageConditionType"), kScreenImageConditionKinds,
                                                PlistWrite::Always),
        PlistKey<&CScreenImageCondition::mFuzz>(QStringLiteral("Fuzz"), kDefaultFuzz, PlistWrite::Always)
            .ReadWith([](CScreenImageCondition& condition, const QVariant& value)
                      { condition.mFuzz = uint32_t(PlistIntegerIn(value, 0, 100).value_or(kDefaultFuzz)); }),
        PlistKey<&CScreenImageCondition::mDisplayMatches>(QStringLiteral("DisplayMatches"), false,
                                                          PlistWrite::Always),
    };
    return fields;
}

CScreenImageCondition::CScreenImageCondition(const CScreenImageCondition& other)
    : CBaseCondition(other), mKind(other.mKind), mImageSource(other.mImageSource), mFuzz(other.mFuzz),
      mDisplayMatches(other.mDisplayMatches), mScreenArea(other.mScreenArea), mResult(other.mResult),
      mFoundImageText(other.mFoundImageText)
{
    QVAssertText(other.mToken.Token() == 0, "other.mToken == ThreadFinished::kNull");
}

CScreenImageCondition::~CScreenImageCondition()
{
    mToken.AbandonToken();
}

void CScreenImageCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    Fields().Save(*this, dictionary);
    mImageSource.SaveToDictionary(dictionary);
    dictionary.insert(kScreenAreaKey, mScreenArea.CopyToPropertyList());
}

void CScreenImageCondition::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    Fields().Load(*this, dictionary);
    mImageSource.InitializeFromDictionary(dictionary);
    mScreenArea = HScreenArea();
    // The area's own reader throws for a value that is not a dictionary; this type loads
    // whatever it is given, falling back to the default area.
    if (const QVariant area = dictionary.value(kScreenAreaKey); PlistIsDictionary(area))
        mScreenArea.LoadFromPropertyList(area);
}

int CScreenImageCondition::CompareWithSame(const CBaseCondition& base) const
{
    const auto& other = static_cast<const CScreenImageCondition&>(base);
    if (const int order = ConditionSupport::CompareValue(mKind, other.mKind))
        return order;
    if (const int order = mImageSource.CompareWithSame(other.mImageSource))
        return order;
    return mScreenArea.CompareWithSame(other.mScreenArea);
}

void CScreenImageCondition::ConditionTestStart()
{
    mResult = false;
    mFoundImageText.clear();
    mToken.AbandonToken();
    mToken = ThreadFinishedActionToken();
    // A desktop that cannot be read answers nothing, not "the image is not there".
    if (const auto screens = Platform::XDesktop::Current().Screens(); !screens)
    {
        QVLog("always", "Screen Image condition cannot read the screen: %@", screens.error());
        return;
    }
    std::optional<QVImage> image;
    QString missing = QStringLiteral("no image");
    if (mImageSource.GetType() == ActionImageSourceType::Screen)
    {
        // Taken here rather than through the source, which would not say why it failed.
        if (QVResult<QVImage> captured = mImageSource.GetScreenArea().Capture(true, true, nullptr))
            image = std::move(captured).value();
        else
            missing = captured.error();
    }
    else
        image = mImageSource.GetSourceResult(true, true);
    if (!image)
    {
        QVLog("always", "Screen Image condition has nothing to look for: %@", missing);
        return;
    }
    const unsigned long long token = mToken.Start();
    // The condition outlives its token: an abort or the destructor abandons it first, so a
    // completion that finds its token no longer pending never touches the condition.
    auto completion = [this, token](const std::optional<QString>& error, bool found, bool foundUniquely,
                                    const std::vector<MatchImage::ResultEntry>& matches, const QString& answer)
    {
        if (ThreadFinished::IsFinished(token))
            return;
        if (mDisplayMatches)
            MatchImage::ShowMatches(
                matches, foundUniquely, mKind == kContainsUnique || mKind == kDoesNotContainUnique);
        // A capture that failed (already logged) answers false whatever the kind.
        mResult = !error && ResultFor(mKind, found, foundUniquely);
        mFoundImageText = answer;
        ThreadFinished::Finished(token);
    };
    MatchImage::MatchDisplay(token, mScreenArea, *image, long(mFuzz), true, std::move(completion));
}

bool CScreenImageCondition::ConditionTestCompleted()
{
    if (!mToken.IsFinished())
        return false;
    // Outside a run there is nobody to read the found image.
    if (const VariableInstanceInformation scope = VariableInstanceInformation::FromCurrent();
        scope.HasExecutionGroup())
        QVVariables::SetExecutionGroupSpecialValue(scope, kQVVariablesLastFoundImage, mFoundImageText);
    return true;
}

void CScreenImageCondition::ConditionTestAbort()
{
    mToken.AbandonToken();
    mToken = ThreadFinishedActionToken();
}

bool CScreenImageCondition::ConditionTrue()
{
    return mResult;
}

QString CScreenImageCondition::GetDescription() const
{
    const QByteArray key = QByteArrayLiteral("cScreenImage_LongDescription_") + kScreenImageConditionKinds.Name(mKind);
    return ConditionSupport::LocalizedText(key.constData());
}

void CScreenImageCondition::AddMatchStrings(StringSearchee& searchee) const
{
    CBaseCondition::AddMatchStrings(searchee);
    mImageSource.AddMatchStrings(searchee);
    mScreenArea.AddMatchStrings(searchee);
}
