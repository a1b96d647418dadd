// One named clipboard held by an action: its UID and, as a fallback, the display name it had
// when last resolved, saved under two keys the action chooses. Every live reference counts its
// UID once, so that the editor can tell which named clipboards the macros use. Main thread.
#pragma once

#include <memory>

#include <QString>
#include <QVariantMap>

class CSClipboardDataSet;
class StringSearchee;

class ClipboardReference
{
public:
    // No clipboard: empty UID, the unnamed-clipboard name.
    ClipboardReference();
    // Copies both fields and resolves the copy.
    ClipboardReference(const ClipboardReference& other);
    ClipboardReference& operator=(const ClipboardReference& other);
    ClipboardReference& operator=(ClipboardReference&& other) noexcept;
    ~ClipboardReference();

    void SetClipboardUID(const QString& uid);
    void SetFromCSClipboardDataSet(const std::shared_ptr<CSClipboardDataSet>& clip);
    QString GetClipboardUID() const { return mUID; }
    // The current name of the clipboard with the UID, else the remembered name.
    QString GetClipboardName() const;
    std::shared_ptr<CSClipboardDataSet> SafeGetClipboardDataSet() const;
    // Attaches to (or makes) a clipboard of the remembered name when none has the UID; the
    // reference itself does not change.
    std::shared_ptr<CSClipboardDataSet> GetOrCreateClipboardDataSet() const;
    // -1, 0 or 1: display names in the user's collation, ties by UID.
    int CompareWithSame(const ClipboardReference& other) const;
    void AddMatchStrings(StringSearchee& searchee) const;

    // Resolves a copy and writes its UID and name; saving can therefore make a named clipboard.
    void SaveToDictionary(QVariantMap& dictionary, const QString& uidKey, const QString& nameKey) const;
    void InitializeFromDictionary(const QVariantMap& dictionary, const QString& uidKey, const QString& nameKey);

    void UpdateClipboardReference(bool reset);

    static QString UnnamedClipboardName();
    static QString DeprecatedDefaultName();
    // The number of live references holding `uid`.
    static int UseCount(const QString& uid);
    // Whether any live reference holds `uid`: a named clipboard that one does is not deleted.
    static bool ClipboardUIDInUse(const QString& uid);

private:
    static void Use(const QString& uid);
    static void Unuse(const QString& uid);

    QString mUID;
    QString mName;
};

// The UID of the named clipboard called `name`; when there is none, a new one of that name
// with `uid` is made and saved.
QString GetOrCreateClipboard(const QString& name, const QString& uid);
