// math_test.cpp: the D3DX matrix builders against matrices worked out by hand from their
// documented formulas (row vectors: v' = v * M, translation in the fourth row).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <d3dx8.h>

namespace {

// Every element within a relative tolerance of float precision (a few ulps of the largest).
void expectMatrixNear(const D3DXMATRIX& actual, const float (&expected)[4][4],
                      float tolerance = 1e-6f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m[r][c], expected[r][c],
                        tolerance * std::fmax(1.0f, std::fabs(expected[r][c])))
                << "element _" << r + 1 << c + 1;
}

D3DXMATRIX garbage() {
    D3DXMATRIX m;
    for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = 1234.5f + i;
    return m;
}

// ---------------------------------------------------------------------------------------------
TEST(MatrixIdentity, OverwritesEveryElementAndReturnsItsOutput) {
    D3DXMATRIX m = garbage();
    EXPECT_EQ(D3DXMatrixIdentity(&m), &m);
    const float expected[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    expectMatrixNear(m, expected, 0);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&m));
    m._34 = 1e-7f;
    EXPECT_FALSE(D3DXMatrixIsIdentity(&m));
}

// ---------------------------------------------------------------------------------------------
// Multiply: out[i][j] = sum over k of a[i][k] * b[k][j]; the products below were worked out
// by hand, row by row (e.g. row 0 of A * B = 1 * B0 + 2 * B1 + 3 * B2 + 4 * B3).
const D3DXMATRIX kA(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
const D3DXMATRIX kB(1, 0, 2, 0, 0, 1, 0, 2, 3, 0, 1, 0, 0, 3, 0, 1);
const float kAB[4][4] = {{10, 14, 5, 8}, {26, 30, 17, 20}, {42, 46, 29, 32}, {58, 62, 41, 44}};
const float kBA[4][4] = {{19, 22, 25, 28}, {31, 34, 37, 40}, {12, 16, 20, 24}, {28, 32, 36, 40}};
const float kAA[4][4] = {
    {90, 100, 110, 120}, {202, 228, 254, 280}, {314, 356, 398, 440}, {426, 484, 542, 600}};

TEST(MatrixMultiply, FirstOperandOnTheLeft) {
    D3DXMATRIX out = garbage();
    EXPECT_EQ(D3DXMatrixMultiply(&out, &kA, &kB), &out);
    expectMatrixNear(out, kAB, 0);
    D3DXMatrixMultiply(&out, &kB, &kA);
    expectMatrixNear(out, kBA, 0);
}

TEST(MatrixMultiply, OutputMayAliasEitherInputOrBoth) {
    D3DXMATRIX a = kA;
    D3DXMatrixMultiply(&a, &a, &kB);
    expectMatrixNear(a, kAB, 0);

    D3DXMATRIX b = kB;
    D3DXMatrixMultiply(&b, &kA, &b);
    expectMatrixNear(b, kAB, 0);

    D3DXMATRIX both = kA;
    D3DXMatrixMultiply(&both, &both, &both);
    expectMatrixNear(both, kAA, 0);

    D3DXMATRIX op = kA;
    op *= kB;  // the operator goes through the same function
    expectMatrixNear(op, kAB, 0);
}

TEST(MatrixMultiply, TranslateThenScaleScalesTheTranslation) {
    // [x y z 1] * T(1, 2, 3) * S(2, 3, 4): the translation row (1, 2, 3) is scaled to (2, 6, 12).
    D3DXMATRIX t, s, out;
    D3DXMatrixTranslation(&t, 1, 2, 3);
    D3DXMatrixScaling(&s, 2, 3, 4);
    D3DXMatrixMultiply(&out, &t, &s);
    const float expected[4][4] = {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {2, 6, 12, 1}};
    expectMatrixNear(out, expected, 0);
}

// ---------------------------------------------------------------------------------------------
// LookAtLH: z = norm(At - Eye), x = norm(cross(Up, z)), y = cross(z, x); rows
// [x.x y.x z.x 0] [x.y y.y z.y 0] [x.z y.z z.z 0] [-x.Eye -y.Eye -z.Eye 1].
struct LookAtCase {
    const char* name;
    D3DXVECTOR3 eye, at, up;
    float expected[4][4];
};

std::ostream& operator<<(std::ostream& os, const LookAtCase& c) { return os << c.name; }

const LookAtCase kLookAtCases[] = {
    // Eye (0, 0, -4), At the origin, Up +y: z = norm(0, 0, 4) = (0, 0, 1);
    // x = cross((0, 1, 0), (0, 0, 1)) = (1*1 - 0*0, 0*0 - 0*1, 0*0 - 1*0) = (1, 0, 0);
    // y = cross((0, 0, 1), (1, 0, 0)) = (0, 1, 0). Fourth row: -x.Eye = 0, -y.Eye = 0,
    // -z.Eye = -(-4) = 4. The origin lands 4 units in front of the camera.
    {"DemoCameraIsATranslationOfFourAlongZ",
     {0, 0, -4},
     {0, 0, 0},
     {0, 1, 0},
     {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 4, 1}}},
    // Eye (3, 0, 0), At the origin, Up +y: z = (-1, 0, 0);
    // x = cross((0, 1, 0), (-1, 0, 0)) = (1*0 - 0*0, 0*(-1) - 0*0, 0*0 - 1*(-1)) = (0, 0, 1);
    // y = cross((-1, 0, 0), (0, 0, 1)) = (0*1 - 0*0, 0*0 - (-1)*1, (-1)*0 - 0*0) = (0, 1, 0).
    // Rows: [0 0 -1 0] [0 1 0 0] [1 0 0 0] [-(0) -(0) -(-3) 1] = [0 0 3 1].
    {"CameraOnThePositiveXAxisTurnsTheAxes",
     {3, 0, 0},
     {0, 0, 0},
     {0, 1, 0},
     {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 3, 1}}},
    // Distance 8 instead of 4 and an up vector of length 5: only directions count, so the
    // result is the demo camera moved back by 4 more: fourth row (0, 0, 8, 1).
    {"UnnormalisedInputsGiveTheSameMatrix",
     {0, 0, -8},
     {0, 0, 0},
     {0, 5, 0},
     {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 8, 1}}},
};

class LookAtLHMatrix : public testing::TestWithParam<LookAtCase> {};

TEST_P(LookAtLHMatrix, OverwritesItsOutputWithTheWorkedOutMatrix) {
    const LookAtCase& c = GetParam();
    D3DXMATRIX view = garbage();
    EXPECT_EQ(D3DXMatrixLookAtLH(&view, &c.eye, &c.at, &c.up), &view);
    expectMatrixNear(view, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cameras, LookAtLHMatrix, testing::ValuesIn(kLookAtCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// PerspectiveFovLH: yScale = cot(fovy / 2), xScale = yScale / aspect; rows
// [xScale 0 0 0] [0 yScale 0 0] [0 0 zf/(zf-zn) 1] [0 0 -zn*zf/(zf-zn) 0].
//
// The demo projection: fovy = 0.785398185 (pi/4 as a float), aspect = 870/640 = 1.359375,
// zn = 0.1, zf = 1000.
//   yScale = cot(pi/8) = 1 + sqrt(2) = 2.41421356 (tan(pi/8) = sqrt(2) - 1); the float fovy
//            differs from pi/4 by 2e-8, which moves cot(fovy/2) by about 7e-8.
//   xScale = 2.41421356 / 1.359375 = 1.77597320
//   zf/(zf-zn) = 1000 / 999.9 = 1.00010001
//   -zn*zf/(zf-zn) = -100 / 999.9 = -0.100010001
struct PerspectiveCase {
    const char* name;
    float fovy, aspect, zn, zf;
    float expected[4][4];
};

std::ostream& operator<<(std::ostream& os, const PerspectiveCase& c) { return os << c.name; }

const PerspectiveCase kPerspectiveCases[] = {
    {"DemoProjection",
     0.785398185f,
     870.0f / 640.0f,
     0.1f,
     1000.0f,
     {{1.77597320f, 0, 0, 0},
      {0, 2.41421356f, 0, 0},
      {0, 0, 1.00010001f, 1},
      {0, 0, -0.100010001f, 0}}},
    // fovy = pi/2: yScale = cot(pi/4) = 1; aspect 2: xScale = 0.5; zn 0.5, zf 10:
    // 10 / 9.5 = 1.05263158, -0.5 * 10 / 9.5 = -0.526315789.
    {"RightAngleFieldOfView",
     1.57079633f,
     2.0f,
     0.5f,
     10.0f,
     {{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1.05263158f, 1}, {0, 0, -0.526315789f, 0}}},
};

class PerspectiveFovLHMatrix : public testing::TestWithParam<PerspectiveCase> {};

TEST_P(PerspectiveFovLHMatrix, OverwritesItsOutputWithTheWorkedOutMatrix) {
    const PerspectiveCase& c = GetParam();
    D3DXMATRIX proj = garbage();
    EXPECT_EQ(D3DXMatrixPerspectiveFovLH(&proj, c.fovy, c.aspect, c.zn, c.zf), &proj);
    expectMatrixNear(proj, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Projections, PerspectiveFovLHMatrix, testing::ValuesIn(kPerspectiveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MatrixPerspectiveFovLH, NearAndFarPlanesMapToDepthZeroAndOne) {
    // A point at view depth zn projects to z/w = 0, one at zf to z/w = 1.
    D3DXMATRIX proj;
    D3DXMatrixPerspectiveFovLH(&proj, 0.785398185f, 1.359375f, 0.1f, 1000.0f);
    for (auto [depth, expected] : {std::pair<float, float>{0.1f, 0.0f}, {1000.0f, 1.0f}}) {
        const float z = depth * proj._33 + proj._43;
        const float w = depth * proj._34 + proj._44;
        EXPECT_NEAR(z / w, expected, 1e-6f) << "depth " << depth;
    }
}

TEST(MatrixViewProjection, DemoSquareCornerLandsWhereTheGeometrySays) {
    // The corner (1, 1, 0) seen from (0, 0, -4): view position (1, 1, 4). Clip:
    // x = 1.77597320, y = 2.41421356, z = 4 * 1.00010001 - 0.100010001 = 3.90039004, w = 4.
    // After the divide: x = 0.44399330, y = 0.60355339 (= 1 / (4 tan(pi/8))), z = 0.97509751.
    const D3DXVECTOR3 eye(0, 0, -4), at(0, 0, 0), up(0, 1, 0);
    D3DXMATRIX view, proj, viewProj;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&proj, 0.785398185f, 1.359375f, 0.1f, 1000.0f);
    D3DXMatrixMultiply(&viewProj, &view, &proj);
    const float p[4] = {1, 1, 0, 1};
    float clip[4];
    for (int c = 0; c < 4; ++c) {
        clip[c] = 0;
        for (int k = 0; k < 4; ++k) clip[c] += p[k] * viewProj.m[k][c];
    }
    EXPECT_NEAR(clip[3], 4.0f, 1e-6f);
    EXPECT_NEAR(clip[0] / clip[3], 0.44399330f, 1e-6f);
    EXPECT_NEAR(clip[1] / clip[3], 0.60355339f, 1e-6f);
    EXPECT_NEAR(clip[2] / clip[3], 0.97509751f, 1e-6f);
}

}  // namespace
