// dxPoligono.cpp: the state every shape starts from.
// Needs: dxPoligono.h.
//   [X] both matrices identity, flags 0, spare word 0, vertex count 0
//   [X] the last index is the concrete class's to set; it holds 0 only until then
#include "shapes/dxPoligono.h"

dxPoligono::dxPoligono() : flags_(0), spareWord_(0), vertexCount_(0), lastIndex_(0) {
    D3DXMatrixIdentity(&spareMatrix1_);
    D3DXMatrixIdentity(&spareMatrix2_);
}
