#include "Utility/Files/BaseRead.h"

BaseRead::~BaseRead() = default;

void BaseRead::VTable()
{
}
