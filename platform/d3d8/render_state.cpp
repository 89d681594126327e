// render_state.cpp: the tables of render and texture stage states: starting values and legal values.
// Needs: nothing beyond its header.
// How: one table per kind of state (render states, texture stage states): each row a state's
// starting value and the values it takes; an index by state number, built at compile time,
// finds a state's row.
#include "platform/d3d8/render_state.h"

#include <bit>
#include <cstdint>

namespace d3d8 {
namespace {

// Two constant tables give each state its starting value and a rule for the values it takes, and
// two arrays of row pointers, built from them at compile time, turn a state number into its row.
// The queries go through find and, for a value, on to accepts; a number without a row is answered
// with false. The default functions walk the tables themselves to fill the caller's array, then
// overwrite the few entries that depend on the device or the stage. Nothing here changes at run
// time, so the functions can be called in any order. Float states are kept as their bit pattern:
// bits(1.0f) is 0x3F800000, not 1.
constexpr DWORD bits(float f) { return std::bit_cast<DWORD>(f); }

// What a state accepts.
enum class Kind : uint8_t {
    Any,            // switches, colours, masks, floats stored as bits
    // Both ends are legal values.
    Span,           // an enumeration: lo..hi
    Arg,            // a D3DTA_* selector (DIFFUSE..TEMP) with COMPLEMENT / ALPHAREPLICATE
    TexCoordIndex,  // a coordinate set 0..7 in the low word, a D3DTSS_TCI_* mode 0..3 above
    TransformFlags  // D3DTTFF_COUNT0..4, optionally | D3DTTFF_PROJECTED
};

// A row written with only a state and a value keeps Kind::Any. lo and hi count only for
// Kind::Span; accepts does not look at them for the other kinds.
struct Row {
    DWORD state;
    DWORD initial;
    Kind kind = Kind::Any;
    DWORD lo = 0;
    DWORD hi = 0;
};

// Saves repeating Kind::Span in the tables. hi is itself accepted, so it must be the last legal
// value, not one past it.
constexpr Row span(DWORD state, DWORD initial, DWORD lo, DWORD hi) {
    return {state, initial, Kind::Span, lo, hi};
}

// The order of rows is free, because lookups go by state number. Each state needs a single row:
// with two, the later one would win both in the index and in the defaults. Adding a row is enough
// to make a state exist, since the index, the value check and the defaults all follow from it.
constexpr Row kRenderStates[] = {
    span(D3DRS_ZENABLE, D3DZB_FALSE, D3DZB_FALSE, D3DZB_USEW),  // TRUE with a depth buffer
    span(D3DRS_FILLMODE, D3DFILL_SOLID, D3DFILL_POINT, D3DFILL_SOLID),
    span(D3DRS_SHADEMODE, D3DSHADE_GOURAUD, D3DSHADE_FLAT, D3DSHADE_PHONG),
    {D3DRS_LINEPATTERN, 0},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_LASTPIXEL, TRUE},
    span(D3DRS_SRCBLEND, D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLEND_BOTHINVSRCALPHA),
    span(D3DRS_DESTBLEND, D3DBLEND_ZERO, D3DBLEND_ZERO, D3DBLEND_BOTHINVSRCALPHA),
    span(D3DRS_CULLMODE, D3DCULL_CCW, D3DCULL_NONE, D3DCULL_CCW),
    span(D3DRS_ZFUNC, D3DCMP_LESSEQUAL, D3DCMP_NEVER, D3DCMP_ALWAYS),
    span(D3DRS_ALPHAREF, 0, 0, 0xff),
    span(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS, D3DCMP_NEVER, D3DCMP_ALWAYS),
    {D3DRS_DITHERENABLE, FALSE},
    {D3DRS_ALPHABLENDENABLE, FALSE},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_ZVISIBLE, FALSE},
    {D3DRS_FOGCOLOR, 0},
    span(D3DRS_FOGTABLEMODE, D3DFOG_NONE, D3DFOG_NONE, D3DFOG_LINEAR),
    {D3DRS_FOGSTART, bits(0.0f)},
    {D3DRS_FOGEND, bits(1.0f)},
    {D3DRS_FOGDENSITY, bits(1.0f)},
    {D3DRS_EDGEANTIALIAS, FALSE},
    span(D3DRS_ZBIAS, 0, 0, 16),
    {D3DRS_RANGEFOGENABLE, FALSE},
    {D3DRS_STENCILENABLE, FALSE},
    span(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, D3DSTENCILOP_DECR),
    span(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, D3DSTENCILOP_DECR),
    span(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, D3DSTENCILOP_DECR),
    span(D3DRS_STENCILFUNC, D3DCMP_ALWAYS, D3DCMP_NEVER, D3DCMP_ALWAYS),
    {D3DRS_STENCILREF, 0},
    {D3DRS_STENCILMASK, 0xffffffff},
    {D3DRS_STENCILWRITEMASK, 0xffffffff},
    {D3DRS_TEXTUREFACTOR, 0xffffffff},
    {D3DRS_WRAP0, 0},
    {D3DRS_WRAP1, 0},
    {D3DRS_WRAP2, 0},
    {D3DRS_WRAP3, 0},
    {D3DRS_WRAP4, 0},
    {D3DRS_WRAP5, 0},
    {D3DRS_WRAP6, 0},
    {D3DRS_WRAP7, 0},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_LIGHTING, TRUE},
    {D3DRS_AMBIENT, 0},
    span(D3DRS_FOGVERTEXMODE, D3DFOG_NONE, D3DFOG_NONE, D3DFOG_LINEAR),
    {D3DRS_COLORVERTEX, TRUE},
    {D3DRS_LOCALVIEWER, TRUE},
    {D3DRS_NORMALIZENORMALS, FALSE},
    span(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1, D3DMCS_MATERIAL, D3DMCS_COLOR2),
    span(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2, D3DMCS_MATERIAL, D3DMCS_COLOR2),
    span(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL, D3DMCS_MATERIAL, D3DMCS_COLOR2),
    span(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL, D3DMCS_MATERIAL, D3DMCS_COLOR2),
    {D3DRS_VERTEXBLEND, 0},  // D3DVBF_DISABLE
    {D3DRS_CLIPPLANEENABLE, 0},
    {D3DRS_SOFTWAREVERTEXPROCESSING, FALSE},  // TRUE on a software vertex processing device
    {D3DRS_POINTSIZE, bits(1.0f)},
    {D3DRS_POINTSIZE_MIN, bits(1.0f)},
    {D3DRS_POINTSPRITEENABLE, FALSE},
    {D3DRS_POINTSCALEENABLE, FALSE},
    {D3DRS_POINTSCALE_A, bits(1.0f)},
    {D3DRS_POINTSCALE_B, bits(0.0f)},
    {D3DRS_POINTSCALE_C, bits(0.0f)},
    {D3DRS_MULTISAMPLEANTIALIAS, TRUE},
    {D3DRS_MULTISAMPLEMASK, 0xffffffff},
    span(D3DRS_PATCHEDGESTYLE, 0, 0, 1),  // D3DPATCHEDGE_DISCRETE, _CONTINUOUS
    {D3DRS_PATCHSEGMENTS, bits(1.0f)},
    {D3DRS_DEBUGMONITORTOKEN, 0},  // D3DDMT_ENABLE
    {D3DRS_POINTSIZE_MAX, bits(64.0f)},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
    span(D3DRS_COLORWRITEENABLE, 0xf, 0, 0xf),  // red, green, blue, alpha bits
    {D3DRS_TWEENFACTOR, bits(0.0f)},
    span(D3DRS_BLENDOP, D3DBLENDOP_ADD, D3DBLENDOP_ADD, D3DBLENDOP_MAX),
    {D3DRS_POSITIONORDER, 3},  // D3DORDER_CUBIC
    {D3DRS_NORMALORDER, 1},    // D3DORDER_LINEAR
};

// COLOROP, ALPHAOP and TEXCOORDINDEX cannot be given one starting value for all stages; what
// stands here is a placeholder that defaultStageStates adjusts by stage.
constexpr Row kStageStates[] = {
    span(D3DTSS_COLOROP, D3DTOP_DISABLE, D3DTOP_DISABLE, D3DTOP_LERP),  // stage 0: MODULATE
    {D3DTSS_COLORARG1, D3DTA_TEXTURE, Kind::Arg},
    {D3DTSS_COLORARG2, D3DTA_CURRENT, Kind::Arg},
    span(D3DTSS_ALPHAOP, D3DTOP_DISABLE, D3DTOP_DISABLE, D3DTOP_LERP),  // stage 0: SELECTARG1
    {D3DTSS_ALPHAARG1, D3DTA_TEXTURE, Kind::Arg},
    {D3DTSS_ALPHAARG2, D3DTA_CURRENT, Kind::Arg},
    {D3DTSS_BUMPENVMAT00, bits(0.0f)},
    {D3DTSS_BUMPENVMAT01, bits(0.0f)},
    {D3DTSS_BUMPENVMAT10, bits(0.0f)},
    {D3DTSS_BUMPENVMAT11, bits(0.0f)},
    {D3DTSS_TEXCOORDINDEX, 0, Kind::TexCoordIndex},  // the stage number
    span(D3DTSS_ADDRESSU, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, D3DTADDRESS_MIRRORONCE),
    span(D3DTSS_ADDRESSV, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, D3DTADDRESS_MIRRORONCE),
    {D3DTSS_BORDERCOLOR, 0},
    span(D3DTSS_MAGFILTER, D3DTEXF_POINT, D3DTEXF_NONE, D3DTEXF_GAUSSIANCUBIC),
    span(D3DTSS_MINFILTER, D3DTEXF_POINT, D3DTEXF_NONE, D3DTEXF_GAUSSIANCUBIC),
    span(D3DTSS_MIPFILTER, D3DTEXF_NONE, D3DTEXF_NONE, D3DTEXF_GAUSSIANCUBIC),
    {D3DTSS_MIPMAPLODBIAS, bits(0.0f)},
    {D3DTSS_MAXMIPLEVEL, 0},
    {D3DTSS_MAXANISOTROPY, 1},
    {D3DTSS_BUMPENVLSCALE, bits(0.0f)},
    {D3DTSS_BUMPENVLOFFSET, bits(0.0f)},
    {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE, Kind::TransformFlags},
    span(D3DTSS_ADDRESSW, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, D3DTADDRESS_MIRRORONCE),
    {D3DTSS_COLORARG0, D3DTA_CURRENT, Kind::Arg},
    {D3DTSS_ALPHAARG0, D3DTA_CURRENT, Kind::Arg},
    {D3DTSS_RESULTARG, D3DTA_CURRENT, Kind::Arg},
};

// Each table's rows by state number, so that a Set, called before every draw, finds its row
// without a search; null for a number that is no state.
template <size_t Count>
struct RowIndex {
    // The empty initializer nulls all slots, and that null is how find reports a number without a
    // row.
    const Row* rows[Count] = {};
};

// Count is given by the caller and N is deduced from the table. The index keeps pointers into the
// table, so the table must have static storage, which also lets the addresses be compile-time
// constants.
template <size_t Count, size_t N>
constexpr RowIndex<Count> indexOf(const Row (&table)[N]) {
    RowIndex<Count> index;
    // row.state is used as a subscript unchecked. Because the indexes are constexpr, a state
    // number of Count or more stops the build instead of writing outside the array.
    for (const Row& row : table) index.rows[row.state] = &row;
    return index;
}

constexpr RowIndex<kRenderStateCount> kRenderStateRows = indexOf<kRenderStateCount>(kRenderStates);
constexpr RowIndex<kStageStateCount> kStageStateRows = indexOf<kStageStateCount>(kStageStates);

template <size_t Count>
const Row* find(const RowIndex<Count>& index, DWORD state) {
    // The range test comes first, so state 256 gives null for render states instead of a read past
    // the array. DWORD is unsigned, so no lower bound is needed.
    return state < Count ? index.rows[state] : nullptr;
}

// Judges the value alone, by the row's kind; whether it suits the other states set at the time is
// not looked at.
bool accepts(const Row& row, DWORD value) {
    switch (row.kind) {
        case Kind::Any: return true;
        // The comparison is unsigned, so a negative number passed as a DWORD is far above hi and
        // refused. ZBIAS (0..16) takes 16 and refuses 17 and 0xFFFFFFFF.
        case Kind::Span: return value >= row.lo && value <= row.hi;
        case Kind::Arg:
            // Two tests: no bits outside the selector and its two modifiers, and a selector no
            // higher than TEMP (5). 0x12 (TEXTURE with COMPLEMENT) passes, 0x06 fails on the
            // selector, 0x42 on the stray bit 0x40.
            return (value & ~DWORD{D3DTA_SELECTMASK | D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE}) ==
                       0 &&
                   (value & D3DTA_SELECTMASK) <= D3DTA_TEMP;
        // The two halves are tested apart: 0x00020003 is set 3 with mode 2 and passes, 8 fails on
        // the set, 0x00040000 on the mode.
        case Kind::TexCoordIndex: return (value & 0xffff) < kStageCount && (value >> 16) <= 3;
        // Only the PROJECTED bit is taken off before the comparison, so other high bits keep the
        // value above COUNT4: 0x102 leaves 2 and passes, 0x105 leaves 5 and fails, as does 0x200.
        case Kind::TransformFlags: return (value & ~DWORD{D3DTTFF_PROJECTED}) <= D3DTTFF_COUNT4;
    }
    // Reached only by a kind without a case above, which then refuses all values.
    return false;
}

}  // namespace

bool isRenderState(DWORD state) { return find(kRenderStateRows, state) != nullptr; }

bool isRenderStateValue(DWORD state, DWORD value) {
    const Row* row = find(kRenderStateRows, state);
    // The null test must come before accepts, which takes a reference; an unknown state therefore
    // gives false.
    return row && accepts(*row, value);
}

void defaultRenderStates(DWORD (&values)[kRenderStateCount], bool autoDepthStencil,
                         bool softwareVertexProcessing) {
    // Slots without a row would otherwise keep whatever the caller's array held.
    for (DWORD& v : values) v = 0;
    for (const Row& row : kRenderStates) values[row.state] = row.initial;
    // These two follow the loop because it has just written the table's fixed values into the same
    // slots.
    values[D3DRS_ZENABLE] = autoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    values[D3DRS_SOFTWAREVERTEXPROCESSING] = softwareVertexProcessing ? TRUE : FALSE;
}

bool isStageState(DWORD type) { return find(kStageStateRows, type) != nullptr; }

bool isStageStateValue(DWORD type, DWORD value) {
    const Row* row = find(kStageStateRows, type);
    return row && accepts(*row, value);
}

void defaultStageStates(DWORD (&values)[kStageStateCount], DWORD stage) {
    for (DWORD& v : values) v = 0;
    for (const Row& row : kStageStates) values[row.state] = row.initial;
    // The other stages keep DISABLE from the table, so at the start only stage 0 has its
    // operations switched on.
    if (stage == 0) {
        values[D3DTSS_COLOROP] = D3DTOP_MODULATE;
        values[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
    }
    // Written for stage 0 as well: stage 3 starts by reading coordinate set 3. stage is not
    // checked here; from kStageCount on, the result would be a value that isStageStateValue
    // refuses.
    values[D3DTSS_TEXCOORDINDEX] = stage;
}

}  // namespace d3d8
