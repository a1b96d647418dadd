#include "Preferences/PreferencesPaneStandIn.h"

#include "HIFramework/QVTextField.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"

PreferencesPaneStandIn::PreferencesPaneStandIn(const QString& label) : mLabel(label)
{
    setObjectName(label);
}

PreferencesPaneStandIn::~PreferencesPaneStandIn()
{
    // The window holds the view; one left without a window goes with the pane.
    if (mView && !mView->parent())
        delete mView;
}

QVView* PreferencesPaneStandIn::toolbarPaneView() const
{
    if (!mView)
    {
        mView = new QVView(QRectF(0, 0, 480, 80));
        auto* text = new QVTextField(QRectF(20, 30, 440, 20));
        text->setEditable(false);
        text->setStringValue(QVFormat(qvr::localized(QStringLiteral("PreferencesPaneNotAvailable")), mLabel));
        mView->addSubview(text);
    }
    return mView;
}
