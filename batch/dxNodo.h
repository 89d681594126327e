// dxNodo.h: one node of a batch's shape list.
// Needs: the shapes library.
//   [X] two members in this order: the shape (borrowed), the next node (null at the tail)
#pragma once

#include "shapes/dxPoligono.h"

struct dxNodo {
    dxPoligono* shape;
    dxNodo* next;
};
