#include "Actions/Clipboard/ASetClipboardToNamedClipboard.h"

#include "Actions/Clipboard/ACopyClipboard.h"

namespace
{
const QString kNameKey = QStringLiteral("Name");
const QString kDisplayNameKey = QStringLiteral("RedundandDisplayName");
} // namespace

QV_DEFINE_ACTION_MAKER(ASetClipboardToNamedClipboard)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetClipboardToNamedClipboard>();
}

ASetClipboardToNamedClipboard::ASetClipboardToNamedClipboard() = default;

const PlistFields<ASetClipboardToNamedClipboard>& ASetClipboardToNamedClipboard::Fields()
{
    static const PlistFields<ASetClipboardToNamedClipboard> fields{};
    return fields;
}

void ASetClipboardToNamedClipboard::CopyOtherMembers(const ASetClipboardToNamedClipboard& from)
{
    mClipboard = from.mClipboard;
}

void ASetClipboardToNamedClipboard::SaveOtherKeys(QVariantMap& dictionary) const
{
    QVAssertText(false, "false");
    mClipboard.SaveToDictionary(dictionary, kNameKey, kDisplayNameKey);
}

void ASetClipboardToNamedClipboard::LoadOtherKeys(const QVariantMap& dictionary)
{
    mClipboard.InitializeFromDictionary(dictionary, kNameKey, kDisplayNameKey);
}

HBaseAction* ASetClipboardToNamedClipboard::CleanActionAfterInitialization(const QVariantMap& dictionary)
{
    return ACopyClipboard::FromNamedClipboard(mClipboard, false, dictionary).release();
}

float ASetClipboardToNamedClipboard::DoAction()
{
    QVAssertText(false, "false");
    return 0;
}
