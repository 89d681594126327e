// surface.cpp: locking images, and the IDirect3DSurface8 object.
// Needs: nothing beyond its header.
// How: an Image holds its storage and its one lock; a surface is a COM object over an Image,
// cached by its container.
#include "platform/d3d8/surface.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace d3d8 {
namespace {

// Grants and ends locks on images, and wraps an image as a COM surface. lockImage checks the
// request, finishes pending drawing and takes the whole image or passes a rectangle to lockPart;
// unlockImage ends the lock and reports the rectangle to the observer if writing was allowed. The
// lock state lives in the Image, so a surface and a texture reaching the same level see the same
// lock. Surface::get hands out the surface in the container's slot or puts a new one there, and
// the destructor empties the slot.
constexpr DWORD kSurfaceLockFlags =
    D3DLOCK_READONLY | D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK | D3DLOCK_NO_DIRTY_UPDATE;

// lockImage with a rectangle, once the lock itself is allowed.
HRESULT lockPart(Object& reporter, Image& image, D3DLOCKED_RECT* out, const RECT& rect,
                 DWORD flags) {
    // Widened so that signed LONG edges and unsigned image sizes compare by value, without a
    // negative edge turning into a huge number.
    const int64_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    // right and bottom are exclusive: right == width is allowed, while left == right is empty and
    // refused.
    if (left < 0 || top < 0 || left >= right || top >= bottom || right > int64_t{image.width} ||
        bottom > int64_t{image.height})
        return reporter.fail(Err::BadLockRect);
    const int64_t block = image.blockSize;  // DXT: the rectangle lies on block boundaries
    // On a DXT level 10 texels wide, left 8 with right 10 passes because 10 is the level's edge;
    // right 9 fails. With block size 1 all remainders are 0.
    if (left % block || top % block || (right % block && right != image.width) ||
        (bottom % block && bottom != image.height))
        return reporter.fail(Err::LockRectOffBlocks);
    // Set only after the last check, so a refused rectangle leaves the image unlocked.
    image.locked = true;
    image.lockWrites = !(flags & D3DLOCK_READONLY);
    image.lockRect = rect;
    out->Pitch = static_cast<INT>(image.pitch);
    // Edges are turned into blocks first. With 8-byte blocks and a pitch of 32, left 8 and top 4
    // give 1 * 32 + 2 * 8 = 48 bytes.
    out->pBits = image.bits + static_cast<size_t>(top / block) * image.pitch +
                 static_cast<size_t>(left / block) * image.bytesPerPixel;
    return D3D_OK;
}

}  // namespace

HRESULT lockImage(Object& reporter, Image& image, D3DLOCKED_RECT* out, const RECT* rect,
                  DWORD flags) {
    if (!out) return reporter.fail(Err::NullPointer);
    out->Pitch = 0;
    out->pBits = nullptr;
    if (flags & ~kSurfaceLockFlags) return reporter.fail(Err::BadLockFlags);
    if ((flags & D3DLOCK_DISCARD) && !image.dynamic) return reporter.fail(Err::DiscardNeedsDynamic);
    if (image.readOnly && !(flags & D3DLOCK_READONLY))
        return reporter.fail(Err::DepthLockNeedsReadOnly);
    // Tested before finishDraws, so a refused second lock does not force the drawing.
    if (image.locked) return reporter.fail(Err::AlreadyLocked);
    if (image.pending) image.pending->finishDraws();
    if (rect) return lockPart(reporter, image, out, *rect, flags);
    image.locked = true;
    image.lockWrites = !(flags & D3DLOCK_READONLY);
    image.lockRect = {0, 0, static_cast<LONG>(image.width), static_cast<LONG>(image.height)};
    out->Pitch = static_cast<INT>(image.pitch);
    out->pBits = image.bits;
    return D3D_OK;
}

HRESULT unlockImage(Object& reporter, Image& image) {
    if (!image.locked) return reporter.fail(Err::NotLocked);
    // Cleared before the observer is called, so the image already counts as unlocked there.
    image.locked = false;
    if (image.lockWrites && image.observer) image.observer->written(image, image.lockRect);
    return D3D_OK;
}

HRESULT Surface::get(Surface*& cache, IUnknown* container, IDirect3DDevice8* device, Image* image,
                     const D3DSURFACE_DESC& desc, Object& reporter, IDirect3DSurface8** out) {
    if (!out) return reporter.fail(Err::NullPointer);
    *out = nullptr;
    if (cache) {
        cache->AddRef();
    } else {
        // The constructor gets the slot itself by reference, which lets the destructor null it
        // later. If allocation fails, the slot stays null and the next call tries again.
        cache = new (std::nothrow) Surface(cache, container, device, image, desc);
        if (!cache) return reporter.fail(Err::OutOfMemory);
    }
    *out = cache;
    return D3D_OK;
}

Surface::Surface(Surface*& cache, IUnknown* container, IDirect3DDevice8* device, Image* image,
                 const D3DSURFACE_DESC& desc)
    : ComObject(container), cache_(cache), device_(device), image_(image), desc_(desc) {}

// Runs before the container is released (Object::release), so the slot is still there.
Surface::~Surface() { cache_ = nullptr; }

HRESULT Surface::GetDevice(IDirect3DDevice8** ppDevice) {
    if (!ppDevice) return fail(Err::NullPointer);
    // The caller receives its own reference and must release it.
    device_->AddRef();
    *ppDevice = device_;
    return D3D_OK;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* pDesc) {
    if (!pDesc) return fail(Err::NullPointer);
    *pDesc = desc_;
    return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
    // Failures are kept on this surface, not on its container.
    return lockImage(*this, *image_, pLockedRect, pRect, Flags);
}

HRESULT Surface::UnlockRect() { return unlockImage(*this, *image_); }

}  // namespace d3d8
