// device.cpp: the device's making and freeing, its resources and its back and depth surfaces.
// Needs: the caps (caps.h) GetDeviceCaps returns.
// How: create() makes the device with its buffers, default states and a pool sized by the frame
// options CreateDevice resolved; finishDraws draws the deferred frame before a lock and when
// the device is freed; each surface is made once and cached.
#include "platform/d3d8/device.h"

#include <cassert>
#include <new>

#include <utility>

#include "platform/d3d8/caps.h"
#include "platform/d3d8/raster/target.h"

namespace d3d8 {
namespace {

D3DMATRIX identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

}  // namespace

// Failures go to reporter because no device exists yet to keep them. The new device starts with a
// reference count of 1, which passes to the caller through out; on failure out is not written.
HRESULT Device::create(IDirect3D8* d3d, Object& reporter, HWND window,
                       const D3DPRESENT_PARAMETERS& params, DWORD behaviorFlags,
                       const FrameOptions& options, IDirect3DDevice8** out) {
    Device* device = nullptr;
    try {
        device = new Device(d3d, window, params, behaviorFlags, options);
    } catch (const std::bad_alloc&) {
        return reporter.fail(Err::OutOfMemory);
    }
    *out = device;
    return D3D_OK;
}

// dirty_ starts with every bit set, so the first DrawPrimitive copies all the state set here into
// call_.
Device::Device(IDirect3D8* d3d, HWND window, const D3DPRESENT_PARAMETERS& params,
               DWORD behaviorFlags, const FrameOptions& options)
    : ComObject(d3d), d3d_(d3d), window_(window), params_(params), pool_(options.threads) {
    const UINT w = params.BackBufferWidth, h = params.BackBufferHeight;
    const size_t pixels = static_cast<size_t>(w) * h;  // at most 16384 * 16384
    // One of the two color vectors is filled and the other stays empty. color_ keeps a raw pointer
    // into the filled one, so resizing it later would leave that pointer dangling.
    if (raster::is16Bit(params.BackBufferFormat)) {
        colorBits16_.assign(pixels, 0);
        color_ = {
            reinterpret_cast<uint8_t*>(colorBits16_.data()), w, h, w * 2, 2, false, false, false};
    } else {
        colorBits_.assign(pixels, 0xff000000u);
        color_ = {
            reinterpret_cast<uint8_t*>(colorBits_.data()), w, h, w * 4, 4, false, false, false};
    }
    if (params.EnableAutoDepthStencil) {
        depthBits_.assign(pixels, 0xffff);
        depth_ = {
            reinterpret_cast<uint8_t*>(depthBits_.data()), w, h, w * 2, 2, false, true, false};
    }

    view_ = projection_ = identity();
    for (D3DMATRIX& m : world_) m = identity();
    for (D3DMATRIX& m : textureTransform_) m = identity();
    viewport_ = {0, 0, w, h, 0.0f, 1.0f};
    defaultRenderStates(renderStates_, params.EnableAutoDepthStencil != FALSE,
                        (behaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0);
    for (DWORD stage = 0; stage < kStageCount; ++stage)
        defaultStageStates(stageStates_[stage], stage);

    // Locks of the back and depth buffers see the deferred frame drawn.
    color_.pending = this;
    // Set after the images are assigned whole above, since such an assignment would reset pending.
    depth_.pending = this;
    frame_.setMaxCommands(static_cast<uint32_t>(options.maxCommands));
    // Comes after the storage and images are filled, because colorBuffer() and depthBuffer() take
    // their pointers and sizes from them.
    frame_.setTargets(colorBuffer(), depthBuffer(), options.bandRows, &pool_);
}

// The order matters: unbind() may drop a texture's last reference, for example after the
// application released it and cleared its stage, and render() still reads those texels.
// DrawPrimitive lists a texture once however many draws use it, so one unbind() here matches its
// one bind().
void Device::finishDraws() {
    frame_.render();
    assert(frame_.empty() &&
           "the textures a recorded draw reads are let go only once the frame is drawn");
    for (Texture* texture : pendingTextures_) texture->unbind();
    pendingTextures_.clear();
}

Device::~Device() {
    finishDraws();
    // Each slot is emptied before its unbind(), which may free the object, so no slot is left
    // pointing at freed memory. A texture set on two stages is unbound twice, once for each slot.
    for (Texture*& texture : textures_)
        if (texture) std::exchange(texture, nullptr)->unbind();
    if (stream_) std::exchange(stream_, nullptr)->unbind();
}

HRESULT Device::GetDirect3D(IDirect3D8** ppD3D8) {
    if (!ppD3D8) return fail(Err::NullPointer);
    // This reference belongs to the caller, apart from the one the device holds on its owner.
    d3d_->AddRef();
    *ppD3D8 = d3d_;
    return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS8* pCaps) {
    if (!pCaps) return fail(Err::NullPointer);
    *pCaps = deviceCaps();
    return D3D_OK;
}

HRESULT Device::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                              D3DPOOL Pool, IDirect3DTexture8** ppTexture) {
    const HRESULT hr =
        Texture::create(this, *this, Width, Height, Levels, Usage, Format, Pool, ppTexture);
    // The hook makes a later lock of the texture call finishDraws() first, so recorded draws read
    // the texels from before the lock.
    if (SUCCEEDED(hr)) static_cast<Texture*>(*ppTexture)->setPendingDraws(this);
    return hr;
}

HRESULT Device::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                   IDirect3DVertexBuffer8** ppVertexBuffer) {
    // Needs no such hook: DrawPrimitive fetches the vertices as it records, so no pending draw
    // reads the buffer.
    return VertexBuffer::create(this, *this, Length, Usage, FVF, Pool, ppVertexBuffer);
}

HRESULT Device::GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type,
                              IDirect3DSurface8** ppBackBuffer) {
    if (!ppBackBuffer) return fail(Err::NullPointer);
    *ppBackBuffer = nullptr;
    if (BackBuffer != 0 || Type != D3DBACKBUFFER_TYPE_MONO) return fail(Err::BadBackBuffer);
    D3DSURFACE_DESC desc{};
    desc.Format = params_.BackBufferFormat;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = D3DUSAGE_RENDERTARGET;
    desc.Pool = D3DPOOL_DEFAULT;
    // Pitch is in bytes: a 640 x 480 buffer gives 2560 * 480 = 1228800 in X8R8G8B8 and 1280 * 480
    // = 614400 in a 16-bit format.
    desc.Size = color_.pitch * color_.height;
    desc.MultiSampleType = D3DMULTISAMPLE_NONE;
    desc.Width = color_.width;
    desc.Height = color_.height;
    // The surface works on color_ itself, not a copy, so its locks set the flag that
    // targetsLocked() reads.
    return Surface::get(colorSurface_, static_cast<IDirect3DDevice8*>(this), this, &color_, desc,
                        *this, ppBackBuffer);
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface8** ppZStencilSurface) {
    if (!ppZStencilSurface) return fail(Err::NullPointer);
    *ppZStencilSurface = nullptr;
    // An empty depthBits_ is the mark of a device without a depth buffer; Clear and depthBuffer()
    // test it too.
    if (depthBits_.empty()) return fail(Err::NoDepthStencilSurface);
    D3DSURFACE_DESC desc{};
    desc.Format = D3DFMT_D16;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = D3DUSAGE_DEPTHSTENCIL;
    desc.Pool = D3DPOOL_DEFAULT;
    desc.Size = depth_.pitch * depth_.height;
    desc.MultiSampleType = D3DMULTISAMPLE_NONE;
    desc.Width = depth_.width;
    desc.Height = depth_.height;
    return Surface::get(depthSurface_, static_cast<IDirect3DDevice8*>(this), this, &depth_, desc,
                        *this, ppZStencilSurface);
}

// The row step here counts pixels, whereas color_.pitch counts bytes: 640 against 2560 for a
// 640-wide X8R8G8B8 buffer. One of the two pixel pointers is null, according to the format.
raster::ColorBuffer Device::colorBuffer() {
    const bool sixteen = raster::is16Bit(params_.BackBufferFormat);
    return {sixteen ? nullptr : colorBits_.data(),
            static_cast<int>(color_.width),
            static_cast<int>(color_.height),
            static_cast<int>(color_.width),
            sixteen ? colorBits16_.data() : nullptr,
            sixteen ? params_.BackBufferFormat : D3DFMT_X8R8G8B8};
}

raster::DepthBuffer Device::depthBuffer() {
    if (depthBits_.empty()) return {};
    return {depthBits_.data(), static_cast<int>(depth_.width), static_cast<int>(depth_.height),
            static_cast<int>(depth_.width)};
}

}  // namespace d3d8
