// surface.h: pixel arrays with lock state (Image), and the IDirect3DSurface8 that shows one.
// Needs: nothing beyond the layer's COM objects. Implemented in surface.cpp.
//   [X] an Image is a texture level, the back buffer or the depth buffer; its owner keeps the
//       storage, and every surface and LockRect on it share its one lock
//   [X] LockRect of the whole image or a sub-rectangle inside it; Pitch in bytes (for a DXT
//       level, bytes per row of 4 x 4 blocks, and the rectangle must lie on block boundaries
//       except at the level's right and bottom edges)
//   [X] UnlockRect after a lock without D3DLOCK_READONLY tells the image's observer which
//       rectangle may have been written (a texture keeps its sampled copy up to date so)
//   [X] one lock at a time: a second LockRect fails until UnlockRect
//   [X] a lock that is granted first has the image's pending drawing finished (the device's
//       deferred frame), so the bits it hands out are the frame as drawn so far
//   [X] the back buffer is always lockable (D3DPRESENTFLAG_LOCKABLE_BACKBUFFER or not), so
//       frames can be read through the platform's own interface
//   [X] the D16 depth buffer locks only with D3DLOCK_READONLY (the platform does not lock D16
//       at all; reading it lets tests see cleared and drawn depth)
//   [X] a surface holds a reference on its container (texture or device) while held; the
//       container caches it, so asking twice gives the same surface
//   [X] lock flags: READONLY, NOSYSLOCK, NO_DIRTY_UPDATE; DISCARD only on DYNAMIC images;
//       NOOVERWRITE is for vertex buffers and refused here
//   [X] a failed lock writes Pitch 0 and pBits null
#pragma once

#include <cstdint>

#include "platform/d3d8/com_object.h"

namespace d3d8 {

struct Image;

// Told when a lock that may have written an image ends.
class ImageObserver {
public:
    // rect: the texels the lock covered, inside the image.
    virtual void written(const Image& image, const RECT& rect) = 0;

protected:
    ~ImageObserver() = default;
};

// Finishes drawing that is still pending on an image (the device's deferred frame).
class PendingDraws {
public:
    virtual void finishDraws() = 0;

protected:
    ~PendingDraws() = default;
};

struct Image {
    uint8_t* bits = nullptr;  // row y starts at bits + y * pitch; the owner keeps the storage
    UINT width = 0;
    UINT height = 0;
    UINT pitch = 0;          // bytes per row of texels, or of blocks
    UINT bytesPerPixel = 4;  // bytes per texel, or per block
    bool dynamic = false;    // D3DLOCK_DISCARD allowed
    bool readOnly = false;   // locks must say D3DLOCK_READONLY (the D16 depth buffer)
    bool locked = false;
    UINT blockSize = 1;                 // texels per side of a storage block: 4 for DXT, else 1
    RECT lockRect{};                    // what the current lock covers, in texels
    bool lockWrites = false;            // the current lock was taken without D3DLOCK_READONLY
    ImageObserver* observer = nullptr;  // told at the end of a lock that may have written
    PendingDraws* pending = nullptr;    // finished before a lock is granted; may be null
};

// Locks image (or the rectangle rect of it) into *out; failures are kept on reporter.
HRESULT lockImage(Object& reporter, Image& image, D3DLOCKED_RECT* out, const RECT* rect,
                  DWORD flags);
HRESULT unlockImage(Object& reporter, Image& image);

class Surface final : public ComObject<IDirect3DSurface8, IUnknown, IDirect3DSurface8> {
public:
    // The cached surface of an image, AddRef'd, or a new one stored into cache. container owns
    // image and is referenced while the surface is held; device answers GetDevice.
    static HRESULT get(Surface*& cache, IUnknown* container, IDirect3DDevice8* device, Image* image,
                       const D3DSURFACE_DESC& desc, Object& reporter, IDirect3DSurface8** out);

    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** ppDevice) override;
    HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* pDesc) override;
    HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                                       DWORD Flags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect() override;

private:
    Surface(Surface*& cache, IUnknown* container, IDirect3DDevice8* device, Image* image,
            const D3DSURFACE_DESC& desc);
    ~Surface() override;

    Surface*& cache_;  // the container's slot for this surface; cleared when it is freed
    IDirect3DDevice8* device_;
    Image* image_;
    D3DSURFACE_DESC desc_;
};

}  // namespace d3d8
