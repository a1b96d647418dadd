#include "Actions/Sources/ClipboardReference.h"

#include <QHash>

#include "Utility/Text/QVBasicStringExtension.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
QHash<QString, int>& ReferenceUIDs()
{
    static QHash<QString, int> counts;
    return counts;
}
} // namespace

QString ClipboardReference::UnnamedClipboardName()
{
    static const QString name = qvr::localized(QStringLiteral("UnnamedClipboardName"));
    return name;
}

QString ClipboardReference::DeprecatedDefaultName()
{
    static const QString name = qvr::localized(QStringLiteral("DeprecatedDefaultClipboardName"));
    return name;
}

void ClipboardReference::Use(const QString& uid)
{
    if (!uid.isEmpty())
        ++ReferenceUIDs()[uid];
}

void ClipboardReference::Unuse(const QString& uid)
{
    if (uid.isEmpty())
        return;
    auto it = ReferenceUIDs().find(uid);
    QVAssert(it != ReferenceUIDs().end());
    if (it == ReferenceUIDs().end())
        return;
    if (--it.value() == 0)
        ReferenceUIDs().erase(it);
}

int ClipboardReference::UseCount(const QString& uid)
{
    return ReferenceUIDs().value(uid, 0);
}

bool ClipboardReference::ClipboardUIDInUse(const QString& uid)
{
    QVAssertMessage(!uid.isEmpty(), "!IsEmpty( uid )");
    return UseCount(uid) != 0;
}

ClipboardReference::ClipboardReference() : mUID(""), mName(UnnamedClipboardName()) {}

ClipboardReference::ClipboardReference(const ClipboardReference& other) : mUID(other.mUID), mName(other.mName)
{
    Use(mUID);
    UpdateClipboardReference(false);
}

ClipboardReference& ClipboardReference::operator=(const ClipboardReference& other)
{
    if (this != &other)
    {
        Unuse(mUID);
        mUID = other.mUID;
        mName = other.mName;
        Use(mUID);
    }
    return *this;
}

ClipboardReference& ClipboardReference::operator=(ClipboardReference&& other) noexcept
{
    return *this = static_cast<const ClipboardReference&>(other);
}

ClipboardReference::~ClipboardReference()
{
    Unuse(mUID);
}

void ClipboardReference::SetClipboardUID(const QString& uid)
{
    Unuse(mUID);
    mUID = uid.isNull() ? QString("") : uid;
    Use(mUID);
    UpdateClipboardReference(false);
}

void ClipboardReference::SetFromCSClipboardDataSet(const std::shared_ptr<CSClipboardDataSet>& clip)
{
    QVAssertMessage(clip, "clip");
    if (!clip)
        return;
    Unuse(mUID);
    mUID = clip->GetUID();
    mName = clip->GetDisplayName();
    Use(mUID);
}

QString ClipboardReference::GetClipboardName() const
{
    return CSClipboardDomain::StrictGetClipboardNameByUID(mUID).value_or(mName);
}

std::shared_ptr<CSClipboardDataSet> ClipboardReference::SafeGetClipboardDataSet() const
{
    return CSClipboardDomain::GetClipDataSetByUID(mUID);
}

std::shared_ptr<CSClipboardDataSet> ClipboardReference::GetOrCreateClipboardDataSet() const
{
    if (auto clip = CSClipboardDomain::GetClipDataSetByUID(mUID))
        return clip;
    return CSClipboardDomain::GetClipDataSetByUID(GetOrCreateClipboard(mName, mUID));
}

int ClipboardReference::CompareWithSame(const ClipboardReference& other) const
{
    const int byName = QVLocalizedStandardCompare(GetClipboardName(), other.GetClipboardName());
    if (byName != 0)
        return byName < 0 ? -1 : 1;
    const int byUID = mUID.compare(other.mUID);
    return byUID < 0 ? -1 : (byUID > 0 ? 1 : 0);
}

void ClipboardReference::AddMatchStrings(StringSearchee& searchee) const
{
    searchee.Add(GetClipboardName());
}

void ClipboardReference::SaveToDictionary(QVariantMap& dictionary, const QString& uidKey, const QString& nameKey) const
{
    QVAssertMessage(!uidKey.isEmpty(), "uidKey");
    QVAssertMessage(!nameKey.isEmpty(), "redundantNameKey");
    ClipboardReference resolved(*this);
    if (!uidKey.isEmpty())
        dictionary.insert(uidKey, resolved.mUID);
    if (!nameKey.isEmpty())
        dictionary.insert(nameKey, resolved.mName);
}

void ClipboardReference::InitializeFromDictionary(const QVariantMap& dictionary, const QString& uidKey,
                                                  const QString& nameKey)
{
    Unuse(mUID);
    mUID = PlistString(dictionary.value(uidKey)).value_or(QString(""));
    mName = PlistString(dictionary.value(nameKey)).value_or(QString(""));
    Use(mUID);
    UpdateClipboardReference(false);
}

void ClipboardReference::UpdateClipboardReference(bool reset)
{
    Unuse(mUID);

    const QString unnamed = UnnamedClipboardName();
    if (reset || (mUID.isEmpty() && (mName.isEmpty() || mName == DeprecatedDefaultName() || mName == unnamed)))
    {
        mName = unnamed;
        mUID = QString("");
    }

    if (const std::optional<QString> current = CSClipboardDomain::StrictGetClipboardNameByUID(mUID))
        mName = *current;
    else if (mName.isEmpty())
        mName = unnamed;
    else if (mName == unnamed)
    {
        if (const auto clip = CSClipboardDomain::GetClipDataSetByDisplayName(unnamed))
            mUID = clip->GetUID();
    }
    else
        mUID = GetOrCreateClipboard(mName, mUID);

    Use(mUID);
}

QString GetOrCreateClipboard(const QString& name, const QString& uid)
{
    if (const auto clip = CSClipboardDomain::GetClipDataSetByDisplayName(name))
        return clip->GetUID();
    // A reference that lost its clipboard (an imported macro, a wiped store) brings it back
    // under its old UID, so that every action naming that UID finds it again.
    const QString newUID = uid.isEmpty() ? QVUUIDString() : uid;
    CSClipboardDomain::InsertClipDataSet(CSClipboardDataSet::MakeShared(name, newUID), QStringLiteral("DefaultCreate"));
    return newUID;
}
