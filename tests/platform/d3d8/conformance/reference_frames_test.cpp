// Every scene of scenes/ drawn through the software device and compared with the frame a real
// Direct3D 8 drew (ref/NAME.png) by the rule of README.md. The scenes are found when the test
// runs: a new scene file is a new test. On a mismatch the frame and a difference image are
// written to frames/ in the build folder, and the failure says which part of the rule failed.
// DEMO_CONFORMANCE_VERBOSE=1 prints the figures and writes the images of every scene; DEMO_CONFORMANCE_DIR names
// another folder of scenes/, ref/ and assets/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/d3d8/diagnostics.h"
#include "tests/platform/d3d8/conformance/compare.h"
#include "tests/platform/d3d8/conformance/runner.h"
#include "tests/platform/d3d8/conformance/scene.h"
#include "tests/support/ppm.h"

namespace conformance {
namespace {

namespace fs = std::filesystem;

// The folder with scenes/, ref/ and assets/: this source folder, or DEMO_CONFORMANCE_DIR.
fs::path dataFolder() {
    if (const char* dir = std::getenv("DEMO_CONFORMANCE_DIR"); dir && *dir) return dir;
    return CONFORMANCE_SOURCE_DIR;
}

struct SceneFile {
    std::string name;  // the file name without .txt
    fs::path path;
};

void PrintTo(const SceneFile& s, std::ostream* os) { *os << s.name; }

std::vector<SceneFile> sceneFiles() {
    std::vector<SceneFile> files;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dataFolder() / "scenes", ec))
        if (e.is_regular_file() && e.path().extension() == ".txt")
            files.push_back({e.path().stem().string(), e.path()});
    std::sort(files.begin(), files.end(),
              [](const SceneFile& a, const SceneFile& b) { return a.name < b.name; });
    return files;
}

// Test names allow letters, digits and underscores only.
std::string testName(const std::string& name) {
    std::string s = name;
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

bool readText(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

TEST(ReferenceScenes, FolderHoldsScenes) {
    EXPECT_FALSE(sceneFiles().empty()) << "no scene files in " << (dataFolder() / "scenes");
}

class Scenes : public ::testing::TestWithParam<SceneFile> {};

TEST_P(Scenes, MatchReferenceFrame) {
    const SceneFile& file = GetParam();
    std::string text, error;
    ASSERT_TRUE(readText(file.path, text)) << file.path << ": cannot be read";
    Scene scene;
    ASSERT_TRUE(parseScene(text, scene, error)) << file.path << ": malformed scene: " << error;

    Frame reference;
    const fs::path refPath = dataFolder() / "ref" / (file.name + ".png");
    ASSERT_TRUE(loadImage(refPath.string(), reference, error)) << "reference frame: " << error;
    ASSERT_EQ(reference.width, scene.width) << refPath << " is not the scene's size";
    ASSERT_EQ(reference.height, scene.height) << refPath << " is not the scene's size";

    // The runner makes and releases its own device; the layer's live-object count shows that it
    // left nothing behind (the leak check the device tests' fixture makes).
    Frame ours;
    const long liveBefore = d3d8::liveObjects();
    ASSERT_TRUE(renderScene(scene, file.path.parent_path().string(), ours, error))
        << file.name << ": " << error;
    EXPECT_EQ(d3d8::liveObjects(), liveBefore)
        << file.name << ": the scene left objects alive (a leak)";

    const Comparison c = compareFrames(ours, reference);
    const bool verbose = std::getenv("DEMO_CONFORMANCE_VERBOSE") != nullptr;
    if (verbose) std::cout << file.name << ":\n" << c.report();
    if (c.matches() && !verbose) return;
    std::error_code ec;
    const fs::path out = CONFORMANCE_OUTPUT_DIR;
    fs::create_directories(out, ec);
    const std::string framePath = (out / (file.name + ".frame.ppm")).string();
    const std::string diffPath = (out / (file.name + ".diff.ppm")).string();
    const Frame diff = diffImage(reference, c);
    const bool written = ppm::write(framePath, ours.width, ours.height, ours.pixels) &&
                         ppm::write(diffPath, diff.width, diff.height, diff.pixels);
    if (c.matches()) return;
    ADD_FAILURE()
        << file.name << " does not match its reference frame:\n"
        << c.report()
        << (written ? "frame: " + framePath +
                          "\ndifferences (red unexplained, yellow shifted, blue off by one): " +
                          diffPath
                    : "the frame could not be written to " + out.string());
}

INSTANTIATE_TEST_SUITE_P(Reference, Scenes, ::testing::ValuesIn(sceneFiles()),
                         [](const ::testing::TestParamInfo<SceneFile>& info) {
                             return testName(info.param.name);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Scenes);

}  // namespace
}  // namespace conformance
