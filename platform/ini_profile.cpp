/*
 * Reads and edits INI files as plain lists of lines, with no parsed model kept in memory. Every
 * public call loads the file afresh, finds the section's range of lines, then the key's line
 * inside it. Reads take the value out of that line; edits change the list and write the whole file
 * back through a temporary one. No lock is held between loading and replacing, so two writers at
 * once can lose one of the edits.
 */
#include "platform/ini_profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace korvo::platform {
namespace {

struct Lines {
    std::vector<std::string> text;  // without line ends
    bool crlf = false;              // keep the file's own line ends
};

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// A file that cannot be opened gives an empty list, so lookups end in the fallback and a first
// write starts from nothing. One CRLF line is enough to set the flag for the whole file.
Lines ReadLines(const std::string& path) {
    Lines lines;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
            lines.crlf = true;
        }
        lines.text.push_back(line);
    }
    return lines;
}

// Section name when the line is a section header.
std::optional<std::string> SectionOf(const std::string& line) {
    std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    size_t close = t.find(']');
    if (close == std::string::npos) return std::nullopt;
    // Text after the bracket is ignored: "[ Video ] x" names the section "Video".
    return Trim(t.substr(1, close - 1));
}

// Key name when the line is a key line.
std::optional<std::string> KeyOf(const std::string& line) {
    std::string t = Trim(line);
    // A line starting with '[' is no key even when its bracket is not closed, so "[a=1" is neither
    // header nor key.
    if (t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '[') return std::nullopt;
    size_t eq = t.find('=');
    if (eq == std::string::npos) return std::nullopt;
    return Trim(t.substr(0, eq));
}

struct Range {
    size_t header;  // index of the section line
    size_t end;     // one past the section's last line
};

// The first section of that name wins, and its range runs to the next header or the end of the
// file. For the lines "[A]", "x=1", "[B]", section A is header 0, end 2.
std::optional<Range> FindSection(const Lines& lines, const std::string& section) {
    for (size_t i = 0; i < lines.text.size(); ++i) {
        auto name = SectionOf(lines.text[i]);
        if (!name || !SameName(*name, section)) continue;
        size_t end = i + 1;
        while (end < lines.text.size() && !SectionOf(lines.text[end])) ++end;
        return Range{i, end};
    }
    return std::nullopt;
}

std::optional<size_t> FindKey(const Lines& lines, const Range& r, const std::string& key) {
    for (size_t i = r.header + 1; i < r.end; ++i) {
        auto name = KeyOf(lines.text[i]);
        if (name && SameName(*name, key)) return i;
    }
    return std::nullopt;
}

std::optional<std::string> Lookup(const std::string& section, const std::string& key,
                                  const std::string& path) {
    Lines lines = ReadLines(path);
    auto r = FindSection(lines, section);
    if (!r) return std::nullopt;
    auto k = FindKey(lines, *r, key);
    if (!k) return std::nullopt;
    const std::string& line = lines.text[*k];
    // KeyOf accepted this line, so an '=' exists. The split is at the first one: "a=b=c" has the
    // value "b=c".
    std::string value = Trim(line.substr(line.find('=') + 1));
    // The size check keeps a lone quote from counting as both ends. Blanks inside the quotes
    // survive, as trimming came before.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

// Writes through a temporary file in the same folder and renames it over the
// old one, so a reader never sees half a file.
bool WriteLines(const Lines& lines, const std::string& path) {
    // The same folder means the same file system in the usual case, which rename needs. mkstemp
    // writes the chosen name over the X's, hence the writable, NUL-terminated buffer.
    std::string tmp = path + ".XXXXXX";
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) return false;
    const char* eol = lines.crlf ? "\r\n" : "\n";
    std::string out;
    for (const auto& l : lines.text) out += l + eol;
    bool ok = true;
    size_t done = 0;
    // write may take fewer bytes than offered, so the loop goes on from where it stopped.
    while (ok && done < out.size()) {
        ssize_t n = ::write(fd, out.data() + done, out.size() - done);
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    // mkstemp creates the file readable by its owner only, and the rename would carry that mode
    // over to the profile.
    fchmod(fd, 0644);
    // close stands first so that the descriptor is released after a failed write too; an error it
    // reports also keeps the old file in place.
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = std::rename(name.data(), path.c_str()) == 0;
    if (!ok) std::remove(name.data());
    return ok;
}

}  // namespace

int GetPrivateProfileInt(const std::string& section, const std::string& key, int fallback,
                         const std::string& path) {
    auto value = Lookup(section, key, path);
    if (!value) return fallback;
    // The fallback is for a missing key only; a key that is present with an empty value gives 0.
    return static_cast<int>(std::strtol(value->c_str(), nullptr, 10));
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& fallback, const std::string& path) {
    return Lookup(section, key, path).value_or(fallback);
}

bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path) {
    Lines lines = ReadLines(path);
    std::string entry = key + "=" + value;
    auto r = FindSection(lines, section);
    if (!r) {
        // Sets the new section apart with a blank line, unless the file is empty or already ends
        // in one.
        if (!lines.text.empty() && !Trim(lines.text.back()).empty()) lines.text.push_back("");
        lines.text.push_back("[" + section + "]");
        lines.text.push_back(entry);
        return WriteLines(lines, path);
    }
    if (auto k = FindKey(lines, *r, key)) {
        // The whole line is replaced, so the key takes the caller's spelling and the old spacing
        // and quotes go.
        lines.text[*k] = entry;
        return WriteLines(lines, path);
    }
    // A new key goes after the section's last non-blank line.
    size_t at = r->end;
    while (at > r->header + 1 && Trim(lines.text[at - 1]).empty()) --at;
    // For "[A]", "x=1", "", "[B]" the range ends at 3 and the insertion point moves back to 2,
    // which leaves the blank line before "[B]".
    lines.text.insert(lines.text.begin() + static_cast<long>(at), entry);
    return WriteLines(lines, path);
}

bool DeletePrivateProfileEntry(const std::string& section, const std::string& key,
                               const std::string& path) {
    Lines lines = ReadLines(path);
    auto r = FindSection(lines, section);
    // Nothing to delete counts as success, and the file is not rewritten.
    if (!r) return true;
    if (key.empty()) {
        // Takes the comments and blank lines up to the next header along with the section.
        lines.text.erase(lines.text.begin() + static_cast<long>(r->header),
                         lines.text.begin() + static_cast<long>(r->end));
    } else if (auto k = FindKey(lines, *r, key)) {
        lines.text.erase(lines.text.begin() + static_cast<long>(*k));
    } else {
        return true;
    }
    return WriteLines(lines, path);
}

}  // namespace korvo::platform
