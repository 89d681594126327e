// Reference counts: AddRef/Release results, what each binding holds, who keeps whom alive, and
// that everything is freed at zero (the live-object count of diagnostics.h). The DeviceTest
// fixture checks in TearDown that nothing a test made is left alive.
#include <gtest/gtest.h>

#include "tests/platform/d3d8/device_fixture.h"

namespace {

using d3d8::Err;
using d3d8test::DeviceTest;
using d3d8test::PrintTo;
using d3d8test::refCount;

// Follows reference counts by exact numbers: each test makes objects that start at one reference,
// binds or queries them through the device, and compares refCount or a Release result after each
// step. Freeing is proved separately, by reading liveObjects just before the last releases and
// comparing the difference after them. Each reference a test takes must be given back by the test,
// and a test that frees the fixture's device itself must also null the pointer.
class RefCounts : public DeviceTest {
protected:
    IDirect3DTexture8* makeTexture() {
        IDirect3DTexture8* texture = nullptr;
        // Zero levels asks for the whole mip chain: 8, 4, 2, 1, so four levels. Other tests here
        // rely on that, reading a level count of 4 and taking level 2.
        EXPECT_EQ(device->CreateTexture(8, 8, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture),
                  D3D_OK);
        return texture;
    }
    IDirect3DVertexBuffer8* makeBuffer() {
        IDirect3DVertexBuffer8* vb = nullptr;
        // Sixty bytes are three vertices of 20: 12 for the position and 8 for one texture
        // coordinate pair, which matches the stride of 20 used when binding.
        EXPECT_EQ(device->CreateVertexBuffer(60, 0, D3DFVF_XYZ | D3DFVF_TEX1, D3DPOOL_DEFAULT, &vb),
                  D3D_OK);
        return vb;
    }
};

TEST_F(RefCounts, AddRefAndReleaseReturnTheNewCount) {
    IDirect3DTexture8* texture = makeTexture();
    EXPECT_EQ(texture->AddRef(), 2u);
    EXPECT_EQ(texture->AddRef(), 3u);
    EXPECT_EQ(texture->Release(), 2u);
    EXPECT_EQ(texture->Release(), 1u);
    // Taken while the texture is still alive, so the drop of one below can come only from the
    // final Release.
    const long live = d3d8::liveObjects();
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(d3d8::liveObjects(), live - 1);
}

// The count climbs from the test's own 1 to 3 with texture and buffer, 4 with the back buffer
// surface, and 5 with the pointer GetDevice hands out. The four releases bring it back to 1.
TEST_F(RefCounts, EveryResourceAndSurfaceHoldsTheDevice) {
    EXPECT_EQ(refCount(device), 1u);
    IDirect3DTexture8* texture = makeTexture();
    IDirect3DVertexBuffer8* vb = makeBuffer();
    EXPECT_EQ(refCount(device), 3u);
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    EXPECT_EQ(refCount(device), 4u);
    IDirect3DDevice8* fromTexture = nullptr;
    ASSERT_EQ(texture->GetDevice(&fromTexture), D3D_OK);
    EXPECT_EQ(refCount(device), 5u);
    fromTexture->Release();
    back->Release();
    vb->Release();
    texture->Release();
    EXPECT_EQ(refCount(device), 1u);
}

// The device starts at 3 (test, texture, buffer) and falls to 2 when the test lets go. GetDevice
// lifts it to 3 for a moment, the buffer's release leaves 1, and the texture's last outside
// release takes that one away.
TEST_F(RefCounts, TheDeviceOutlivesResourcesTheApplicationStillHolds) {
    IDirect3DTexture8* texture = makeTexture();
    IDirect3DVertexBuffer8* vb = makeBuffer();
    EXPECT_EQ(device->Release(), 2u);  // the texture and the buffer still hold it
    IDirect3DDevice8* still = nullptr;
    ASSERT_EQ(texture->GetDevice(&still), D3D_OK);
    EXPECT_EQ(still->SetTexture(0, texture), D3D_OK);  // the device still works
    EXPECT_EQ(still->Release(), 2u);
    const long live = d3d8::liveObjects();
    EXPECT_EQ(vb->Release(), 0u);
    EXPECT_EQ(texture->Release(), 1u);  // still bound to stage 0
    // The bound texture does not hold the device, so the device went with the last outside
    // reference and took the texture with it.
    EXPECT_EQ(d3d8::liveObjects(), live - 3);
    // The device is already freed here, so the fixture's pointer must not be used again.
    device = nullptr;
}

TEST_F(RefCounts, SetTextureHoldsAReferenceUntilReplacedOrUnbound) {
    IDirect3DTexture8* a = makeTexture();
    IDirect3DTexture8* b = makeTexture();
    ASSERT_EQ(device->SetTexture(0, a), D3D_OK);
    EXPECT_EQ(refCount(a), 2u);
    ASSERT_EQ(device->SetTexture(0, a), D3D_OK);  // the same texture again: still one binding
    EXPECT_EQ(refCount(a), 2u);
    ASSERT_EQ(device->SetTexture(3, a), D3D_OK);  // a second stage: a second reference
    EXPECT_EQ(refCount(a), 3u);
    ASSERT_EQ(device->SetTexture(0, b), D3D_OK);
    EXPECT_EQ(refCount(a), 2u);
    EXPECT_EQ(refCount(b), 2u);
    // Stage 3 held the last binding of a, and stage 0 now holds b, so these two calls drop one
    // reference from each texture.
    ASSERT_EQ(device->SetTexture(3, nullptr), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    EXPECT_EQ(refCount(a), 1u);
    EXPECT_EQ(refCount(b), 1u);
    a->Release();
    b->Release();
}

TEST_F(RefCounts, GetTextureAddsAReference) {
    IDirect3DTexture8* texture = makeTexture();
    // A non-null start value, never dereferenced, so that the null below can only have been
    // written by GetTexture.
    IDirect3DBaseTexture8* got = reinterpret_cast<IDirect3DBaseTexture8*>(this);
    ASSERT_EQ(device->GetTexture(0, &got), D3D_OK);
    EXPECT_EQ(got, nullptr);  // nothing bound
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    ASSERT_EQ(device->GetTexture(0, &got), D3D_OK);
    EXPECT_EQ(got, static_cast<IDirect3DBaseTexture8*>(texture));
    // One reference each for the test, the binding on stage 0 and the pointer just returned.
    EXPECT_EQ(refCount(texture), 3u);
    got->Release();
    // Stages run from 0 to 7, so 8 is the first bad one. The pointer still holds the old texture
    // address, which shows that a failed call clears it too.
    EXPECT_EQ(device->GetTexture(8, &got), D3DERR_INVALIDCALL);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(lastError(), Err::BadStage);
    EXPECT_EQ(device->GetTexture(0, nullptr), D3DERR_INVALIDCALL);
    // Stage 0 still binds the texture, so this does not free it; it goes with the device.
    texture->Release();
}

TEST_F(RefCounts, ABoundTextureReleasedByTheApplicationLivesOnUntilUnbound) {
    IDirect3DTexture8* texture = makeTexture();
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    const long live = d3d8::liveObjects();
    EXPECT_EQ(texture->Release(), 1u);  // the binding
    EXPECT_EQ(d3d8::liveObjects(), live);
    EXPECT_EQ(texture->Release(), 1u) << "a Release beyond the outside references is ignored";
    IDirect3DBaseTexture8* got = nullptr;
    // Getting the texture turns a binding-only object back into one held from outside, which is
    // why the device count rises from 1 to 2 and falls again with the Release.
    ASSERT_EQ(device->GetTexture(0, &got), D3D_OK);  // the application holds it again
    EXPECT_EQ(got->GetLevelCount(), 4u);
    EXPECT_EQ(refCount(device), 2u);  // and it holds the device again
    got->Release();
    EXPECT_EQ(refCount(device), 1u);
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    EXPECT_EQ(d3d8::liveObjects(), live - 1);
}

TEST_F(RefCounts, ReleasingTheDeviceFreesWhatItStillBinds) {
    IDirect3DTexture8* texture = makeTexture();
    IDirect3DVertexBuffer8* vb = makeBuffer();
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    ASSERT_EQ(device->SetTexture(7, texture), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, vb, 20), D3D_OK);
    // From here only bindings keep the two resources: two stages for the texture, one stream for
    // the buffer. Neither counts on the device any more, so its own Release can reach 0.
    texture->Release();
    vb->Release();
    const long live = d3d8::liveObjects();
    EXPECT_EQ(device->Release(), 0u);
    device = nullptr;
    EXPECT_EQ(d3d8::liveObjects(), live - 3);  // device, texture, buffer: no reference cycle
}

TEST_F(RefCounts, SetStreamSourceHoldsAReferenceAndGetStreamSourceAddsOne) {
    IDirect3DVertexBuffer8* vb = makeBuffer();
    ASSERT_EQ(device->SetStreamSource(0, vb, 20), D3D_OK);
    EXPECT_EQ(refCount(vb), 2u);
    IDirect3DVertexBuffer8* got = nullptr;
    UINT stride = 0;
    ASSERT_EQ(device->GetStreamSource(0, &got, &stride), D3D_OK);
    EXPECT_EQ(got, vb);
    EXPECT_EQ(stride, 20u);
    EXPECT_EQ(refCount(vb), 3u);
    got->Release();
    // The old binding's reference must be dropped as the new one is taken: the count stays 2, not
    // 3.
    ASSERT_EQ(device->SetStreamSource(0, vb, 24), D3D_OK);  // rebinding the same buffer
    EXPECT_EQ(refCount(vb), 2u);
    ASSERT_EQ(device->GetStreamSource(0, &got, &stride), D3D_OK);
    EXPECT_EQ(stride, 24u) << "rebinding the same buffer takes the new stride";
    got->Release();
    ASSERT_EQ(device->SetStreamSource(0, nullptr, 0), D3D_OK);
    EXPECT_EQ(refCount(vb), 1u);
    // An empty stream is no error: the call succeeds and overwrites the stale buffer pointer with
    // null.
    ASSERT_EQ(device->GetStreamSource(0, &got, &stride), D3D_OK);
    EXPECT_EQ(got, nullptr);
    vb->Release();
}

TEST_F(RefCounts, StreamsOtherThanZeroAreRefused) {
    IDirect3DVertexBuffer8* vb = makeBuffer();
    EXPECT_EQ(device->SetStreamSource(1, vb, 20), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::BadStream);
    EXPECT_EQ(refCount(vb), 1u);
    IDirect3DVertexBuffer8* got = nullptr;
    UINT stride = 0;
    // The getter refuses the same stream, and on stream 0 it needs both output pointers.
    EXPECT_EQ(device->GetStreamSource(1, &got, &stride), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetStreamSource(0, nullptr, &stride), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetStreamSource(0, &got, nullptr), D3DERR_INVALIDCALL);
    vb->Release();
}

TEST_F(RefCounts, ResourcesOfAnotherDeviceAreRefused) {
    window::MemoryWindow other(8, 8);
    IDirect3DDevice8* second = nullptr;
    // The second device must be released before its window goes out of scope, and after its two
    // resources, or its last Release would not return 0.
    ASSERT_EQ(createDevice({}, &other, &second), D3D_OK);
    IDirect3DTexture8* texture = nullptr;
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(second->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3D_OK);
    ASSERT_EQ(second->CreateVertexBuffer(60, 0, 0, D3DPOOL_DEFAULT, &vb), D3D_OK);
    EXPECT_EQ(device->SetTexture(0, texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::ForeignTexture);
    EXPECT_EQ(device->SetStreamSource(0, vb, 20), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::ForeignVertexBuffer);
    // A refused binding must take no reference: both counts are still the test's own 1.
    EXPECT_EQ(refCount(texture), 1u);
    EXPECT_EQ(refCount(vb), 1u);
    texture->Release();
    vb->Release();
    EXPECT_EQ(second->Release(), 0u);
}

// A surface holds one reference on its texture however often it is handed out. The second
// GetSurfaceLevel raises the surface's count to 2, while the texture stays at 2: the test and the
// surface.
TEST_F(RefCounts, SurfacesHoldTheirContainerAndAreTheSameWhileHeld) {
    IDirect3DTexture8* texture = makeTexture();
    IDirect3DSurface8* level = nullptr;
    IDirect3DSurface8* again = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(2, &level), D3D_OK);
    EXPECT_EQ(refCount(texture), 2u);
    ASSERT_EQ(texture->GetSurfaceLevel(2, &again), D3D_OK);
    EXPECT_EQ(again, level);
    EXPECT_EQ(refCount(level), 2u);
    again->Release();
    const long live = d3d8::liveObjects();
    EXPECT_EQ(texture->Release(), 1u);  // the surface keeps the texture
    EXPECT_EQ(d3d8::liveObjects(), live);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(level->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 2u);  // level 2 of 8 x 8
    EXPECT_EQ(level->Release(), 0u);
    EXPECT_EQ(d3d8::liveObjects(), live - 2);  // surface and texture
}

TEST_F(RefCounts, TheBackBufferSurfaceIsCachedWhileHeldAndRemadeAfter) {
    IDirect3DSurface8* a = nullptr;
    IDirect3DSurface8* b = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &a), D3D_OK);
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &b), D3D_OK);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->Release(), 1u);
    EXPECT_EQ(a->Release(), 0u);
    // The new pointer is not compared with the old one, since an allocator may reuse the address;
    // the test checks that the surface works.
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &a), D3D_OK);  // a fresh one
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(a->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, static_cast<UINT>(kWidth));
    void* out = nullptr;
    ASSERT_EQ(a->QueryInterface(IID_IDirect3DSurface8, &out), S_OK);
    EXPECT_EQ(out, static_cast<void*>(a));
    // QueryInterface added a reference to the same object, so it takes two releases to reach 0.
    EXPECT_EQ(a->Release(), 1u);
    EXPECT_EQ(a->Release(), 0u);
}

TEST_F(RefCounts, TheDeviceAnswersQueryInterfaceForItsInterfaces) {
    void* out = nullptr;
    ASSERT_EQ(device->QueryInterface(IID_IDirect3DDevice8, &out), S_OK);
    EXPECT_EQ(out, static_cast<void*>(device));
    EXPECT_EQ(refCount(device), 2u);
    static_cast<IUnknown*>(out)->Release();
    // Any non-null value will do: it shows that the refused query writes null itself.
    out = &out;
    EXPECT_EQ(device->QueryInterface(IID_IDirect3D8, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(lastError(), Err::NoInterface);
}

}  // namespace
