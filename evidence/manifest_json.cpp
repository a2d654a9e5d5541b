// manifest.json through nlohmann-json, used without exceptions: the parser
// reports a broken text as a discarded value, and every field is checked
// for its type before it is taken.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

#include "evidence/manifest.h"
#include "evidence/manifest_names.h"

namespace korvo::evidence {
namespace {

using nlohmann::json;

// A manifest lists a handful of files; anything far larger is not one.
constexpr std::streamsize kMaxManifestBytes = 4 << 20;

// The size goes in as an unsigned number, which is the JSON kind GetSize insists on when the
// manifest is read back.
json FileEntry(const ManifestFile& file) {
    return json{{"name", file.name}, {"size", file.size}, {"sha256", file.sha256}};
}

// The keys and nesting here must match what FromJson looks up; a key changed on one side alone
// makes ReadManifest refuse the manifests written here.
json ToJson(const Manifest& m) {
    // Starting from an explicit array makes an empty list come out as [] and not null, which
    // GetArray would refuse.
    json channels = json::array();
    for (const ManifestChannel& channel : m.channels)
        channels.push_back(json{{"number", channel.number}, {"files", channel.files}});
    json outputs = json::array();
    for (const ManifestFile& file : m.outputs) outputs.push_back(FileEntry(file));
    return json{
        {"format_version", m.formatVersion},
        {"program", {{"name", m.programName}, {"version", m.programVersion}}},
        {"exported_utc", m.exportedUtc},
        {"source", {{"path", m.sourcePath}, {"size", m.sourceSize}, {"sha256", m.sourceSha256}}},
        {"range",
         {{"start_seconds", m.rangeStartSeconds},
          {"end_seconds", m.rangeEndSeconds},
          {"start_shown", m.rangeStartShown},
          {"end_shown", m.rangeEndShown}}},
        {"channels", channels},
        {"outputs", outputs},
    };
}

// Like the other getters below, returns false both for an absent key and for a value of another
// type, leaving `value` as it was.
bool GetString(const json& object, const char* key, std::string& value) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return false;
    value = found->get<std::string>();
    return true;
}

// The parser stores whole numbers without a minus sign as unsigned, so 44 is taken while -1 and
// 44.0 are refused.
bool GetSize(const json& object, const char* key, std::uint64_t& value) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_unsigned()) return false;
    value = found->get<std::uint64_t>();
    return true;
}

bool GetInt(const json& object, const char* key, int& value) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) return false;
    const auto wide = found->get<std::int64_t>();
    // The range is tested on the 64-bit value, before the cast, so that narrowing to int cannot
    // change the number: 1000001 is refused here.
    if (wide < -1000000 || wide > 1000000) return false;
    value = static_cast<int>(wide);
    return true;
}

// Whole numbers pass too, so a range start written as 12 reads as 12.0.
bool GetSeconds(const json& object, const char* key, double& value) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number()) return false;
    value = found->get<double>();
    return true;
}

// The pointer refers into `object` itself, so it holds only while the parsed document lives
// unchanged; null stands for both absent and not an object.
const json* GetObject(const json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_object() ? &*found : nullptr;
}

const json* GetArray(const json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_array() ? &*found : nullptr;
}

// Upper-case digits are refused because CheckOutput later compares digests as plain text, where
// "AB" and "ab" differ.
bool IsSha256(const std::string& text) {
    if (text.size() != 64) return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Entries are appended as they pass, so a refusal midway leaves the earlier ones in `outputs`;
// ReadManifest hides this by filling a local manifest.
int ReadOutputs(const json& list, std::vector<ManifestFile>& outputs) {
    std::set<std::string> seen;
    for (const json& item : list) {
        if (!item.is_object()) return kEvidenceBadManifest;
        ManifestFile file;
        if (!GetString(item, "name", file.name) || !GetSize(item, "size", file.size) ||
            !GetString(item, "sha256", file.sha256) || !IsSha256(file.sha256))
            return kEvidenceBadManifest;
        if (!IsPackageName(file.name)) return kEvidenceBadName;
        // insert reports false in `second` for a name already seen, so two entries can't give one
        // name different sizes or hashes.
        if (!seen.insert(file.name).second) return kEvidenceBadManifest;
        outputs.push_back(std::move(file));
    }
    return kEvidenceOk;
}

// A channel's files must be among the outputs: every file the package
// speaks of is then checked.
int ReadChannels(const json& list, const std::vector<ManifestFile>& outputs,
                 std::vector<ManifestChannel>& channels) {
    // Gathers the accepted output names once, so that each channel file is a set lookup and not a
    // scan of the list.
    std::set<std::string> names;
    for (const ManifestFile& file : outputs) names.insert(file.name);
    for (const json& item : list) {
        if (!item.is_object()) return kEvidenceBadManifest;
        ManifestChannel channel;
        const json* files = GetArray(item, "files");
        if (!GetInt(item, "number", channel.number) || files == nullptr)
            return kEvidenceBadManifest;
        for (const json& name : *files) {
            if (!name.is_string()) return kEvidenceBadManifest;
            channel.files.push_back(name.get<std::string>());
            if (!IsPackageName(channel.files.back())) return kEvidenceBadName;
            if (names.count(channel.files.back()) == 0) return kEvidenceBadManifest;
        }
        channels.push_back(std::move(channel));
    }
    return kEvidenceOk;
}

// Returns the code of the first check that fails; `m` may then be partly filled.
int FromJson(const json& root, Manifest& m) {
    if (!root.is_object()) return kEvidenceBadManifest;
    // The version comes first, so a manifest of another layout is turned away before its remaining
    // fields are interpreted.
    if (!GetInt(root, "format_version", m.formatVersion) ||
        m.formatVersion != kManifestFormatVersion)
        return kEvidenceBadManifest;
    const json* program = GetObject(root, "program");
    const json* source = GetObject(root, "source");
    const json* range = GetObject(root, "range");
    const json* channels = GetArray(root, "channels");
    const json* outputs = GetArray(root, "outputs");
    if (!program || !source || !range || !channels || !outputs) return kEvidenceBadManifest;
    if (!GetString(*program, "name", m.programName) ||
        !GetString(*program, "version", m.programVersion) ||
        !GetString(root, "exported_utc", m.exportedUtc) ||
        !GetString(*source, "path", m.sourcePath) || !GetSize(*source, "size", m.sourceSize) ||
        !GetString(*source, "sha256", m.sourceSha256) || !IsSha256(m.sourceSha256) ||
        !GetSeconds(*range, "start_seconds", m.rangeStartSeconds) ||
        !GetSeconds(*range, "end_seconds", m.rangeEndSeconds) ||
        !GetString(*range, "start_shown", m.rangeStartShown) ||
        !GetString(*range, "end_shown", m.rangeEndShown))
        return kEvidenceBadManifest;
    // Outputs must be read before channels, because ReadChannels tests its file names against the
    // finished output list.
    if (const int read = ReadOutputs(*outputs, m.outputs); read != kEvidenceOk) return read;
    return ReadChannels(*channels, m.outputs, m.channels);
}

}  // namespace

int WriteManifest(const Manifest& manifest, const std::string& path) {
    // Names are checked before anything is created, so this refusal leaves the disk untouched.
    for (const ManifestFile& file : manifest.outputs)
        if (!IsPackageName(file.name)) return kEvidenceBadName;
    // The replace handler puts U+FFFD in place of bytes that are not valid UTF-8, as a path may
    // contain; the default handler would throw.
    const std::string text =
        ToJson(manifest).dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    // Being in the same folder keeps the temporary on the same file system, which rename needs to
    // swap it in as one step.
    const std::string temporary = path + ".part";
    // The x mode fails when the temporary already exists, so that file is neither overwritten nor
    // removed by this return.
    std::FILE* out = std::fopen(temporary.c_str(), "wxb");
    if (out == nullptr) return kEvidenceCannotWrite;
    // The order matters: fflush hands the stdio buffer to the system, and fsync then pushes it to
    // storage, so the rename below never publishes text that failed to get there.
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size() &&
                         std::fflush(out) == 0 && fsync(fileno(out)) == 0;
    // Closed in a statement of its own so that the stream is released even after a failed write.
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return kEvidenceCannotWrite;
    }
    return kEvidenceOk;
}

int ReadManifest(const std::string& path, Manifest& manifest) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return kEvidenceCannotRead;
    std::string text;
    char chunk[4096];
    // The final short read sets the fail state but still delivers bytes, hence the gcount test.
    // For 5000 bytes the passes append 4096 and then 904; the third gets none and ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
        // Testing inside the loop stops an oversized file at most one chunk past the limit of
        // 4194304 bytes; a file of exactly that size still passes.
        if (static_cast<std::streamsize>(text.size()) > kMaxManifestBytes)
            return kEvidenceBadManifest;
    }
    // Reaching the end also leaves the stream failed, so bad() is what tells a real read error
    // from a normal finish.
    if (in.bad()) return kEvidenceCannotRead;
    const json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) return kEvidenceBadManifest;
    // Filled apart from the caller's manifest, which therefore stays unchanged on every failure.
    Manifest read;
    if (const int result = FromJson(root, read); result != kEvidenceOk) return result;
    manifest = std::move(read);
    return kEvidenceOk;
}

}  // namespace korvo::evidence
