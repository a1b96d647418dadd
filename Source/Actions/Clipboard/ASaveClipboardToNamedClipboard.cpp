#include "Actions/Clipboard/ASaveClipboardToNamedClipboard.h"

#include "Actions/Clipboard/ACopyClipboard.h"

namespace
{
const QString kSaveClipboardToNamedClipboardNameKey = QStringLiteral("Name");
const QString kSaveClipboardToNamedClipboardDisplayNameKey = QStringLiteral("RedundandDisplayName");
} // namespace

QV_DEFINE_ACTION_MAKER(ASaveClipboardToNamedClipboard)
{
    Q_UNUSED(kind);
    return std::make_unique<ASaveClipboardToNamedClipboard>();
}

ASaveClipboardToNamedClipboard::ASaveClipboardToNamedClipboard() = default;

const PlistFields<ASaveClipboardToNamedClipboard>& ASaveClipboardToNamedClipboard::Fields()
{
    static const PlistFields<ASaveClipboardToNamedClipboard> fields{};
    return fields;
}

void ASaveClipboardToNamedClipboard::CopyOtherMembers(const ASaveClipboardToNamedClipboard& from)
{
    mClipboard = from.mClipboard;
}

void ASaveClipboardToNamedClipboard::SaveOtherKeys(QVariantMap& dictionary) const
{
    QVAssertText(false, "false");
    mClipboard.SaveToDictionary(dictionary, kSaveClipboardToNamedClipboardNameKey, kSaveClipboardToNamedClipboardDisplayNameKey);
}

void ASaveClipboardToNamedClipboard::LoadOtherKeys(const QVariantMap& dictionary)
{
    mClipboard.InitializeFromDictionary(dictionary, kSaveClipboardToNamedClipboardNameKey, kSaveClipboardToNamedClipboardDisplayNameKey);
}

HBaseAction* ASaveClipboardToNamedClipboard::CleanActionAfterInitialization(const QVariantMap& dictionary)
{
    return ACopyClipboard::FromNamedClipboard(mClipboard, true, dictionary).release();
}

float ASaveClipboardToNamedClipboard::DoAction()
{
    QVAssertText(false, "false");
    return 0;
}
