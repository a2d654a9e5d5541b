/*
 * Writes and removes filter entries through the ClassRegistry it holds, with InstanceKey giving
 * both operations the same key path. Each registry call is a separate file update, and Win32
 * results are returned as HRESULTs.
 */
#include "platform/com/filter_mapper.h"

#include <cstdio>

namespace korvo::com {

std::string FilterMapper::InstanceKey(REFCLSID category, REFCLSID clsid) {
    return "CLSID\\" + GuidToString(category) + "\\Instance\\" + GuidToString(clsid);
}

HRESULT FilterMapper::RegisterFilter(REFCLSID clsid, const std::string& name, DWORD merit,
                                     REFCLSID category) {
    const std::string key = InstanceKey(category, clsid);
    char meritText[16];
    std::snprintf(meritText, sizeof meritText, "0x%08X", static_cast<unsigned>(merit));
    // The key comes first because SetValue refuses a missing one; the first failure skips the
    // remaining steps. A merit of 0x200000 is stored as "0x00200000".
    LONG rc = registry_.CreateKey(key);
    if (rc == ERROR_SUCCESS) rc = registry_.SetValue(key, "FriendlyName", name);
    if (rc == ERROR_SUCCESS) rc = registry_.SetValue(key, "CLSID", GuidToString(clsid));
    if (rc == ERROR_SUCCESS) rc = registry_.SetValue(key, "Merit", meritText);
    return HRESULT_FROM_WIN32(rc);
}

HRESULT FilterMapper::UnregisterFilter(REFCLSID clsid, REFCLSID category) {
    return HRESULT_FROM_WIN32(registry_.DeleteTree(InstanceKey(category, clsid)));
}

}  // namespace korvo::com
