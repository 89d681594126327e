// Textures: creation rules, mip chains, level descriptions, LockRect, level surfaces; and the
// locking rules of the back buffer and depth surfaces.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/platform/d3d8/device_fixture.h"

namespace {

using d3d8::Err;
using d3d8test::DeviceTest;
using d3d8test::PrintTo;

using Textures = DeviceTest;

// Level sizes of the chain: each level halves both sides, rounding down, never below 1.
struct ChainCase {
    // Becomes the suffix of the gtest name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // levels goes to CreateTexture as it is: 0 asks for the whole chain down to 1 x 1, any other
    // value for exactly that many levels.
    UINT width, height, levels;
    // Expected width and height from level 0 down; the number of entries is also the expected
    // GetLevelCount.
    std::vector<std::pair<UINT, UINT>> sizes;
};

// Odd300x200 shows the rounding: 75 x 50 gives 37 x 25, then 18 x 12, 9 x 6, 4 x 3, 2 x 1. A side
// that reaches 1 stays there while the other goes on halving, as in Tall1x4. The last two rows ask
// for fewer levels than the full chain has.
const ChainCase kChains[] = {
    {"Square256",
     256,
     256,
     0,
     {{256, 256}, {128, 128}, {64, 64}, {32, 32}, {16, 16}, {8, 8}, {4, 4}, {2, 2}, {1, 1}}},
    {"Wide256x128",
     256,
     128,
     0,
     {{256, 128}, {128, 64}, {64, 32}, {32, 16}, {16, 8}, {8, 4}, {4, 2}, {2, 1}, {1, 1}}},
    {"Tall1x4", 1, 4, 0, {{1, 4}, {1, 2}, {1, 1}}},
    {"OnePixel", 1, 1, 0, {{1, 1}}},
    {"NotPowerOfTwo3x5", 3, 5, 0, {{3, 5}, {1, 2}, {1, 1}}},  // floor(log2 5) + 1 = 3
    {"Odd300x200",
     300,
     200,
     0,
     {{300, 200}, {150, 100}, {75, 50}, {37, 25}, {18, 12}, {9, 6}, {4, 3}, {2, 1}, {1, 1}}},
    {"FirstFourOf256", 256, 256, 4, {{256, 256}, {128, 128}, {64, 64}, {32, 32}}},
    {"OneLevelOf64", 64, 32, 1, {{64, 32}}},
};

class TextureChains : public DeviceTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(TextureChains, HaveTheLevelsOfHalvedSizes) {
    const ChainCase& c = GetParam();
    IDirect3DTexture8* texture = nullptr;
    // A fatal assertion, because everything below dereferences the texture.
    ASSERT_EQ(device->CreateTexture(c.width, c.height, c.levels, 0, D3DFMT_A8R8G8B8,
                                    D3DPOOL_MANAGED, &texture),
              D3D_OK);
    // Compared before the loop, which takes its bounds from the expected sizes and would not
    // notice surplus levels.
    ASSERT_EQ(texture->GetLevelCount(), c.sizes.size());
    for (UINT i = 0; i < c.sizes.size(); ++i) {
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(texture->GetLevelDesc(i, &desc), D3D_OK);
        EXPECT_EQ(desc.Width, c.sizes[i].first) << "level " << i;
        EXPECT_EQ(desc.Height, c.sizes[i].second) << "level " << i;
        // Four bytes a texel with no padding between rows: 75 x 50 must report 15000.
        EXPECT_EQ(desc.Size, c.sizes[i].first * c.sizes[i].second * 4) << "level " << i;
        EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
        // A level describes itself as a surface, although it was reached through a texture.
        EXPECT_EQ(desc.Type, D3DRTYPE_SURFACE);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
        EXPECT_EQ(desc.MultiSampleType, D3DMULTISAMPLE_NONE);
    }
    D3DSURFACE_DESC desc{};
    // The index one past the last level, 9 for Square256, must be refused, also when the chain was
    // cut short: FirstFourOf256 refuses level 4, which a full chain would have.
    EXPECT_EQ(texture->GetLevelDesc(static_cast<UINT>(c.sizes.size()), &desc), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d8::lastFailure(texture).id, Err::BadLevel);
    texture->Release();
}

INSTANTIATE_TEST_SUITE_P(Chains, TextureChains, ::testing::ValuesIn(kChains),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Textures, TheLargestTextureHasThirteenLevels) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4096, 4096, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &texture),
              D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 13u);  // 4096 = 2^12
    texture->Release();
}

// The one accepted use of D3DUSAGE_DYNAMIC here: with the default pool. The refusal table below
// pairs the same flag with the managed and system memory pools and expects an error.
TEST_F(Textures, TheProgramsDynamicDefaultPoolTexture) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(256, 256, 0, D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                    &texture),
              D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_DYNAMIC));
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(texture->GetType(), D3DRTYPE_TEXTURE);
    D3DLOCKED_RECT locked{};
    // The same flag on a texture created without DYNAMIC is refused with DiscardNeedsDynamic, see
    // kRectRefusals.
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD),
              D3D_OK);  // DYNAMIC may discard
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    texture->Release();
}

struct TextureRefusal {
    const char* name;
    UINT width, height, levels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
    // Tells the rules apart: every row gets the same D3DERR_INVALIDCALL, so the HRESULT alone
    // would not show which check refused.
    Err error;
};

class TextureRefusals : public DeviceTest, public ::testing::WithParamInterface<TextureRefusal> {};

TEST_P(TextureRefusals, LeaveTheOutPointerNull) {
    const TextureRefusal& c = GetParam();
    // Taken before the call, so that an object left behind by a refused creation shows as a higher
    // count afterwards.
    const long live = d3d8::liveObjects();
    // A non-null value that is never dereferenced. Starting from null, the test could not tell
    // whether the call cleared the pointer or left it alone.
    IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(this);
    EXPECT_EQ(
        device->CreateTexture(c.width, c.height, c.levels, c.usage, c.format, c.pool, &texture),
        D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(lastError(), c.error);
    EXPECT_EQ(d3d8::liveObjects(), live);
}

// Each row spoils one thing in an otherwise acceptable request, so the expected error does not
// depend on the order of the checks. The limits are probed one step outside: 4097 against a
// largest side of 4096, and ten levels for 256 x 256, which has nine (256 = 2^8, plus one).
// HugeHeight would turn negative if it were converted to a signed 32-bit integer.
const TextureRefusal kTextureRefusals[] = {
    {"ZeroWidth", 0, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, Err::BadTextureSize},
    {"ZeroHeight", 16, 0, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, Err::BadTextureSize},
    {"Width4097", 4097, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, Err::BadTextureSize},
    {"HugeHeight", 16, 0x80000000u, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, Err::BadTextureSize},
    {"TenLevelsOf256", 256, 256, 10, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, Err::TooManyLevels},
    {"TwoLevelsOf1x1", 1, 1, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, Err::TooManyLevels},
    {"FormatX4R4G4B4", 16, 16, 0, 0, D3DFMT_X4R4G4B4, D3DPOOL_MANAGED, Err::BadTextureFormat},
    {"FormatA4L4", 16, 16, 0, 0, D3DFMT_A4L4, D3DPOOL_MANAGED, Err::BadTextureFormat},
    {"FormatPalette", 16, 16, 0, 0, D3DFMT_P8, D3DPOOL_MANAGED, Err::BadTextureFormat},
    {"DxtWidth4097", 4097, 4, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, Err::BadTextureSize},
    {"FormatR8G8B8", 16, 16, 0, 0, D3DFMT_R8G8B8, D3DPOOL_MANAGED, Err::BadTextureFormat},
    {"FormatD16", 16, 16, 0, 0, D3DFMT_D16, D3DPOOL_MANAGED, Err::BadTextureFormat},
    {"FormatUnknown", 16, 16, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, Err::BadTextureFormat},
    {"UsageRenderTarget", 16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
     Err::BadTextureUsage},
    {"UsageWriteOnly", 16, 16, 1, D3DUSAGE_WRITEONLY, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
     Err::BadTextureUsage},
    {"DynamicManaged", 16, 16, 0, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
     Err::DynamicNeedsDefaultPool},
    {"DynamicSystemMemory", 16, 16, 0, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
     Err::DynamicNeedsDefaultPool},
    {"PoolScratch", 16, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, Err::BadPool},
};

INSTANTIATE_TEST_SUITE_P(Bad, TextureRefusals, ::testing::ValuesIn(kTextureRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// Apart from the table, whose test needs a real out pointer to inspect. The other arguments are
// valid, leaving the null pointer as the only reason to refuse.
TEST_F(Textures, RefusesANullOutPointer) {
    EXPECT_EQ(device->CreateTexture(16, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::NullPointer);
}

// ---------------------------------------------------------------------------------------------
// LockRect on a 16 x 8 texture with its chain (16x8, 8x4, 4x2, 2x1, 1x1).
// ---------------------------------------------------------------------------------------------
class TextureLocks : public DeviceTest {
protected:
    // The base class goes first, since creating the texture needs its device. If the assertion
    // fails, gtest skips the test body but still runs TearDown.
    void SetUp() override {
        DeviceTest::SetUp();
        ASSERT_EQ(device->CreateTexture(16, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
                  D3D_OK);
    }
    void TearDown() override {
        // The texture may still be null here when SetUp failed. It is released before the base
        // class tears down what the device tests share.
        if (texture) texture->Release();
        DeviceTest::TearDown();
    }
    // Reads the failure recorded for the texture, where lastError() serves the creation tests,
    // which have no texture to ask.
    Err textureError() const { return d3d8::lastFailure(texture).id; }

    IDirect3DTexture8* texture = nullptr;
};

TEST_F(TextureLocks, WholeLevelsHaveAPitchOfFourBytesPerTexel) {
    for (UINT level = 0; level < 5; ++level) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
        // Gives 64, 32, 16, 8 and 4 bytes for levels 0 to 4. Only the width counts, so rows are
        // tightly packed even at the smallest levels.
        EXPECT_EQ(locked.Pitch, static_cast<INT>((16u >> level ? 16u >> level : 1u) * 4)) << level;
        EXPECT_NE(locked.pBits, nullptr);
        ASSERT_EQ(texture->UnlockRect(level), D3D_OK);
    }
}

TEST_F(TextureLocks, ASubRectangleStartsAtItsTopLeftTexel) {
    D3DLOCKED_RECT whole{};
    ASSERT_EQ(texture->LockRect(0, &whole, nullptr, 0), D3D_OK);
    auto* texels = static_cast<uint32_t*>(whole.pBits);
    // Each texel stores its own index, y * 16 + x, so a value read later tells where it came from.
    // Running through the level as one flat array works only because the pitch is exactly 16 * 4
    // bytes.
    for (int i = 0; i < 16 * 8; ++i) texels[i] = 0xff000000u | static_cast<uint32_t>(i);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);

    // Right and bottom are exclusive: columns 3 to 6 and rows 2 to 7 of a level 8 rows high.
    const RECT r{3, 2, 7, 8};  // reaches the bottom edge
    D3DLOCKED_RECT part{};
    ASSERT_EQ(texture->LockRect(0, &part, &r, D3DLOCK_READONLY), D3D_OK);
    // Still the pitch of the whole level, not the 16 bytes that four texels take; a caller steps
    // from row to row with it.
    EXPECT_EQ(part.Pitch, 64);
    // Byte 2 * 64 + 3 * 4 = 140 of the level. Comparing with the pointer from the earlier lock
    // also requires the level to stay at the same address between locks.
    EXPECT_EQ(part.pBits, static_cast<uint8_t*>(whole.pBits) + 2 * 64 + 3 * 4);
    // Index 35, so the texel reads 0xff000023.
    EXPECT_EQ(*static_cast<uint32_t*>(part.pBits), 0xff000000u | (2 * 16 + 3));
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
}

struct RectRefusal {
    const char* name;
    UINT level;
    RECT rect;
    DWORD flags;
    Err error;
};

// Inherits the 16 x 8 texture with its five levels, against which the rectangles of the table are
// chosen.
class TextureLockRefusals : public TextureLocks,
                            public ::testing::WithParamInterface<RectRefusal> {};

TEST_P(TextureLockRefusals, GiveNoPointerAndLeaveTheLevelUnlocked) {
    const RectRefusal& c = GetParam();
    // Filled with a non-null pointer, so that the null expected below must have been written by
    // the refused call.
    D3DLOCKED_RECT locked{4, this};
    EXPECT_EQ(texture->LockRect(c.level, &locked, &c.rect, c.flags), D3DERR_INVALIDCALL);
    EXPECT_EQ(locked.pBits, nullptr);
    EXPECT_EQ(textureError(), c.error);
    // Levels 0 to 4 exist. For the rows with a bad level, UnlockRect would fail over the level
    // itself and say nothing about the lock.
    if (c.level < 5) {
        EXPECT_EQ(texture->UnlockRect(c.level), D3DERR_INVALIDCALL);
        EXPECT_EQ(textureError(), Err::NotLocked);
    }
}

// Rectangles are judged against their own level: level 1 is 8 x 4, so a bottom of 5 is one row too
// far though it would fit level 0. Empty has left equal to right, Inverted has left beyond right.
// The flag rows use a valid rectangle, which leaves the flags as the only cause.
const RectRefusal kRectRefusals[] = {
    {"Level5", 5, {0, 0, 1, 1}, 0, Err::BadLevel},
    {"LevelHuge", 0xffffffffu, {0, 0, 1, 1}, 0, Err::BadLevel},
    {"RightPastTheEdge", 0, {0, 0, 17, 8}, 0, Err::BadLockRect},
    {"BottomPastTheEdgeOfLevel1", 1, {0, 0, 8, 5}, 0, Err::BadLockRect},
    {"NegativeLeft", 0, {-1, 0, 4, 4}, 0, Err::BadLockRect},
    {"Empty", 0, {4, 4, 4, 6}, 0, Err::BadLockRect},
    {"Inverted", 0, {6, 4, 2, 6}, 0, Err::BadLockRect},
    {"DiscardOnAStaticTexture", 0, {0, 0, 1, 1}, D3DLOCK_DISCARD, Err::DiscardNeedsDynamic},
    {"NoOverwrite", 0, {0, 0, 1, 1}, D3DLOCK_NOOVERWRITE, Err::BadLockFlags},
};

INSTANTIATE_TEST_SUITE_P(Bad, TextureLockRefusals, ::testing::ValuesIn(kRectRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextureLocks, ALevelLocksOnceAndLevelsLockApart) {
    D3DLOCKED_RECT a{}, b{};
    ASSERT_EQ(texture->LockRect(0, &a, nullptr, 0), D3D_OK);
    EXPECT_EQ(texture->LockRect(0, &b, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(textureError(), Err::AlreadyLocked);
    // Level 0 is still locked at this point, which shows that the lock belongs to the level and
    // not to the texture.
    EXPECT_EQ(texture->LockRect(1, &b, nullptr, 0), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(1), D3D_OK);
    // The level exists but its lock is already gone; the next call fails for another reason, a
    // level that does not exist.
    EXPECT_EQ(texture->UnlockRect(1), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->UnlockRect(9), D3DERR_INVALIDCALL);
    EXPECT_EQ(textureError(), Err::BadLevel);
    // Level 0 was unlocked above, so the null D3DLOCKED_RECT is what gets refused, not a second
    // lock.
    EXPECT_EQ(texture->LockRect(0, nullptr, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(textureError(), Err::NullPointer);
}

TEST_F(TextureLocks, ALevelsSurfaceSharesItsTexelsAndItsLock) {
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(1, &surface), D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(surface->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 8u);
    EXPECT_EQ(desc.Height, 4u);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);

    D3DLOCKED_RECT viaSurface{};
    ASSERT_EQ(surface->LockRect(&viaSurface, nullptr, 0), D3D_OK);
    // Row 0 of level 1 is 8 texels wide, so index 5 is texel (5, 0) and the pitch does not matter.
    static_cast<uint32_t*>(viaSurface.pBits)[5] = 0x12345678;
    D3DLOCKED_RECT viaTexture{};
    EXPECT_EQ(texture->LockRect(1, &viaTexture, nullptr, 0), D3DERR_INVALIDCALL);  // one lock
    ASSERT_EQ(surface->UnlockRect(), D3D_OK);
    // Possible only because the surface's UnlockRect freed the level; the value written through
    // the surface must now be visible through the texture.
    ASSERT_EQ(texture->LockRect(1, &viaTexture, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<uint32_t*>(viaTexture.pBits)[5], 0x12345678u);
    ASSERT_EQ(texture->UnlockRect(1), D3D_OK);
    // The texture's UnlockRect ended the only lock there was, so the surface has none left to
    // release.
    EXPECT_EQ(surface->UnlockRect(), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d8::lastFailure(surface).id, Err::NotLocked);

    IDirect3DDevice8* owner = nullptr;
    ASSERT_EQ(surface->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, device);
    // GetDevice adds a reference, which has to be given back.
    owner->Release();
    surface->Release();

    // surface still holds the address of the released surface, so the null checked next proves
    // that the failed call cleared it.
    EXPECT_EQ(texture->GetSurfaceLevel(5, &surface), D3DERR_INVALIDCALL);
    EXPECT_EQ(surface, nullptr);
    EXPECT_EQ(texture->GetSurfaceLevel(0, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(TextureLocks, QueryInterfaceWalksTheInterfaceChain) {
    void* out = nullptr;
    ASSERT_EQ(texture->QueryInterface(IID_IDirect3DBaseTexture8, &out), S_OK);
    // Cast to the base interface before void*, because a base class pointer need not have the same
    // address as the object's own pointer.
    EXPECT_EQ(out, static_cast<void*>(static_cast<IDirect3DBaseTexture8*>(texture)));
    // Each successful QueryInterface adds a reference. The count of 1 at the end holds only if all
    // three are released and the failed query added none.
    static_cast<IUnknown*>(out)->Release();
    ASSERT_EQ(texture->QueryInterface(IID_IDirect3DResource8, &out), S_OK);
    static_cast<IUnknown*>(out)->Release();
    ASSERT_EQ(texture->QueryInterface(IID_IDirect3DTexture8, &out), S_OK);
    EXPECT_EQ(out, static_cast<void*>(texture));
    static_cast<IUnknown*>(out)->Release();
    // A texture is not itself a surface; its levels are, and GetSurfaceLevel hands them out. out
    // is non-null from the query before, so the null below was written by this call.
    EXPECT_EQ(texture->QueryInterface(IID_IDirect3DSurface8, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(d3d8test::refCount(texture), 1u);
}

// ---------------------------------------------------------------------------------------------
// The back buffer and depth surfaces.
// ---------------------------------------------------------------------------------------------
using DeviceSurfaces = DeviceTest;

TEST_F(DeviceSurfaces, GetBackBufferTakesIndex0MonoOnly) {
    // Non-null on purpose, to see the refused call overwrite it with null.
    IDirect3DSurface8* surface = reinterpret_cast<IDirect3DSurface8*>(this);
    EXPECT_EQ(device->GetBackBuffer(1, D3DBACKBUFFER_TYPE_MONO, &surface), D3DERR_INVALIDCALL);
    EXPECT_EQ(surface, nullptr);
    EXPECT_EQ(lastError(), Err::BadBackBuffer);
    EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_LEFT, &surface), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::NullPointer);
    EXPECT_EQ(device->GetDepthStencilSurface(nullptr), D3DERR_INVALIDCALL);
}

TEST_F(DeviceSurfaces, TheBackBufferLocksWholeOrInPartWithAPitchInBytes) {
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
    D3DLOCKED_RECT whole{};
    ASSERT_EQ(surface->LockRect(&whole, nullptr, 0), D3D_OK);
    EXPECT_EQ(whole.Pitch, kWidth * 4);
    D3DLOCKED_RECT again{};
    // A second lock is refused while the first is held, as for texture levels.
    EXPECT_EQ(surface->LockRect(&again, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d8::lastFailure(surface).id, Err::AlreadyLocked);
    ASSERT_EQ(surface->UnlockRect(), D3D_OK);
    const RECT r{63, 47, 64, 48};  // the bottom-right pixel
    D3DLOCKED_RECT corner{};
    ASSERT_EQ(surface->LockRect(&corner, &r, 0), D3D_OK);
    // With 64 pixels of 4 bytes a row this is 47 * 256 + 252 = 12284 bytes from the start, and the
    // buffer must not have moved since the first lock.
    EXPECT_EQ(corner.pBits, static_cast<uint8_t*>(whole.pBits) + 47 * kWidth * 4 + 63 * 4);
    ASSERT_EQ(surface->UnlockRect(), D3D_OK);
    // One pixel past the right edge of a row of 64.
    const RECT outside{0, 0, 65, 1};
    EXPECT_EQ(surface->LockRect(&corner, &outside, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d8::lastFailure(surface).id, Err::BadLockRect);
    surface->Release();
}

TEST_F(DeviceSurfaces, TheDepthBufferLocksReadOnlyOnly) {
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(depth->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d8::lastFailure(depth).id, Err::DepthLockNeedsReadOnly);
    EXPECT_EQ(locked.pBits, nullptr);
    // Succeeds only if the refused lock above left the surface unlocked.
    ASSERT_EQ(depth->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Two bytes a depth value, so half the back buffer's pitch: 128 for a row of 64.
    EXPECT_EQ(locked.Pitch, kWidth * 2);
    ASSERT_EQ(depth->UnlockRect(), D3D_OK);
    depth->Release();
}

}  // namespace
