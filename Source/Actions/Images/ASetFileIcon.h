// Set File Icon: gives a file or folder a custom icon from any image source. The picture is kept
// as a PNG in the application-support folder ("File Icons") and named in the item's GIO metadata
// (metadata::custom-icon, where the desktop's metadata service runs); a folder also gets it as
// "Icon=" in its ".directory" file, which file managers read without that service.
#pragma once

#include <QString>
#include <QVariantMap>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Sources/ActionImageSource.h"
#include "Platform/QVResult.h"
#include "XCAF/XPlistFields.h"

class ASetFileIcon : public HActionOf<ASetFileIcon, HActionType::SetFileIcon>
{
public:
    ASetFileIcon() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;

    const QString& GetPath() const { return mPath; }
    void SetPath(const QString& path) { mPath = path; }
    const ActionImageSource& GetImageSource() const { return mImageSource; }
    void SetImageSource(const ActionImageSource& source) { mImageSource = source; }

    // Writes `bytes` as `path` through a new file in the same folder renamed over it, so a
    // symbolic link there is replaced, never written through.
    static QVResult<void> ReplaceFile(const QString& path, const QByteArray& bytes);

    void UpdateToDefaultValues(bool forNewAction) override;
private:
    friend HActionOf;
    static const PlistFields<ASetFileIcon>& Fields();
    void CopyOtherMembers(const ASetFileIcon& from) { mImageSource = from.mImageSource; }
    void SaveOtherKeys(QVariantMap& dictionary) const { mImageSource.SaveToDictionary(dictionary); }
    void LoadOtherKeys(const QVariantMap& dictionary) { mImageSource.InitializeFromDictionary(dictionary); }

    QString mPath;
    ActionImageSource mImageSource;
};
