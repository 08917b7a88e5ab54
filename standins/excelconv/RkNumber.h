// The compact 32-bit number form of a cell: a 30-bit integer or the upper 30 bits of a double,
// either one optionally divided by 100 when read.
#pragma once

#include <cstdint>

// The value a reader gets back from an RK number.
double DecodeRk(uint32_t nRk);

// The RK form that reads back exactly as dValue, if there is one; otherwise false (the cell is
// then stored as a full double).
bool EncodeRk(double dValue, uint32_t* pnRk);
