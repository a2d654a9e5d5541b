// The class factory handed out by DllGetClassObject for the filter's class.
#pragma once

#include <atomic>

#include "platform/com/unknown.h"

namespace korvo::turnfilter {

class TurnFilterFactory final : public IClassFactory {
  public:
    TurnFilterFactory();
    ~TurnFilterFactory();

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // An outer object may only ask for IUnknown: it keeps the inner
    // object's own identity and reaches the rest through it.
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override;
    HRESULT LockServer(bool lock) override;

  private:
    std::atomic<ULONG> mRefs{1};
};

}  // namespace korvo::turnfilter
