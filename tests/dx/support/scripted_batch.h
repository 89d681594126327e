// scripted_batch.h: a textured batch whose primitives a test writes directly, as if a Build had
// produced them, so Draw can be given any flags word, texture and world matrix.
// Needs: batch/dxBufferTextura.h.
//   [X] primitives: (flags, texture) pairs in primitive order; PF_QUAD decides which count
//       each adds to; the arrays are the batch's own, freed by its destructor
//   [X] setWorld puts a world matrix in the batch; buildCalls counts Build
#pragma once

#include <utility>
#include <vector>

#include "batch/dxBufferTextura.h"

namespace fakes {

class ScriptedBatch : public dxBufferTextura {
public:
    using Primitive = std::pair<DWORD, IDirect3DTexture8*>;

    explicit ScriptedBatch(const std::vector<Primitive>& primitives = {}) {
        const INT n = static_cast<INT>(primitives.size());
        flags_ = new DWORD[n]();
        textures_ = new IDirect3DTexture8*[n]();
        for (INT i = 0; i < n; ++i) {
            flags_[i] = primitives[i].first;
            textures_[i] = primitives[i].second;
            if (flags_[i] & PF_QUAD)
                ++quadCount_;
            else
                ++triangleCount_;
        }
        builtPrimitives_ = n;
    }

    void setWorld(const D3DXMATRIX& world) { world_ = world; }

    INT Build() override {
        ++buildCalls;
        return dxBufferTextura::Build();
    }
    int buildCalls = 0;
};

}  // namespace fakes
