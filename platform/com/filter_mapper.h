// Registration of media filters in the class registry, so that tools can
// list them by category. A filter's entry lives under
// "CLSID\{category}\Instance\{clsid}" with the string values "FriendlyName",
// "CLSID" and "Merit" (eight hex digits after "0x").
#pragma once

#include <string>

#include "platform/com/class_registry.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"

// The default category of media filters.
inline constexpr CLSID CLSID_LegacyAmFilterCategory{
    0x083863F1, 0x70DE, 0x11D0, {0xBD, 0x40, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};

inline constexpr DWORD MERIT_DO_NOT_USE = 0x200000;

namespace korvo::com {

class FilterMapper {
  public:
    explicit FilterMapper(ClassRegistry registry) : registry_(std::move(registry)) {}

    static std::string InstanceKey(REFCLSID category, REFCLSID clsid);

    HRESULT RegisterFilter(REFCLSID clsid, const std::string& name, DWORD merit,
                           REFCLSID category = CLSID_LegacyAmFilterCategory);
    // A filter that is not registered yields HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND).
    HRESULT UnregisterFilter(REFCLSID clsid, REFCLSID category = CLSID_LegacyAmFilterCategory);

  private:
    ClassRegistry registry_;
};

}  // namespace korvo::com
