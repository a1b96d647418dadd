#include "Utility/BaseRead.h"

BaseRead::~BaseRead() = default;

void BaseRead::VTable()
{
}
