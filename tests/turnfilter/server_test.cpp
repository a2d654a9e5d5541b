// The filter as an in-process server: created by class identifier through
// the build's class registry, its interfaces, its entry points and the
// registry entries it writes.
#include <dlfcn.h>
#include <gst/check/gstharness.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "gst_test_util.h"
#include "platform/com/class_registry.h"
#include "platform/com/com_runtime.h"
#include "turnfilter/irotation.h"

namespace fs = std::filesystem;
using korvo::com::ClassRegistry;
using namespace turnfilter_test;

namespace {

// The identifier is written out as text instead of being formatted from CLSID_TurnFilter, so a
// change to it shows up in the registration tests.
const char* const kClassKey = "CLSID\\{731C6E75-2B13-4C5F-9FDC-AE91C059419E}";
// The same class identifier appears again under the Instance key of a category, where Merit and
// FriendlyName are looked up.
const char* const kInstanceKey =
    "CLSID\\{083863F1-70DE-11D0-BD40-00A0C911CE86}\\Instance\\"
    "{731C6E75-2B13-4C5F-9FDC-AE91C059419E}";

// The module's own entry points, loaded the way object creation loads it.
struct Module {
    // RTLD_NOW resolves the module's functions while loading, so one that is missing fails here
    // and not in the middle of a test. If loading fails, the entry points stay null; the fixtures
    // therefore assert the handle first.
    Module() {
        handle = dlopen(TURNFILTER_MODULE, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return;
        getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
        canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"));
        registerServer = reinterpret_cast<DllRegisterServerFn>(dlsym(handle, "DllRegisterServer"));
        unregisterServer =
            reinterpret_cast<DllUnregisterServerFn>(dlsym(handle, "DllUnregisterServer"));
    }
    void* handle = nullptr;
    DllGetClassObjectFn getClassObject = nullptr;
    DllCanUnloadNowFn canUnloadNow = nullptr;
    DllRegisterServerFn registerServer = nullptr;
    DllUnregisterServerFn unregisterServer = nullptr;
};

// The module is loaded on the first call and shared by the tests after that. It is not closed, so
// the function pointers stay valid until the process ends.
const Module& Dll() {
    static Module module;
    return module;
}

// GStreamer is initialised once for the suite, while the COM runtime is started and stopped around
// each test.
class ServerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { gst_init(nullptr, nullptr); }
    void SetUp() override {
        ASSERT_NE(Dll().handle, nullptr) << dlerror();
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    }
    void TearDown() override { CoUninitialize(); }

    // T must be the interface that iid names, because a cast from void* adjusts nothing. The
    // caller owns the one reference returned and has to check for null, since a failed creation is
    // recorded here without ending the test.
    template <typename T>
    T* Create(REFIID iid) {
        void* object = nullptr;
        const HRESULT hr =
            CoCreateInstance(CLSID_TurnFilter, nullptr, CLSCTX_INPROC_SERVER, iid, &object);
        EXPECT_EQ(hr, S_OK);
        return static_cast<T*>(object);
    }
};

// A fake downstream peer for "XForm Out".
GstPad* LinkOutput(IKorvoFilter* filter) {
    // FindPin hands out a reference, which is dropped once the link exists. The peer stays with
    // the caller, who gives it to Unlink.
    GstPad* src = nullptr;
    EXPECT_EQ(filter->FindPin(kTurnFilterOutputPin, &src), S_OK);
    GstPad* peer = gst_pad_new("peer", GST_PAD_SINK);
    EXPECT_EQ(gst_pad_link(src, peer), GST_PAD_LINK_OK);
    gst_object_unref(src);
    return peer;
}

// Undoes LinkOutput and drops the peer, so the caller must not use the pointer afterwards. The pad
// has to be linked still, because the output is found through it.
void Unlink(GstPad* peer) {
    GstPad* src = gst_pad_get_peer(peer);
    gst_pad_unlink(src, peer);
    gst_object_unref(src);
    gst_object_unref(peer);
}

}  // namespace

TEST_F(ServerTest, NewFilterHasModeZeroAndTwoPins) {
    IRotation* rotation = Create<IRotation>(IID_IRotation);
    ASSERT_NE(rotation, nullptr);
    // The starting value 99 is not the expected answer, so a call that returned S_OK without
    // writing would be noticed.
    std::int32_t mode = 99;
    EXPECT_EQ(rotation->GetRotation(&mode), S_OK);
    EXPECT_EQ(mode, 0);

    IKorvoFilter* filter = nullptr;
    // A successful query adds a reference of its own, so both interface pointers are released at
    // the end.
    ASSERT_EQ(rotation->QueryInterface(IID_IKorvoFilter, reinterpret_cast<void**>(&filter)), S_OK);
    int pins = 0;
    EXPECT_EQ(filter->GetPinCount(&pins), S_OK);
    EXPECT_EQ(pins, 2);
    const char* name = nullptr;
    EXPECT_EQ(filter->GetPinName(0, &name), S_OK);
    EXPECT_STREQ(name, "XForm In");
    EXPECT_EQ(filter->GetPinName(1, &name), S_OK);
    EXPECT_STREQ(name, "XForm Out");
    // The pins are numbered 0 and 1, which makes 2 the first index out of range.
    EXPECT_EQ(filter->GetPinName(2, &name), E_INVALIDARG);
    GstPad* pad = nullptr;
    // Pins are found by their exact names, such as "XForm Out"; a general word like "Output" does
    // not match.
    EXPECT_EQ(filter->FindPin("Output", &pad), VFW_E_NOT_FOUND);
    CLSID clsid = GUID_NULL;
    EXPECT_EQ(filter->GetClassID(&clsid), S_OK);
    EXPECT_TRUE(clsid == CLSID_TurnFilter);

    GstElement* element = nullptr;
    ASSERT_EQ(filter->GetElement(&element), S_OK);
    EXPECT_STREQ(GST_OBJECT_NAME(element), "Korvo Rotate Filter");
    gst_object_unref(element);
    filter->Release();
    rotation->Release();
}

TEST_F(ServerTest, AnyModeIsStoredWhileTheOutputIsFree) {
    IRotation* rotation = Create<IRotation>(IID_IRotation);
    ASSERT_NE(rotation, nullptr);
    // 7 and -1 lie outside the modes 0 to 6. The setter stores them all the same, so it does not
    // check the range.
    for (std::int32_t value : {7, -1, 3}) {
        std::int32_t back = 0;
        EXPECT_EQ(rotation->SetRotation(&value), S_OK);
        EXPECT_EQ(rotation->GetRotation(&back), S_OK);
        EXPECT_EQ(back, value);
    }
    EXPECT_EQ(rotation->SetRotation(nullptr), E_POINTER);
    EXPECT_EQ(rotation->GetRotation(nullptr), E_POINTER);
    rotation->Release();
}

// The link on the output pad decides whether the mode can be read or changed. The test goes from
// input linked, to both linked, to output free again.
TEST_F(ServerTest, LinkedOutputRefusesModeChanges) {
    IKorvoFilter* filter = Create<IKorvoFilter>(IID_IKorvoFilter);
    ASSERT_NE(filter, nullptr);
    IRotation* rotation = nullptr;
    ASSERT_EQ(filter->QueryInterface(IID_IRotation, reinterpret_cast<void**>(&rotation)), S_OK);

    // Only the input linked: changes are fine.
    GstPad* in = nullptr;
    ASSERT_EQ(filter->FindPin(kTurnFilterInputPin, &in), S_OK);
    GstPad* upstream = gst_pad_new("up", GST_PAD_SRC);
    ASSERT_EQ(gst_pad_link(upstream, in), GST_PAD_LINK_OK);
    std::int32_t mode = 1;
    EXPECT_EQ(rotation->SetRotation(&mode), S_OK);

    GstPad* peer = LinkOutput(filter);
    std::int32_t other = 2;
    // 42 is no value the filter was given, so it shows that a refused read leaves the caller's
    // variable alone.
    std::int32_t seen = 42;
    EXPECT_EQ(rotation->SetRotation(&other), E_FAIL);
    EXPECT_EQ(rotation->GetRotation(&seen), E_FAIL);
    EXPECT_EQ(seen, 42);
    Unlink(peer);
    EXPECT_EQ(rotation->GetRotation(&seen), S_OK);
    // The mode is still 1, which shows that the refused change to 2 was not stored for later. The
    // same change goes through once the output is free.
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(rotation->SetRotation(&other), S_OK);

    gst_pad_unlink(upstream, in);
    gst_object_unref(upstream);
    gst_object_unref(in);
    rotation->Release();
    filter->Release();
}

// COM's identity rule: asking any interface of an object for IUnknown must give the same pointer,
// as that is how clients tell whether two interfaces belong to one object.
TEST_F(ServerTest, InterfacesShareOneIdentity) {
    IRotation* rotation = Create<IRotation>(IID_IRotation);
    ASSERT_NE(rotation, nullptr);
    IKorvoFilter* filter = nullptr;
    ASSERT_EQ(rotation->QueryInterface(IID_IKorvoFilter, reinterpret_cast<void**>(&filter)), S_OK);
    IUnknown* a = nullptr;
    IUnknown* b = nullptr;
    ASSERT_EQ(rotation->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a)), S_OK);
    ASSERT_EQ(filter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b)), S_OK);
    EXPECT_EQ(a, b);
    // Starting from a non-null value shows that a failed query clears the pointer and does not
    // merely leave it untouched.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(rotation->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(rotation->QueryInterface(IID_IRotation, nullptr), E_POINTER);
    a->Release();
    b->Release();
    filter->Release();
    // Release returns the count that remains. Creation and the three successful queries added four
    // references, and this drops the fourth, so anything above zero would be a leaked one.
    EXPECT_EQ(rotation->Release(), 0u);
}

TEST_F(ServerTest, ClassObjectAndFactoryRules) {
    const GUID other{0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    void* object = nullptr;
    EXPECT_EQ(Dll().getClassObject(other, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    // The class object makes filters but is not one itself, so it does not offer IRotation.
    EXPECT_EQ(Dll().getClassObject(CLSID_TurnFilter, IID_IRotation, &object), E_NOINTERFACE);
    EXPECT_EQ(Dll().getClassObject(CLSID_TurnFilter, IID_IClassFactory, nullptr), E_POINTER);

    // This is the baseline: with nothing held the module may be unloaded, so an S_FALSE further
    // down is due to what this test holds.
    EXPECT_EQ(Dll().canUnloadNow(), S_OK);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(Dll().getClassObject(CLSID_TurnFilter, IID_IClassFactory,
                                   reinterpret_cast<void**>(&factory)),
              S_OK);
    // A live factory is enough to keep the module loaded, even before it has created an object.
    EXPECT_EQ(Dll().canUnloadNow(), S_FALSE);

    // An outer object may only ask for IUnknown.
    IUnknown* outer = reinterpret_cast<IUnknown*>(factory);  // any identity will do
    EXPECT_EQ(factory->CreateInstance(outer, IID_IRotation, &object), E_NOINTERFACE);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IRotation, nullptr), E_POINTER);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);

    IUnknown* unknown = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&unknown)),
              S_OK);
    // The module is now held by the factory, the object and the lock. They are let go one at a
    // time, and the answer must stay S_FALSE until the last is gone.
    factory->LockServer(true);
    factory->Release();
    EXPECT_EQ(Dll().canUnloadNow(), S_FALSE);  // the object and the lock
    unknown->Release();
    EXPECT_EQ(Dll().canUnloadNow(), S_FALSE);  // the lock
    // LockServer through a fresh factory, as clients do.
    ASSERT_EQ(
        Dll().getClassObject(CLSID_TurnFilter, IID_IUnknown, reinterpret_cast<void**>(&factory)),
        S_OK);
    // The lock belongs to the module and not to the factory that set it, so a second factory can
    // undo it after the first was released.
    factory->LockServer(false);
    factory->Release();
    EXPECT_EQ(Dll().canUnloadNow(), S_OK);
}

// An outer object that records the calls its inner object delegates.
struct Outer final : IUnknown {
    // The outer object answers for IUnknown itself and passes other requests to the inner one.
    // Those depend on inner, which is null until creation has filled it in.
    HRESULT QueryInterface(REFIID riid, void** object) override {
        ++queries;
        if (riid == IID_IUnknown) {
            *object = this;
            return S_OK;
        }
        return inner->QueryInterface(riid, object);
    }
    // The counting methods do nothing but count, because the object lives on the test's stack and
    // must not delete itself. The count starts at 1 for the test's own hold.
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    IUnknown* inner = nullptr;
    int queries = 0;
    ULONG refs = 1;
};

TEST_F(ServerTest, AggregatedFilterDelegatesToItsOuterObject) {
    Outer outer;
    // An aggregated object must be asked for IUnknown. The pointer that comes back is the inner
    // object's own IUnknown, which does not delegate and through which the outer object controls
    // its lifetime.
    ASSERT_EQ(CoCreateInstance(CLSID_TurnFilter, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&outer.inner)),
              S_OK);
    IRotation* rotation = nullptr;
    // The inner object is asked directly, so the query counter stays at 0, yet the reference for
    // the new interface is counted on the outer object, from 1 to 2.
    ASSERT_EQ(outer.inner->QueryInterface(IID_IRotation, reinterpret_cast<void**>(&rotation)),
              S_OK);
    EXPECT_EQ(outer.refs, 2u);  // the interface's reference went to the outer object
    IUnknown* identity = nullptr;
    ASSERT_EQ(rotation->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    // Through the aggregated interface a client sees the outer object's identity. That request is
    // the one query counted below.
    EXPECT_EQ(identity, &outer);
    EXPECT_EQ(outer.queries, 1);
    rotation->Release();
    // This drops the inner object's own count, which the interface reference did not touch.
    // Reaching zero shows that nothing else was holding it.
    EXPECT_EQ(outer.inner->Release(), 0u);
}

// Ties the two sides together: a mode set through the COM interface must decide what the GStreamer
// element does to a frame.
TEST_F(ServerTest, ElementTurnsTheModeSetThroughTheInterface) {
    IKorvoFilter* filter = Create<IKorvoFilter>(IID_IKorvoFilter);
    ASSERT_NE(filter, nullptr);
    IRotation* rotation = nullptr;
    ASSERT_EQ(filter->QueryInterface(IID_IRotation, reinterpret_cast<void**>(&rotation)), S_OK);
    const std::int32_t mode = 3;
    // The mode has to be set before the harness is built, because the harness links the output and
    // changes are refused from then on.
    ASSERT_EQ(rotation->SetRotation(&mode), S_OK);
    GstElement* element = nullptr;
    ASSERT_EQ(filter->GetElement(&element), S_OK);

    // The harness is built around the filter's own element, not a fresh one from the plugin. The
    // reference from GetElement is still the test's and is released at the end.
    GstHarness* h = gst_harness_new_with_element(element, "sink", "src");
    const GstVideoInfo in = Info(GST_VIDEO_FORMAT_RGB, 21, 10);
    GstBuffer* frame = RandomFrame(in, 9);
    // The push uses up the extra reference; the original goes to ThroughVideoflip afterwards.
    const Output ours = PushOne(h, in, gst_buffer_ref(frame));
    // While the harness holds the output, the mode stays put.
    std::int32_t seen = 0;
    EXPECT_EQ(rotation->GetRotation(&seen), E_FAIL);
    gst_harness_teardown(h);
    // Direction 3 is videoflip's counterclockwise quarter turn, so the 21 by 10 frame comes out 10
    // wide.
    const Output theirs = ThroughVideoflip(3, in, frame);
    ASSERT_TRUE(ours.ok && theirs.ok);
    EXPECT_EQ(GST_VIDEO_INFO_WIDTH(&ours.info), 10);
    EXPECT_EQ(ours.rows, theirs.rows);

    gst_object_unref(element);
    rotation->Release();
    filter->Release();
}

// Each test gets a fresh temporary folder and points KORVO_REGISTRY into it, so existing
// registrations are not touched. The module is used through its entry points alone, without
// starting the COM runtime.
class RegistrationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(Dll().handle, nullptr);
        std::string tmpl = (fs::temp_directory_path() / "korvo-reg-XXXXXX").string();
        // mkdtemp replaces the X characters in place and needs a writable buffer, hence the named
        // string.
        dir = mkdtemp(tmpl.data());
        // The old value is copied into a string because setenv may invalidate the pointer that
        // getenv returned.
        saved = std::getenv("KORVO_REGISTRY") ? std::getenv("KORVO_REGISTRY") : "";
        // The folder exists but the file does not yet, so registering has to create it.
        file = (dir / "registry").string();
        setenv("KORVO_REGISTRY", file.c_str(), 1);
    }
    void TearDown() override {
        setenv("KORVO_REGISTRY", saved.c_str(), 1);
        fs::remove_all(dir);
    }
    fs::path dir;
    std::string file;
    std::string saved;
};

TEST_F(RegistrationTest, WritesTheLayoutAndRemovesItCompletely) {
    ASSERT_EQ(Dll().registerServer(), S_OK);
    // The same reader is used before and after removal, so it has to see what the module changes
    // in the file in between.
    ClassRegistry reg(file);
    std::string value;
    EXPECT_EQ(reg.QueryValue(kClassKey, "", &value), ERROR_SUCCESS);
    EXPECT_EQ(value, "Korvo Rotate Filter");
    EXPECT_EQ(reg.QueryValue(std::string(kClassKey) + "\\InprocServer32", "", &value),
              ERROR_SUCCESS);
    // Both paths are made canonical, since the module may record its location in another spelling
    // than the build does. The call throws if the recorded file does not exist.
    EXPECT_EQ(fs::canonical(value), fs::canonical(TURNFILTER_MODULE));
    EXPECT_EQ(reg.QueryValue(std::string(kClassKey) + "\\InprocServer32", "ThreadingModel", &value),
              ERROR_SUCCESS);
    EXPECT_EQ(value, "Both");
    EXPECT_EQ(reg.QueryValue(kInstanceKey, "Merit", &value), ERROR_SUCCESS);
    // The merit is compared as text, so its prefix, leading zeros and digits must match exactly.
    EXPECT_EQ(value, "0x00200000");
    EXPECT_EQ(reg.QueryValue(kInstanceKey, "FriendlyName", &value), ERROR_SUCCESS);
    EXPECT_EQ(value, "Korvo Rotate Filter");

    // Registering again replaces, never duplicates.
    ASSERT_EQ(Dll().registerServer(), S_OK);
    // One removal after two registrations must clear everything; a second copy of the entries
    // would leave a key to be found below.
    ASSERT_EQ(Dll().unregisterServer(), S_OK);
    EXPECT_EQ(reg.OpenKey(kClassKey), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reg.OpenKey(std::string(kClassKey) + "\\InprocServer32"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reg.OpenKey(kInstanceKey), ERROR_FILE_NOT_FOUND);
    // Nothing left to remove is reported.
    EXPECT_EQ(Dll().unregisterServer(), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

TEST_F(RegistrationTest, AnUnusableRegistryIsAWin32Error) {
    // A plain file where the registry's folder should be.
    { std::ofstream(dir / "blocker") << "x"; }
    // Since "blocker" is a file, no path can lead through it, and the failure does not depend on
    // the user's permissions. TearDown restores the variable and deletes the folder as usual.
    setenv("KORVO_REGISTRY", (dir / "blocker" / "registry").c_str(), 1);
    EXPECT_EQ(Dll().registerServer(), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
}

// Runs the same steps through the command line tool. The child process inherits KORVO_REGISTRY
// from SetUp, so it writes to the file that is read here.
TEST_F(RegistrationTest, ToolRegistersAndRemoves) {
    const std::string tool = std::string(KORVO_REGSVR) + " -s " + TURNFILTER_MODULE;
    // std::system waits for the command to end, so the file can be read right after it returns.
    ASSERT_EQ(std::system(tool.c_str()), 0);
    ClassRegistry reg(file);
    EXPECT_EQ(reg.OpenKey(std::string(kClassKey) + "\\InprocServer32"), ERROR_SUCCESS);
    ASSERT_EQ(std::system((std::string(KORVO_REGSVR) + " -u -s " + TURNFILTER_MODULE).c_str()), 0);
    EXPECT_EQ(reg.OpenKey(kClassKey), ERROR_FILE_NOT_FOUND);
    // A module that cannot be loaded must give a nonzero exit status, which is what scripts check.
    // The expected error text is discarded to keep it out of the test log.
    EXPECT_NE(std::system((std::string(KORVO_REGSVR) + " -s /nonexistent.so 2>/dev/null").c_str()),
              0);
}
