// Fuzzes the settings file: arbitrary contents, then a read and a write whose effects are checked,
// and the same write made in place and cut short; again with any rewrite trailer in the contents
// given right checksums.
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
#include "settings/rewrite_record.h"
#include "settings/settings_file.h"
#include "tests/settings/forged_record.h"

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

constexpr char kAddedSection[] = "\n[Added]\nkey=value\n";

// The first `count` bytes of `write` put into `file`, as a write cut short would leave them.
void Apply(std::string& file, const corvil::FileWrite& write, std::size_t count) {
    if (count == 0) {
        return;
    }
    if (file.size() < write.offset + count) {
        file.resize(write.offset + count, '\0');
    }
    std::copy_n(write.bytes.begin(), count,
                file.begin() + static_cast<std::ptrdiff_t>(write.offset));
}

// The same change made in place over `old`, cut short at the start, the middle and the end of
// each write, as a kill would leave it: readers see `before` until the record is whole, then
// `after`, and a finished rewrite leaves `after` alone. A section that a player adds at the end
// of a file so cut is read after what readers saw.
void CheckCutRewrites(const std::string& old, const std::string& before, const std::string& after) {
    const corvil::InPlaceRewrite plan = corvil::PlanInPlaceRewrite(old, after);
    std::string file = old;
    for (std::size_t index = 0; index < plan.writes.size(); ++index) {
        const corvil::FileWrite& write = plan.writes[index];
        const std::size_t size = write.bytes.size();
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, size / 2, size - 1, size}) {
            // The trailer, within one page, is written whole or not at all.
            if (count > size || (index == 0 && count != 0 && count != size)) {
                continue;
            }
            std::string cut = file;
            Apply(cut, write, count);
            const std::string seen = corvil::RecoveredText(cut).value_or(cut);
            Check(seen == before || seen == after, "a rewrite cut short reads as neither text");
            Check(index > 0 || seen == before, "a trailer alone changed what is read");
            Check(index < corvil::kRecordWrites || seen == after,
                  "a rewrite with its record whole reads as the old text");
            const std::string added = cut + kAddedSection;
            Check(corvil::RecoveredText(added).value_or(added) == seen + kAddedSection,
                  "a section added after a rewrite cut short changed what is read before it");
        }
        Apply(file, write, size);
    }
    file.resize(plan.size);
    Check(file == after, "a finished rewrite left more than the new text");
}

// Reads and writes a file of `contents`, and checks what the write did.
void CheckWrite(const std::string& section, const std::string& key, const std::string& value,
                const std::string& contents) {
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

    const bool written = corvil::WriteIniString(file, section, key, value);
    const std::string after = ReadAll(file);

    if (!corvil::CanStoreIniValue(section, key, value)) {
        Check(after == contents, "a refused write changed the file");
        return;
    }
    // The file as readers saw it, which a write finishes or undoes when a rewrite in place was
    // cut short in it.
    const std::string before = corvil::RecoveredText(contents).value_or(contents);
    // A text that would read as a rewrite's record, comment lines of the file put just where one
    // would lie, is not written: the file stays as it was.
    if (!written) {
        Check(after == contents, "a write that failed changed the file");
        Check(corvil::RecoveredText(corvil::SetIniValue(before, section, key, value)).has_value(),
              "a write failed that could be stored");
        return;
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
    const std::string_view edited = after;
    const std::size_t prefix =
        std::mismatch(before.begin(), before.end(), edited.begin(), edited.end()).first -
        before.begin();
    const std::size_t suffix_limit = std::min(before.size(), edited.size()) - prefix;
    const std::size_t suffix =
        std::mismatch(before.rbegin(), before.rbegin() + suffix_limit, edited.rbegin()).first -
        before.rbegin();
    const std::string_view removed =
        std::string_view(before).substr(prefix, before.size() - prefix - suffix);
    const std::string_view inserted = edited.substr(prefix, edited.size() - prefix - suffix);
    // A CR, an LF or a CR LF ends a line: none of them goes, and at most two lines come.
    Check(removed.find_first_of("\r\n") == std::string_view::npos, "a line end was removed");
    Check(std::count(inserted.begin(), inserted.end(), '\n') <= 2 &&
              std::count(inserted.begin(), inserted.end(), '\r') <= 2,
          "too many lines were added");

    CheckCutRewrites(contents, before, after);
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
    CheckWrite(section, key, value, contents);
    // A rewrite's trailer among the contents, with its checksums made right for whatever its
    // fields say, as a crafted file would hold it: the readers meet the fields themselves.
    const std::string sealed = corvil::forged::Sealed(contents);
    if (sealed != contents) {
        CheckWrite(section, key, value, sealed);
    }
    return 0;
}
