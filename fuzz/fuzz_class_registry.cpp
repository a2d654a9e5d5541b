// The class registry file: any content is either refused as a whole
// (ERROR_BADDB) or parsed into a tree that writes out to text which parses
// again to the same text. Lookups and changes on a parsed tree, and the file
// read of the registry itself, never fail any other way.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/com/class_registry.h"
#include "platform/com/registry_tree.h"

using korvo::com::ClassRegistry;
using korvo::com::RegistryTree;

namespace {

std::string ScratchFile() {
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string templ = base + "/kvx_registry_fuzz.XXXXXX";
    if (mkdtemp(templ.data()) == nullptr) std::abort();
    static const std::string root = templ;
    std::atexit([] { std::filesystem::remove_all(root); });
    return templ + "/registry";
}

void Fail(const char* what) {
    std::fprintf(stderr, "registry: %s\n", what);
    std::abort();
}

constexpr std::string_view kFilterKey =
    "CLSID\\{731C6E75-2B13-4C5F-9FDC-AE91C059419E}\\InprocServer32";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kvx_fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = ScratchFile();
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    RegistryTree tree;
    const LONG parsed = RegistryTree::Parse(text, &tree);
    if (parsed != ERROR_SUCCESS && parsed != ERROR_BADDB) Fail("unexpected parse code");

    // The same through the file, as object creation reads it.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) Fail("scratch file");
    if (size > 0 && std::fwrite(data, 1, size, f) != size) Fail("scratch write");
    std::fclose(f);
    ClassRegistry registry(path);
    std::string value;
    const LONG queried = registry.QueryValue(kFilterKey, "", &value);
    if (parsed == ERROR_BADDB && queried != ERROR_BADDB) Fail("file read took what text refused");
    std::vector<std::string> names;
    (void)registry.EnumSubKeys("CLSID", &names);
    if (parsed != ERROR_SUCCESS) return 0;

    const std::string once = tree.Serialize();
    RegistryTree again;
    if (RegistryTree::Parse(once, &again) != ERROR_SUCCESS) Fail("own text refused");
    if (again.Serialize() != once) Fail("text changed on a second round");

    // Walk every key the tree holds, from the top, and change one.
    std::vector<std::string> pending;
    for (size_t start = 0, end; start <= once.size(); start = end + 1) {
        end = once.find('\n', start);
        if (end == std::string::npos) end = once.size();
        const std::string_view line(once.data() + start, end - start);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
            pending.emplace_back(line.substr(1, line.size() - 2));
    }
    for (const std::string& key : pending) {
        if (!tree.HasKey(key)) Fail("listed key missing");
        if (tree.EnumSubKeys(key, &names) != ERROR_SUCCESS) Fail("cannot list a key");
    }
    if (!pending.empty()) {
        const std::string& key = pending[data[0] % pending.size()];
        if (tree.SetValue(key, "x", "y") != ERROR_SUCCESS) Fail("cannot set a value");
        if (tree.QueryValue(key, "X", &value) != ERROR_SUCCESS || value != "y")
            Fail("value lost");
        if (tree.DeleteTree(key) != ERROR_SUCCESS || tree.HasKey(key)) Fail("tree stays");
    }
    return 0;
}
