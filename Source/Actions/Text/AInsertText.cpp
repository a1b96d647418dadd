#include "Actions/Text/AInsertText.h"

#include <QTextBoundaryFinder>

#include "Actions/Framework/HExecutorInterface.h"
#include "MFramework/InsertText.h"
#include "Utility/Text/FilterText.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kTextKey = QStringLiteral("Text");
const QString kStyledTextKey = QStringLiteral("StyledText");
const QString kActionKey = QStringLiteral("Action");
const QString kTargetingTypeKey = QStringLiteral("TargetingType");
const QString kTargetApplicationKey = QStringLiteral("TargetApplication");
// Files of old versions said paste or type, and whether only to show the text.
const QString kLegacyPasteKey = QStringLiteral("Paste");
const QString kLegacyJustDisplayKey = QStringLiteral("JustDisplay");

constexpr uint8_t kTyping = 0;
constexpr uint8_t kPasting = 1;

QString TitleKey(InsertTextActionType action)
{
    switch (action)
    {
    case kInsertTextByTyping:
        return QStringLiteral("aInsertText_InsertTextTyping");
    case kInsertTextByPasting:
        return QStringLiteral("aInsertText_InsertTextPasting");
    case kInsertTextByPastingStyles:
        return QStringLiteral("aInsertText_InsertStyledTextPasting");
    default:
        return QStringLiteral("aInsertText_DisplayText");
    }
}

// The user-perceived characters (composed sequences) from `from` to the end.
uint64_t ComposedCharactersAfter(const QString& text, qsizetype from)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(from);
    uint64_t count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

QV_DEFINE_ACTION_MAKER(AInsertText)
{
    Q_UNUSED(kind);
    return std::make_unique<AInsertText>();
}

AInsertText::AInsertText() = default;

AInsertText::AInsertText(const AInsertText& other)
    : HBaseAction(other), mTarget(other.mTarget), mText(other.mText), mAction(other.mAction),
      mProcessingMode(other.mProcessingMode)
{
}

AInsertText::~AInsertText() = default;

void AInsertText::SaveToDictionary(QVariantMap& dictionary) const
{
    mText.SaveToDictionary(dictionary, kTextKey, kStyledTextKey);
    dictionary.insert(kActionKey, kInsertTextActions.StoredName(mAction));
    TokenText::SaveProcessingModeToDictionary(dictionary, mProcessingMode);
    if (mAction == kInsertTextByTyping)
        mTarget.SaveToDictionary(dictionary, kTargetingTypeKey, kTargetApplicationKey);
}

void AInsertText::InitializeFromDictionary(const QVariantMap& dictionary)
{
    mText.InitializeFromDictionary(dictionary, kTextKey, kStyledTextKey);
    if (const auto action = kInsertTextActions.Find(dictionary.value(kActionKey)))
        mAction = *action;
    else
    {
        mAction = PlistBool(dictionary.value(kLegacyPasteKey)).value_or(true) ? kInsertTextByPasting
                                                                               : kInsertTextByTyping;
        if (PlistBool(dictionary.value(kLegacyJustDisplayKey)).value_or(false))
            mAction = kInsertTextDisplayWindow;
    }
    mProcessingMode = TokenText::GetProcessingModeFromDictionary(dictionary);
    mTarget.InitializeFromDictionary(dictionary, kTargetingTypeKey, kTargetApplicationKey);
}

std::unique_ptr<HBaseAction> AInsertText::Clone() const
{
    return std::make_unique<AInsertText>(*this);
}

QString AInsertText::GetActionTitle() const
{
    return qvr::localized(TitleKey(mAction));
}

QStringList AInsertText::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("type")};
}

QString AInsertText::InternalGetActionDescriptionString() const
{
    QString suffix;
    if (mAction == kInsertTextByTyping && mTarget.GetKind() == kApplicationTargetSpecific)
        suffix = QVFormat(qvr::localized(QStringLiteral("qvToTargetApplication")), mTarget.GetDisplayName());
    return QVFormat(qvr::localized(QStringLiteral("aInsertText_") + kInsertTextActions.StoredName(mAction)),
                    qvr::qvr_summaryText(mText.GetString(), 50), suffix);
}

void AInsertText::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mText.GetString());
}

float AInsertText::DoAction()
{
    QVAssertMainThread();
    mExecutingTarget = ApplicationTarget();
    QVStyledText text = mText.CopyMutableAttributedString();
    const bool wasPlain = text.wasPlainText();
    if (mAction != kInsertTextByPastingStyles && mAction != kInsertTextDisplayWindow)
        text.setOnlyWantPlainText(true);
    text.setSelectionPoint(kQVNotFound);
    float timeSaved = TokenText::Process(text, mProcessingMode, kNo);

    const int32_t trippedCase = HExecutorInterface::Get().GetTrippedCase();
    QVLog("TypedString", "triggerCase is %d", trippedCase);
    if (trippedCase == 2)
        timeSaved += FilterText::Process(FilterText::Action::Uppercase, &text);
    else if (trippedCase == 1)
        timeSaved += FilterText::Process(FilterText::Action::UppercaseFirst, &text);

    mExecutionGroup = HExecutorInterface::Get().SafeGetThisExecutionGroup();
    const QUuid& group = mExecutionGroup;
    mInsertion.reset();
    switch (mAction)
    {
    case kInsertTextByTyping:
        mExecutingTarget = mTarget;
        mInsertion = std::make_unique<InsertText>(mExecutingTarget, group, kTyping, text.String());
        break;
    case kInsertTextByPasting:
        mInsertion = std::make_unique<InsertText>(ApplicationTarget(), group, kPasting, text.String());
        break;
    case kInsertTextByPastingStyles:
        mInsertion = wasPlain ? std::make_unique<InsertText>(ApplicationTarget(), group, kPasting, text.String())
                              : std::make_unique<InsertText>(ApplicationTarget(), group, kPasting, text);
        break;
    default:
        ThisActionFailed(QStringLiteral("Insert Text failed: showing text is not available on this system"));
        break;
    }
    mPendingLeftMoves = 0;
    if (mInsertion)
    {
        const qsizetype point = text.selectionPoint();
        if (point != kQVNotFound && point >= 0 && point < text.Length())
            mPendingLeftMoves = ComposedCharactersAfter(text.String(), point);
        mInsertion->DoAction();
    }
    return timeSaved;
}

bool AInsertText::IsActionCompleted()
{
    if (!mInsertion)
        return true;
    if (!mInsertion->IsActionCompleted())
        return false;
    if (mPendingLeftMoves == 0)
        return true;
    mInsertion = std::make_unique<InsertText>(mExecutingTarget, mExecutionGroup, mPendingLeftMoves);
    mPendingLeftMoves = 0;
    mInsertion->DoAction();
    return false;
}

void AInsertText::ActionAborted()
{
    mInsertion.reset();
    mPendingLeftMoves = 0;
}
