#include "Utility/Files/BaseWrite.h"

BaseWrite::~BaseWrite() = default;

void BaseWrite::VTable()
{
}
