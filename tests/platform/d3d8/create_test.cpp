// Direct3DCreate8, the adapter's display mode and IDirect3D8::CreateDevice argument checking.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "tests/platform/d3d8/device_fixture.h"

namespace {

using d3d8::Err;
using d3d8test::DeviceTest;
using d3d8test::PrintTo;
using d3d8test::windowedParams;

// Carries nothing but the version number; the list of refused numbers is in the instantiation
// below.
class Direct3DCreate8Versions : public ::testing::TestWithParam<UINT> {};

TEST_P(Direct3DCreate8Versions, RefusesEveryVersionButTheSdks) {
    EXPECT_EQ(Direct3DCreate8(GetParam()), nullptr);
    // No object exists after a refused creation, so the failure is read without naming one. Tests
    // that do have a Direct3D object pass it to lastFailure.
    EXPECT_EQ(d3d8::lastFailure().id, Err::BadSdkVersion);
}

// 120 is the Direct3D 8.0 SDK number; 219/221 the neighbours; 31/32 Direct3D 9's.
INSTANTIATE_TEST_SUITE_P(OtherVersions, Direct3DCreate8Versions,
                         ::testing::Values(0u, 31u, 32u, 120u, 219u, 221u, 0xffffffffu));

// Follows the count through a whole life: creation gives the caller one reference, AddRef makes it
// 2, and two releases bring it to 0. The live object count must return to where it started, which
// shows that the last release really frees the object.
TEST(Direct3DCreate8, AcceptsSdkVersion220AndReleasesToZero) {
    // Taken as a baseline and compared relatively, so the test does not depend on the count being
    // zero when it starts.
    const long before = d3d8::liveObjects();
    IDirect3D8* d3d = Direct3DCreate8(220);
    ASSERT_NE(d3d, nullptr);
    EXPECT_EQ(d3d8::liveObjects(), before + 1);
    EXPECT_EQ(d3d->GetAdapterCount(), 1u);
    EXPECT_EQ(d3d->AddRef(), 2u);
    EXPECT_EQ(d3d->Release(), 1u);
    EXPECT_EQ(d3d->Release(), 0u);
    EXPECT_EQ(d3d8::liveObjects(), before);
}

TEST(Direct3DCreate8, QueryInterfaceAnswersForIUnknownAndIDirect3D8Only) {
    IDirect3D8* d3d = Direct3DCreate8(220);
    ASSERT_NE(d3d, nullptr);
    void* out = nullptr;
    EXPECT_EQ(d3d->QueryInterface(IID_IDirect3D8, &out), S_OK);
    EXPECT_EQ(out, static_cast<void*>(d3d));
    EXPECT_EQ(d3d->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(out, static_cast<void*>(static_cast<IUnknown*>(d3d)));
    // Puts a non-null value in the pointer first, so the null check after the refused query proves
    // that QueryInterface cleared it.
    out = &out;
    EXPECT_EQ(d3d->QueryInterface(IID_IDirect3DDevice8, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // With nowhere to put the result the call fails with E_POINTER. It must not leave a reference
    // behind either, or the releases below would each return one more.
    EXPECT_EQ(d3d->QueryInterface(IID_IDirect3D8, nullptr), E_POINTER);
    EXPECT_EQ(d3d->Release(), 2u);  // the two successful queries added references
    EXPECT_EQ(d3d->Release(), 1u);
    EXPECT_EQ(d3d->Release(), 0u);
}

// A desktop whose mode the test chooses.
class FakeDisplay final : public window::Display {
public:
    // Registers itself as the current display on construction, so it has to be created before the
    // calls that ask for the mode. The destructor passes null and does not put back an earlier
    // display, so only one of these should exist at a time.
    explicit FakeDisplay(window::DisplayMode mode) : mode_(mode) { window::setDisplay(this); }
    ~FakeDisplay() override { window::setDisplay(nullptr); }
    window::DisplayMode mode() const override { return mode_; }

private:
    window::DisplayMode mode_;
};

// Pairs a desktop's colour depth with the format the adapter must report for it.
struct ModeCase {
    int bitsPerPixel;
    D3DFORMAT format;
};

class AdapterDisplayMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(AdapterDisplayMode, ReportsTheDesktopsSizeRateAndFormat) {
    // The values are width, height, refresh rate and bits per pixel. The display is declared
    // before the Direct3D object and stays registered until the end of the test.
    FakeDisplay display({1280, 1024, 75, GetParam().bitsPerPixel});
    IDirect3D8* d3d = Direct3DCreate8(220);
    ASSERT_NE(d3d, nullptr);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1280u);
    EXPECT_EQ(mode.Height, 1024u);
    EXPECT_EQ(mode.RefreshRate, 75u);
    EXPECT_EQ(mode.Format, GetParam().format);
    d3d->Release();
}

// Depths 32 and 24 both map to X8R8G8B8, while 16 and 15 must be kept apart as R5G6B5 and
// X1R5G5B5. The 8-bit desktop is still reported, as P8, although CreateDevice refuses it further
// down.
INSTANTIATE_TEST_SUITE_P(Desktops, AdapterDisplayMode,
                         ::testing::Values(ModeCase{32, D3DFMT_X8R8G8B8},
                                           ModeCase{24, D3DFMT_X8R8G8B8},
                                           ModeCase{16, D3DFMT_R5G6B5},
                                           ModeCase{15, D3DFMT_X1R5G5B5}, ModeCase{8, D3DFMT_P8}));

// There is one adapter, so index 1 is the first that does not exist. Both calls return the same
// result code, and only the recorded failure tells them apart; it is read right after each call
// because the next failure replaces it.
TEST(AdapterDisplayModeErrors, RefusesOtherAdaptersAndANullRecord) {
    IDirect3D8* d3d = Direct3DCreate8(220);
    ASSERT_NE(d3d, nullptr);
    D3DDISPLAYMODE mode{};
    EXPECT_EQ(d3d->GetAdapterDisplayMode(1, &mode), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d8::lastFailure(d3d).id, Err::BadAdapter);
    EXPECT_EQ(d3d->GetAdapterDisplayMode(0, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d8::lastFailure(d3d).id, Err::NullPointer);
    d3d->Release();
}

// Installs no display of its own and so checks the one in force by default. It relies on every
// FakeDisplay having been unregistered when its test ended.
TEST(AdapterDisplayModeErrors, TheDefaultMemoryDisplayIsTrueColour1920x1080) {
    IDirect3D8* d3d = Direct3DCreate8(220);
    ASSERT_NE(d3d, nullptr);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1920u);
    EXPECT_EQ(mode.Height, 1080u);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    d3d->Release();
}

// ---------------------------------------------------------------------------------------------
// CreateDevice: one bad argument per row, everything else as the program passes it.
// ---------------------------------------------------------------------------------------------
struct CreateArgs {
    UINT adapter = D3DADAPTER_DEFAULT;
    D3DDEVTYPE type = D3DDEVTYPE_HAL;
    HWND focus = nullptr;  // the live window unless a row changes it
    // Rows that add a bit with |= start from this flag. PureSoftwareDevice depends on it: the pure
    // bit is refused there because it is combined with software processing.
    DWORD flags = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    D3DPRESENT_PARAMETERS params = windowedParams();
    // The parameters are held by value and cannot be null themselves, so this flag tells the test
    // to pass a null pointer in their place.
    bool nullParams = false;
};

// Window handles that exist only once the fixture is set up, passed to the rows at run time.
struct Handles {
    HWND live;
    HWND stale;  // of a window that has been destroyed
};

// A row holds a change to otherwise valid arguments and the refusal it must cause.
struct CreateCase {
    const char* name;
    // The lambdas capture nothing, so they convert to plain function pointers and the table can be
    // a static array. What they need from the running test comes in through the two parameters.
    void (*change)(CreateArgs&, const Handles&);
    HRESULT result;
    // Checked besides the result code because most rows share D3DERR_INVALIDCALL. Without it a row
    // could pass by being refused for a different reason than the one it is about.
    Err error;
};

// A handle that was never obtained from a window, unlike the stale one, which once was valid. The
// integer goes through uintptr_t so that it has the width of a pointer before the cast.
HWND madeUp() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7fff1234)); }

// A new row needs a change that is wrong on its own, or an earlier check may answer first and
// record another error. The names end up in the test names and must be unique.
const CreateCase kCreateCases[] = {
    {"Adapter1", [](CreateArgs& a, const Handles&) { a.adapter = 1; }, D3DERR_INVALIDCALL,
     Err::BadAdapter},
    {"ReferenceDevice", [](CreateArgs& a, const Handles&) { a.type = D3DDEVTYPE_REF; },
     D3DERR_NOTAVAILABLE, Err::DeviceTypeNotAvailable},
    {"SoftwareDevice", [](CreateArgs& a, const Handles&) { a.type = D3DDEVTYPE_SW; },
     D3DERR_NOTAVAILABLE, Err::DeviceTypeNotAvailable},
    {"DeviceType0", [](CreateArgs& a, const Handles&) { a.type = static_cast<D3DDEVTYPE>(0); },
     D3DERR_INVALIDCALL, Err::BadDeviceType},
    {"DeviceType4", [](CreateArgs& a, const Handles&) { a.type = static_cast<D3DDEVTYPE>(4); },
     D3DERR_INVALIDCALL, Err::BadDeviceType},
    {"NullParameters", [](CreateArgs& a, const Handles&) { a.nullParams = true; },
     D3DERR_INVALIDCALL, Err::NullPointer},
    {"NoVertexProcessingFlag", [](CreateArgs& a, const Handles&) { a.flags = 0; },
     D3DERR_INVALIDCALL, Err::BadVertexProcessing},
    {"SoftwareAndHardware",
     [](CreateArgs& a, const Handles&) {
         // Assigned, not added, so these two bits are the whole flag word. Together with
         // NoVertexProcessingFlag, the rows show that neither none of the processing flags nor a
         // pair of them is accepted.
         a.flags = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING;
     },
     D3DERR_INVALIDCALL, Err::BadVertexProcessing},
    {"SoftwareAndMixed",
     [](CreateArgs& a, const Handles&) {
         a.flags = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING;
     },
     D3DERR_INVALIDCALL, Err::BadVertexProcessing},
    {"UnknownBehaviorBit", [](CreateArgs& a, const Handles&) { a.flags |= 0x1000; },
     D3DERR_INVALIDCALL, Err::BadBehaviorFlags},
    {"Multithreaded", [](CreateArgs& a, const Handles&) { a.flags |= D3DCREATE_MULTITHREADED; },
     D3DERR_NOTAVAILABLE, Err::MultithreadedNotAvailable},
    {"PureSoftwareDevice", [](CreateArgs& a, const Handles&) { a.flags |= D3DCREATE_PUREDEVICE; },
     D3DERR_INVALIDCALL, Err::PureDeviceNeedsHardware},
    {"NullWindows", [](CreateArgs& a, const Handles&) { a.focus = nullptr; }, D3DERR_INVALIDCALL,
     Err::NoDeviceWindow},
    {"StaleFocusWindow", [](CreateArgs& a, const Handles& h) { a.focus = h.stale; },
     D3DERR_INVALIDCALL, Err::BadFocusWindow},
    {"MadeUpFocusWindow", [](CreateArgs& a, const Handles&) { a.focus = madeUp(); },
     D3DERR_INVALIDCALL, Err::BadFocusWindow},
    {"StaleDeviceWindow", [](CreateArgs& a, const Handles& h) { a.params.hDeviceWindow = h.stale; },
     D3DERR_INVALIDCALL, Err::NoDeviceWindow},
    {"NoFocusAndStaleDeviceWindow",
     [](CreateArgs& a, const Handles& h) {
         // A null focus window is allowed when the device window is live, as
         // CreateDeviceWithoutAFocusWindow shows. Here the device window is stale too, so nothing
         // is left to present to.
         a.focus = nullptr;
         a.params.hDeviceWindow = h.stale;
     },
     D3DERR_INVALIDCALL, Err::NoDeviceWindow},
    {"FullScreen", [](CreateArgs& a, const Handles&) { a.params.Windowed = FALSE; },
     D3DERR_NOTAVAILABLE, Err::FullScreenNotAvailable},
    {"BackBufferA8R8G8B8",
     [](CreateArgs& a, const Handles&) { a.params.BackBufferFormat = D3DFMT_A8R8G8B8; },
     D3DERR_INVALIDCALL, Err::BackBufferFormatMismatch},
    {"BackBufferR5G6B5",
     [](CreateArgs& a, const Handles&) { a.params.BackBufferFormat = D3DFMT_R5G6B5; },
     D3DERR_INVALIDCALL, Err::BackBufferFormatMismatch},
    {"BackBufferUnknown",
     [](CreateArgs& a, const Handles&) { a.params.BackBufferFormat = D3DFMT_UNKNOWN; },
     D3DERR_INVALIDCALL, Err::BackBufferFormatMismatch},
    {"TwoBackBuffers", [](CreateArgs& a, const Handles&) { a.params.BackBufferCount = 2; },
     D3DERR_INVALIDCALL, Err::BadBackBufferCount},
    {"Multisample2",
     [](CreateArgs& a, const Handles&) { a.params.MultiSampleType = D3DMULTISAMPLE_2_SAMPLES; },
     D3DERR_INVALIDCALL, Err::BadMultiSample},
    {"SwapEffectFlip",
     [](CreateArgs& a, const Handles&) { a.params.SwapEffect = D3DSWAPEFFECT_FLIP; },
     D3DERR_INVALIDCALL, Err::BadSwapEffect},
    {"SwapEffectCopy",
     [](CreateArgs& a, const Handles&) { a.params.SwapEffect = D3DSWAPEFFECT_COPY; },
     D3DERR_INVALIDCALL, Err::BadSwapEffect},
    {"SwapEffect0",
     [](CreateArgs& a, const Handles&) { a.params.SwapEffect = static_cast<D3DSWAPEFFECT>(0); },
     D3DERR_INVALIDCALL, Err::BadSwapEffect},
    {"DepthD24S8",
     [](CreateArgs& a, const Handles&) { a.params.AutoDepthStencilFormat = D3DFMT_D24S8; },
     D3DERR_INVALIDCALL, Err::BadDepthFormat},
    {"DepthD16Lockable",
     [](CreateArgs& a, const Handles&) { a.params.AutoDepthStencilFormat = D3DFMT_D16_LOCKABLE; },
     D3DERR_INVALIDCALL, Err::BadDepthFormat},
    {"DepthColourFormat",
     [](CreateArgs& a, const Handles&) { a.params.AutoDepthStencilFormat = D3DFMT_X8R8G8B8; },
     D3DERR_INVALIDCALL, Err::BadDepthFormat},
    {"UnknownPresentFlag", [](CreateArgs& a, const Handles&) { a.params.Flags = 0x2; },
     D3DERR_INVALIDCALL, Err::BadPresentFlags},
    {"WindowedRefreshRate",
     [](CreateArgs& a, const Handles&) { a.params.FullScreen_RefreshRateInHz = 60; },
     D3DERR_INVALIDCALL, Err::BadWindowedRefreshRate},
    {"WindowedInterval",
     [](CreateArgs& a, const Handles&) {
         // The parameters stay windowed, and it is that combination with an explicit interval that
         // is refused.
         a.params.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
     },
     D3DERR_INVALIDCALL, Err::BadWindowedInterval},
    {"BackBufferTooWide", [](CreateArgs& a, const Handles&) { a.params.BackBufferWidth = 16385; },
     D3DERR_INVALIDCALL, Err::BackBufferTooLarge},
    {"BackBufferTooHigh",
     [](CreateArgs& a, const Handles&) { a.params.BackBufferHeight = 0xffffffffu; },
     D3DERR_INVALIDCALL, Err::BackBufferTooLarge},
};

// Gives each row a fresh Direct3D object, one live window and the handle of a dead one.
class CreateDeviceRefuses : public ::testing::TestWithParam<CreateCase> {
protected:
    void SetUp() override {
        auto gone = std::make_unique<window::MemoryWindow>(10, 10);
        // The handle must be copied before reset destroys the window. The member window_ already
        // exists at this point, so the stale and the live handle belong to two windows that were
        // alive together and cannot be equal.
        handles_.stale = gone->handle();
        gone.reset();
        handles_.live = window_.handle();
        d3d_ = Direct3DCreate8(220);
        ASSERT_NE(d3d_, nullptr);
    }
    void TearDown() override {
        // TearDown also runs when the assertion in SetUp failed, and then there is no object to
        // release.
        if (d3d_) {
            // Reaching zero shows that the refused CreateDevice kept no reference to the Direct3D
            // object.
            EXPECT_EQ(d3d_->Release(), 0u);
        }
    }

    window::MemoryWindow window_{32, 24};
    Handles handles_{};
    IDirect3D8* d3d_ = nullptr;
};

// Besides the result and the reason, a refusal must have no side effects: a null device, no new
// live object and unchanged parameters.
TEST_P(CreateDeviceRefuses, WithTheDocumentedResultAndNoDevice) {
    CreateArgs args;
    // Set before the row's change is applied, so that rows such as NullWindows and
    // StaleFocusWindow can overwrite it.
    args.focus = handles_.live;
    GetParam().change(args, handles_);
    // Copied after the row's change, so the comparison at the end sees only what CreateDevice
    // itself altered.
    const D3DPRESENT_PARAMETERS before = args.params;
    IDirect3DDevice8* device = reinterpret_cast<IDirect3DDevice8*>(&args);  // must become null
    const long live = d3d8::liveObjects();
    EXPECT_EQ(d3d_->CreateDevice(args.adapter, args.type, args.focus, args.flags,
                                 args.nullParams ? nullptr : &args.params, &device),
              GetParam().result);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(d3d8::lastFailure(d3d_).id, GetParam().error);
    // Catches a device, or a part of one, that was built before the refusal and not freed.
    EXPECT_EQ(d3d8::liveObjects(), live);
    // A successful call writes the final size and buffer count into this structure. A refused one
    // must not leave some of those values behind, or a retry with the same structure would start
    // from different settings.
    EXPECT_EQ(std::memcmp(&before, &args.params, sizeof before), 0)
        << "parameters changed by a refusal";
}

INSTANTIATE_TEST_SUITE_P(BadArguments, CreateDeviceRefuses, ::testing::ValuesIn(kCreateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The fixture's device is made as the program makes it; these tests refuse a second one.
using CreateDeviceChecks = DeviceTest;

// The arguments are otherwise the fixture's defaults, so the missing place for the result is the
// only thing wrong.
TEST_F(CreateDeviceChecks, RefusesANullOutPointer) {
    EXPECT_EQ(createDevice({}, &window, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d8::lastFailure(d3d).id, Err::NullPointer);
}

class CreateDeviceOnAnEmptyClientArea : public DeviceTest {
protected:
    // Both client dimensions are zero and no back buffer size is given. The fixture is told to
    // expect the refusal, which leaves the test with a Direct3D object but no device.
    CreateDeviceOnAnEmptyClientArea()
        : DeviceTest({.windowWidth = 0, .windowHeight = 0, .expected = D3DERR_INVALIDCALL}) {}
};

TEST_F(CreateDeviceOnAnEmptyClientArea, IsRefusedWhenNoSizeIsGiven) {
    // Has to be read before the second CreateDevice, so that it still describes the fixture's own
    // attempt.
    EXPECT_EQ(d3d8::lastFailure(d3d).id, Err::EmptyClientArea);
    // An explicit size needs no client area.
    IDirect3DDevice8* sized = nullptr;
    ASSERT_EQ(createDevice({.backBufferWidth = 8, .backBufferHeight = 4}, &window, &sized), D3D_OK);
    // This device was made by the test, not by the fixture, so it has to be released here.
    EXPECT_EQ(sized->Release(), 0u);
}

// 16 and 15-bit desktops get a device in their format (sixteen_bit_test.cpp); this refused
// them until 16-bit back buffers were drawn. An 8-bit palette desktop is still refused.
struct OnPaletteDesktop {
    // The last value is the colour depth: 8 bits, which the adapter reports as P8.
    FakeDisplay display{{1024, 768, 60, 8}};
};

// Bases are built in the order listed, so the palette display is registered before DeviceTest and
// unregistered only after it is gone. Swapping the two would let the fixture start on another
// desktop.
class CreateDeviceOnAPaletteDesktop : protected OnPaletteDesktop, public DeviceTest {
protected:
    CreateDeviceOnAPaletteDesktop()
        : DeviceTest(
              {.windowWidth = 32,
               .windowHeight = 24,
               .backBufferFormat = D3DFMT_P8,  // the display's format, as the platform requires
               .expected = D3DERR_NOTAVAILABLE}) {}
};

TEST_F(CreateDeviceOnAPaletteDesktop, RefusesWindowedDevices) {
    // The back buffer format matches the display, so the mismatch check has nothing to object to
    // and the refusal can be pinned on the desktop itself.
    EXPECT_EQ(d3d8::lastFailure(d3d).id, Err::DesktopNotTrueColour);
}

// ---------------------------------------------------------------------------------------------
// CreateDevice that succeeds: the fixture makes the device with the row's settings, and
// `params` holds what CreateDevice wrote back.
// ---------------------------------------------------------------------------------------------
D3DSURFACE_DESC backBufferDesc(IDirect3DDevice8* device) {
    IDirect3DSurface8* surface = nullptr;
    D3DSURFACE_DESC desc{};
    // An expectation, not an assertion, because the ASSERT macros return without a value and
    // cannot be used in a function that returns one. On failure the zeroed description goes back
    // and the caller's size checks fail as well.
    EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
    if (surface) {
        surface->GetDesc(&desc);
        // GetBackBuffer hands out a reference, and keeping it would upset the counts checked when
        // the device goes away.
        surface->Release();
    }
    return desc;
}

class CreateDeviceSizedByTheClientArea : public DeviceTest {
protected:
    CreateDeviceSizedByTheClientArea()
        : DeviceTest(
              {.windowWidth = 870, .windowHeight = 640, .backBufferCount = 0 /* means one */}) {}
};

// Checks the size in two places, the parameters written back and the surface itself, since either
// could be right without the other.
TEST_F(CreateDeviceSizedByTheClientArea, SizesTheBackBufferFromTheClientAreaAndWritesItBack) {
    EXPECT_EQ(params.BackBufferWidth, 870u);
    EXPECT_EQ(params.BackBufferHeight, 640u);
    EXPECT_EQ(params.BackBufferCount, 1u);
    const D3DSURFACE_DESC desc = backBufferDesc(device);
    EXPECT_EQ(desc.Width, 870u);
    EXPECT_EQ(desc.Height, 640u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(desc.Type, D3DRTYPE_SURFACE);
    EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
    // Four bytes per pixel and no padding: 870 * 640 * 4 is 2227200.
    EXPECT_EQ(desc.Size, 870u * 640u * 4u);
}

class CreateDeviceWithAnExplicitWidth : public DeviceTest {
protected:
    CreateDeviceWithAnExplicitWidth()
        : DeviceTest({.windowWidth = 870, .windowHeight = 640, .backBufferWidth = 100}) {}
};

// Width and height are filled in separately: the given 100 stays, while the missing height is
// taken from the 640 pixel client area.
TEST_F(CreateDeviceWithAnExplicitWidth, KeepsItAndFillsOnlyTheZeroDimension) {
    EXPECT_EQ(params.BackBufferWidth, 100u);
    EXPECT_EQ(params.BackBufferHeight, 640u);
    const D3DSURFACE_DESC desc = backBufferDesc(device);
    EXPECT_EQ(desc.Width, 100u);
    EXPECT_EQ(desc.Height, 640u);
}

// The device window comes first (a base before DeviceTest), so SetUp can name it.
struct DeviceWindow {
    // Much smaller than the 870 by 640 focus window, so the resulting size tells which window was
    // used.
    window::MemoryWindow target{40, 30};
};

class CreateDeviceWithADeviceWindow : protected DeviceWindow, public DeviceTest {
protected:
    CreateDeviceWithADeviceWindow()
        : DeviceTest({.windowWidth = 870, .windowHeight = 640, .deviceWindow = &target}) {}
};

// With both windows present, the device window decides the size and the focus window's client area
// is not used.
TEST_F(CreateDeviceWithADeviceWindow, SizesFromTheDeviceWindow) {
    EXPECT_EQ(params.BackBufferWidth, 40u);
    EXPECT_EQ(params.BackBufferHeight, 30u);
}

class CreateDeviceWithoutAFocusWindow : protected DeviceWindow, public DeviceTest {
protected:
    // No focus window is passed, so the device window is the only source for the back buffer size.
    CreateDeviceWithoutAFocusWindow() : DeviceTest({.nullFocus = true, .deviceWindow = &target}) {}
};

TEST_F(CreateDeviceWithoutAFocusWindow, TakesTheDeviceWindow) {
    EXPECT_EQ(params.BackBufferWidth, 40u);
}

struct BehaviourCase {
    const char* name;
    DWORD flags;
};

// DeviceTest is already a GoogleTest fixture, so only the parameter interface is mixed in;
// TestWithParam would bring a second Test base. GetParam can be used in the constructor because
// GoogleTest sets the parameter before it creates the object.
class CreateDeviceBehaviours : public ::testing::WithParamInterface<BehaviourCase>,
                               public DeviceTest {
protected:
    CreateDeviceBehaviours()
        : DeviceTest({.windowWidth = 16, .windowHeight = 16, .behaviour = GetParam().flags}) {}
};

// The real check is in the fixture, which creates the device with the row's flags. PureHardware is
// the accepted counterpart of the refused PureSoftwareDevice row.
TEST_P(CreateDeviceBehaviours, EitherVertexProcessingFlagAndAPureHardwareDevice) {
    EXPECT_NE(device, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, CreateDeviceBehaviours,
    ::testing::Values(BehaviourCase{"Hardware", D3DCREATE_HARDWARE_VERTEXPROCESSING},
                      BehaviourCase{"Mixed", D3DCREATE_MIXED_VERTEXPROCESSING},
                      BehaviourCase{"PureHardware",
                                    D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE},
                      BehaviourCase{"SoftwareFpuPreserve",
                                    D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE}),
    [](const auto& info) { return std::string(info.param.name); });

class CreateDeviceWithoutDepth : public DeviceTest {
protected:
    // The depth format is deliberately invalid: with automatic depth off it must not cause a
    // refusal.
    CreateDeviceWithoutDepth()
        : DeviceTest({.windowWidth = 16,
                      .windowHeight = 16,
                      .autoDepth = false,
                      .depthFormat = D3DFMT_UNKNOWN /* not looked at */}) {}
};

TEST_F(CreateDeviceWithoutDepth, MakesNoDepthBuffer) {
    // Starts from a non-null value, so the check for null proves that the failing call cleared the
    // pointer.
    IDirect3DSurface8* depth = reinterpret_cast<IDirect3DSurface8*>(&params);
    EXPECT_EQ(device->GetDepthStencilSurface(&depth), D3DERR_NOTFOUND);
    EXPECT_EQ(depth, nullptr);
    EXPECT_EQ(lastError(), Err::NoDepthStencilSurface);
}

class CreateDeviceWithDepth : public DeviceTest {
protected:
    CreateDeviceWithDepth() : DeviceTest({.windowWidth = 30, .windowHeight = 20}) {}
};

TEST_F(CreateDeviceWithDepth, TheDepthSurfaceIsD16OfTheBackBuffersSize) {
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(depth->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_D16);
    EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_DEPTHSTENCIL));
    EXPECT_EQ(desc.Width, 30u);
    EXPECT_EQ(desc.Height, 20u);
    // D16 takes two bytes per pixel, so 30 * 20 * 2 gives 1200.
    EXPECT_EQ(desc.Size, 30u * 20u * 2u);
    depth->Release();
}

using CreateDeviceLifetime = DeviceTest;

TEST_F(CreateDeviceLifetime, TheDeviceHoldsTheDirect3DObject) {
    // Taken before any GetDirect3D call, so that the later count of 2 shows everything handed out
    // was given back.
    EXPECT_EQ(d3d8test::refCount(d3d), 2u);  // ours and the device's
    IDirect3D8* back = nullptr;
    ASSERT_EQ(device->GetDirect3D(&back), D3D_OK);
    EXPECT_EQ(back, d3d);
    EXPECT_EQ(back->Release(), 2u);  // GetDirect3D added one
    EXPECT_EQ(device->GetDirect3D(nullptr), D3DERR_INVALIDCALL);
}

// Releases in the less usual order, the Direct3D object before its device, and checks that the
// device alone keeps it alive and usable.
TEST_F(CreateDeviceLifetime, TheDirect3DObjectLivesUntilItsLastDeviceGoes) {
    const long withBoth = d3d8::liveObjects();
    EXPECT_EQ(d3d->Release(), 1u);  // the program releases it first: the device still holds it
    // The test has given up its reference, so the pointer is cleared to keep the fixture from
    // releasing it a second time.
    d3d = nullptr;
    EXPECT_EQ(d3d8::liveObjects(), withBoth);
    IDirect3D8* back = nullptr;
    ASSERT_EQ(device->GetDirect3D(&back), D3D_OK);
    EXPECT_EQ(back->GetAdapterCount(), 1u);
    // Gives back only the reference GetDirect3D added; the device's own still holds the object.
    back->Release();
    EXPECT_EQ(device->Release(), 0u);  // the fixture's leak check sees both freed
    device = nullptr;
    // Freeing the device drops the last reference to the Direct3D object, so this single release
    // lowers the count by two.
    EXPECT_EQ(d3d8::liveObjects(), withBoth - 2);
}

}  // namespace
