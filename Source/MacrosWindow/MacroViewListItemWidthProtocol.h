// A row controller of the Macros window's group and macro lists that can say how wide its row
// would like to be (the split view sizes a column to the widest on a double click).
#pragma once

class MacroViewListItemWidthProtocol
{
public:
    virtual ~MacroViewListItemWidthProtocol() = default;
    virtual double desiredWidth() = 0;
};
