// Stand-in: the character pane of the icon chooser (its fields, colours and shapes); only the
// default character icon that new character icons start from.
#pragma once

#include "MFramework/XIcon.h"

class IconChooserCharacterController
{
public:
    // A white character on a rounded blue square in the system font.
    static XIcon defaultCharacterIcon();
};
