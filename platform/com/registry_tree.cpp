/*
 * Holds a registry in memory as a sorted map from case-folded key path to key, and converts it to
 * and from text. Each key keeps its path as first written, while lookups go through Fold, so case
 * is ignored but preserved. CreateKey adds missing ancestors and DeleteKey refuses keys with
 * subkeys, so every key's parent is present. Because the map is sorted, all descendants of a key
 * form one run that starts at its path plus a backslash; HasSubKeys, DeleteTree and EnumSubKeys
 * rely on this.
 */
#include "platform/com/registry_tree.h"

#include <algorithm>
#include <cctype>

namespace korvo::com {

namespace {

constexpr std::string_view kMagic = "KORVO-REGISTRY 1";

// Works byte by byte, so the result has the same length as the input, which EnumSubKeys depends
// on. The unsigned char parameter matters, as tolower is undefined for negative values.
std::string Fold(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Line breaks are escaped because Parse splits the text at '\n' before it looks at quotes; a raw
// one would cut the value in two.
std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    out += '"';
    return out;
}

// Reads a quoted string starting at line[*pos] == '"'; leaves *pos after the
// closing quote.
bool Unquote(std::string_view line, size_t* pos, std::string* out) {
    if (*pos >= line.size() || line[*pos] != '"') return false;
    out->clear();
    for (size_t i = *pos + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            *pos = i + 1;
            return true;
        }
        if (c != '\\') {
            *out += c;
            continue;
        }
        if (++i >= line.size()) return false;
        switch (line[i]) {
            case '\\':
                *out += '\\';
                break;
            case '"':
                *out += '"';
                break;
            case 'n':
                *out += '\n';
                break;
            case 'r':
                *out += '\r';
                break;
            default:
                return false;
        }
    }
    return false;
}

// One "name"="value" or @="value" line.
bool ParseValueLine(std::string_view line, std::string* name, std::string* value) {
    size_t pos = 0;
    if (line.starts_with("@=")) {
        name->clear();
        // Leaves pos on the '=', where the quoted form also ends up, so both share the check
        // below.
        pos = 1;
    } else {
        // An empty quoted name is refused because the default value is written as @ only.
        if (!Unquote(line, &pos, name) || name->empty()) return false;
    }
    if (pos >= line.size() || line[pos] != '=') return false;
    ++pos;
    // The closing quote must end the line; trailing text makes it invalid.
    return Unquote(line, &pos, value) && pos == line.size();
}

std::string_view ParentOf(std::string_view path) {
    const size_t cut = path.rfind('\\');
    return cut == std::string_view::npos ? std::string_view{} : path.substr(0, cut);
}

}  // namespace

// Refuses empty components and control characters. Serialize writes paths unescaped between
// brackets, so a line break in one would corrupt the file. Bytes from 0x80 up pass, which lets
// UTF-8 names through; the unsigned char keeps them from comparing as negative.
bool RegistryTree::IsValidKeyPath(std::string_view key) {
    if (key.empty() || key.front() == '\\' || key.back() == '\\') return false;
    if (key.find("\\\\") != std::string_view::npos) return false;
    return std::none_of(key.begin(), key.end(),
                        [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

// Builds a separate tree and moves it into `tree` at the end, so a failed parse leaves the
// caller's tree as it was.
LONG RegistryTree::Parse(std::string_view text, RegistryTree* tree) {
    RegistryTree parsed;
    Key* current = nullptr;
    bool first = true;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Accepts files saved with CRLF line ends. Nothing is lost, since Quote writes a carriage
        // return in a value as an escape.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first) {
            if (line != kMagic) return ERROR_BADDB;
            first = false;
            continue;
        }
        if (line.empty()) continue;
        if (line.front() == '[') {
            // A lone "[" also fails here, so the size - 2 below cannot wrap around.
            if (line.back() != ']') return ERROR_BADDB;
            const std::string_view path = line.substr(1, line.size() - 2);
            // Creating an existing key succeeds, so a repeated header adds to the same key, and a
            // later value of the same name replaces the earlier one.
            if (parsed.CreateKey(path) != ERROR_SUCCESS) return ERROR_BADDB;
            current = parsed.Find(path);
            continue;
        }
        std::string name;
        std::string value;
        if (current == nullptr || !ParseValueLine(line, &name, &value)) return ERROR_BADDB;
        current->values[Fold(name)] = {name, value};
    }
    if (first && !parsed.keys_.empty()) return ERROR_BADDB;
    *tree = std::move(parsed);
    return ERROR_SUCCESS;
}

std::string RegistryTree::Serialize() const {
    std::string out(kMagic);
    out += '\n';
    for (const auto& [folded, key] : keys_) {
        // Each key gets a header line even without values, so empty keys survive a save and
        // reload.
        out += '[' + key.path + "]\n";
        for (const auto& [vfolded, entry] : key.values) {
            out += entry.first.empty() ? std::string("@") : Quote(entry.first);
            out += '=' + Quote(entry.second) + '\n';
        }
    }
    return out;
}

const RegistryTree::Key* RegistryTree::Find(std::string_view key) const {
    const auto it = keys_.find(Fold(key));
    return it == keys_.end() ? nullptr : &it->second;
}

RegistryTree::Key* RegistryTree::Find(std::string_view key) {
    const auto it = keys_.find(Fold(key));
    return it == keys_.end() ? nullptr : &it->second;
}

bool RegistryTree::HasSubKeys(const std::string& folded) const {
    const std::string prefix = folded + '\\';
    // The trailing backslash keeps a sibling such as "ab" from counting as a child of "a". The
    // first entry not below the prefix is enough to decide.
    const auto it = keys_.lower_bound(prefix);
    return it != keys_.end() && it->first.starts_with(prefix);
}

LONG RegistryTree::CreateKey(std::string_view key) {
    if (!IsValidKeyPath(key)) return ERROR_INVALID_PARAMETER;
    // Walks from the full path towards the root, for "A\B\C" through "A\B" to "A". It can stop at
    // the first key present, because that key's ancestors are present too.
    for (std::string_view path = key; !path.empty(); path = ParentOf(path)) {
        const std::string folded = Fold(path);
        if (keys_.count(folded) != 0) break;
        keys_.emplace(folded, Key{std::string(path), {}});
    }
    return ERROR_SUCCESS;
}

bool RegistryTree::HasKey(std::string_view key) const {
    return Find(key) != nullptr;
}

LONG RegistryTree::SetValue(std::string_view key, std::string_view name, std::string_view value) {
    Key* k = Find(key);
    if (k == nullptr) return ERROR_FILE_NOT_FOUND;
    k->values[Fold(name)] = {std::string(name), std::string(value)};
    return ERROR_SUCCESS;
}

LONG RegistryTree::QueryValue(std::string_view key, std::string_view name,
                              std::string* value) const {
    const Key* k = Find(key);
    if (k == nullptr) return ERROR_FILE_NOT_FOUND;
    const auto it = k->values.find(Fold(name));
    if (it == k->values.end()) return ERROR_FILE_NOT_FOUND;
    // A null `value` turns the call into a test for existence.
    if (value != nullptr) *value = it->second.second;
    return ERROR_SUCCESS;
}

LONG RegistryTree::DeleteValue(std::string_view key, std::string_view name) {
    Key* k = Find(key);
    if (k == nullptr) return ERROR_FILE_NOT_FOUND;
    return k->values.erase(Fold(name)) != 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LONG RegistryTree::DeleteKey(std::string_view key) {
    const std::string folded = Fold(key);
    if (keys_.count(folded) == 0) return ERROR_FILE_NOT_FOUND;
    if (HasSubKeys(folded)) return ERROR_ACCESS_DENIED;
    keys_.erase(folded);
    return ERROR_SUCCESS;
}

LONG RegistryTree::DeleteTree(std::string_view key) {
    const std::string folded = Fold(key);
    if (keys_.count(folded) == 0) return ERROR_FILE_NOT_FOUND;
    // The names are collected first because erasing entries while walking the map would invalidate
    // the iterator.
    std::vector<std::string> doomed;
    const std::string prefix = folded + '\\';
    for (auto it = keys_.lower_bound(prefix); it != keys_.end() && it->first.starts_with(prefix);
         ++it) {
        doomed.push_back(it->first);
    }
    // Children sort after their parents, so the reverse order is depth first.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        if (const LONG rc = DeleteKey(*it); rc != ERROR_SUCCESS) return rc;
    }
    return DeleteKey(folded);
}

LONG RegistryTree::EnumSubKeys(std::string_view key, std::vector<std::string>* names) const {
    const std::string folded = Fold(key);
    if (keys_.count(folded) == 0) return ERROR_FILE_NOT_FOUND;
    names->clear();
    const std::string prefix = folded + '\\';
    for (auto it = keys_.lower_bound(prefix); it != keys_.end() && it->first.starts_with(prefix);
         ++it) {
        // The prefix was measured on the folded path but cuts the stored one, so names come out in
        // their original case. Below "CLSID", the key "CLSID\X\Y" leaves "X\Y" and is skipped,
        // while "CLSID\X" leaves "X" and is listed.
        const std::string_view rest = std::string_view(it->second.path).substr(prefix.size());
        if (rest.find('\\') == std::string_view::npos) names->emplace_back(rest);
    }
    return ERROR_SUCCESS;
}

}  // namespace korvo::com
