#include "Actions/Text/AInsertText.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "Actions/Executor/DisplayResults.h"
#include "Actions/Framework/HExecutorInterface.h"
#include "MFramework/InsertText.h"
#include "MFramework/QVIconRegistry.h"
#include "MFramework/UCGRemoteControl.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "Utility/Text/FilterText.h"
#include "Utility/Text/LocalizedNames.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kTextKey = QStringLiteral("Text");
const QString kStyledTextKey = QStringLiteral("StyledText");
const QString kInsertTextActionKey = QStringLiteral("Action");
const QString kTargetingTypeKey = QStringLiteral("TargetingType");
const QString kTargetApplicationKey = QStringLiteral("TargetApplication");
const QString kDisplayTitleKey = QStringLiteral("aInsertText_DisplayTitle");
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

// The user-perceived characters (extended grapheme clusters: a letter with its combining
// marks, an emoji sequence) from `from` to the end; each is one Left Arrow press.
uint64_t ComposedCharactersAfter(const QString& text, qsizetype from)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    const icu::UnicodeString tail(false, reinterpret_cast<const UChar*>(text.constData() + from),
                                  int32_t(text.size() - from));
    if (U_FAILURE(status) || !breaks)
        return uint64_t(tail.countChar32());
    breaks->setText(tail);
    uint64_t count = 0;
    for (int32_t at = breaks->first(); (at = breaks->next()) != icu::BreakIterator::DONE;)
        ++count;
    return count;
}

// What a recorded keystroke action saves, as far as merging reads it. Read from the saved keys so
// that any class serving the keystroke type merges alike.
struct RecordedKeystroke
{
    bool front = false;
    bool pressAndRelease = false;
    qint64 modifiers = -1;
    qint64 keyCode = -1;
};

RecordedKeystroke ReadRecordedKeystroke(const HBaseAction& action)
{
    QVariantMap keys;
    action.SaveToDictionary(keys);
    RecordedKeystroke keystroke;
    ApplicationTarget target;
    target.InitializeFromDictionary(keys, QStringLiteral("TargetingType"), QStringLiteral("TargetApplication"));
    keystroke.front = target.GetKind() == kApplicationTargetFront;
    // A missing or unknown press name reads as the default, pressed and released.
    keystroke.pressAndRelease = true;
    if (const std::optional<QString> press = PlistString(keys.value(QStringLiteral("Press"))))
        for (const char* const name : kRemoteControlPressNames)
            if (*press == QLatin1String(name))
                keystroke.pressAndRelease = *press == RemoteControlPressName(PressAndRelease);
    keystroke.modifiers = PlistInteger(keys.value(QStringLiteral("Modifiers"))).value_or(-1);
    keystroke.keyCode = PlistInteger(keys.value(QStringLiteral("KeyCode"))).value_or(-1);
    return keystroke;
}

} // namespace

QV_DEFINE_ACTION_MAKER(AInsertText)
{
    Q_UNUSED(kind);
    return std::make_unique<AInsertText>();
}

struct AInsertText::Run
{
    ApplicationTarget target;
    QUuid group;
    std::unique_ptr<InsertText> insertion;
    uint64_t pendingLeftMoves = 0;
};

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
    dictionary.insert(kInsertTextActionKey, kInsertTextActions.StoredName(mAction));
    TokenText::SaveProcessingModeToDictionary(dictionary, mProcessingMode);
    if (mAction == kInsertTextByTyping)
        mTarget.SaveToDictionary(dictionary, kTargetingTypeKey, kTargetApplicationKey);
}

void AInsertText::InitializeFromDictionary(const QVariantMap& dictionary)
{
    mText.InitializeFromDictionary(dictionary, kTextKey, kStyledTextKey);
    if (const auto action = kInsertTextActions.Find(dictionary.value(kInsertTextActionKey)))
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

XIcon AInsertText::GetActionDescriptionXIcon() const
{
    switch (mAction)
    {
    case kInsertTextByTyping:
    case kInsertTextByPasting:
    case kInsertTextByPastingStyles:
        return XIcon(QVIconRegistry::kClipboardAction);
    default:
        return XIcon(QVIconRegistry::kWindow);
    }
}

std::unique_ptr<HBaseAction> AInsertText::Merge(const HBaseAction& next) const
{
    if (mAction != kInsertTextByTyping || mTarget.GetKind() != kApplicationTargetFront ||
        mProcessingMode != kNothing || next.GetActionType() != HActionType::SimulateKeystroke)
        return nullptr;
    const RecordedKeystroke keystroke = ReadRecordedKeystroke(next);
    if (!keystroke.front || !keystroke.pressAndRelease || keystroke.keyCode < 0 || keystroke.keyCode > 0xFFFF ||
        (keystroke.modifiers & ~qint64(kCarbonShift)) != 0)
        return nullptr;
    const char16_t character = SystemDefinedKeys::GetNormalUniCharFromKeyCode(
        uint32_t(keystroke.keyCode), 0, keystroke.modifiers == kCarbonShift ? ShiftStyleShift : ShiftStyleNormal);
    if (character < 0x20 || character > 0x7E)
        return nullptr;
    auto merged = std::make_unique<AInsertText>();
    merged->SetAction(kInsertTextByTyping);
    merged->SetProcessingMode(kNothing);
    merged->SetPlainText(mText.GetString() + QChar(character));
    return merged;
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
    static const LocalizedNames<InsertTextActionType> formats("aInsertText_", kInsertTextActions, "");
    const QString* format = formats.Find(mAction);
    return QVFormat(format ? *format : qvr::localized(QStringLiteral("aInsertText_")),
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

    // The previous run's insertion, if any, ends here.
    mRun = std::make_unique<Run>();
    Run& run = *mRun;
    run.group = HExecutorInterface::Get().SafeGetThisExecutionGroup();
    const QUuid& group = run.group;
    switch (mAction)
    {
    case kInsertTextByTyping:
        run.target = mTarget;
        run.insertion = std::make_unique<InsertText>(run.target, group, kTyping, text.String());
        break;
    case kInsertTextByPasting:
        run.insertion = std::make_unique<InsertText>(ApplicationTarget(), group, kPasting, text.String());
        break;
    case kInsertTextByPastingStyles:
        run.insertion = wasPlain ? std::make_unique<InsertText>(ApplicationTarget(), group, kPasting, text.String())
                              : std::make_unique<InsertText>(ApplicationTarget(), group, kPasting, text);
        break;
    case kInsertTextDisplayWindow:
        if (wasPlain)
            DisplayResults::Display(kDisplayResultsWindow, qvr::localized(kDisplayTitleKey), text.String());
        else
            DisplayResults::Display(kDisplayResultsWindow, qvr::localized(kDisplayTitleKey), text);
        break;
    case kInsertTextDisplayBriefly:
        DisplayResults::Display(kDisplayResultsBriefly, qvr::localized(kDisplayTitleKey), text.String());
        break;
    case kInsertTextDisplayLarge:
        DisplayResults::Display(kDisplayResultsLarge, qvr::localized(kDisplayTitleKey), text.String());
        break;
    }
    if (run.insertion)
    {
        const qsizetype point = text.selectionPoint();
        if (point != kQVNotFound && point >= 0 && point < text.Length())
            run.pendingLeftMoves = ComposedCharactersAfter(text.String(), point);
        run.insertion->DoAction();
    }
    return timeSaved;
}

bool AInsertText::IsActionCompleted()
{
    if (!mRun || !mRun->insertion)
        return true;
    Run& run = *mRun;
    if (!run.insertion->IsActionCompleted())
        return false;
    if (run.pendingLeftMoves == 0)
        return true;
    run.insertion = std::make_unique<InsertText>(run.target, run.group, run.pendingLeftMoves);
    run.pendingLeftMoves = 0;
    run.insertion->DoAction();
    return false;
}

void AInsertText::ActionAborted()
{
    mRun.reset();
}
