#include "TriggerEditors/TGenericTriggerEditor.h"

#include "Triggers/TBaseTrigger.h"

TGenericTriggerEditor::TGenericTriggerEditor()
    : mView(new QVView(QRectF(0, 0, 400, kHeight))), mText(new QVTextField(QRectF(20, 2, 360, 20)))
{
    mText->setEditable(false);
    mText->setAutoresizingMask(QVView::WidthSizable);
    mView->setAutoresizingMask(QVView::WidthSizable);
    mView->addSubview(mText);
}

TGenericTriggerEditor::~TGenericTriggerEditor()
{
    if (mView)
    {
        mView->removeFromSuperview();
        delete mView.data();
    }
}

QObject* TGenericTriggerEditor::setTrigger(const TBaseTrigger& trigger)
{
    mTrigger = trigger.Clone();
    if (mText)
        mText->setStringValue(mTrigger->GetDescription());
    return nullptr;
}
