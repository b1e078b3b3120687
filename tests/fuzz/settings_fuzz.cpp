// Fuzzes the settings file: arbitrary contents, then a read and a write whose effects are checked.
//
// Input: a section choice, a key choice, two bytes of value length, the value, then the file's
// contents. A choice below the size of its table picks a name from it; any other takes the next
// (choice % 8) bytes of input as the name.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "settings/ini_text.h"
#include "settings/settings_file.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kSections = {"Data", "data",    " DATA\t", "Other",
                                            "",     "My Data", "Da]ta"};
const std::vector<std::string> kKeys = {"XPOS", "YPOS", "MAX", "xpos", " MAX ",
                                        "K",    "",     "a=b", "[x",   ";x"};

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size)
        : rest_(reinterpret_cast<const char*>(data), size) {}
    unsigned Byte() { return rest_.empty() ? 0 : static_cast<unsigned char>(Take(1)[0]); }
    std::string Take(std::size_t count) {
        const std::string taken(rest_.substr(0, count));
        rest_.remove_prefix(taken.size());
        return taken;
    }
    std::string Name(const std::vector<std::string>& table) {
        const unsigned choice = Byte();
        return choice < table.size() ? table[choice] : Take(choice % 8);
    }
    std::string Rest() { return Take(rest_.size()); }

  private:
    std::string_view rest_;
};

std::string_view TrimmedName(std::string_view name) {
    constexpr std::string_view kWhitespace = " \t\r\n\v\f";
    const std::size_t begin = std::min(name.find_first_not_of(kWhitespace), name.size());
    name.remove_prefix(begin);
    return name.substr(0, name.find_last_not_of(kWhitespace) + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return std::ranges::equal(TrimmedName(a), TrimmedName(b), {}, lower, lower);
}

std::string ReadAll(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), {}};
}

void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "settings_fuzz: %s\n", what);
        abort();
    }
}

// The file each run works on, in a folder of its own that is removed at exit. Never destroyed,
// so that it outlives the exit handler.
const fs::path& WorkFile() {
    static const fs::path* const file = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/settings-fuzz-XXXXXX";
        Check(mkdtemp(pattern.data()) != nullptr, "cannot make a work folder");
        std::atexit([] {
            std::error_code error;
            fs::remove_all(WorkFile().parent_path(), error);
        });
        return new fs::path(fs::path(pattern) / "corvil.ini");
    }();
    return *file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    const std::string section = input.Name(kSections);
    const std::string key = input.Name(kKeys);
    const unsigned low = input.Byte();
    const unsigned length = (low | input.Byte() << 8) % 800;
    const std::string value = input.Take(length);
    const std::string contents = input.Rest();

    const fs::path& file = WorkFile();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << contents;

    struct Probe {
        std::string section;
        std::string key;
        std::string before;
    };
    std::vector<Probe> probes;
    for (const std::string& probe_section : {section, std::string("Data"), std::string("Other"),
                                             std::string("data "), std::string()}) {
        for (const std::string& probe_key : {key, std::string("XPOS"), std::string("MAX"),
                                             std::string(" max"), std::string("K")}) {
            if (!SameName(probe_section, section) || !SameName(probe_key, key)) {
                probes.push_back({probe_section, probe_key,
                                  corvil::ReadIniString(file, probe_section, probe_key)});
            }
        }
    }
    corvil::ReadIniString(file, section, key);

    corvil::WriteIniString(file, section, key, value);
    const std::string after = ReadAll(file);

    if (!corvil::CanStoreIniValue(section, key, value)) {
        Check(after == contents, "a refused write changed the file");
        return 0;
    }
    std::string_view expected = std::string_view(value).substr(0, 510);
    expected.remove_prefix(std::min(expected.find_first_not_of(' '), expected.size()));
    expected = expected.substr(0, expected.find_last_not_of(' ') + 1);
    Check(corvil::ReadIniString(file, section, key) == expected,
          "the written key does not read back as written");
    for (const Probe& probe : probes) {
        Check(corvil::ReadIniString(file, probe.section, probe.key) == probe.before,
              "another key changed");
    }

    // One line's text replaced, or up to two whole lines added: nothing else moves.
    const std::size_t prefix =
        std::mismatch(contents.begin(), contents.end(), after.begin(), after.end()).first -
        contents.begin();
    const std::size_t suffix_limit = std::min(contents.size(), after.size()) - prefix;
    const std::size_t suffix =
        std::mismatch(contents.rbegin(), contents.rbegin() + suffix_limit, after.rbegin()).first -
        contents.rbegin();
    const std::string_view removed =
        std::string_view(contents).substr(prefix, contents.size() - prefix - suffix);
    const std::string_view inserted =
        std::string_view(after).substr(prefix, after.size() - prefix - suffix);
    // A CR, an LF or a CR LF ends a line: none of them goes, and at most two lines come.
    Check(removed.find_first_of("\r\n") == std::string_view::npos, "a line end was removed");
    Check(std::count(inserted.begin(), inserted.end(), '\n') <= 2 &&
              std::count(inserted.begin(), inserted.end(), '\r') <= 2,
          "too many lines were added");
    return 0;
}
