#include "IconChooser/IconChooserCharacterController.h"

#include "EditorFields/Icons/IconChooserImageView.h"

XIcon IconChooserCharacterController::defaultCharacterIcon()
{
    return IconChooserImageView::DefaultCharacterIcon();
}
