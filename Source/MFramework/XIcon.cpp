#include "MFramework/XIcon.h"

#include "XCAF/XPropertyList.h"

XIcon::XIcon(const QString& registryName) : mRegistryName(registryName) {}

XIcon::XIcon(const XIcon& base, const XIcon& badge)
    : mRegistryName(base.mRegistryName), mBadgeName(badge.mRegistryName), mDimmed(base.mDimmed)
{
}

XIcon::XIcon(XIcon&& other) noexcept
    : mRegistryName(std::move(other.mRegistryName)), mBadgeName(std::move(other.mBadgeName)),
      mSavedData(std::move(other.mSavedData)), mDimmed(other.mDimmed)
{
    other.mRegistryName.clear();
    other.mBadgeName.clear();
    other.mSavedData = QVariant();
    other.mDimmed = false;
}

XIcon& XIcon::operator=(XIcon&& other) noexcept
{
    if (this != &other)
    {
        mRegistryName = std::move(other.mRegistryName);
        mBadgeName = std::move(other.mBadgeName);
        mSavedData = std::move(other.mSavedData);
        mDimmed = other.mDimmed;
        other.mRegistryName.clear();
        other.mBadgeName.clear();
        other.mSavedData = QVariant();
        other.mDimmed = false;
    }
    return *this;
}

XIcon XIcon::FromSavedData(const QVariant& data)
{
    XIcon icon;
    if (!IsEmpty(data))
        icon.mSavedData = data;
    return icon;
}

bool XIcon::CustomDataNeedsUpdating(const QVariant&)
{
    // Only the current saved form exists until the toolkit reads older ones.
    return false;
}

XIcon XIcon::PlainTextIcon()
{
    return XIcon(QStringLiteral("PlainText"));
}

std::optional<QVImage> XIcon::DisplayImage() const
{
    if (mSavedData.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const auto image = QVImage::FromEncodedData(mSavedData.toByteArray());
    return image && image->HasPixels() ? image : std::nullopt;
}

bool XIcon::Defined() const
{
    return !mRegistryName.isEmpty() || mSavedData.isValid();
}

XIcon XIcon::DimmedIcon() const
{
    XIcon copy(*this);
    copy.mDimmed = true;
    return copy;
}

XIcon XIcon::UndimmedIcon() const
{
    XIcon copy(*this);
    copy.mDimmed = false;
    return copy;
}

QVariant XIcon::GetSavedData(bool) const
{
    return mSavedData;
}

int XIcon::CompareWithSame(const XIcon& other) const
{
    if (const int c = mRegistryName.compare(other.mRegistryName))
        return c < 0 ? -1 : 1;
    if (const int c = mBadgeName.compare(other.mBadgeName))
        return c < 0 ? -1 : 1;
    if (!PlistEqual(mSavedData, other.mSavedData))
        return mSavedData.isValid() < other.mSavedData.isValid() ? -1 : 1;
    if (mDimmed != other.mDimmed)
        return mDimmed ? 1 : -1;
    return 0;
}
