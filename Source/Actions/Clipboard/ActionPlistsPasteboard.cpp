// Actions offered on the clipboard, as the editor pastes them: with the clipboard actions, as
// reading them runs an insertion of the macro model.
#include "Actions/Framework/ActionPlists.h"

#include "Actions/Framework/HActionList.h"
#include "Macros/MMacroInsertion.h"
#include "Platform/Pasteboard.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
// The clipboard's text, bounded; none when it offers none.
std::optional<QString> ActionPlistsPasteboardText(Platform::XPasteboard& pasteboard, const QStringList& types)
{
    const QString textType = Platform::Utf8TextMimeType();
    if (!types.contains(textType))
        return std::nullopt;
    bool tooLarge = false;
    const QVResult<QByteArray> bytes = pasteboard.ReadAtMost(textType, ActionPlists::kMaximumPasteboardBytes, tooLarge);
    if (!bytes || tooLarge)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}
} // namespace

bool ActionPlists::PasteboardHasActions()
{
    Platform::XPasteboard& pasteboard = Platform::XPasteboard::Current();
    const QVResult<QStringList> types = pasteboard.Types();
    if (!types)
        return false;
    if (types->contains(ActionArrayType()))
        return true;
    const std::optional<QString> text = ActionPlistsPasteboardText(pasteboard, *types);
    return text && StringIsActionPlist(*text);
}

bool ActionPlists::GetPasteboardActions(HActionList& actions)
{
    actions.Clear();
    Platform::XPasteboard& pasteboard = Platform::XPasteboard::Current();
    const QVResult<QStringList> types = pasteboard.Types();
    if (!types)
        return false;
    if (types->contains(ActionArrayType()))
    {
        bool tooLarge = false;
        const QVResult<QByteArray> bytes = pasteboard.ReadAtMost(ActionArrayType(), kMaximumPasteboardBytes, tooLarge);
        const QVResult<QVariant> array = bytes && !tooLarge ? PlistFromData(*bytes) : QVResult<QVariant>(QVFailure(QString()));
        // Copies of actions still in the model share their UIDs: the append's insertion
        // renumbers them.
        if (array && PlistIsArray(*array))
            actions.AppendActionsFromPList(*array);
        return actions.Count() > 0;
    }
    const std::optional<QString> text = ActionPlistsPasteboardText(pasteboard, *types);
    // Text from any program: only what looks like an action property list is parsed for actions.
    if (!text || !StringIsActionPlist(*text))
        return false;
    if (!GetStringActionPlist(*text, actions))
        return false;
    MMacroInsertion::Start();
    MMacroInsertion::Finish(actions);
    return actions.Count() > 0;
}
