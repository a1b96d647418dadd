#include "Utility/BaseWrite.h"

BaseWrite::~BaseWrite() = default;

void BaseWrite::VTable()
{
}
