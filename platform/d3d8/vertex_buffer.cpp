// vertex_buffer.cpp: creating, locking and describing vertex buffers.
// Needs: nothing beyond its header and the vertex format sizes.
// How: every argument is checked before the bytes are allocated; a lock hands out a pointer
// into them and counts itself.
#include "platform/d3d8/vertex_buffer.h"

#include <new>

#include "platform/d3d8/vertex_format.h"

namespace d3d8 {
namespace {

constexpr UINT kMaxLength = 256u << 20;
constexpr DWORD kUsages =
    D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC | D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_DONOTCLIP;
constexpr DWORD kLockFlags = D3DLOCK_READONLY | D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE |
                             D3DLOCK_NOSYSLOCK | D3DLOCK_NO_DIRTY_UPDATE;

}  // namespace

HRESULT VertexBuffer::create(IDirect3DDevice8* device, Object& reporter, UINT length, DWORD usage,
                             DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer8** out) {
    if (!out) return reporter.fail(Err::NullPointer);
    *out = nullptr;
    if (length == 0) return reporter.fail(Err::ZeroLength);
    // FVF 0 skips the size test, so an undeclared format may have any non-zero length. Otherwise
    // one whole vertex must fit: D3DFVF_XYZ with D3DFVF_DIFFUSE is 12 + 4 = 16 bytes, so a length
    // of 15 is refused and 16 accepted. The length need not be a multiple of the vertex size.
    if (fvf != 0) {
        const UINT vertex = fvfSize(fvf);
        if (vertex == 0) return reporter.fail(Err::BadFvf);
        if (length < vertex) return reporter.fail(Err::LengthBelowOneVertex);
    }
    if (usage & ~kUsages) return reporter.fail(Err::BadVertexBufferUsage);
    if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM)
        return reporter.fail(Err::BadPool);
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED)
        return reporter.fail(Err::DynamicManaged);
    if (length > kMaxLength) return reporter.fail(Err::VertexBufferTooLarge);
    VertexBuffer* buffer = nullptr;
    // The constructor's byte vector allocates as well as new itself, and std::bad_alloc from
    // either ends here. Nothing leaks, and *out is still null.
    try {
        buffer = new VertexBuffer(device, length, usage, fvf, pool);
    } catch (const std::bad_alloc&) {
        return reporter.fail(Err::OutOfMemory);
    }
    *out = buffer;
    return D3D_OK;
}

VertexBuffer::VertexBuffer(IDirect3DDevice8* device, UINT length, DWORD usage, DWORD fvf,
                           D3DPOOL pool)
    : ComObject(device), device_(device), usage_(usage), fvf_(fvf), pool_(pool), data_(length, 0) {}

HRESULT VertexBuffer::GetDevice(IDirect3DDevice8** ppDevice) {
    if (!ppDevice) return fail(Err::NullPointer);
    // The caller gets its own reference and has to release it.
    device_->AddRef();
    *ppDevice = device_;
    return D3D_OK;
}

// The flags are only validated: D3DLOCK_DISCARD clears nothing and D3DLOCK_READONLY does not stop
// writes. The pointer leads straight into data_, which is never resized, so it stays valid for the
// buffer's lifetime.
HRESULT VertexBuffer::Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) {
    if (!ppbData) return fail(Err::NullPointer);
    *ppbData = nullptr;
    if (Flags & ~kLockFlags) return fail(Err::BadLockFlags);
    if ((Flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE)) && !(usage_ & D3DUSAGE_DYNAMIC))
        return fail(Err::DiscardNeedsDynamic);
    const uint64_t size = data_.size();
    if (OffsetToLock >= size) return fail(Err::LockOutsideBuffer);
    // Widening one operand makes the sum 64-bit. Offset 16 with size 0xFFFFFFF0 gives 0x100000000
    // and is refused, where a 32-bit sum would wrap to 0 and pass. Size 0 passes for an offset
    // inside the buffer.
    if (uint64_t{OffsetToLock} + SizeToLock > size) return fail(Err::LockOutsideBuffer);
    ++locks_;
    *ppbData = data_.data() + OffsetToLock;
    return D3D_OK;
}

HRESULT VertexBuffer::Unlock() {
    // Only the count is kept, so nested locks may be undone in any order. The test also keeps the
    // unsigned count from wrapping below 0.
    if (locks_ == 0) return fail(Err::UnlockWithoutLock);
    --locks_;
    return D3D_OK;
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* pDesc) {
    if (!pDesc) return fail(Err::NullPointer);
    pDesc->Format = D3DFMT_VERTEXDATA;
    pDesc->Type = D3DRTYPE_VERTEXBUFFER;
    pDesc->Usage = usage_;
    pDesc->Pool = pool_;
    // The cast loses nothing, because the vector was sized from a UINT.
    pDesc->Size = static_cast<UINT>(data_.size());
    pDesc->FVF = fvf_;
    return D3D_OK;
}

}  // namespace d3d8
