// dxPoligono.cpp: the state every shape starts from.
// Needs: nothing beyond its header.
// How: the constructor sets both matrices with D3DXMatrixIdentity and zeroes the rest.
#include "shapes/dxPoligono.h"

dxPoligono::dxPoligono() : flags_(0), spareWord_(0), vertexCount_(0), lastIndex_(0) {
    D3DXMatrixIdentity(&spareMatrix1_);
    D3DXMatrixIdentity(&spareMatrix2_);
}
