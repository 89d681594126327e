// scene.cpp: the reference scene parser.
#include "tests/platform/d3d8/conformance/scene.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace conformance {
namespace {

using Tokens = std::vector<std::string>;

// Cuts the line at the first '#', wherever it stands, then splits on white space: "size 64 64 #
// small" gives three tokens. A trailing carriage return is white space too, so Windows line ends
// do no harm.
Tokens split(const std::string& line) {
    Tokens tokens;
    std::istringstream in(line.substr(0, line.find('#')));
    for (std::string t; in >> t;) tokens.push_back(t);
    return tokens;
}

// A 32-bit float as strtof reads it, the whole token.
bool toFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(s.c_str(), &end);
    // `end` must reach the end of the token, so "1.5x" is refused. ERANGE refuses values a float
    // cannot hold, such as 1e50. `out` is written only when the whole token is good.
    if (end != s.c_str() + s.size() || errno == ERANGE) return false;
    out = v;
    return true;
}

// An unsigned 32-bit integer, decimal or 0x hex, the whole token.
bool toUint(const std::string& s, uint32_t& out) {
    // "0x" alone is too short to count as hex; it is then read as decimal, stops at the 'x' and is
    // refused.
    const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    const std::string digits = hex ? s.substr(2) : s;
    // strtoull itself accepts a sign and negates the value as unsigned, so signs are refused
    // before the call.
    if (digits.empty() || digits[0] == '-' || digits[0] == '+' || digits[0] == ' ') return false;
    char* end = nullptr;
    errno = 0;
    // The base is given and not detected, so a leading zero does not mean octal: "010" is 10,
    // while "0x10" is 16.
    const unsigned long long v = std::strtoull(digits.c_str(), &end, hex ? 16 : 10);
    // Read in 64 bits so that too large a value is seen and not truncated: 4294967296 is refused,
    // where a plain cast would make it 0.
    if (end != digits.c_str() + digits.size() || errno == ERANGE || v > 0xFFFFFFFFull) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

// A signed 32-bit integer, decimal, the whole token.
bool toInt(const std::string& s, int32_t& out) {
    if (s.empty() || s[0] == ' ' || s[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    // The same whole-token and range checks as toUint, with a minus allowed: "-5" passes and
    // 2147483648 does not.
    if (end != s.c_str() + s.size() || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

struct PrimitiveType {
    const char* name;
    D3DPRIMITIVETYPE type;
};
constexpr PrimitiveType kPrimitiveTypes[] = {
    {"POINTLIST", D3DPT_POINTLIST},         {"LINELIST", D3DPT_LINELIST},
    {"LINESTRIP", D3DPT_LINESTRIP},         {"TRIANGLELIST", D3DPT_TRIANGLELIST},
    {"TRIANGLESTRIP", D3DPT_TRIANGLESTRIP}, {"TRIANGLEFAN", D3DPT_TRIANGLEFAN},
};

// Lists take fresh vertices per primitive, strips and fans share them. Two triangles need 6
// vertices as a list but 4 as a strip or fan, which are the default case. The 64-bit type keeps
// the products from wrapping.
uint64_t verticesFor(D3DPRIMITIVETYPE type, uint64_t count) {
    switch (type) {
        case D3DPT_POINTLIST: return count;
        case D3DPT_LINELIST: return 2 * count;
        case D3DPT_LINESTRIP: return count + 1;
        case D3DPT_TRIANGLELIST: return 3 * count;
        default: return count + 2;
    }
}

// More vertices than any reference scene needs; keeps the counts far from overflow.
constexpr uint32_t kMaxPrimitiveCount = 1u << 20;

// Reads the text in one pass. Primitives are stored as their lines appear, while vertex lines are
// kept as tokens, because the fvf line that gives their layout may come later. finish() then
// checks what is required and turns the tokens into vertices. An object is good for one run, as
// its records are not reset.
class Parser {
public:
    Parser(Scene& scene, std::string& error) : s_(scene), error_(error) {}

    bool run(const std::string& text) {
        std::istringstream in(text);
        std::string line;
        // Blank and comment lines are counted as well, so the number in a message matches the line
        // in the file.
        for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
            line_ = lineNumber;
            const Tokens t = split(line);
            if (!t.empty() && !parseLine(t)) return false;
        }
        // Zero makes fail() leave out the line number, which suits complaints about the scene as a
        // whole, such as a missing line.
        line_ = 0;
        return finish();
    }

private:
    // Returns false in all cases, so callers can write `return fail(...)` or chain it after ||.
    bool fail(const std::string& what) {
        error_ = line_ > 0 ? "line " + std::to_string(line_) + ": " + what : what;
        return false;
    }
    // `n` includes the keyword: 'size' is checked with 3, and "size 64" reports that it takes 2
    // values, found 1. The parse steps after it may then index the tokens freely.
    bool count(const Tokens& t, size_t n) {
        if (t.size() == n) return true;
        return fail("'" + t[0] + "' takes " + std::to_string(n - 1) + " values, found " +
                    std::to_string(t.size() - 1));
    }
    // The key is recorded on first sight, before its values are checked; finish() uses the same
    // set to find the required lines that are missing.
    bool once(const std::string& key) {
        if (seen_.insert(key).second) return true;
        return fail("'" + key + "' given twice");
    }
    bool number(const std::string& token, float& out) {
        return toFloat(token, out) || fail("'" + token + "' is not a number");
    }
    bool integer(const std::string& token, uint32_t& out) {
        return toUint(token, out) || fail("'" + token + "' is not an unsigned 32-bit integer");
    }
    bool signedInteger(const std::string& token, int32_t& out) {
        return toInt(token, out) || fail("'" + token + "' is not a 32-bit integer");
    }
    // Goes through 32 bits first, so 256 is reported as too large and not wrapped to 0.
    bool byte(const std::string& token, uint8_t& out) {
        uint32_t v = 0;
        if (!integer(token, v)) return false;
        if (v > 255) return fail("colour component " + token + " is above 255");
        out = static_cast<uint8_t>(v);
        return true;
    }

    bool parseLine(const Tokens& t) {
        const std::string& key = t[0];
        // Tested before closePrimitive, since a vertex line is the one kind that continues the
        // open primitive. Other kinds end it, even an rs line; blank and comment lines do not get
        // this far.
        if (key == "v") return vertex(t);
        if (!closePrimitive()) return false;
        if (key == "size") return once(key) && count(t, 3) && size(t);
        // Has no count() here because it takes four or five values; clear() checks the number
        // itself.
        if (key == "clear") return once(key) && clear(t);
        if (key == "eye")
            return once(key) && count(t, 4) && number(t[1], s_.eye[0]) && number(t[2], s_.eye[1]) &&
                   number(t[3], s_.eye[2]);
        if (key == "proj")
            return once(key) && count(t, 5) && number(t[1], s_.zNear) && number(t[2], s_.zFar) &&
                   number(t[3], s_.aspect) && number(t[4], s_.fovY);
        if (key == "texture") return once(key) && count(t, 2) && texture(t[1]);
        if (key == "fvf") return once(key) && count(t, 2) && fvf(t[1]);
        if (key == "mode") return once(key) && count(t, 2) && mode(t[1]);
        if (key == "viewport") return once(key) && count(t, 7) && viewport(t);
        // May be repeated, so once() is not asked; renderScene replays the lines in file order.
        if (key == "clearrect") return clearRect(t);
        if (key == "stage") return once(key) && count(t, 7) && stage(t);
        if (key == "tss") return count(t, 3) && state(t, tssSeen_, s_.stageStates, "tss");
        if (key == "rs") return count(t, 3) && state(t, rsSeen_, s_.renderStates, "rs");
        if (key == "prim") return count(t, 2) && prim(t[1]);
        if (key == "draw") return count(t, 4) && draw(t);
        return fail("unknown line kind '" + key + "'");
    }

    bool size(const Tokens& t) {
        uint32_t w = 0, h = 0;
        if (!integer(t[1], w) || !integer(t[2], h)) return false;
        // Keeps zero out and both sides small enough for the casts to int below.
        if (w < 1 || h < 1 || w > 16384 || h > 16384)
            return fail("size must be 1..16384 on each side");
        s_.width = static_cast<int>(w);
        s_.height = static_cast<int>(h);
        return true;
    }

    bool clear(const Tokens& t) {
        if (t.size() != 5 && t.size() != 6) return fail("'clear' takes R G B z|noz [DEPTH]");
        if (!byte(t[1], s_.clearRed) || !byte(t[2], s_.clearGreen) || !byte(t[3], s_.clearBlue))
            return false;
        if (t[4] == "noz") {
            if (t.size() != 5) return fail("'clear ... noz' takes no depth");
            s_.clearDepth = false;
            return true;
        }
        if (t[4] != "z")
            return fail("'clear' needs 'z' or 'noz' after the colour, found '" + t[4] + "'");
        s_.clearDepth = true;
        // Depth is 1.0, the far end, unless a sixth token gives another: "clear 0 0 0 z" uses 1.0
        // and "clear 0 0 0 z 0.5" uses 0.5.
        s_.clearZ = 1.0f;
        return t.size() == 5 || number(t[5], s_.clearZ);
    }

    bool texture(const std::string& v) {
        if (v == "NONE") {
            s_.texture = TextureKind::None;
        } else if (v.rfind("gen:", 0) == 0) {
            s_.texture = TextureKind::Generated;
            s_.textureName = v.substr(4);
            if (!isGeneratedTexture(s_.textureName))
                return fail("unknown generated texture '" + v + "'");
        } else {
            s_.texture = TextureKind::File;
            // The path is taken as it stands; a file that is missing shows up when renderScene
            // loads it.
            s_.texturePath = v;
        }
        return true;
    }

    bool fvf(const std::string& v) {
        if (!integer(v, s_.fvf)) return false;
        // The bits are position 0x002, diffuse 0x040, and one or two coordinate sets, 0x100 or
        // 0x200. So 0x142 is position, colour and one set.
        if (s_.fvf != 0x042 && s_.fvf != 0x102 && s_.fvf != 0x142 && s_.fvf != 0x242)
            return fail("fvf must be 0x042, 0x102, 0x142 or 0x242, found " + v);
        return true;
    }

    bool mode(const std::string& v) {
        uint32_t m = 0;
        if (!integer(v, m)) return false;
        if (m != 0 && m != 2) return fail("mode must be 0 or 2, found " + v);
        s_.mode = static_cast<int>(m);
        return true;
    }

    bool viewport(const Tokens& t) {
        SceneViewport& vp = s_.viewport;
        // The rectangle is not compared with the scene's size, whose line may come later;
        // renderScene checks what SetViewport answers.
        if (!integer(t[1], vp.x) || !integer(t[2], vp.y) || !integer(t[3], vp.width) ||
            !integer(t[4], vp.height) || !number(t[5], vp.minZ) || !number(t[6], vp.maxZ))
            return false;
        s_.hasViewport = true;
        return true;
    }

    // clearrect FLAGS R G B DEPTH [X1 Y1 X2 Y2]...
    bool clearRect(const Tokens& t) {
        // The short case must be tested first, because size() - 6 is unsigned and would wrap. Six
        // tokens mean no rectangle, 10 mean one, and 8 are refused.
        if (t.size() < 6 || (t.size() - 6) % 4 != 0)
            return fail("'clearrect' takes FLAGS R G B DEPTH and whole rectangles X1 Y1 X2 Y2");
        ClearRect c;
        if (!integer(t[1], c.flags)) return false;
        if (c.flags < 1 || c.flags > 3)
            return fail("clearrect flags must be 1 (target), 2 (z-buffer) or 3, found " + t[1]);
        if (!byte(t[2], c.red) || !byte(t[3], c.green) || !byte(t[4], c.blue) ||
            !number(t[5], c.depth))
            return false;
        for (size_t i = 6; i < t.size(); i += 4) {
            // Signed, unlike the viewport's fields, so a rectangle may start left of or above the
            // target.
            int32_t v[4];
            for (size_t k = 0; k < 4; ++k)
                if (!signedInteger(t[i + k], v[k])) return false;
            c.rects.push_back({v[0], v[1], v[2], v[3]});
        }
        s_.clearRects.push_back(std::move(c));
        return true;
    }

    bool stage(const Tokens& t) {
        // The order of the six values is that of kStage in renderScene; changing one side means
        // changing the other.
        for (int i = 0; i < 6; ++i)
            if (!integer(t[i + 1], s_.stage[i])) return false;
        s_.hasStage = true;
        return true;
    }

    bool state(const Tokens& t, std::set<uint32_t>& seen,
               std::vector<std::pair<uint32_t, uint32_t>>& out, const char* kind) {
        uint32_t id = 0, value = 0;
        if (!integer(t[1], id) || !integer(t[2], value)) return false;
        // Compares the parsed number, not its spelling, so 27 and 0x1B are the same state. tss and
        // rs pass separate sets, as their numbers are unrelated.
        if (!seen.insert(id).second)
            return fail(std::string(kind) + " state " + t[1] + " given twice");
        // renderScene sets both states before each draw, so an rs line for them would be
        // overwritten without effect.
        if (std::string(kind) == "rs" && (id == D3DRS_FILLMODE || id == D3DRS_CULLMODE))
            return fail("FILLMODE and CULLMODE come from the primitive flags, not from rs lines");
        out.emplace_back(id, value);
        return true;
    }

    bool prim(const std::string& flags) {
        Primitive p;
        if (!integer(flags, p.flags)) return false;
        if (p.flags & ~0x3Fu) return fail("prim flags hold unknown bits: " + flags);
        const bool quad = (p.flags & kQuad) != 0;
        // A quad is a strip of two triangles over four vertices; without the flag the line is a
        // single triangle of three.
        p.type = quad ? D3DPT_TRIANGLESTRIP : D3DPT_TRIANGLELIST;
        p.count = quad ? 2 : 1;
        p.vertexCount = quad ? 4 : 3;
        return open(p);
    }

    bool draw(const Tokens& t) {
        Primitive p;
        bool known = false;
        for (const PrimitiveType& pt : kPrimitiveTypes)
            if (t[1] == pt.name) {
                p.type = pt.type;
                known = true;
            }
        if (!known) return fail("unknown primitive type '" + t[1] + "'");
        if (!integer(t[2], p.count) || !integer(t[3], p.flags)) return false;
        // Zero is refused, so an opened primitive needs at least one vertex. At the upper limit a
        // triangle list takes 3 x 1048576 = 3145728 vertices, which fits the 32-bit field.
        if (p.count == 0 || p.count > kMaxPrimitiveCount)
            return fail("draw count must be 1.." + std::to_string(kMaxPrimitiveCount));
        if (p.flags & ~0x3Eu) return fail("draw flags hold unknown bits or the quad bit: " + t[3]);
        p.vertexCount = static_cast<uint32_t>(verticesFor(p.type, p.count));
        return open(p);
    }

    bool open(Primitive p) {
        // The primitives share one vertex buffer, so the start is the number of vertex lines read
        // so far. After a quad's four vertices the next primitive starts at 4. This works because
        // closePrimitive has already made sure the one before is complete.
        p.firstVertex = static_cast<uint32_t>(pendingVertices_.size());
        s_.primitives.push_back(p);
        openLine_ = line_;
        vertexLines_ = 0;
        return true;
    }

    // Checks that the primitive being filled got all its vertices.
    bool closePrimitive() {
        // Also true when the last primitive was closed by an earlier line, so calling it before
        // each non-vertex line is harmless.
        if (s_.primitives.empty() || openLine_ == 0) return true;
        const Primitive& p = s_.primitives.back();
        const int opened = openLine_;
        openLine_ = 0;
        if (vertexLines_ == p.vertexCount) return true;
        // Points the message at the line that opened the primitive, not at the later line that
        // revealed the shortage.
        line_ = opened;
        return fail("the primitive needs " + std::to_string(p.vertexCount) + " vertices, found " +
                    std::to_string(vertexLines_));
    }

    bool vertex(const Tokens& t) {
        if (openLine_ == 0) return fail("a vertex outside any prim or draw");
        // back() is valid here: openLine_ is not 0 only after open() has added a primitive.
        if (vertexLines_ == s_.primitives.back().vertexCount)
            return fail("more vertices than the primitive takes (" +
                        std::to_string(s_.primitives.back().vertexCount) + ")");
        ++vertexLines_;
        pendingVertices_.push_back({line_, t});  // read once the vertex format is known
        return true;
    }

    bool finish() {
        // The last primitive has no following line to close it, so the end of the text does.
        if (!closePrimitive()) return false;
        // These seven lines are required; viewport, clearrect, stage, tss and rs may be left out.
        for (const char* key : {"size", "clear", "eye", "proj", "texture", "fvf", "mode"})
            if (!seen_.count(key)) return fail(std::string("the scene has no '") + key + "' line");
        if (s_.primitives.empty()) return fail("the scene has no prim or draw line");
        const bool diffuse = hasDiffuse(s_.fvf);
        const int sets = coordinateSets(s_.fvf);
        // Three for the position, one for a colour and two per coordinate set. With 0x142 that is
        // 6 values, or 7 tokens with the leading 'v'.
        const size_t values = 3 + (diffuse ? 1 : 0) + 2 * static_cast<size_t>(sets);
        const std::string shape = std::string("x y z") + (diffuse ? " colour" : "") +
                                  (sets == 1   ? " u v"
                                   : sets == 2 ? " u0 v0 u1 v1"
                                               : "");
        for (const auto& [lineNumber, t] : pendingVertices_) {
            // Restores the number of the stored line, so errors found this late still name the
            // right place.
            line_ = lineNumber;
            if (t.size() != values + 1)
                return fail("a vertex of this scene's fvf is '" + shape + "', found " +
                            std::to_string(t.size() - 1) + " values");
            SceneVertex v;
            if (!number(t[1], v.x) || !number(t[2], v.y) || !number(t[3], v.z)) return false;
            // First token after "v x y z". A colour takes index 4 and moves u to 5; without one, u
            // is at 4.
            size_t next = 4;
            if (diffuse && !integer(t[next++], v.color)) return false;
            if (sets >= 1 && (!number(t[next], v.u) || !number(t[next + 1], v.v))) return false;
            if (sets == 2 && (!number(t[next + 2], v.u1) || !number(t[next + 3], v.v1)))
                return false;
            s_.vertices.push_back(v);
        }
        return true;
    }

    // Filled as lines are read, so after a failure it holds whatever was parsed up to then.
    Scene& s_;
    std::string& error_;
    int line_ = 0;
    int openLine_ = 0;  // line of the primitive being filled, 0 when none is open
    // Vertex lines read for the open primitive; open() sets it back to 0.
    uint32_t vertexLines_ = 0;
    std::set<std::string> seen_;
    std::set<uint32_t> tssSeen_, rsSeen_;
    std::vector<std::pair<int, Tokens>> pendingVertices_;
};

}  // namespace

// The parser's list of accepted names. A new pattern needs its name here and a branch in
// generatedTexture, or it would be drawn as levels64.
bool isGeneratedTexture(const std::string& name) {
    return name == "colors4" || name == "alpha16" || name == "levels64" ||
           rawTextureFormat(name) != D3DFMT_UNKNOWN;
}

D3DFORMAT rawTextureFormat(const std::string& name) {
    static const std::map<std::string, D3DFORMAT> kFormats = {{"r5g6b5", D3DFMT_R5G6B5},
                                                              {"x1r5g5b5", D3DFMT_X1R5G5B5},
                                                              {"a1r5g5b5", D3DFMT_A1R5G5B5},
                                                              {"a4r4g4b4", D3DFMT_A4R4G4B4},
                                                              {"a8", D3DFMT_A8},
                                                              {"l8", D3DFMT_L8},
                                                              {"a8l8", D3DFMT_A8L8},
                                                              {"dxt1", D3DFMT_DXT1},
                                                              {"dxt3", D3DFMT_DXT3},
                                                              {"dxt5", D3DFMT_DXT5}};
    const auto it = kFormats.find(name);
    // D3DFMT_UNKNOWN means the name is not a raw format; renderScene relies on that to choose
    // between a .raw file and a computed pattern. The comparison is case-sensitive.
    return it == kFormats.end() ? D3DFMT_UNKNOWN : it->second;
}

bool parseScene(const std::string& text, Scene& out, std::string& error) {
    // Both outputs are reset first, so nothing of an earlier scene or message survives into this
    // one.
    out = Scene{};
    error.clear();
    return Parser(out, error).run(text);
}

}  // namespace conformance
