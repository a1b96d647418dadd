#include "Actions/InterfaceControl/AShowSpecificApplication.h"

#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kApplicationKey = QStringLiteral("Application");
} // namespace

QV_DEFINE_ACTION_MAKER(AShowSpecificApplication)
{
    Q_UNUSED(kind);
    return std::make_unique<AShowSpecificApplication>();
}

const PlistFields<AShowSpecificApplication>& AShowSpecificApplication::Fields()
{
    static const PlistFields<AShowSpecificApplication> fields{};
    return fields;
}

void AShowSpecificApplication::SaveOtherKeys(QVariantMap& dictionary) const
{
    dictionary.insert(kApplicationKey, mApplication.CopyToPropertyList());
}

void AShowSpecificApplication::LoadOtherKeys(const QVariantMap& dictionary)
{
    const auto found = dictionary.constFind(kApplicationKey);
    if (found == dictionary.constEnd())
        QVThrow(QStringLiteral("app"));
    mApplication.LoadFromPropertyList(*found);
}

QString AShowSpecificApplication::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvShowSpecificAppTitleFormat")), mApplication.GetName());
}

float AShowSpecificApplication::DoAction()
{
    mApplication.Show();
    return 20;
}

void AShowSpecificApplication::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mApplication.UpdateToDefaultValues(forNewAction);
}
