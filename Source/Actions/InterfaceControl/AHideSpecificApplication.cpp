#include "Actions/InterfaceControl/AHideSpecificApplication.h"

#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kApplicationKey = QStringLiteral("Application");
} // namespace

QV_DEFINE_ACTION_MAKER(AHideSpecificApplication)
{
    Q_UNUSED(kind);
    return std::make_unique<AHideSpecificApplication>();
}

const PlistFields<AHideSpecificApplication>& AHideSpecificApplication::Fields()
{
    static const PlistFields<AHideSpecificApplication> fields{};
    return fields;
}

void AHideSpecificApplication::SaveOtherKeys(QVariantMap& dictionary) const
{
    dictionary.insert(kApplicationKey, mApplication.CopyToPropertyList());
}

void AHideSpecificApplication::LoadOtherKeys(const QVariantMap& dictionary)
{
    const auto found = dictionary.constFind(kApplicationKey);
    if (found == dictionary.constEnd())
        QVThrow(QStringLiteral("app"));
    mApplication.LoadFromPropertyList(*found);
}

QString AHideSpecificApplication::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvHideSpecificAppTitleFormat")), mApplication.GetName());
}

float AHideSpecificApplication::DoAction()
{
    mApplication.Hide();
    return 20;
}

void AHideSpecificApplication::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mApplication.UpdateToDefaultValues(forNewAction);
}
