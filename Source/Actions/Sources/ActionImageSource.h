// Where an image-using action takes its image from: an image kept in the macro, an icon, a
// clipboard, a file or a part of the screen. Its keys sit flat in the owner's dictionary.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QString>
#include <QVariantMap>

#include "Actions/Sources/ClipboardReference.h"
#include "Actions/Sources/HScreenArea.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XIcon.h"
#include "Utility/Images/QVImage.h"

class StringSearchee;

enum class ActionImageSourceType : int32_t
{
    Image = 0,
    Icon,
    SystemClipboard,
    TriggerClipboard,
    NamedClipboard,
    File,
    Screen,
};

class ActionImageSource
{
public:
    ActionImageSource() = default;
    ActionImageSource(const ActionImageSource&) = default;
    ActionImageSource& operator=(const ActionImageSource&) = default;
    virtual ~ActionImageSource() = default;

    ActionImageSourceType GetType() const { return mType; }
    void SetType(ActionImageSourceType type) { mType = type; }
    const std::optional<QVImage>& GetImage() const { return mImage; }
    // The image the source holds itself: only the Image kind has one.
    std::optional<QVImage> GetRawImage() const
    {
        return mType == ActionImageSourceType::Image ? mImage : std::nullopt;
    }
    void SetImage(const std::optional<QVImage>& image) { mImage = image; }
    const QString& GetPath() const { return mPath; }
    void SetPath(const QString& path) { mPath = path; }
    const XIcon& GetIcon() const { return mIcon; }
    void SetIcon(const XIcon& icon) { mIcon = icon; }
    const HScreenArea& GetScreenArea() const { return mScreenArea; }
    void SetScreenArea(const HScreenArea& area) { mScreenArea = area; }
    const ClipboardReference& GetClipboardReference() const { return mNamedClipboard; }
    void SetClipboardUID(const QString& uid);

    void SaveToDictionary(QVariantMap& dictionary) const;
    void InitializeFromDictionary(const QVariantMap& dictionary);

    QString GetActionDescriptionString() const;
    int CompareWithSame(const ActionImageSource& other) const;
    void AddMatchStrings(StringSearchee& searchee) const;

    std::optional<QVImage> GetSourceResult(bool nominalResolution, bool includeShadows) const;
    std::shared_ptr<XClipboardDataSet> GetSourceResultClipboard(bool nominalResolution, bool includeShadows,
                                                                bool allowFileReference) const;

    // A named-clipboard source finds its clipboard again (by name when its UID is gone, or
    // afresh with `reset`); the other kinds have nothing to bring up to date.
    void UpdateClipboardReference(bool reset);
    void UpdateToDefaultValues(bool reset) { UpdateClipboardReference(reset); }
private:
    std::shared_ptr<XClipboardDataSet> ClipboardKindDataSet() const;

    ActionImageSourceType mType = ActionImageSourceType::Image;
    ClipboardReference mNamedClipboard;
    QString mPath;
    std::optional<QVImage> mImage;
    XIcon mIcon;
    HScreenArea mScreenArea;
};
