// Vertex buffers: creation rules, vertex format sizes, locking, descriptions.
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/d3d8/device_fixture.h"

namespace {

using d3d8::Err;
using d3d8test::DeviceTest;
using d3d8test::PrintTo;

using VertexBuffers = DeviceTest;

// Bytes of one vertex, worked out from the FVF layout: position, [blend weights], [normal],
// [point size], [diffuse], [specular], texture coordinate sets.
struct FvfCase {
    // Becomes part of the test's name through the lambda in INSTANTIATE_TEST_SUITE_P, so it must
    // be unique in the table and hold only letters, digits or underscores.
    const char* name;
    DWORD fvf;
    UINT size;
};

// A set without size bits has two floats, so eight sets add 64 bytes to the position's 12. Size
// bits go in pairs from bit 16 up, one pair per set: 1 means three floats and 3 means one, so the
// row with two sets is 12 + 12 + 4 = 28.
const FvfCase kFvfSizes[] = {
    {"Xyz", D3DFVF_XYZ, 12},
    {"XyzDiffuse", D3DFVF_XYZ | D3DFVF_DIFFUSE, 16},  // the coloured vertex
    {"XyzTex1", D3DFVF_XYZ | D3DFVF_TEX1, 20},        // the textured vertex
    {"XyzDiffuseTex1", D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 24},
    {"XyzrhwDiffuse", D3DFVF_XYZRHW | D3DFVF_DIFFUSE, 20},
    {"XyzNormalSpecular", D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_SPECULAR, 28},
    {"XyzB2PsizeDiffuse", 0x008 | D3DFVF_PSIZE | D3DFVF_DIFFUSE, 28},  // XYZB2 (0x008): 12 + 8
    {"XyzB5", 0x00e, 32},
    {"XyzTex2ThreeAndOneFloats", D3DFVF_XYZ | D3DFVF_TEX2 | (1u << 16) | (3u << 18), 12 + 12 + 4},
    {"XyzTex8", D3DFVF_XYZ | 0x800, 12 + 8 * 8},
};

class FvfSizes : public DeviceTest, public ::testing::WithParamInterface<FvfCase> {};

// Tries both sides of the limit for each layout: one byte less than a vertex is refused, exactly
// one vertex is accepted. A stride computed wrongly in either direction fails one of the two
// calls.
TEST_P(FvfSizes, ABufferMustHoldOneWholeVertex) {
    // A non-null starting value, never dereferenced: with nullptr here the check after the refused
    // call would pass even if the call left the pointer alone.
    IDirect3DVertexBuffer8* vb = reinterpret_cast<IDirect3DVertexBuffer8*>(this);
    EXPECT_EQ(
        device->CreateVertexBuffer(GetParam().size - 1, 0, GetParam().fvf, D3DPOOL_DEFAULT, &vb),
        D3DERR_INVALIDCALL);
    EXPECT_EQ(vb, nullptr);
    EXPECT_EQ(lastError(), Err::LengthBelowOneVertex);
    ASSERT_EQ(device->CreateVertexBuffer(GetParam().size, 0, GetParam().fvf, D3DPOOL_DEFAULT, &vb),
              D3D_OK);
    D3DVERTEXBUFFER_DESC desc{};
    ASSERT_EQ(vb->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.FVF, GetParam().fvf);
    EXPECT_EQ(desc.Size, GetParam().size);
    vb->Release();
}

INSTANTIATE_TEST_SUITE_P(Layouts, FvfSizes, ::testing::ValuesIn(kFvfSizes),
                         [](const auto& info) { return std::string(info.param.name); });

// The result is a column of its own because refusals differ: bad arguments give
// D3DERR_INVALIDCALL, while lengths over the limit give D3DERR_OUTOFVIDEOMEMORY.
struct CreateRefusal {
    const char* name;
    UINT length;
    DWORD usage;
    DWORD fvf;
    D3DPOOL pool;
    HRESULT result;
    Err error;
};

class VertexBufferRefusals : public DeviceTest,
                             public ::testing::WithParamInterface<CreateRefusal> {};

TEST_P(VertexBufferRefusals, LeaveTheOutPointerNull) {
    const CreateRefusal& c = GetParam();
    // Counted before the call and compared after it, so a refused creation that leaves an object
    // alive is caught.
    const long live = d3d8::liveObjects();
    IDirect3DVertexBuffer8* vb = reinterpret_cast<IDirect3DVertexBuffer8*>(this);
    EXPECT_EQ(device->CreateVertexBuffer(c.length, c.usage, c.fvf, c.pool, &vb), c.result);
    EXPECT_EQ(vb, nullptr);
    EXPECT_EQ(lastError(), c.error);
    EXPECT_EQ(d3d8::liveObjects(), live);
}

// 12 bytes of position and 8 of texture coordinates, 20 in all. The length 80 used with it is four
// whole vertices, so those rows are not refused for their length.
constexpr DWORD kTex = D3DFVF_XYZ | D3DFVF_TEX1;

// The error tells which check refused the row. Length 0 is also below one vertex, yet ZeroLength
// must be the one reported, with or without a format. 0x900 asks for nine sets where eight are the
// most, and 1 << 18 sizes a second set that kTex does not have. The row one byte above 256 MiB has
// FVF 0, so no vertex size plays a part.
const CreateRefusal kCreateRefusals[] = {
    {"ZeroLength", 0, 0, kTex, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL, Err::ZeroLength},
    {"ZeroLengthNoFvf", 0, 0, 0, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL, Err::ZeroLength},
    {"ReservedFvfBit", 80, 0, kTex | D3DFVF_RESERVED0, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL,
     Err::BadFvf},
    {"FvfWithoutPosition", 80, 0, D3DFVF_DIFFUSE, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL, Err::BadFvf},
    {"NineTextureSets", 800, 0, D3DFVF_XYZ | 0x900, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL,
     Err::BadFvf},
    {"SizeBitsOfAMissingSet", 80, 0, kTex | (1u << 18), D3DPOOL_DEFAULT, D3DERR_INVALIDCALL,
     Err::BadFvf},
    {"UsageRenderTarget", 80, D3DUSAGE_RENDERTARGET, kTex, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL,
     Err::BadVertexBufferUsage},
    {"UsageDepthStencil", 80, D3DUSAGE_DEPTHSTENCIL, kTex, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL,
     Err::BadVertexBufferUsage},
    {"PoolScratch", 80, 0, kTex, D3DPOOL_SCRATCH, D3DERR_INVALIDCALL, Err::BadPool},
    {"Pool7", 80, 0, kTex, static_cast<D3DPOOL>(7), D3DERR_INVALIDCALL, Err::BadPool},
    {"DynamicManaged", 80, D3DUSAGE_DYNAMIC, kTex, D3DPOOL_MANAGED, D3DERR_INVALIDCALL,
     Err::DynamicManaged},
    {"Above256MiB", (256u << 20) + 1, 0, 0, D3DPOOL_DEFAULT, D3DERR_OUTOFVIDEOMEMORY,
     Err::VertexBufferTooLarge},
    {"LargestLength", 0xffffffffu, 0, kTex, D3DPOOL_SYSTEMMEM, D3DERR_OUTOFVIDEOMEMORY,
     Err::VertexBufferTooLarge},
};

INSTANTIATE_TEST_SUITE_P(Bad, VertexBufferRefusals, ::testing::ValuesIn(kCreateRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VertexBuffers, RefusesANullOutPointer) {
    EXPECT_EQ(device->CreateVertexBuffer(80, 0, kTex, D3DPOOL_DEFAULT, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::NullPointer);
}

TEST_F(VertexBuffers, AcceptsEveryDocumentedUsageAndPool) {
    const DWORD usages[] = {0,
                            D3DUSAGE_WRITEONLY,
                            D3DUSAGE_DYNAMIC,
                            D3DUSAGE_SOFTWAREPROCESSING,
                            D3DUSAGE_DONOTCLIP,
                            D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC | D3DUSAGE_DONOTCLIP};
    // Three pools by six usages, less the two dynamic ones in the managed pool, make 16 buffers.
    for (D3DPOOL pool : {D3DPOOL_DEFAULT, D3DPOOL_MANAGED, D3DPOOL_SYSTEMMEM})
        for (DWORD usage : usages) {
            // This pair is refused with Err::DynamicManaged, which kCreateRefusals covers.
            if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) continue;
            IDirect3DVertexBuffer8* vb = nullptr;
            ASSERT_EQ(device->CreateVertexBuffer(80, usage, kTex, pool, &vb), D3D_OK)
                << usage << " " << pool;
            D3DVERTEXBUFFER_DESC desc{};
            ASSERT_EQ(vb->GetDesc(&desc), D3D_OK);
            EXPECT_EQ(desc.Format, D3DFMT_VERTEXDATA);
            EXPECT_EQ(desc.Type, D3DRTYPE_VERTEXBUFFER);
            EXPECT_EQ(desc.Usage, usage);
            EXPECT_EQ(desc.Pool, pool);
            EXPECT_EQ(desc.Size, 80u);
            EXPECT_EQ(vb->GetType(), D3DRTYPE_VERTEXBUFFER);
            vb->Release();
        }
}

// With no format there is no vertex to hold, so even one byte is enough; only length 0 stays
// refused.
TEST_F(VertexBuffers, FvfZeroDeclaresNoFormatAndAnyLengthWorks) {
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(1, 0, 0, D3DPOOL_DEFAULT, &vb), D3D_OK);
    D3DVERTEXBUFFER_DESC desc{};
    ASSERT_EQ(vb->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.FVF, 0u);
    EXPECT_EQ(vb->GetDesc(nullptr), D3DERR_INVALIDCALL);
    vb->Release();
}

// ---------------------------------------------------------------------------------------------
// Locking an 80-byte buffer (four textured vertices).
// ---------------------------------------------------------------------------------------------
class VertexBufferLocks : public DeviceTest {
protected:
    // The base fixture is set up first and torn down last, so the buffer lives wholly within it.
    // usage() is called here and not in a constructor, where a derived class's override would not
    // be reached yet.
    void SetUp() override {
        DeviceTest::SetUp();
        ASSERT_EQ(device->CreateVertexBuffer(80, usage(), kTex, D3DPOOL_DEFAULT, &vb), D3D_OK);
    }
    void TearDown() override {
        // vb is still null if creation failed, and googletest calls TearDown even after a fatal
        // failure in SetUp.
        if (vb) vb->Release();
        DeviceTest::TearDown();
    }
    virtual DWORD usage() const { return 0; }
    // Reads the failure recorded for the buffer, where the creation tests ask lastError().
    d3d8::Err vbError() const { return d3d8::lastFailure(vb).id; }

    IDirect3DVertexBuffer8* vb = nullptr;
};

TEST_F(VertexBufferLocks, ZeroZeroLocksTheWholeBufferAndContentsStay) {
    BYTE* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    ASSERT_NE(data, nullptr);
    for (int i = 0; i < 80; ++i) data[i] = static_cast<BYTE>(i);  // every byte is writable
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    BYTE* again = nullptr;
    // Names the full range outright, the same bytes as 0, 0 above. Each byte was given its own
    // index, so the first must read 0 and the last 79.
    ASSERT_EQ(vb->Lock(0, 80, &again, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(again[0], 0);
    EXPECT_EQ(again[79], 79);
    ASSERT_EQ(vb->Unlock(), D3D_OK);
}

TEST_F(VertexBufferLocks, AnOffsetLockPointsIntoTheBuffer) {
    BYTE* whole = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &whole, 0), D3D_OK);
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    BYTE* part = nullptr;
    ASSERT_EQ(vb->Lock(20, 0, &part, 0), D3D_OK);  // size 0: to the end
    // whole is used only as an address once unlocked. The comparison relies on the buffer keeping
    // the same storage from one lock to the next.
    EXPECT_EQ(part, whole + 20);
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    ASSERT_EQ(vb->Lock(60, 20, &part, 0), D3D_OK);  // exactly the last vertex
    EXPECT_EQ(part, whole + 60);
    ASSERT_EQ(vb->Unlock(), D3D_OK);
}

struct LockRefusal {
    const char* name;
    UINT offset;
    UINT size;
    DWORD flags;
    Err error;
};

class VertexBufferLockRefusals : public VertexBufferLocks,
                                 public ::testing::WithParamInterface<LockRefusal> {};

TEST_P(VertexBufferLockRefusals, GiveNoPointerAndLeaveTheBufferUnlocked) {
    BYTE* data = reinterpret_cast<BYTE*>(this);
    EXPECT_EQ(vb->Lock(GetParam().offset, GetParam().size, &data, GetParam().flags),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(data, nullptr);
    // Must be read before the Unlock below, whose own failure replaces it.
    EXPECT_EQ(vbError(), GetParam().error);
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);  // nothing to unlock
    EXPECT_EQ(vbError(), Err::UnlockWithoutLock);
}

// The buffer has 80 bytes and usage 0. Offset 80 with size 0 would leave an empty range, and 60 +
// 21 = 81 is one byte too far. In the wrapping row a sum kept in 32 bits would come to 8 and look
// as if it fitted.
const LockRefusal kLockRefusals[] = {
    {"OneBytePastTheEnd", 0, 81, 0, Err::LockOutsideBuffer},
    {"OffsetAtTheEnd", 80, 0, 0, Err::LockOutsideBuffer},
    {"OffsetPastTheEnd", 81, 1, 0, Err::LockOutsideBuffer},
    {"RangeCrossesTheEnd", 60, 21, 0, Err::LockOutsideBuffer},
    {"SizeWrapsAround", 16, 0xfffffff8u, 0, Err::LockOutsideBuffer},  // 16 + size = 8 mod 2^32
    {"DiscardOnAStaticBuffer", 0, 0, D3DLOCK_DISCARD, Err::DiscardNeedsDynamic},
    {"NoOverwriteOnAStaticBuffer", 0, 0, D3DLOCK_NOOVERWRITE, Err::DiscardNeedsDynamic},
    {"UnknownFlag", 0, 0, 0x1, Err::BadLockFlags},
};

INSTANTIATE_TEST_SUITE_P(Bad, VertexBufferLockRefusals, ::testing::ValuesIn(kLockRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VertexBufferLocks, RefusesANullDataPointer) {
    EXPECT_EQ(vb->Lock(0, 0, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vbError(), Err::NullPointer);
}

// Two locks are held at once and take two unlocks; the third finds none left. Both pointers lead
// into the same storage, so the second is 40 bytes after the first.
TEST_F(VertexBufferLocks, LocksNestAndMustBalance) {
    BYTE* a = nullptr;
    BYTE* b = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &a, 0), D3D_OK);
    ASSERT_EQ(vb->Lock(40, 0, &b, 0), D3D_OK);
    EXPECT_EQ(b, a + 40);
    EXPECT_EQ(vb->Unlock(), D3D_OK);
    EXPECT_EQ(vb->Unlock(), D3D_OK);
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
    EXPECT_EQ(vbError(), Err::UnlockWithoutLock);
}

// Reruns the base SetUp with a dynamic buffer, the kind that the two flags refused in
// kLockRefusals require.
class DynamicVertexBufferLocks : public VertexBufferLocks {
protected:
    DWORD usage() const override { return D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY; }
};

TEST_F(DynamicVertexBufferLocks, TakeDiscardAndNoOverwrite) {
    BYTE* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    ASSERT_EQ(vb->Lock(20, 20, &data, D3DLOCK_NOOVERWRITE), D3D_OK);
    ASSERT_EQ(vb->Unlock(), D3D_OK);
}

TEST_F(VertexBufferLocks, GetDeviceAndQueryInterface) {
    IDirect3DDevice8* owner = nullptr;
    ASSERT_EQ(vb->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, device);
    // GetDevice added a reference for the caller, which is given back here.
    owner->Release();
    EXPECT_EQ(vb->GetDevice(nullptr), D3DERR_INVALIDCALL);
    void* out = nullptr;
    ASSERT_EQ(vb->QueryInterface(IID_IDirect3DResource8, &out), S_OK);
    // Compared after converting to the interface asked for, since a void pointer holds that
    // interface's exact address.
    EXPECT_EQ(out, static_cast<void*>(static_cast<IDirect3DResource8*>(vb)));
    static_cast<IUnknown*>(out)->Release();
    // Any non-null value will do: the failed query has to overwrite it with null.
    out = &out;
    EXPECT_EQ(vb->QueryInterface(IID_IDirect3DTexture8, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

}  // namespace
