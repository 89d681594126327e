// math.cpp: D3DX matrix builders, in Direct3D's row-vector convention (v' = v * M).
// Needs: nothing beyond the C++ standard library (<cmath>).
//   [X] D3DXMatrixMultiply (output may alias an input)
//   [X] D3DXMatrixTranslation, D3DXMatrixScaling
//   [X] D3DXMatrixLookAtLH: z = norm(At - Eye), x = norm(cross(Up, z)), y = cross(z, x)
//   [X] D3DXMatrixPerspectiveFovLH: yScale = cot(fovy / 2), xScale = yScale / aspect,
//       z mapped to [0, 1] between zn and zf
#include <cmath>

#include <d3dx8.h>

namespace {

D3DXVECTOR3 cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return D3DXVECTOR3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A zero vector stays zero rather than becoming NaN.
D3DXVECTOR3 normalize(const D3DXVECTOR3& v) {
    const float length = std::sqrt(dot(v, v));
    return length > 0.0f ? v / length : v;
}

}  // namespace

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2) {
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = pM1->m[i][0] * pM2->m[0][j] + pM1->m[i][1] * pM2->m[1][j] +
                        pM1->m[i][2] * pM2->m[2][j] + pM1->m[i][3] * pM2->m[3][j];
    *pOut = r;
    return pOut;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, float x, float y, float z) {
    D3DXMatrixIdentity(pOut);
    pOut->_41 = x;
    pOut->_42 = y;
    pOut->_43 = z;
    return pOut;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* pOut, float sx, float sy, float sz) {
    D3DXMatrixIdentity(pOut);
    pOut->_11 = sx;
    pOut->_22 = sy;
    pOut->_33 = sz;
    return pOut;
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp) {
    const D3DXVECTOR3 eye = *pEye;  // the inputs may alias each other; read them first
    const D3DXVECTOR3 zAxis = normalize(*pAt - eye);
    const D3DXVECTOR3 xAxis = normalize(cross(*pUp, zAxis));
    const D3DXVECTOR3 yAxis = cross(zAxis, xAxis);
    *pOut = D3DXMATRIX(xAxis.x, yAxis.x, zAxis.x, 0.0f, xAxis.y, yAxis.y, zAxis.y, 0.0f, xAxis.z,
                       yAxis.z, zAxis.z, 0.0f, -dot(xAxis, eye), -dot(yAxis, eye), -dot(zAxis, eye),
                       1.0f);
    return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, float fovy, float Aspect, float zn,
                                       float zf) {
    const float yScale = 1.0f / std::tan(fovy / 2.0f);
    const float xScale = yScale / Aspect;
    const float zScale = zf / (zf - zn);
    *pOut = D3DXMATRIX(xScale, 0.0f, 0.0f, 0.0f, 0.0f, yScale, 0.0f, 0.0f, 0.0f, 0.0f, zScale, 1.0f,
                       0.0f, 0.0f, -zn * zScale, 0.0f);
    return pOut;
}
