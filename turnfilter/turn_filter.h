// The rotation filter as a component object: IRotation for the mode,
// IKorvoFilter (an IPersist) for the element, IAMovieSetup answering that
// there is nothing to set up, and a non-delegating IUnknown so that an
// outer object can aggregate it.
#pragma once

#include <gst/gst.h>

#include <atomic>

#include "turnfilter/irotation.h"

// {A3D8CEC0-7E5A-11CF-BBC5-00805F6CEF20}
inline constexpr IID IID_IAMovieSetup{
    0xA3D8CEC0, 0x7E5A, 0x11CF, {0xBB, 0xC5, 0x00, 0x80, 0x5F, 0x6C, 0xEF, 0x20}};

struct IAMovieSetup : IUnknown {
    virtual HRESULT Register() = 0;
    virtual HRESULT Unregister() = 0;

  protected:
    ~IAMovieSetup() = default;
};

namespace korvo::turnfilter {

class TurnFilter final : public IKorvoFilter, public IRotation, public IAMovieSetup {
  public:
    // The creation function of the class table: null with E_OUTOFMEMORY in
    // *result when the object cannot be allocated; an object with a failure
    // in *result when its element cannot be made (the caller deletes it);
    // otherwise the object with *result untouched. The object starts with
    // no references.
    static TurnFilter* Create(IUnknown* outer, HRESULT* result);
    ~TurnFilter();

    // The object's own identity: the IUnknown an aggregating outer object
    // holds, and the one that counts references.
    IUnknown* NonDelegatingUnknown() { return &mInner; }
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** object);
    ULONG NonDelegatingAddRef();
    ULONG NonDelegatingRelease();

    // IUnknown of every interface: forwards to the owning IUnknown.
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT SetRotation(const std::int32_t* mode) override;
    HRESULT GetRotation(std::int32_t* mode) override;

    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT GetElement(GstElement** element) override;
    HRESULT GetPinCount(int* count) override;
    HRESULT GetPinName(int index, const char** name) override;
    HRESULT FindPin(const char* name, GstPad** pad) override;

    // Without setup data there is nothing to register.
    HRESULT Register() override { return S_FALSE; }
    HRESULT Unregister() override { return S_FALSE; }

  private:
    struct Inner final : IUnknown {
        explicit Inner(TurnFilter* owner) : owner(owner) {}
        HRESULT QueryInterface(REFIID riid, void** object) override {
            return owner->NonDelegatingQueryInterface(riid, object);
        }
        ULONG AddRef() override { return owner->NonDelegatingAddRef(); }
        ULONG Release() override { return owner->NonDelegatingRelease(); }
        TurnFilter* owner;
    };

    explicit TurnFilter(IUnknown* outer);
    bool OutputLinked() const;

    Inner mInner{this};
    IUnknown* mOwner;  // the outer object, or mInner
    std::atomic<ULONG> mRefs{0};
    GstElement* mElement = nullptr;  // owned reference
};

}  // namespace korvo::turnfilter
