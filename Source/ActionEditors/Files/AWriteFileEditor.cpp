#include "ActionEditors/Files/AWriteFileEditor.h"

#include <QFileInfo>

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Files/FilePaneSupport.h"
#include "EditorFields/Files/FileReferenceFieldController.h"
#include "EditorFields/TokenTextEditor.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/RyViewAnimation.h"
#include "Utility/Keyboard/Modifiers.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
constexpr int kWriteFileAppendTagBase = 10;

bool IsWriteFileImageFormat(WriteFileFormatType format)
{
    return format >= kWriteFileFormatPNG && format <= kWriteFileFormatGIF;
}

bool IsWriteFileClipboardSource(WriteFileSourceType source)
{
    return source == kWriteFileSourceClipboard || source == kWriteFileSourceTriggerClipboard ||
           source == kWriteFileSourceNamedClipboard;
}

AWriteFile& WriteFileOf(HBaseAction& action)
{
    return static_cast<AWriteFile&>(action);
}

// The destination, and the format its extension asks for.
void SetWriteFileDestination(HBaseAction& action, const QVariant& value)
{
    AWriteFile& write = WriteFileOf(action);
    const QString path = PlistString(value).value_or(QString());
    write.SetDestination(path);
    if (const std::optional<WriteFileFormatType> format =
            AWriteFileEditor::FormatOfPath(path, write.GetSource(), write.GetAppend()))
        write.SetFormat(*format);
}

void WriteFileDestinationStored(ActionEditorPane& pane)
{
    static_cast<AWriteFileEditor&>(pane).showFormat();
}

QVariant GetWriteFileEncoding(const HBaseAction& action)
{
    return qint64(static_cast<const AWriteFile&>(action).GetEncoding());
}

void SetWriteFileEncoding(HBaseAction& action, const QVariant& value)
{
    const std::optional<qint64> number = PlistInteger(value);
    if (number && kWriteFileEncodingTypes.Name(WriteFileEncodingType(*number)))
        WriteFileOf(action).SetEncoding(WriteFileEncodingType(*number));
}

// An encoding the user chose is theirs, as a format chosen would be.
void WriteFileEncodingChosen(ActionEditorPane& pane)
{
    static_cast<AWriteFileEditor&>(pane).clearWeChangedFileFormat();
}

constexpr ActionPaneField kWriteFileFields[] = {
    {.outlet = "destination", .key = "Destination", .control = ActionPaneControl::FileSavePath,
     .button = "destinationButton", .afterEdit = &WriteFileDestinationStored, .set = &SetWriteFileDestination},
    {.outlet = "encodingMenu", .key = "Encoding", .control = ActionPaneControl::PopUpByTag, .offset = 1,
     .afterEdit = &WriteFileEncodingChosen, .get = &GetWriteFileEncoding, .set = &SetWriteFileEncoding},
};

// The extension as the path's last part has it: after its last dot, none for a name without
// one or one that starts with its only dot.
QString WriteFilePathExtension(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

bool IsASCIIAlphanumeric(const QString& text)
{
    for (const QChar c : text)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    return true;
}
} // namespace

void AWriteFileEditor::Register()
{
    FilePaneSupport::RegisterPane<AWriteFileEditor>();
}

AWriteFileEditor::AWriteFileEditor() : mFields(*this, kWriteFileFields) {}

AWriteFileEditor::~AWriteFileEditor()
{
    if (mNamedClipboard)
        mNamedClipboard->setController(nullptr);
    if (i_text)
        i_text->setDelegate(nullptr);
}

AWriteFile* AWriteFileEditor::thisMacroAction() const
{
    return FilePaneSupport::PaneAction<AWriteFile>(*this, HActionType::WriteFile);
}

std::optional<std::pair<QString, QString>> AWriteFileEditor::ExtensionsOfFormat(WriteFileFormatType format)
{
    const auto one = [](const char* extension) {
        return std::make_pair(QString::fromLatin1(extension), QString::fromLatin1(extension));
    };
    switch (format)
    {
    case kWriteFileFormatPlainText:
        return one("txt");
    case kWriteFileFormatRTF:
        return one("rtf");
    case kWriteFileFormatRTFD:
        return one("rtfd");
    case kWriteFileFormatWebArchive:
        return one("webarchive");
    case kWriteFileFormatWordDoc:
        return one("doc");
    case kWriteFileFormatWordML:
    case kWriteFileFormatOfficeOpenXML:
        return one("xml");
    case kWriteFileFormatOpenDocument:
        return one("odf");
    case kWriteFileFormatPNG:
        return one("png");
    case kWriteFileFormatTIFF:
        return std::make_pair(QStringLiteral("tif"), QStringLiteral("tiff"));
    case kWriteFileFormatJPEG:
        return std::make_pair(QStringLiteral("jpg"), QStringLiteral("jpeg"));
    case kWriteFileFormatBMP:
        return one("bmp");
    case kWriteFileFormatGIF:
        return one("gif");
    case kWriteFileFormatSimpleText:
    case kWriteFileFormatHTML:
        break;
    }
    return std::nullopt;
}

QString AWriteFileEditor::PathWithExtensionOfFormat(const QString& path, WriteFileFormatType format)
{
    const std::optional<std::pair<QString, QString>> wanted = ExtensionsOfFormat(format);
    const QString extension = WriteFilePathExtension(path);
    if (!wanted || extension.isEmpty() || !IsASCIIAlphanumeric(extension) ||
        extension.compare(wanted->first, Qt::CaseInsensitive) == 0 ||
        extension.compare(wanted->second, Qt::CaseInsensitive) == 0)
        return path;
    return path.left(path.size() - extension.size()) + wanted->first;
}

std::optional<WriteFileFormatType> AWriteFileEditor::FormatOfPath(const QString& path, WriteFileSourceType source,
                                                                  bool append)
{
    const QString extension = WriteFilePathExtension(path).toLower();
    if (extension.isEmpty())
        return std::nullopt;
    if (extension == u"txt")
        return kWriteFileFormatPlainText;
    if (append)
        return std::nullopt;
    static const std::pair<const char*, WriteFileFormatType> kTextFormats[] = {
        {"rtf", kWriteFileFormatRTF},          {"rtfd", kWriteFileFormatRTFD},
        {"webarchive", kWriteFileFormatWebArchive}, {"doc", kWriteFileFormatWordDoc},
        {"odf", kWriteFileFormatOpenDocument},
    };
    for (const auto& [name, format] : kTextFormats)
        if (extension == QLatin1StringView(name))
            return format;
    if (!IsWriteFileClipboardSource(source))
        return std::nullopt;
    static const std::pair<const char*, WriteFileFormatType> kImageFormats[] = {
        {"png", kWriteFileFormatPNG},  {"tif", kWriteFileFormatTIFF}, {"tiff", kWriteFileFormatTIFF},
        {"jpg", kWriteFileFormatJPEG}, {"jpeg", kWriteFileFormatJPEG}, {"bmp", kWriteFileFormatBMP},
        {"gif", kWriteFileFormatGIF},
    };
    for (const auto& [name, format] : kImageFormats)
        if (extension == QLatin1StringView(name))
            return format;
    return std::nullopt;
}

void AWriteFileEditor::initializeDetailView()
{
    AWriteFile* action = thisMacroAction();
    if (!action)
        return;
    if (i_text)
    {
        i_text->setMaximumResizeHeight(400);
        i_text->setDelegate(this);
        if (i_insertTokenPopupMenu)
            mInsertTokenPopupMenuController =
                std::make_unique<InsertTokenPopupMenuController>(i_insertTokenPopupMenu, i_text, this);
    }
    if (i_variable)
    {
        i_variable->setStringValue(action->GetVariable());
        i_variable->setTarget(this);
        i_variable->setAction(QByteArrayLiteral("doVariableChanged:"));
        if (i_variablePopupMenu)
            mVariablePopupMenuController = std::make_unique<VariablePopupMenuController>(i_variablePopupMenu, i_variable, this);
    }
    setSourceText();
    mFields.initialize();
    if (i_sourceMenu)
    {
        i_sourceMenu->setTarget(this);
        i_sourceMenu->setAction(QByteArrayLiteral("doSourceChanged:"));
        i_sourceMenu->selectItemWithTag(action->GetSource() + 1 + (action->GetAppend() ? kWriteFileAppendTagBase : 0));
        i_sourceMenu->resizePopUpButtonHorizontallyToFit();
    }
    if (i_formatMenu)
    {
        i_formatMenu->setTarget(this);
        i_formatMenu->setAction(QByteArrayLiteral("doFormatChanged:"));
        // The pane enables the formats the source and the append flag allow.
        if (i_formatMenu->menu())
            i_formatMenu->menu()->setAutoenablesItems(false);
    }
    selectFormat(action->GetFormat());
    if (i_namedClipboardPopupMenu)
    {
        mNamedClipboard = std::make_unique<NamedClipboardPopupMenuController>(i_namedClipboardPopupMenu, this);
        if (action->GetSource() == kWriteFileSourceNamedClipboard)
            mNamedClipboard->setNamedClipboardUID(action->GetClipboardUID());
    }
    updateWindowVisibles();
}

void AWriteFileEditor::selectFormat(WriteFileFormatType format)
{
    if (!i_formatMenu)
        return;
    i_formatMenu->selectItemWithTag(format + 1);
    i_formatMenu->resizePopUpButtonHorizontallyToFit();
    const bool plain = format == kWriteFileFormatPlainText;
    for (QVView* view : {static_cast<QVView*>(i_encodingText.data()), static_cast<QVView*>(i_encodingMenu.data())})
        if (view)
            view->setHidden(!plain);
}

void AWriteFileEditor::showFormat()
{
    if (const AWriteFile* action = thisMacroAction())
        selectFormat(action->GetFormat());
}

void AWriteFileEditor::updateExtension()
{
    AWriteFile* action = thisMacroAction();
    if (!action)
        return;
    const QString path = PathWithExtensionOfFormat(action->GetDestination(), action->GetFormat());
    if (path == action->GetDestination())
        return;
    if (FileReferenceFieldController* destination = mFields.filePath("destination"))
        destination->setPath(path);
    action->SetDestination(path);
}

void AWriteFileEditor::checkValidFormat()
{
    AWriteFile* action = thisMacroAction();
    if (!action)
        return;
    const WriteFileFormatType format = action->GetFormat();
    const WriteFileSourceType source = action->GetSource();
    const bool append = action->GetAppend();
    const bool invalid = (append && format != kWriteFileFormatPlainText) ||
                         (IsWriteFileImageFormat(format) && (!IsWriteFileClipboardSource(source) || append));
    if (invalid)
    {
        mSavedChangedFileFormat = format;
        action->SetFormat(kWriteFileFormatPlainText);
        updateExtension();
        mWeChangedFileFormat = true;
    }
    else if (format == kWriteFileFormatPlainText && source == kWriteFileSourceStyledText && !append)
    {
        action->SetFormat(kWriteFileFormatRTF);
        updateExtension();
        mWeChangedFileFormat = false;
    }
    else if (format == kWriteFileFormatPlainText && IsWriteFileClipboardSource(source) && !append &&
             mWeChangedFileFormat)
    {
        action->SetFormat(mSavedChangedFileFormat);
        updateExtension();
        mWeChangedFileFormat = false;
    }
    selectFormat(action->GetFormat());
}

void AWriteFileEditor::setSourceText()
{
    const AWriteFile* action = thisMacroAction();
    if (!action || !i_text)
        return;
    if (action->GetSource() == kWriteFileSourceText)
    {
        i_text->setActionIsAttributed(false);
        i_text->setActionStringValue(action->GetText().GetString(), QVPreferences::kScriptFontNormal);
    }
    else if (action->GetSource() == kWriteFileSourceStyledText)
    {
        if (action->GetText().IsStyled())
            i_text->setActionAttributedStringValue(action->GetText().GetAttributedString());
        else
            i_text->setActionStringValue(action->GetText().GetString());
        i_text->setActionIsAttributed(true);
    }
}

void AWriteFileEditor::storeActionTextValue()
{
    AWriteFile* action = thisMacroAction();
    if (!action || !i_text)
        return;
    StyledTextSource text = action->GetText();
    if (i_text->actionIsAttributed())
        text.SetStyledText(i_text->actionAttributedStringValue());
    else
        text.SetPlainText(i_text->actionStringValue());
    action->SetText(text);
}

void AWriteFileEditor::updateWindowVisibles()
{
    const AWriteFile* action = thisMacroAction();
    if (!action)
        return;
    const WriteFileSourceType source = action->GetSource();
    const bool variableWasHidden = !i_variable || i_variable->isHiddenOrHasHiddenAncestor();
    if (i_variableView)
        i_variableView->setHidden(source != kWriteFileSourceVariable);
    if (i_namedClipboardPopupMenu)
        i_namedClipboardPopupMenu->setHidden(source != kWriteFileSourceNamedClipboard);
    if (i_textContainer)
    {
        const bool hide = !action->ProcessesText();
        if (i_textContainer->isHidden() != hide)
        {
            RyViewAnimation::Animations animations;
            RyViewAnimation::addAnimationsForSetHiddenBySliding(hide, i_textContainer, i_text, animations);
            RyViewAnimation::processQVAnimations(animations, true);
        }
    }
    const bool plain = action->GetFormat() == kWriteFileFormatPlainText;
    for (QVView* view : {static_cast<QVView*>(i_encodingText.data()), static_cast<QVView*>(i_encodingMenu.data())})
        if (view)
            view->setHidden(!plain);
    if (i_formatMenu && i_formatMenu->menu())
        for (QVMenuItem* item : i_formatMenu->menu()->items())
        {
            const int64_t tag = item->tag();
            if (tag <= 0 || tag == kWriteFileFormatPlainText + 1)
                continue;
            const bool image = IsWriteFileImageFormat(WriteFileFormatType(tag - 1));
            item->setEnabled(!action->GetAppend() && (!image || IsWriteFileClipboardSource(source)));
        }
    if (variableWasHidden && i_variable && !i_variable->isHiddenOrHasHiddenAncestor())
        if (QVWindow* window = i_variable->qvWindow())
            window->makeFirstResponder(i_variable);
}

void AWriteFileEditor::doSourceChanged(QObject*)
{
    if (!mFields.mayEdit() || !i_sourceMenu)
        return;
    AWriteFile* action = thisMacroAction();
    const qint64 tag = i_sourceMenu->selectedTag();
    const int32_t source = int32_t(tag % kWriteFileAppendTagBase) - 1;
    if (!action || tag < 1 || !kWriteFileSourceTypes.Name(WriteFileSourceType(source)))
        return;
    i_sourceMenu->resizePopUpButtonHorizontallyToFit();
    action->SetAppend(tag >= kWriteFileAppendTagBase);
    action->SetSource(WriteFileSourceType(source));
    if (mNamedClipboard && source == kWriteFileSourceNamedClipboard)
        mNamedClipboard->setNamedClipboardUID(action->GetClipboardUID());
    checkValidFormat();
    setSourceText();
    if (action->ProcessesText())
        storeActionTextValue();
    updateWindowVisibles();
    madeChange();
}

void AWriteFileEditor::doFormatChanged(QObject*)
{
    if (!mFields.mayEdit() || !i_formatMenu)
        return;
    AWriteFile* action = thisMacroAction();
    const qint64 tag = i_formatMenu->selectedTag();
    if (!action || tag < 1 || !kWriteFileFormatTypes.Name(WriteFileFormatType(tag - 1)))
        return;
    action->SetFormat(WriteFileFormatType(tag - 1));
    if (!(QVEvent::CurrentModifierFlags() & (kCocoaShift | kCocoaOption)))
        updateExtension();
    selectFormat(action->GetFormat());
    mWeChangedFileFormat = false;
    madeChange();
}

void AWriteFileEditor::doTextChanged(ActionOnChangeTextView*)
{
    if (!mFields.mayEdit())
        return;
    storeActionTextValue();
    madeChange();
}

void AWriteFileEditor::insertTokenPopupMenuDidInsertTokenInto(InsertTokenPopupMenuController*, QWidget*)
{
    doTextChanged(i_text);
}

void AWriteFileEditor::doVariableChanged(QObject*)
{
    FilePaneSupport::VariableFieldEdited(*this, i_variable, [this](const QString& name) {
        if (AWriteFile* action = thisMacroAction())
            action->SetVariable(name);
    });
}

void AWriteFileEditor::variablePopupMenuDidSetVariable(VariablePopupMenuController*)
{
    doVariableChanged(i_variable);
}

void AWriteFileEditor::namedClipboardPopupMenuSelectNamedClipboard(NamedClipboardPopupMenuController*, const QString& uid)
{
    if (!mFields.mayEdit())
        return;
    if (AWriteFile* action = thisMacroAction())
    {
        action->SetClipboardUID(uid);
        madeChange();
    }
}

void AWriteFileEditor::doProcessingModeMenu(QObject* sender)
{
    auto* item = qobject_cast<QVMenuItem*>(sender);
    AWriteFile* action = thisMacroAction();
    if (!item || !action || !kTokenTextProcessingModes.Name(TokenTextProcessingModeType(item->tag())))
        return;
    action->SetProcessingMode(TokenTextProcessingModeType(item->tag()));
    madeChange();
}

std::vector<QVMenuItem*> AWriteFileEditor::actionMenuExtraItemsJustGear(bool justGear)
{
    const AWriteFile* action = thisMacroAction();
    if (!action || !action->ProcessesText())
        return {};
    if (justGear)
        return {new QVMenuItem(QStringLiteral("Processing"))};
    const QList<QVMenuItem*> items = TokenTextEditor::ActionMenuExtraItems(this, action->GetProcessingMode());
    return {items.begin(), items.end()};
}

void AWriteFileEditor::namedClipboardsChanged()
{
    if (mNamedClipboard)
        mNamedClipboard->updateTitle();
}

void AWriteFileEditor::largeTextChanged()
{
    if (i_text)
        i_text->setScriptFontType(QVPreferences::kScriptFontNormal);
}

QObject* AWriteFileEditor::detailDisclosedFirstResponder()
{
    if (i_variable && !i_variable->isHiddenOrHasHiddenAncestor())
        return i_variable;
    if (i_text && !i_text->isHiddenOrHasHiddenAncestor())
        return i_text;
    FileReferenceFieldController* destination = mFields.filePath("destination");
    return destination ? destination->desiredFirstResponder() : nullptr;
}
