// fake_device.h: an IDirect3DDevice8 that only makes textures, for testing the texture loader
// without the software device.
// Needs: d3d8.h.
//   [X] CreateTexture records its arguments and makes a texture with the whole level chain
//       (Levels 0: down to 1 x 1; more levels than the chain has: D3DERR_INVALIDCALL)
//   [X] only the formats in `acceptedFormats` (A8R8G8B8 and X8R8G8B8 unless a test adds more:
//       a device that makes only 32-bit textures) and sizes up to `maxDimension`;
//       `createResult` makes every CreateTexture fail
//   [X] GetDeviceCaps reports `maxDimension` as MaxTextureWidth and MaxTextureHeight (and
//       nothing else), or fails with E_NOTIMPL when `reportsCaps` is false
//   [X] each level's rows lie kPitchPadding bytes further apart than the texels need; texel
//       bytes start as kUnwritten and padding as kPadding, so unwritten texels and writes
//       past a row's end both show; a level's memory is allocated when first locked
//   [X] LockRect/UnlockRect check the level and the lock state; `failLockAt` makes one level's
//       lock fail; the device counts live textures, so a leak or a double release shows
//   [X] every other method: E_NOTIMPL
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <set>
#include <vector>

#include <d3d8.h>

namespace fake {

inline constexpr uint32_t kPitchPadding = 12;
inline constexpr uint8_t kUnwritten = 0xEE;
inline constexpr uint8_t kPadding = 0xCD;

inline uint32_t texelBytes(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8: return 4;
        case D3DFMT_R8G8B8: return 3;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4:
        case D3DFMT_A8R3G3B2:
        case D3DFMT_A8L8: return 2;
        case D3DFMT_R3G3B2:
        case D3DFMT_A8:
        case D3DFMT_L8:
        case D3DFMT_A4L4: return 1;
        default: return 0;
    }
}

struct CreateCall {
    UINT width, height, levels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
    bool operator==(const CreateCall&) const = default;
};

class Device;

class Texture final : public IDirect3DTexture8 {
public:
    struct Level {
        UINT width, height;
        INT pitch;
        std::vector<uint8_t> bytes = {};
        bool locked = false;
    };

    Texture(Device* device, const CreateCall& call);
    ~Texture();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDirect3DResource8 ||
            riid == IID_IDirect3DBaseTexture8 || riid == IID_IDirect3DTexture8) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    // IDirect3DResource8
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8**) override { return E_NOTIMPL; }
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_TEXTURE; }
    // IDirect3DBaseTexture8
    DWORD STDMETHODCALLTYPE GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
    // IDirect3DTexture8
    HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override {
        if (level >= levels_.size() || !desc) return D3DERR_INVALIDCALL;
        const Level& l = levels_[level];
        *desc = {call_.format,
                 D3DRTYPE_SURFACE,
                 call_.usage,
                 call_.pool,
                 static_cast<UINT>(l.bytes.size()),
                 D3DMULTISAMPLE_NONE,
                 l.width,
                 l.height};
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT, IDirect3DSurface8**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                                       DWORD) override;
    HRESULT STDMETHODCALLTYPE UnlockRect(UINT level) override {
        if (level >= levels_.size() || !levels_[level].locked) return D3DERR_INVALIDCALL;
        levels_[level].locked = false;
        return D3D_OK;
    }

    const CreateCall& call() const { return call_; }
    const Level& level(UINT i) const { return levels_.at(i); }
    ULONG references() const { return references_; }

    // The 32-bit texel at (x, y) of a 32-bit level.
    uint32_t texel(UINT levelIndex, UINT x, UINT y) const {
        const Level& l = levels_.at(levelIndex);
        const uint8_t* p = l.bytes.data() + size_t{y} * l.pitch + size_t{x} * 4;
        return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    }
    // The bytes of texel (x, y) in any format, least significant first.
    std::vector<uint8_t> texelBytesAt(UINT levelIndex, UINT x, UINT y) const {
        const Level& l = levels_.at(levelIndex);
        const uint32_t size = texelBytes(call_.format);
        const uint8_t* p = l.bytes.data() + size_t{y} * l.pitch + size_t{x} * size;
        return {p, p + size};
    }
    // Whether every padding byte after every row of every level is untouched.
    bool paddingIntact() const {
        for (const Level& l : levels_)
            for (UINT y = 0; y < l.height && !l.bytes.empty(); ++y)
                for (UINT i = l.width * texelBytes(call_.format); i < UINT(l.pitch); ++i)
                    if (l.bytes[size_t{y} * l.pitch + i] != kPadding) return false;
        return true;
    }
    // Whether every texel of every level was written (none still kUnwritten in all its bytes).
    bool everyTexelWritten() const {
        const uint32_t size = texelBytes(call_.format);
        for (const Level& l : levels_) {
            if (l.bytes.empty()) return false;  // never locked
            for (UINT y = 0; y < l.height; ++y)
                for (UINT x = 0; x < l.width; ++x) {
                    const uint8_t* p = l.bytes.data() + size_t{y} * l.pitch + size_t{x} * size;
                    if (std::all_of(p, p + size, [](uint8_t b) { return b == kUnwritten; }))
                        return false;
                }
        }
        return true;
    }

private:
    Device* device_;
    CreateCall call_;
    std::vector<Level> levels_;
    ULONG references_ = 1;
};

class Device final : public IDirect3DDevice8 {
public:
    // Switches.
    std::set<D3DFORMAT> acceptedFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8};
    UINT maxDimension = 4096;
    bool reportsCaps = true;
    HRESULT createResult = D3D_OK;  // a failure here makes every CreateTexture fail with it
    int failLockAt = -1;            // the level whose LockRect fails
    HRESULT lockFailure = D3DERR_INVALIDCALL;
    INT pitchOverride = 0;  // when not 0, LockRect reports this pitch (to test refusal)

    // Records.
    std::vector<CreateCall> createCalls;
    int liveTextures = 0;
    Texture* lastTexture = nullptr;

    // IUnknown: the device lives on the test's stack; counting only.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; }

    HRESULT STDMETHODCALLTYPE CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DTexture8** out) override {
        createCalls.push_back({width, height, levels, usage, format, pool});
        if (!out) return D3DERR_INVALIDCALL;
        *out = nullptr;
        if (FAILED(createResult)) return createResult;
        if (width == 0 || height == 0 || width > maxDimension || height > maxDimension)
            return D3DERR_INVALIDCALL;
        if (!acceptedFormats.count(format)) return D3DERR_INVALIDCALL;
        const UINT chain = static_cast<UINT>(std::bit_width(std::max(width, height)));
        if (levels > chain) return D3DERR_INVALIDCALL;
        lastTexture =
            new Texture(this, {width, height, levels ? levels : chain, usage, format, pool});
        *out = lastTexture;
        return D3D_OK;
    }

    HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D8**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS8* caps) override {
        if (!reportsCaps || !caps) return E_NOTIMPL;
        *caps = {};
        caps->MaxTextureWidth = maxDimension;
        caps->MaxTextureHeight = maxDimension;
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE Present(const RECT*, const RECT*, HWND, const RGNDATA*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT, D3DBACKBUFFER_TYPE,
                                            IDirect3DSurface8**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL,
                                                 IDirect3DVertexBuffer8**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface8**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE BeginScene() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EndScene() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT8*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT8*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE, DWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE, DWORD*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetTexture(DWORD, IDirect3DBaseTexture8**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD, IDirect3DBaseTexture8*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE,
                                                   DWORD*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE,
                                                   DWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetVertexShader(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVertexShader(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetStreamSource(UINT, IDirect3DVertexBuffer8*, UINT) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetStreamSource(UINT, IDirect3DVertexBuffer8**, UINT*) override {
        return E_NOTIMPL;
    }

private:
    ULONG references_ = 1;
};

inline Texture::Texture(Device* device, const CreateCall& call) : device_(device), call_(call) {
    ++device_->liveTextures;
    for (UINT i = 0; i < call.levels; ++i) {
        const UINT w = std::max(1u, call.width >> i), h = std::max(1u, call.height >> i);
        levels_.push_back({w, h, static_cast<INT>(w * texelBytes(call.format) + kPitchPadding)});
    }
}

inline Texture::~Texture() {
    --device_->liveTextures;
    if (device_->lastTexture == this) device_->lastTexture = nullptr;
}

inline HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
    if (level >= levels_.size() || !locked || rect || levels_[level].locked)
        return D3DERR_INVALIDCALL;
    if (static_cast<int>(level) == device_->failLockAt) return device_->lockFailure;
    Level& l = levels_[level];
    if (l.bytes.empty()) {  // allocated on first use, so huge textures cost nothing until locked
        const UINT row = l.width * texelBytes(call_.format);
        l.bytes.assign(size_t(l.pitch) * l.height, kPadding);
        for (UINT y = 0; y < l.height; ++y)
            std::fill_n(l.bytes.begin() + size_t{y} * l.pitch, row, kUnwritten);
    }
    l.locked = true;
    locked->Pitch = device_->pitchOverride ? device_->pitchOverride : levels_[level].pitch;
    locked->pBits = levels_[level].bytes.data();
    return D3D_OK;
}

}  // namespace fake
