// Render states, texture stage states, transforms and the viewport: starting values, Set/Get,
// refusals.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>

#include "tests/platform/d3d8/device_fixture.h"

namespace {

using d3d8::Err;
using d3d8test::DeviceTest;
using d3d8test::PrintTo;

// Drives a Direct3D 8 device through its state calls and checks both the HRESULT and the code that
// lastError() reports. Tables of rows feed the parameterized suites, so a row becomes one test, or
// eight for the texture stage defaults, and a new case is mostly a new row. The tests take their
// device from the DeviceTest fixture, and the starting-value tests need one that nothing has
// changed yet. Refusal tests make a bad call, read the error, then usually read the state back to
// see what it holds. Float states travel through the DWORD interface as raw bit patterns, which
// this helper produces: 1.0f becomes 0x3f800000.
DWORD bits(float f) { return std::bit_cast<DWORD>(f); }

// ---------------------------------------------------------------------------------------------
// Render state defaults, as the D3DRENDERSTATETYPE reference gives them for a new device made
// with an automatic depth buffer and software vertex processing.
// ---------------------------------------------------------------------------------------------
struct StateValue {
    // Becomes the last part of the GoogleTest name, so within a table it must be unique and use
    // only letters, digits and underscores.
    const char* name;
    D3DRENDERSTATETYPE state;
    DWORD value;
};

// Rows are independent of each other, so their order does not matter. Float states must go through
// bits(): POINTSIZE_MAX is expected as 0x42800000, the pattern of 64.0f, and a plain 64 would be
// converted to the integer 64 and never match.
const StateValue kRenderDefaults[] = {
    {"ZENABLE", D3DRS_ZENABLE, D3DZB_TRUE},  // TRUE because EnableAutoDepthStencil
    {"FILLMODE", D3DRS_FILLMODE, D3DFILL_SOLID},
    {"SHADEMODE", D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {"LINEPATTERN", D3DRS_LINEPATTERN, 0},
    {"ZWRITEENABLE", D3DRS_ZWRITEENABLE, TRUE},
    {"ALPHATESTENABLE", D3DRS_ALPHATESTENABLE, FALSE},
    {"LASTPIXEL", D3DRS_LASTPIXEL, TRUE},
    {"SRCBLEND", D3DRS_SRCBLEND, D3DBLEND_ONE},
    {"DESTBLEND", D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {"CULLMODE", D3DRS_CULLMODE, D3DCULL_CCW},
    {"ZFUNC", D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {"ALPHAREF", D3DRS_ALPHAREF, 0},
    {"ALPHAFUNC", D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {"DITHERENABLE", D3DRS_DITHERENABLE, FALSE},
    {"ALPHABLENDENABLE", D3DRS_ALPHABLENDENABLE, FALSE},
    {"FOGENABLE", D3DRS_FOGENABLE, FALSE},
    {"SPECULARENABLE", D3DRS_SPECULARENABLE, FALSE},
    {"FOGCOLOR", D3DRS_FOGCOLOR, 0},
    {"FOGTABLEMODE", D3DRS_FOGTABLEMODE, D3DFOG_NONE},
    {"FOGSTART", D3DRS_FOGSTART, bits(0.0f)},
    {"FOGEND", D3DRS_FOGEND, bits(1.0f)},
    {"FOGDENSITY", D3DRS_FOGDENSITY, bits(1.0f)},
    {"EDGEANTIALIAS", D3DRS_EDGEANTIALIAS, FALSE},
    {"ZBIAS", D3DRS_ZBIAS, 0},
    {"RANGEFOGENABLE", D3DRS_RANGEFOGENABLE, FALSE},
    {"STENCILENABLE", D3DRS_STENCILENABLE, FALSE},
    {"STENCILFAIL", D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {"STENCILZFAIL", D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {"STENCILPASS", D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
    {"STENCILFUNC", D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
    {"STENCILREF", D3DRS_STENCILREF, 0},
    {"STENCILMASK", D3DRS_STENCILMASK, 0xffffffff},
    {"STENCILWRITEMASK", D3DRS_STENCILWRITEMASK, 0xffffffff},
    {"TEXTUREFACTOR", D3DRS_TEXTUREFACTOR, 0xffffffff},
    {"WRAP0", D3DRS_WRAP0, 0},
    {"WRAP7", D3DRS_WRAP7, 0},
    {"CLIPPING", D3DRS_CLIPPING, TRUE},
    {"LIGHTING", D3DRS_LIGHTING, TRUE},
    {"AMBIENT", D3DRS_AMBIENT, 0},
    {"FOGVERTEXMODE", D3DRS_FOGVERTEXMODE, D3DFOG_NONE},
    {"COLORVERTEX", D3DRS_COLORVERTEX, TRUE},
    {"LOCALVIEWER", D3DRS_LOCALVIEWER, TRUE},
    {"NORMALIZENORMALS", D3DRS_NORMALIZENORMALS, FALSE},
    {"DIFFUSEMATERIALSOURCE", D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {"SPECULARMATERIALSOURCE", D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
    {"AMBIENTMATERIALSOURCE", D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
    {"EMISSIVEMATERIALSOURCE", D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
    {"VERTEXBLEND", D3DRS_VERTEXBLEND, 0},
    {"CLIPPLANEENABLE", D3DRS_CLIPPLANEENABLE, 0},
    {"SOFTWAREVERTEXPROCESSING", D3DRS_SOFTWAREVERTEXPROCESSING, TRUE},
    {"POINTSIZE", D3DRS_POINTSIZE, bits(1.0f)},
    {"POINTSPRITEENABLE", D3DRS_POINTSPRITEENABLE, FALSE},
    {"POINTSCALEENABLE", D3DRS_POINTSCALEENABLE, FALSE},
    {"POINTSCALE_A", D3DRS_POINTSCALE_A, bits(1.0f)},
    {"POINTSCALE_B", D3DRS_POINTSCALE_B, bits(0.0f)},
    {"POINTSCALE_C", D3DRS_POINTSCALE_C, bits(0.0f)},
    {"MULTISAMPLEANTIALIAS", D3DRS_MULTISAMPLEANTIALIAS, TRUE},
    {"MULTISAMPLEMASK", D3DRS_MULTISAMPLEMASK, 0xffffffff},
    {"PATCHSEGMENTS", D3DRS_PATCHSEGMENTS, bits(1.0f)},
    {"POINTSIZE_MAX", D3DRS_POINTSIZE_MAX, bits(64.0f)},
    {"INDEXEDVERTEXBLENDENABLE", D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
    {"COLORWRITEENABLE", D3DRS_COLORWRITEENABLE, 0xf},
    {"TWEENFACTOR", D3DRS_TWEENFACTOR, bits(0.0f)},
    {"BLENDOP", D3DRS_BLENDOP, D3DBLENDOP_ADD},
};

class RenderStateDefaults : public DeviceTest, public ::testing::WithParamInterface<StateValue> {};

TEST_P(RenderStateDefaults, ANewDeviceStartsWithTheDocumentedValue) {
    // No row expects 0xdeadbeef, so a Get that returns D3D_OK without writing its result fails
    // here. Starting from 0 would hide that for the many rows whose default is 0.
    DWORD value = 0xdeadbeef;
    ASSERT_EQ(device->GetRenderState(GetParam().state, &value), D3D_OK);
    EXPECT_EQ(value, GetParam().value);
}

// The lambda takes the test name from the row, so a failure ends in /ZENABLE and not in a bare
// index.
INSTANTIATE_TEST_SUITE_P(Documented, RenderStateDefaults, ::testing::ValuesIn(kRenderDefaults),
                         [](const auto& info) { return std::string(info.param.name); });

class RenderStateDefaultsWithoutDepth : public DeviceTest {
protected:
    // Passes its own creation options to the base fixture: no automatic depth buffer, and hardware
    // in place of software vertex processing. Those are the two choices that the checked defaults
    // depend on.
    RenderStateDefaultsWithoutDepth()
        : DeviceTest({.autoDepth = false, .behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING}) {}
};

// The default table expects D3DZB_TRUE and TRUE for these same two states, so a device that
// returned fixed constants could not pass both this test and the table.
TEST_F(RenderStateDefaultsWithoutDepth, ZEnableStartsFalseWithoutAnAutomaticDepthBuffer) {
    DWORD value = 0xdeadbeef;
    ASSERT_EQ(device->GetRenderState(D3DRS_ZENABLE, &value), D3D_OK);
    // The cast makes both sides DWORD, which avoids comparing an unsigned value with an enum or a
    // signed int inside the macro.
    EXPECT_EQ(value, static_cast<DWORD>(D3DZB_FALSE));
    ASSERT_EQ(device->GetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(FALSE));  // a hardware vertex processing device
}

// ---------------------------------------------------------------------------------------------
// Set and Get.
// ---------------------------------------------------------------------------------------------
using RenderStates = DeviceTest;

// The states are first all set and only then read back. A Set that overwrote a different state in
// the list would go unseen if each value were read straight after it was written.
TEST_F(RenderStates, GetReturnsWhatWasSet) {
    const StateValue set[] = {
        {"LIGHTING", D3DRS_LIGHTING, FALSE},
        {"FILLMODE", D3DRS_FILLMODE, D3DFILL_WIREFRAME},
        {"CULLMODE", D3DRS_CULLMODE, D3DCULL_NONE},
        {"ZFUNC", D3DRS_ZFUNC, D3DCMP_GREATER},
        {"TEXTUREFACTOR", D3DRS_TEXTUREFACTOR, 0x12345678},
        {"ALPHAREF", D3DRS_ALPHAREF, 0xff},
        {"POINTSIZE", D3DRS_POINTSIZE, bits(3.5f)},
        {"ZENABLE", D3DRS_ZENABLE, D3DZB_USEW},
        {"DITHERENABLE", D3DRS_DITHERENABLE, 7},  // a switch keeps any non-zero value as given
    };
    // The row name goes into the failure message because the whole list runs inside one test, so
    // the test name cannot say which state failed.
    for (const StateValue& s : set)
        ASSERT_EQ(device->SetRenderState(s.state, s.value), D3D_OK) << s.name;
    for (const StateValue& s : set) {
        DWORD value = 0;
        ASSERT_EQ(device->GetRenderState(s.state, &value), D3D_OK);
        EXPECT_EQ(value, s.value) << s.name;
    }
    // Untouched states keep their defaults.
    DWORD value = 0;
    // SHADEMODE is not in the list above, so it must still hold its starting value after nine
    // other states have changed.
    ASSERT_EQ(device->GetRenderState(D3DRS_SHADEMODE, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(D3DSHADE_GOURAUD));
}

// The state itself is valid, which leaves the null pointer as the only ground for refusal.
TEST_F(RenderStates, GetNeedsAnOutPointer) {
    EXPECT_EQ(device->GetRenderState(D3DRS_LIGHTING, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::NullPointer);
}

struct StateRefusal {
    const char* name;
    // A plain DWORD and not the enum, because rows hold numbers that have no enumerator, such as 6
    // or 256. The test casts it at the call.
    DWORD state;
    DWORD value;
    // Besides being the expected code, this selects the test's path: BadRenderState means the
    // state number itself is unknown, while other codes mean a known state was given a bad value.
    Err error;
};

class RenderStateRefusals : public DeviceTest,
                            public ::testing::WithParamInterface<StateRefusal> {};

// For a known state the value is read before and after the refused Set and must match. ZFunc9, for
// example, reads D3DCMP_LESSEQUAL, has 9 refused, and must read D3DCMP_LESSEQUAL again. An unknown
// state has no value to compare, so there Get must refuse it as well.
TEST_P(RenderStateRefusals, LeaveTheStateAsItWas) {
    const auto state = static_cast<D3DRENDERSTATETYPE>(GetParam().state);
    DWORD before = 0;
    const bool known = GetParam().error != Err::BadRenderState;
    if (known) {
        ASSERT_EQ(device->GetRenderState(state, &before), D3D_OK);
    }
    EXPECT_EQ(device->SetRenderState(state, GetParam().value), D3DERR_INVALIDCALL);
    // Read before the Get below. For an unknown state that Get fails with the same code, so a
    // later look could not show that Set had recorded it.
    EXPECT_EQ(lastError(), GetParam().error);
    DWORD after = 0;
    if (known) {
        ASSERT_EQ(device->GetRenderState(state, &after), D3D_OK);
        EXPECT_EQ(after, before);
    } else {
        EXPECT_EQ(device->GetRenderState(state, &after), D3DERR_INVALIDCALL);
        EXPECT_EQ(lastError(), Err::BadRenderState);
    }
}

// Value rows sit mostly just outside a legal range. D3DCMP values run from 1 to 8, so ZFUNC is
// tried with 0 and 9; ALPHAREF 256 is one above the 0xff that GetReturnsWhatWasSet stores;
// COLORWRITEENABLE 0x10 is the first bit above the four channel bits 0xf. When adding a row for an
// unknown state, give it BadRenderState, or the test will try to read its value first and fail.
const StateRefusal kRenderRefusals[] = {
    {"State0", 0, 0, Err::BadRenderState},
    {"State6", 6, 0, Err::BadRenderState},
    {"State11", 11, 0, Err::BadRenderState},  // a hole between LINEPATTERN and ZWRITEENABLE
    {"State169", 169, 0, Err::BadRenderState},
    {"State174", 174, 0, Err::BadRenderState},
    {"State255", 255, 0, Err::BadRenderState},
    {"State256", 256, 0, Err::BadRenderState},
    {"StateHuge", 0x7fffffff, 0, Err::BadRenderState},
    {"FillMode0", D3DRS_FILLMODE, 0, Err::BadRenderStateValue},
    {"FillMode4", D3DRS_FILLMODE, 4, Err::BadRenderStateValue},
    {"CullMode0", D3DRS_CULLMODE, 0, Err::BadRenderStateValue},
    {"CullMode4", D3DRS_CULLMODE, 4, Err::BadRenderStateValue},
    {"ShadeMode0", D3DRS_SHADEMODE, 0, Err::BadRenderStateValue},
    {"ZEnable3", D3DRS_ZENABLE, 3, Err::BadRenderStateValue},
    {"ZFunc0", D3DRS_ZFUNC, 0, Err::BadRenderStateValue},
    {"ZFunc9", D3DRS_ZFUNC, 9, Err::BadRenderStateValue},
    {"AlphaFunc9", D3DRS_ALPHAFUNC, 9, Err::BadRenderStateValue},
    {"AlphaRef256", D3DRS_ALPHAREF, 256, Err::BadRenderStateValue},
    {"SrcBlend0", D3DRS_SRCBLEND, 0, Err::BadRenderStateValue},
    {"DestBlend14", D3DRS_DESTBLEND, 14, Err::BadRenderStateValue},
    {"BlendOp6", D3DRS_BLENDOP, 6, Err::BadRenderStateValue},
    {"StencilFail9", D3DRS_STENCILFAIL, 9, Err::BadRenderStateValue},
    {"ColorWriteEnable16", D3DRS_COLORWRITEENABLE, 0x10, Err::BadRenderStateValue},
    {"FogTableMode4", D3DRS_FOGTABLEMODE, 4, Err::BadRenderStateValue},
    {"ZBias17", D3DRS_ZBIAS, 17, Err::BadRenderStateValue},
};

INSTANTIATE_TEST_SUITE_P(BadStatesAndValues, RenderStateRefusals,
                         ::testing::ValuesIn(kRenderRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Texture stage states.
// ---------------------------------------------------------------------------------------------
struct StageDefault {
    const char* name;
    D3DTEXTURESTAGESTATETYPE type;
    DWORD stage0;  // the value on stage 0
    DWORD others;  // on stages 1..7 (TEXCOORDINDEX: see below)
};

// Only COLOROP and ALPHAOP differ between stage 0 and the rest: the later stages start disabled,
// so a new device uses just the first one. TEXCOORDINDEX has no row because its start differs on
// each stage, which two columns cannot express; it has its own test below.
const StageDefault kStageDefaults[] = {
    {"COLOROP", D3DTSS_COLOROP, D3DTOP_MODULATE, D3DTOP_DISABLE},
    {"COLORARG1", D3DTSS_COLORARG1, D3DTA_TEXTURE, D3DTA_TEXTURE},
    {"COLORARG2", D3DTSS_COLORARG2, D3DTA_CURRENT, D3DTA_CURRENT},
    {"ALPHAOP", D3DTSS_ALPHAOP, D3DTOP_SELECTARG1, D3DTOP_DISABLE},
    {"ALPHAARG1", D3DTSS_ALPHAARG1, D3DTA_TEXTURE, D3DTA_TEXTURE},
    {"ALPHAARG2", D3DTSS_ALPHAARG2, D3DTA_CURRENT, D3DTA_CURRENT},
    {"BUMPENVMAT00", D3DTSS_BUMPENVMAT00, bits(0.0f), bits(0.0f)},
    {"ADDRESSU", D3DTSS_ADDRESSU, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP},
    {"ADDRESSV", D3DTSS_ADDRESSV, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP},
    {"ADDRESSW", D3DTSS_ADDRESSW, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP},
    {"BORDERCOLOR", D3DTSS_BORDERCOLOR, 0, 0},
    {"MAGFILTER", D3DTSS_MAGFILTER, D3DTEXF_POINT, D3DTEXF_POINT},
    {"MINFILTER", D3DTSS_MINFILTER, D3DTEXF_POINT, D3DTEXF_POINT},
    {"MIPFILTER", D3DTSS_MIPFILTER, D3DTEXF_NONE, D3DTEXF_NONE},
    {"MIPMAPLODBIAS", D3DTSS_MIPMAPLODBIAS, bits(0.0f), bits(0.0f)},
    {"MAXMIPLEVEL", D3DTSS_MAXMIPLEVEL, 0, 0},
    {"MAXANISOTROPY", D3DTSS_MAXANISOTROPY, 1, 1},
    {"TEXTURETRANSFORMFLAGS", D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE, D3DTTFF_DISABLE},
    {"COLORARG0", D3DTSS_COLORARG0, D3DTA_CURRENT, D3DTA_CURRENT},
    {"ALPHAARG0", D3DTSS_ALPHAARG0, D3DTA_CURRENT, D3DTA_CURRENT},
    {"RESULTARG", D3DTSS_RESULTARG, D3DTA_CURRENT, D3DTA_CURRENT},
};

// The parameter pairs a stage number with a table row, so the 21 rows give 168 tests over eight
// stages.
class StageStateDefaults : public DeviceTest,
                           public ::testing::WithParamInterface<std::tuple<DWORD, StageDefault>> {};

TEST_P(StageStateDefaults, EveryStageStartsWithTheDocumentedValue) {
    const auto [stage, row] = GetParam();
    DWORD value = 0xdeadbeef;
    ASSERT_EQ(device->GetTextureStageState(stage, row.type, &value), D3D_OK);
    // Stage 0 has its own column and stages 1 to 7 share the other. With stage 3 and the COLOROP
    // row, the expected value is D3DTOP_DISABLE, not D3DTOP_MODULATE.
    EXPECT_EQ(value, stage == 0 ? row.stage0 : row.others);
}

// Range leaves out its end value, so this runs stages 0 to 7. The DWORD braces make the generated
// stage match the tuple's first type.
INSTANTIATE_TEST_SUITE_P(Documented, StageStateDefaults,
                         ::testing::Combine(::testing::Range(DWORD{0}, DWORD{8}),
                                            ::testing::ValuesIn(kStageDefaults)),
                         [](const auto& info) {
                             // Both parts are needed for a unique name, since each row occurs once
                             // per stage: Stage0_COLOROP, Stage1_COLOROP and so on.
                             return "Stage" + std::to_string(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).name;
                         });

using StageStates = DeviceTest;

// By default, stage n reads coordinate set n, so the expected value is the loop counter itself.
TEST_F(StageStates, TexCoordIndexStartsAsTheStageNumber) {
    for (DWORD stage = 0; stage < 8; ++stage) {
        DWORD value = 0xdeadbeef;
        ASSERT_EQ(device->GetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, &value), D3D_OK);
        EXPECT_EQ(value, stage);
    }
}

TEST_F(StageStates, GetReturnsWhatWasSetOnThatStageOnly) {
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
    // An argument is a selector in the low bits plus modifier flags above it: 0x2 | 0x10 gives
    // 0x12. Reading back 0x12 shows that the flag is kept along with the selector.
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT),
              D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE), D3D_OK);
    // The upper 16 bits choose how coordinates are generated and the lower 16 choose the set, so
    // this stores mode 1 with set 3 and must come back whole as 0x00010003.
    ASSERT_EQ(device->SetTextureStageState(7, D3DTSS_TEXCOORDINDEX, 0x00010000 | 3), D3D_OK);
    DWORD value = 0;
    ASSERT_EQ(device->GetTextureStageState(0, D3DTSS_COLOROP, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_SELECTARG1));
    ASSERT_EQ(device->GetTextureStageState(0, D3DTSS_COLORARG1, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTA_TEXTURE | D3DTA_COMPLEMENT));
    ASSERT_EQ(device->GetTextureStageState(0, D3DTSS_ALPHAOP, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_DISABLE));
    ASSERT_EQ(device->GetTextureStageState(7, D3DTSS_TEXCOORDINDEX, &value), D3D_OK);
    EXPECT_EQ(value, 0x00010003u);
    // Stage 0 had COLOROP changed above. Stage 1 must still read its own default, which would fail
    // if the stages shared storage.
    ASSERT_EQ(device->GetTextureStageState(1, D3DTSS_COLOROP, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_DISABLE));
}

struct StageRefusal {
    const char* name;
    DWORD stage;
    // Held as a DWORD so that rows can name types outside the enum's list, such as 0, 12 and 29.
    DWORD type;
    DWORD value;
    Err error;
};

class StageStateRefusals : public DeviceTest, public ::testing::WithParamInterface<StageRefusal> {};

TEST_P(StageStateRefusals, AreInvalidCalls) {
    const StageRefusal& r = GetParam();
    const auto type = static_cast<D3DTEXTURESTAGESTATETYPE>(r.type);
    EXPECT_EQ(device->SetTextureStageState(r.stage, type, r.value), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), r.error);
    // Only a bad value leaves a stage and type that can be read. For BadStage or BadStageState the
    // Get would be refused too, and the ASSERT below would fail.
    if (r.error == Err::BadStageStateValue) {
        DWORD value = 0;
        ASSERT_EQ(device->GetTextureStageState(r.stage, type, &value), D3D_OK);
        // Shows that the refused value was not stored: after ColorOp27, stage 0 still reads
        // D3DTOP_MODULATE and not 27. For this to hold, a row's value must differ from the state's
        // default.
        EXPECT_NE(value, r.value);
    }
}

// Each row has one thing wrong, so the expected code does not depend on the order in which the
// device checks its arguments. The two stage rows, for instance, pass a valid type and value.
// TEXCOORDINDEX is tried in both halves: 8 is one past the last set, and 0x40000 is mode 4 with
// set 0, one past the highest mode.
const StageRefusal kStageRefusals[] = {
    {"Stage8", 8, D3DTSS_COLOROP, D3DTOP_MODULATE, Err::BadStage},
    {"StageHuge", 0xffffffff, D3DTSS_COLOROP, D3DTOP_MODULATE, Err::BadStage},
    {"Type0", 0, 0, 0, Err::BadStageState},
    {"Type12", 0, 12, 0, Err::BadStageState},  // the hole before ADDRESSU
    {"Type29", 0, 29, 0, Err::BadStageState},
    {"ColorOp0", 0, D3DTSS_COLOROP, 0, Err::BadStageStateValue},
    {"ColorOp27", 0, D3DTSS_COLOROP, 27, Err::BadStageStateValue},
    {"AlphaOp0", 3, D3DTSS_ALPHAOP, 0, Err::BadStageStateValue},
    {"ColorArg1Selector6", 0, D3DTSS_COLORARG1, 6, Err::BadStageStateValue},
    {"ColorArg2UnknownModifier", 0, D3DTSS_COLORARG2, D3DTA_TEXTURE | 0x40,
     Err::BadStageStateValue},
    {"AddressU0", 0, D3DTSS_ADDRESSU, 0, Err::BadStageStateValue},
    {"AddressV6", 0, D3DTSS_ADDRESSV, 6, Err::BadStageStateValue},
    {"MagFilter6", 0, D3DTSS_MAGFILTER, 6, Err::BadStageStateValue},
    {"TexCoordIndex8", 0, D3DTSS_TEXCOORDINDEX, 8, Err::BadStageStateValue},
    {"TexCoordIndexMode4", 0, D3DTSS_TEXCOORDINDEX, 0x40000, Err::BadStageStateValue},
    {"TransformFlags5", 0, D3DTSS_TEXTURETRANSFORMFLAGS, 5, Err::BadStageStateValue},
};

INSTANTIATE_TEST_SUITE_P(BadStagesTypesAndValues, StageStateRefusals,
                         ::testing::ValuesIn(kStageRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// One argument is wrong per call while the other two are valid, so each error code can be tied to
// its cause.
TEST_F(StageStates, GetRefusesBadStagesTypesAndANullPointer) {
    DWORD value = 0;
    EXPECT_EQ(device->GetTextureStageState(8, D3DTSS_COLOROP, &value), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::BadStage);
    EXPECT_EQ(device->GetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(12), &value),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::BadStageState);
    EXPECT_EQ(device->GetTextureStageState(0, D3DTSS_COLOROP, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::NullPointer);
}

// ---------------------------------------------------------------------------------------------
// Transforms.
// ---------------------------------------------------------------------------------------------
D3DMATRIX identity() {
    // The empty braces zero all sixteen elements, so only the diagonal is left to fill.
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Fills the matrix row by row with consecutive numbers: numbered(100.0f) puts 100 at m[0][0], 104
// at m[1][0] and 115 at m[3][3]. Because the elements all differ, a transposed or partly copied
// matrix does not compare equal.
D3DMATRIX numbered(float base) {
    D3DMATRIX m{};
    for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = base + static_cast<float>(i);
    return m;
}

// Compares bytes, which works because the matrix is sixteen floats with no padding. It is stricter
// than a float comparison: 0.0f and -0.0f count as different.
bool same(const D3DMATRIX& a, const D3DMATRIX& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class Transforms : public DeviceTest,
                   public ::testing::WithParamInterface<D3DTRANSFORMSTATETYPE> {};

TEST_P(Transforms, StartAsIdentityAndReturnWhatWasSet) {
    // Starts out as something other than the identity, so the first check fails if Get reports
    // success without writing.
    D3DMATRIX m = numbered(0.0f);
    ASSERT_EQ(device->GetTransform(GetParam(), &m), D3D_OK);
    EXPECT_TRUE(same(m, identity()));
    // Uses the state's own number as the base, giving each kind a different matrix: D3DTS_VIEW is
    // 2 and gets 2 to 17. The numbers are small enough for a float to hold exactly, so the byte
    // comparison is fair.
    const D3DMATRIX set = numbered(static_cast<float>(GetParam()));
    ASSERT_EQ(device->SetTransform(GetParam(), &set), D3D_OK);
    ASSERT_EQ(device->GetTransform(GetParam(), &m), D3D_OK);
    EXPECT_TRUE(same(m, set));
}

// Takes the ends of the numbered groups. D3DTS_WORLD is the same as D3DTS_WORLDMATRIX(0), so the
// world matrices are tried at 0, 1 and 255, and the texture matrices at 0 and 7.
INSTANTIATE_TEST_SUITE_P(EveryKind, Transforms,
                         ::testing::Values(D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION,
                                           D3DTS_TEXTURE0, D3DTS_TEXTURE7, D3DTS_WORLDMATRIX(1),
                                           D3DTS_WORLDMATRIX(255)));

// Projection is set after view, so if the two shared a slot, view would read back as 200 and up.
// World is never set here and must still be the identity.
TEST_F(DeviceTest, TransformsAreKeptApart) {
    const D3DMATRIX view = numbered(100.0f), projection = numbered(200.0f);
    ASSERT_EQ(device->SetTransform(D3DTS_VIEW, &view), D3D_OK);
    ASSERT_EQ(device->SetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
    D3DMATRIX m{};
    ASSERT_EQ(device->GetTransform(D3DTS_VIEW, &m), D3D_OK);
    EXPECT_TRUE(same(m, view));
    ASSERT_EQ(device->GetTransform(D3DTS_WORLD, &m), D3D_OK);
    EXPECT_TRUE(same(m, identity()));
}

class TransformRefusals : public DeviceTest, public ::testing::WithParamInterface<DWORD> {};

// Set and Get are both tried with valid matrix pointers, so the state number is the only thing to
// refuse.
TEST_P(TransformRefusals, UnknownTransformStates) {
    const auto state = static_cast<D3DTRANSFORMSTATETYPE>(GetParam());
    const D3DMATRIX m = identity();
    D3DMATRIX out{};
    EXPECT_EQ(device->SetTransform(state, &m), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::BadTransformState);
    EXPECT_EQ(device->GetTransform(state, &out), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::BadTransformState);
}

// The values lie around the valid groups: 0 and 1 come before view (2), 4 follows projection (3),
// 15 and 24 enclose the texture matrices 16 to 23, and 255 and 512 enclose the world matrices 256
// to 511.
INSTANTIATE_TEST_SUITE_P(Unknown, TransformRefusals,
                         ::testing::Values(0u, 1u, 4u, 15u, 24u, 255u, 512u, 0x7fffffffu));

TEST_F(DeviceTest, TransformsRefuseNullMatrices) {
    EXPECT_EQ(device->SetTransform(D3DTS_VIEW, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::NullPointer);
    EXPECT_EQ(device->GetTransform(D3DTS_VIEW, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::NullPointer);
}

// ---------------------------------------------------------------------------------------------
// Viewport (the back buffer is 64 x 48).
// ---------------------------------------------------------------------------------------------
using Viewport = DeviceTest;

TEST_F(Viewport, StartsAsTheWholeBackBufferWithDepth0To1) {
    // Each field starts with a value other than the expected one, so a field that Get leaves
    // unwritten is caught.
    D3DVIEWPORT8 v{1, 2, 3, 4, 0.5f, 0.5f};
    ASSERT_EQ(device->GetViewport(&v), D3D_OK);
    EXPECT_EQ(v.X, 0u);
    EXPECT_EQ(v.Y, 0u);
    EXPECT_EQ(v.Width, 64u);
    EXPECT_EQ(v.Height, 48u);
    EXPECT_EQ(v.MinZ, 0.0f);
    EXPECT_EQ(v.MaxZ, 1.0f);
}

TEST_F(Viewport, GetReturnsWhatWasSetUpToTheEdges) {
    // 10 + 54 = 64 and 8 + 40 = 48, so the far edges land exactly on the target's size. This is
    // the accepted side of the limit; the refusal table holds the sizes one pixel beyond it.
    const D3DVIEWPORT8 set{10, 8, 54, 40, 0.25f, 0.75f};  // reaches the right and bottom edges
    ASSERT_EQ(device->SetViewport(&set), D3D_OK);
    D3DVIEWPORT8 v{};
    ASSERT_EQ(device->GetViewport(&v), D3D_OK);
    // A byte comparison covers the six fields at once; they are four DWORDs and two floats, with
    // no padding between them.
    EXPECT_EQ(std::memcmp(&v, &set, sizeof v), 0);
}

struct ViewportRefusal {
    const char* name;
    D3DVIEWPORT8 viewport;
    Err error;
};

class ViewportRefusals : public DeviceTest,
                         public ::testing::WithParamInterface<ViewportRefusal> {};

// No viewport is set first, so the size to be kept is the starting 64 x 48. If StartsPastTheRight
// had been stored, the size would read 1 x 1.
TEST_P(ViewportRefusals, LeaveTheViewportAsItWas) {
    EXPECT_EQ(device->SetViewport(&GetParam().viewport), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), GetParam().error);
    D3DVIEWPORT8 v{};
    ASSERT_EQ(device->GetViewport(&v), D3D_OK);
    EXPECT_EQ(v.Width, 64u);
    EXPECT_EQ(v.Height, 48u);
}

// Ordered comparisons with NaN are false, so a range test written as z < 0 or z > 1 lets it
// through. The MinZNaN row requires that it is refused anyway.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The wrapping rows fit the target if the sum is taken in 32 bits: in HeightWraps, 2 + 0xfffffffe
// comes to 0, which is below 48. The bounds check therefore has to avoid that overflow. The depth
// rows use the full 64 x 48 rectangle, so only the depth range can be at fault.
const ViewportRefusal kViewportRefusals[] = {
    {"OnePixelTooWide", {1, 0, 64, 48, 0, 1}, Err::ViewportOutsideTarget},
    {"OnePixelTooHigh", {0, 0, 64, 49, 0, 1}, Err::ViewportOutsideTarget},
    {"StartsPastTheRight", {64, 0, 1, 1, 0, 1}, Err::ViewportOutsideTarget},
    {"WrapsAround32Bits",
     {0xffffffffu, 0, 2, 1, 0, 1},
     Err::ViewportOutsideTarget},  // X + Width = 1 mod 2^32
    {"HeightWraps", {0, 2, 1, 0xfffffffeu, 0, 1}, Err::ViewportOutsideTarget},
    {"MinZNegative", {0, 0, 64, 48, -0.1f, 1}, Err::BadViewportDepth},
    {"MaxZAboveOne", {0, 0, 64, 48, 0, 1.5f}, Err::BadViewportDepth},
    {"MinZNaN", {0, 0, 64, 48, kNaN, 1}, Err::BadViewportDepth},
};

INSTANTIATE_TEST_SUITE_P(Bad, ViewportRefusals, ::testing::ValuesIn(kViewportRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Viewport, RefusesNullPointers) {
    EXPECT_EQ(device->SetViewport(nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::NullPointer);
    EXPECT_EQ(device->GetViewport(nullptr), D3DERR_INVALIDCALL);
}

// ---------------------------------------------------------------------------------------------
// Vertex shaders: the fixed-function formats the device draws.
// ---------------------------------------------------------------------------------------------
class VertexShaders : public DeviceTest, public ::testing::WithParamInterface<DWORD> {};

// In Direct3D 8 a fixed-function vertex format is passed to SetVertexShader in place of a shader
// handle. Formats are sums of flags: 0x142 is position 0x002, diffuse 0x040 and one coordinate set
// 0x100. None of the parameters is 0, so the last check cannot be met by the starting value.
TEST_P(VertexShaders, AcceptsTheDrawableFormats) {
    DWORD fvf = 0xdeadbeef;
    ASSERT_EQ(device->GetVertexShader(&fvf), D3D_OK);
    EXPECT_EQ(fvf, 0u);  // nothing set yet
    ASSERT_EQ(device->SetVertexShader(GetParam()), D3D_OK);
    ASSERT_EQ(device->GetVertexShader(&fvf), D3D_OK);
    EXPECT_EQ(fvf, GetParam());
}

// XYZ, DIFFUSE and up to eight coordinate sets of two floats (TEX2 was refused until
// TEXCOORDINDEX could pick a set).
INSTANTIATE_TEST_SUITE_P(Drawable, VertexShaders,
                         ::testing::Values(0x002u, 0x042u, 0x102u, 0x142u, 0x202u, 0x842u));

class VertexShaderRefusals : public DeviceTest, public ::testing::WithParamInterface<DWORD> {};

// A valid format is set first because the device starts at 0 and 0 is itself one of the refused
// values; without that, a stored 0 would look the same as a kept one. In the size rows, each
// coordinate set has two bits from bit 16 up: 0x10000 makes the first set three floats and 0x40000
// the second.
TEST_P(VertexShaderRefusals, AreInvalidCallsThatKeepTheFormat) {
    ASSERT_EQ(device->SetVertexShader(D3DFVF_XYZ | D3DFVF_TEX1), D3D_OK);
    EXPECT_EQ(device->SetVertexShader(GetParam()), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::BadVertexShader);
    DWORD fvf = 0;
    ASSERT_EQ(device->GetVertexShader(&fvf), D3D_OK);
    EXPECT_EQ(fvf, static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_TEX1));
}

// 0: no format; XYZRHW, NORMAL, SPECULAR, sets of other sizes than two floats (here a second
// set of three), more than eight sets, no position, and shader handles are not drawn here.
INSTANTIATE_TEST_SUITE_P(Undrawable, VertexShaderRefusals,
                         ::testing::Values(0x000u, 0x004u, 0x044u, 0x012u, 0x082u,
                                           0x142u | 0x10000u, 0x242u | 0x40000u, 0x902u, 0x100u,
                                           0x80000001u));

}  // namespace
