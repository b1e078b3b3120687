// Writing the settings file: every other byte kept, values read back, and failures leave the file.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "settings/settings_file.h"
#include "test_support.h"

namespace corvil {
namespace {

using settings_test::Entries;
using settings_test::ReadBytes;
using settings_test::SplitLines;
using settings_test::TemporaryDirectory;
using settings_test::WriteBytes;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Runs WriteIniString and WriteIniStrings on files in temporary folders, compares the bytes left
// on disk and reads values back with ReadIniString. FixtureWrites crosses edits of kFixture with
// line-end styles, while Edits spells out the file before and after. Tests that need a full disk
// or a user without rights go through a helper process; its exit code is 0 even when the file
// stays unchanged, so the file itself has to be checked. Folder listings show whether a lock file
// or a temporary file stayed behind. UnwritableFolder tests prepare their files, close the folder,
// run the helper and then check.
class SettingsFileTest : public ::testing::Test {
  protected:
    // Must stay declared before file_: members are initialised in declaration order, and file_ is
    // built from this folder's path.
    TemporaryDirectory directory_;
    // Only a path at first; a test that needs the file to exist writes it itself.
    fs::path file_ = directory_.path() / "corvil.ini";
};

// The fixture, as lines without their line ends.
const std::vector<std::string> kFixture = {
    "; Corvil settings", "",        "[Other]", "XPOS=keep", "", "[Data]", "XPOS = 100",
    "; best time",       "MAX=250", "",        "; end",
};

// The last line gets an end too, so with "\n" the eleven fixture lines make 83 bytes and with
// "\r\n" 94. The disk-limit tests depend on these sizes.
std::string Joined(const std::vector<std::string>& lines, const std::string& line_end) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + line_end;
    }
    return text;
}

// One edit of kFixture and its expected effect. `index` counts fixture lines from 0, so 6 is "XPOS
// = 100" and 8 is "MAX=250"; an index equal to the fixture's size appends at the end.
struct FixtureWrite {
    const char* name;
    std::string section;
    std::string key;
    std::string value;
    std::string read_back;
    // When true, only the first entry of `lines` is used, and the replaced line keeps its old line
    // end.
    bool replaces;  // Replaces the line at `index`, or else inserts `lines` before it.
    std::size_t index;
    std::vector<std::string> lines;
};

// Found by GoogleTest through argument-dependent lookup, so a failure shows the case's name
// instead of the raw bytes of the struct.
void PrintTo(const FixtureWrite& write, std::ostream* stream) {
    *stream << write.name;
}

class FixtureWrites
    : public ::testing::TestWithParam<std::tuple<settings_test::LineEndStyle, FixtureWrite>> {};

// Builds the expected file from (text, end) pairs rather than from the written file, so a change
// to any line end shows up as well as a change to any text.
TEST_P(FixtureWrites, ChangeExactlyTheirLine) {
    const auto& [style, write] = GetParam();
    const TemporaryDirectory directory;
    const fs::path file = directory.path() / "corvil.ini";
    WriteBytes(file, settings_test::JoinedLines(kFixture, style));

    WriteIniString(file, write.section, write.key, write.value);

    // Every old line keeps its own line end; an added line takes the first line's, except that
    // a lone CR right before an empty LF line would join it, so such a line ends in CR LF.
    std::vector<std::pair<std::string, std::string>> expected;
    for (std::size_t index = 0; index < kFixture.size(); ++index) {
        expected.emplace_back(kFixture[index], style.EndOf(index));
    }
    if (write.replaces) {
        expected[write.index].first = write.lines.front();
    } else {
        // An added "YPOS=1\r" followed by a blank line that is just "\n" would read as one line
        // ending in CR LF, and the blank line would be gone. The index check comes first because
        // an insertion at the end has no next line to look at.
        const std::string& own = style.EndOf(0);
        const bool joins_next = own == "\r" && write.index < expected.size() &&
                                expected[write.index].first.empty() &&
                                expected[write.index].second == "\n";
        // emplace may move the vector's storage, so `at` is taken anew from its result each time;
        // stepping past the new element keeps "[New]" ahead of "K=v".
        auto at = expected.begin() + static_cast<std::ptrdiff_t>(write.index);
        for (std::size_t added = 0; added < write.lines.size(); ++added, ++at) {
            // Only the last added line touches an old line, so only that one may need the CR LF
            // end.
            const bool last = added + 1 == write.lines.size();
            at = expected.emplace(at, write.lines[added], last && joins_next ? "\r\n" : own);
        }
    }
    std::string expected_text;
    for (const auto& [line, end] : expected) {
        expected_text += line + end;
    }
    EXPECT_EQ(ReadBytes(file), expected_text);
    EXPECT_EQ(ReadIniString(file, write.section, write.key), write.read_back);
    // XPOS also stands in [Other], ahead of [Data]; a writer that matched the key without its
    // section would change this one.
    EXPECT_EQ(ReadIniString(file, "Other", "XPOS"), "keep");
    // Edits of MAX must read back their own value; after the others MAX must still be 250.
    EXPECT_EQ(ReadIniString(file, "Data", "MAX"), write.key == "MAX" ? write.read_back : "250");
    // The lock file stays after a write, but no temporary file may. Entries sorts the names, so
    // the one with the leading dot comes first.
    EXPECT_EQ(Entries(directory.path()), (Names{".corvil.ini.lock", "corvil.ini"}));
}

// Each line-end style meets each edit. The first edit names "data" and "xpos" in lower case and
// must still hit "XPOS = 100", keeping its spelling and the blanks around the equals sign. The
// padded value is stored in quotes, as MAX=" 42 ", yet reads back as 42. New keys go right after
// the section's last key, before the blank line that parts it from what follows.
INSTANTIATE_TEST_SUITE_P(
    Settings, FixtureWrites,
    ::testing::Combine(
        ::testing::ValuesIn(settings_test::LineEndStyles()),
        ::testing::Values(
            FixtureWrite{"replace keeping spelling and spacing",
                         "data",
                         "xpos",
                         "5",
                         "5",
                         true,
                         6,
                         {"XPOS = 5"}},
            FixtureWrite{"replace MAX", "Data", "MAX", "99", "99", true, 8, {"MAX=99"}},
            FixtureWrite{"replace with empty", "Data", "MAX", "", "", true, 8, {"MAX="}},
            FixtureWrite{"replace with padded value",
                         "Data",
                         "MAX",
                         " 42 ",
                         "42",
                         true,
                         8,
                         {"MAX=\" 42 \""}},
            FixtureWrite{
                "new key after the last key", "Data", "YPOS", "7", "7", false, 9, {"YPOS=7"}},
            FixtureWrite{
                "new key in the first section", "Other", "YPOS", "1", "1", false, 4, {"YPOS=1"}},
            FixtureWrite{"new section at the end",
                         "New",
                         "K",
                         "v",
                         "v",
                         false,
                         kFixture.size(),
                         {"[New]", "K=v"}})),
    [](const auto& param_info) {
        // Both names are needed: the edit's name alone would repeat for every style, and
        // GoogleTest requires unique names. TestName replaces the blanks in them, which it does
        // not accept.
        return settings_test::TestName(std::string(std::get<0>(param_info.param).name) + " " +
                                       std::get<1>(param_info.param).name);
    });

// Starts with no file, so the first write has to make both the file and its section. Later writes
// of XPOS and YPOS change their lines in place: MAX, added third, stays last.
TEST_F(SettingsFileTest, GameSequenceKeepsEveryKey) {
    WriteIniString(file_, "Data", "XPOS", "1440");
    WriteIniString(file_, "Data", "YPOS", "-720");
    EXPECT_EQ(ReadBytes(file_), "[Data]\nXPOS=1440\nYPOS=-720\n");
    WriteIniString(file_, "Data", "MAX", "123");
    WriteIniString(file_, "Data", "XPOS", "2880");
    WriteIniString(file_, "Data", "YPOS", "0");
    EXPECT_EQ(ReadBytes(file_), "[Data]\nXPOS=2880\nYPOS=0\nMAX=123\n");
    EXPECT_EQ(ReadIniString(file_, "Data", "MAX"), "123");
}

// One edit with the whole file before and after it. The value is not a field, since the test
// writes "2" in every case.
struct EditCase {
    const char* name;
    std::string before;
    std::string section;
    std::string key;
    std::string after;
};

void PrintTo(const EditCase& edit, std::ostream* stream) {
    *stream << edit.name;
}

class Edits : public ::testing::TestWithParam<EditCase> {};

// The read after the byte comparison uses the same section and key spelling as the write, so names
// given with blanks around them, such as " New " and "\tK ", must be trimmed by the reader too.
TEST_P(Edits, GiveExactlyTheExpectedFile) {
    const EditCase& edit = GetParam();
    const TemporaryDirectory directory;
    const fs::path file = directory.path() / "corvil.ini";
    WriteBytes(file, edit.before);
    WriteIniString(file, edit.section, edit.key, "2");
    EXPECT_EQ(ReadBytes(file), edit.after);
    EXPECT_EQ(ReadIniString(file, edit.section, edit.key), "2");
}

// Edge cases of placing a line. A file whose last line has no end still has none afterwards:
// "[Data]\nXPOS=1" gains "\n" between the lines, but "YPOS=2" ends the file bare. An added line
// takes the first line's end, so after "[Data]\nA=1\r\n" comes "B=2\n". With two sections of the
// same name only the first counts, even when the key stands in the second. Keys above the first
// section belong to none. A byte-order mark stays the first bytes, also when nothing follows it.
INSTANTIATE_TEST_SUITE_P(
    Settings, Edits,
    ::testing::Values(
        EditCase{"empty file", "", "Data", "XPOS", "[Data]\nXPOS=2\n"},
        EditCase{"new key without final line end", "[Data]\nXPOS=1", "Data", "YPOS",
                 "[Data]\nXPOS=1\nYPOS=2"},
        EditCase{"new section without final line end", "[Other]\r\nA=1", "Data", "XPOS",
                 "[Other]\r\nA=1\r\n[Data]\r\nXPOS=2"},
        EditCase{"replaced without final line end", "[Data]\nXPOS=1", "Data", "XPOS",
                 "[Data]\nXPOS=2"},
        EditCase{"section line alone", "[Data]", "Data", "XPOS", "[Data]\nXPOS=2"},
        EditCase{"byte-order mark kept", "\xEF\xBB\xBF[Data]\r\nMAX=1\r\n", "Data", "XPOS",
                 "\xEF\xBB\xBF[Data]\r\nMAX=1\r\nXPOS=2\r\n"},
        EditCase{"byte-order mark alone", "\xEF\xBB\xBF", "Data", "XPOS",
                 "\xEF\xBB\xBF[Data]\nXPOS=2\n"},
        EditCase{"blank value replaced", "[Data]\nXPOS=   \n", "Data", "XPOS", "[Data]\nXPOS=2\n"},
        EditCase{"blanks after equals sign kept", "[Data]\nXPOS =  1  \n", "Data", "XPOS",
                 "[Data]\nXPOS =  2\n"},
        EditCase{"line without equals sign belongs to the section", "[Data]\nnot a key\n\n", "Data",
                 "XPOS", "[Data]\nnot a key\nXPOS=2\n\n"},
        EditCase{"names written trimmed", "", " New ", "\tK ", "[New]\nK=2\n"},
        EditCase{"key before any section left alone", "XPOS=1\n", "Data", "XPOS",
                 "XPOS=1\n[Data]\nXPOS=2\n"},
        EditCase{"first of two sections", "[Data]\nA=1\n[data]\nXPOS=1\n", "Data", "XPOS",
                 "[Data]\nA=1\nXPOS=2\n[data]\nXPOS=1\n"},
        EditCase{"line end of the first line", "[Data]\nA=1\r\n", "Data", "B",
                 "[Data]\nA=1\r\nB=2\n"},
        EditCase{"same value leaves the file", "[Data]\nXPOS = 2\n", "Data", "XPOS",
                 "[Data]\nXPOS = 2\n"},
        EditCase{"CR file new key", "[Data]\rXPOS=1\r", "Data", "YPOS", "[Data]\rXPOS=1\rYPOS=2\r"},
        EditCase{"CR file new section", "[Other]\rA=1\r", "Data", "XPOS",
                 "[Other]\rA=1\r[Data]\rXPOS=2\r"},
        EditCase{"CR file new key without final line end", "[Data]\rXPOS=1", "Data", "YPOS",
                 "[Data]\rXPOS=1\rYPOS=2"},
        EditCase{"key after a lone CR replaced in place", "[Data]\r\nA=1\rXPOS=1\r\n", "Data",
                 "XPOS", "[Data]\r\nA=1\rXPOS=2\r\n"},
        EditCase{"key before a lone CR replaced in place", "[Data]\r\nXPOS=1\rA=1\r\n", "Data",
                 "XPOS", "[Data]\r\nXPOS=2\rA=1\r\n"},
        EditCase{"added CR line before an LF line stays apart", "[Data]\rA=1\r\n\n", "Data", "XPOS",
                 "[Data]\rA=1\r\nXPOS=2\r\n\n"}),
    [](const auto& param_info) { return settings_test::TestName(param_info.param.name); });

// A value as written and as it must read back; the two differ where blanks are trimmed or the
// value is too long.
struct RoundTrip {
    std::string value;
    std::string read_back;
};

// Comment lines at the end that only look like a rewrite's record, cut short, and that an added
// line would shift into the record's place: the written key still reads back, and the comments
// stay as they were. Found by the fuzzer.
TEST_F(SettingsFileTest, CommentsShiftedIntoARecordsPlaceStayComments) {
    // The text holds NUL bytes, so its length of 281 is given explicitly; built from the literal
    // alone, the string would end at the first NUL.
    const std::string forged(
        "[Data]\r text of a\xc3"
        " unfinished rewrite follows, each line\x00"
        "\x00"
        "\x00"
        "\x00"
        "er a "
        "\";\"\n;[Data]\r;X!OS=15YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY000\r;YPOS=720\r;MAX=456\r;corvil "
        "unfinished rewrite S=0000000000000022 E=0000000000000069 D=0000000000000090 "
        "L=0000000000000023 C=8cecd0ff79eb0c53 K=f7afc09fdeb6d0be\n",
        281);
    WriteBytes(file_, forged);
    // YPOS occurs only in a line that starts with ";", so an empty answer shows that the comment
    // is not read as a setting. Asserted first, as the rest of the test means nothing if the file
    // is already misread.
    ASSERT_EQ(ReadIniString(file_, "Data", "YPOS"), "");

    // The section is written as "data" and read as "Data", so the lookup must also ignore case
    // here.
    WriteIniString(file_, "data", "XPOS", "q50");

    EXPECT_EQ(ReadIniString(file_, "Data", "XPOS"), "q50");
    const std::string written = settings_test::ReadBytes(file_);
    // Offset 0x45 is 69, the byte just after the first LF, where ";[Data]" begins. Searching for
    // everything from there on accepts the new line at any place ahead of the comments, but not
    // within them.
    EXPECT_NE(written.find(forged.substr(0x45)), std::string::npos);
}

// Outer blanks are dropped on reading while tabs and quotes come back. 510 characters come back
// whole; of 600 only the first 510 do.
TEST_F(SettingsFileTest, ValuesReadBackAsWritten) {
    const std::vector<RoundTrip> cases = {
        {"0", "0"},
        {"-1200", "-1200"},
        {"", ""},
        {"  padded  ", "padded"},
        {"   ", ""},
        {"\ttabs\t", "\ttabs\t"},
        {"\"quoted\"", "\"quoted\""},
        {"'single'", "'single'"},
        {"\"", "\""},
        {"'half", "'half"},
        {"a=b", "a=b"},
        {"; no comment", "; no comment"},
        {"[no section]", "[no section]"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {std::string(510, 'x'), std::string(510, 'x')},
        {std::string(600, 'y'), std::string(510, 'y')},
    };
    WriteBytes(file_, Joined(kFixture, "\r\n"));
    // All values go into the same file one after another, so each write must also replace
    // correctly whatever the one before left, for instance an empty value or one in quotes.
    for (const RoundTrip& round_trip : cases) {
        SCOPED_TRACE("value \"" + round_trip.value + "\"");
        WriteIniString(file_, "Data", "XPOS", round_trip.value);
        EXPECT_EQ(ReadIniString(file_, "Data", "XPOS"), round_trip.read_back);
        EXPECT_EQ(ReadIniString(file_, "Data", "MAX"), "250");
        // The line count must stay at the fixture's eleven: a value that broke its line, or a
        // write that added a second XPOS instead of replacing the first, would change it.
        EXPECT_EQ(SplitLines(ReadBytes(file_)).size(), kFixture.size());
    }
}

struct Unstorable {
    const char* what;
    std::string section;
    std::string key;
    std::string value;
};

// Names and values that would be read back as something else are refused as a whole, neither cut
// nor escaped. The value "1\n[Data]\nMAX=1", for one, would bring in a section line and a key of
// its own.
TEST_F(SettingsFileTest, UnstorableWritesChangeNothing) {
    // Strings with a NUL carry their length, or they would end before it. The literal "1\0" "2" is
    // in two parts because "\02" would be one octal escape, not a NUL and the digit 2.
    const std::vector<Unstorable> cases = {
        {"value with LF", "Data", "XPOS", "1\n[Data]\nMAX=1"},
        {"value with CR", "Data", "XPOS", "1\r2"},
        {"value with NUL", "Data", "XPOS",
         std::string("1\0"
                     "2",
                     3)},
        {"key with equals sign", "Data", "X=Y", "1"},
        {"key like a section", "Data", "[X]", "1"},
        {"key like a comment", "Data", " ;X", "1"},
        {"empty key", "Data", "", "1"},
        {"blank key", "Data", " \t", "1"},
        {"key with LF", "Data", "X\nY", "1"},
        {"section with bracket", "Da]ta", "XPOS", "1"},
        {"section with LF", "Da\nta", "XPOS", "1"},
        {"section with NUL", std::string("Da\0ta", 5), "XPOS", "1"},
    };
    const std::string fixture = Joined(kFixture, "\n");
    const fs::path missing = directory_.path() / "missing.ini";
    WriteBytes(file_, fixture);
    for (const Unstorable& write : cases) {
        SCOPED_TRACE(write.what);
        WriteIniString(file_, write.section, write.key, write.value);
        // The same write to a file that does not exist: a refusal has to come before anything is
        // created, or an empty file would be left.
        WriteIniString(missing, write.section, write.key, write.value);
        EXPECT_EQ(ReadBytes(file_), fixture);
        EXPECT_FALSE(fs::exists(missing));
    }
}

TEST_F(SettingsFileTest, ReplacementKeepsPermissions) {
    WriteBytes(file_, "[Data]\nXPOS=1\n");
    // Sets owner read and write plus group read explicitly, so the mode compared below does not
    // hang on the umask the tests run under.
    fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    struct stat before {};
    struct stat after {};
    ASSERT_EQ(stat(file_.c_str(), &before), 0);
    WriteIniString(file_, "Data", "XPOS", "2");
    ASSERT_EQ(stat(file_.c_str(), &after), 0);
    EXPECT_EQ(ReadIniString(file_, "Data", "XPOS"), "2");
    // The old file still occupies its inode while the new one is made beside it, so different
    // numbers prove a replacement. Mode, user and group therefore have to be carried over on
    // purpose, which the next checks cover.
    EXPECT_NE(after.st_ino, before.st_ino) << "expected a new file renamed into place";
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
}

// Two links in a row, the first relative to its own folder and the second absolute, so both ways
// of resolving a link are used.
TEST_F(SettingsFileTest, WritesThroughLinkChains) {
    fs::create_directory(directory_.path() / "real");
    const fs::path target = directory_.path() / "real" / "settings.ini";
    WriteBytes(target, "; kept\n[Data]\nXPOS=1\n");
    fs::create_symlink("middle.ini", file_);
    fs::create_symlink(target, directory_.path() / "middle.ini");

    WriteIniString(file_, "Data", "XPOS", "2");

    // symlink_status looks at the link itself where status would follow it. A rename onto the
    // link's own path would turn it into a plain file and leave the target old.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file_)));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(directory_.path() / "middle.ini")));
    EXPECT_EQ(ReadBytes(target), "; kept\n[Data]\nXPOS=2\n");
    // The lock file lies beside the real file and bears its name, so writers that come by
    // different links meet at the same lock.
    EXPECT_EQ(Entries(directory_.path() / "real"), (Names{".settings.ini.lock", "settings.ini"}));
}

// The link's target is missing; the write has to create it there, not put a file in the link's
// place.
TEST_F(SettingsFileTest, DanglingLinkGetsItsTarget) {
    fs::create_symlink("target.ini", file_);
    WriteIniString(file_, "Data", "XPOS", "3");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file_)));
    EXPECT_EQ(ReadBytes(directory_.path() / "target.ini"), "[Data]\nXPOS=3\n");
}

// The link points at itself, so there is no final file. Not even a lock file may appear, unlike
// for the directory in the next test.
TEST_F(SettingsFileTest, LinkLoopIsLeftAlone) {
    fs::create_symlink("corvil.ini", file_);
    WriteIniString(file_, "Data", "XPOS", "4");
    EXPECT_EQ(ReadIniString(file_, "Data", "XPOS"), "");
    EXPECT_EQ(Entries(directory_.path()), Names{"corvil.ini"});
}

// Here the path does resolve, so the lock file is made before the write gives up; the directory
// must stay a directory and empty.
TEST_F(SettingsFileTest, DirectoryAtThePathIsLeftAlone) {
    fs::create_directory(file_);
    WriteIniString(file_, "Data", "XPOS", "5");
    EXPECT_TRUE(fs::is_directory(file_));
    EXPECT_TRUE(fs::is_empty(file_));
    EXPECT_EQ(Entries(directory_.path()), (Names{".corvil.ini.lock", "corvil.ini"}));
}

TEST_F(SettingsFileTest, OversizedFileIsLeftAlone) {
    WriteBytes(file_, "[Data]\nXPOS=1\n");
    // Growing the file by resize_file fills it with NUL bytes, without the test having to write
    // 100 MiB itself.
    fs::resize_file(file_, 100 << 20);
    WriteIniString(file_, "Data", "XPOS", "6");
    EXPECT_EQ(fs::file_size(file_), 100u << 20);
    // "[Data]\nXPOS=1\n" is 14 bytes long. Only these and the size are compared, which saves
    // reading the whole file into memory.
    std::string start(14, '\0');
    std::ifstream(file_, std::ios::binary).read(start.data(), 14);
    EXPECT_EQ(start, "[Data]\nXPOS=1\n");
}

// The new file would have 81 bytes: the fixture's 83 less two for "250" becoming "1". That is
// above the limit of 64, so writing the replacement breaks off midway, and its unfinished file
// must be gone afterwards.
TEST_F(SettingsFileTest, FullDiskLeavesTheOldFile) {
    const std::string fixture = Joined(kFixture, "\n");
    WriteBytes(file_, fixture);
    // The helper cannot write files larger than 64 bytes, as if the disk were full.
    const auto result =
        settings_test::RunHelper({"write", file_.string(), "Data", "MAX", "1", "64"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(ReadBytes(file_), fixture);
    EXPECT_EQ(Entries(directory_.path()), (Names{".corvil.ini.lock", "corvil.ini"}));
}

// A write never makes a file that the next read would refuse: near the size limit, one that
// would pass it is refused, and the file stays readable as it was.
TEST(SizeLimit, FileAtTheLimitStaysReadable) {
    // 64 MiB, or 67108864 bytes. It has to match the limit that the settings code applies, or the
    // sizes below no longer lie on either side of it.
    constexpr std::size_t kLimit = 64 << 20;
    // In memory where there is a tmpfs for it, so that syncing so large a file holds up no other
    // test's writes to the disk.
    const TemporaryDirectory directory(access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "");
    const fs::path file = directory.path() / "corvil.ini";
    const std::string head = "[Data]\nMAX=412\n";
    // The 3 stands for "; " and the line end around the x characters. With the 15 bytes of `head`,
    // the file comes to exactly six bytes below the limit.
    std::string padding = "; " + std::string(kLimit - 6 - head.size() - 3, 'x') + "\n";
    WriteBytes(file, head + padding);
    ASSERT_EQ(fs::file_size(file), kLimit - 6);

    // "XPOS=1500\n" adds ten bytes where six are free, so the result would pass the limit by four.
    EXPECT_FALSE(WriteIniString(file, "Data", "XPOS", "1500"));
    EXPECT_EQ(fs::file_size(file), kLimit - 6);
    EXPECT_EQ(ReadIniString(file, "Data", "MAX"), "412");
    // A change that keeps it within the limit is still made.
    EXPECT_TRUE(WriteIniString(file, "Data", "MAX", "99999"));
    EXPECT_EQ(ReadIniString(file, "Data", "MAX"), "99999");
}

// Several keys in one write: all of them, in order, or none when one cannot be stored.
TEST_F(SettingsFileTest, SeveralKeysInOneWrite) {
    // XPOS is given twice: the later value 15 wins, but the key keeps its first place ahead of
    // YPOS.
    WriteBytes(file_, "[Data]\nMAX=412\n");
    EXPECT_TRUE(
        WriteIniStrings(file_, "Data", {{"XPOS", "1500"}, {"YPOS", "-30"}, {"XPOS", "15"}}));
    EXPECT_EQ(ReadBytes(file_), "[Data]\nMAX=412\nXPOS=15\nYPOS=-30\n");
    // The first pair could be stored by itself; the line break in the second must stop both, so
    // XPOS stays 15.
    EXPECT_FALSE(WriteIniStrings(file_, "Data", {{"XPOS", "1"}, {"YPOS", "2\n[Data]"}}));
    EXPECT_EQ(ReadBytes(file_), "[Data]\nMAX=412\nXPOS=15\nYPOS=-30\n");
}

// A settings file that the writer may read but not write, in a folder it may write: it is left as
// it is, its contents and its permissions, and the write fails.
TEST_F(SettingsFileTest, ReadOnlyFileInAWritableFolderIsLeftAsItIs) {
    std::string reason;
    const auto runner = settings_test::UnprivilegedRunner::Make(directory_.path(), reason);
    if (!runner) {
        GTEST_SKIP() << reason;
    }
    const fs::path folder = directory_.path() / "game";
    fs::create_directory(folder);
    runner->GiveAway(folder);
    const fs::path file = folder / "corvil.ini";
    WriteBytes(file, "; kept\n[Data]\nXPOS=1\n");
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    EXPECT_EQ(runner->Run({"write", file.string(), "Data", "XPOS", "2"}).exit_code, 0);

    EXPECT_EQ(ReadBytes(file), "; kept\n[Data]\nXPOS=1\n");
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(Entries(folder), (Names{".corvil.ini.lock", "corvil.ini"}));
}

// Its owner's read-only file is left as it is by root too, who could write it.
TEST_F(SettingsFileTest, FileReadOnlyForItsOwnerIsNotWritten) {
    WriteBytes(file_, "[Data]\nXPOS=1\n");
    fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_FALSE(WriteIniString(file_, "Data", "XPOS", "2"));
    EXPECT_EQ(ReadBytes(file_), "[Data]\nXPOS=1\n");
}

// Writes as a user who may not write the game's folder.
class UnwritableFolder : public ::testing::Test {
  protected:
    // A skip in SetUp keeps GoogleTest from running the test body, so the tests may use runner_
    // without checking that it holds a value.
    void SetUp() override {
        std::string reason;
        runner_ = settings_test::UnprivilegedRunner::Make(directory_.path(), reason);
        if (!runner_) {
            GTEST_SKIP() << reason;
        }
        fs::create_directory(folder_);
        WriteBytes(file_, fixture_);
    }
    // Leaves read and search rights but takes writing from everyone, the owner too. Call it once
    // all files are in place: when the tests do not run as root, they cannot add any afterwards
    // either.
    void CloseFolder() {
        fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec |
                                     fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    }
    // Tells a rewrite in place, which keeps the number, from a replacement, which changes it.
    static ino_t InodeOf(const fs::path& path) {
        struct stat status {};
        stat(path.c_str(), &status);
        return status.st_ino;
    }

    TemporaryDirectory directory_;
    // Empty until SetUp has found a way to run the helper without privileges.
    std::optional<settings_test::UnprivilegedRunner> runner_;
    fs::path folder_ = directory_.path() / "game";
    fs::path file_ = folder_ / "corvil.ini";
    std::string fixture_ = Joined(kFixture, "\r\n");
};

// Neither way of writing is open: the folder takes no new file and the settings file refuses to be
// opened for writing. No lock file can appear either, so the listing has one name.
TEST_F(UnwritableFolder, UnwritableFileIsLeftAlone) {
    fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    CloseFolder();
    EXPECT_EQ(runner_->Run({"write", file_.string(), "Data", "MAX", "1"}).exit_code, 0);
    EXPECT_EQ(ReadBytes(file_), fixture_);
    EXPECT_EQ(Entries(folder_), Names{"corvil.ini"});
}

// The helper's user owns the file but cannot add a temporary file to the folder, so the only way
// left is to write into the file itself.
TEST_F(UnwritableFolder, WritableFileIsRewrittenInPlace) {
    runner_->GiveAway(file_);
    CloseFolder();
    const ino_t before = InodeOf(file_);
    EXPECT_EQ(runner_->Run({"write", file_.string(), "Data", "MAX", "1"}).exit_code, 0);
    std::vector<std::string> expected = kFixture;
    expected[8] = "MAX=1";
    EXPECT_EQ(ReadBytes(file_), Joined(expected, "\r\n"));
    EXPECT_EQ(InodeOf(file_), before);
    EXPECT_EQ(Entries(folder_), Names{"corvil.ini"});
}

// Without a lock file, which this folder cannot take, writers lock the settings file itself.
TEST_F(UnwritableFolder, HeldFileLockSkipsTheWrite) {
    runner_->GiveAway(file_);
    CloseFolder();
    // Needs a name to live to the end of the test; an unnamed object would give the lock up at
    // once.
    const settings_test::HeldLock held(file_);
    settings_test::HelperProcess writer =
        runner_->Start({"write", file_.string(), "Data", "MAX", "1"});
    // The time limit turns a writer that waits for good into a failed test instead of a hanging
    // run. The writer must give up by itself, as the lock is held throughout.
    const auto result = settings_test::FinishWithin(writer, std::chrono::seconds(30));
    ASSERT_TRUE(result.has_value()) << "the write still waits for the lock";
    EXPECT_EQ(result->exit_code, 0);
    EXPECT_EQ(ReadBytes(file_), fixture_);
    EXPECT_EQ(Entries(folder_), Names{"corvil.ini"});
}

// Where no temporary file can be made, because a killed writer left one that cannot be removed or
// a folder holds its name, the file is rewritten in place instead of the write being skipped.
TEST_F(UnwritableFolder, LeftoverTemporaryFileLeadsToTheRewriteInPlace) {
    runner_->GiveAway(file_);
    const fs::path temporary = folder_ / ".corvil.ini.tmp";
    for (const bool as_folder : {false, true}) {
        SCOPED_TRACE(as_folder ? "a folder of that name" : "a file left behind");
        // The pass before closed the folder. Its owner needs the write permission back to clear
        // the old obstacle and place the next; on the first pass this changes nothing.
        fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::add);
        fs::remove_all(temporary);
        if (as_folder) {
            fs::create_directory(temporary);
        } else {
            WriteBytes(temporary, "[Data]\nhalf");
        }
        // Restores MAX=250, or the second pass would find MAX=1 from the first and pass without
        // any write.
        WriteBytes(file_, fixture_);
        CloseFolder();
        EXPECT_EQ(runner_->Run({"write", file_.string(), "Data", "MAX", "1"}).exit_code, 0);
        std::vector<std::string> expected = kFixture;
        expected[8] = "MAX=1";
        EXPECT_EQ(ReadBytes(file_), Joined(expected, "\r\n"));
    }
}

// A FIFO where the lock file goes, which the writer may not write: no open of it waits.
TEST_F(UnwritableFolder, FifoAtTheLockPathBlocksNothing) {
    runner_->GiveAway(file_);
    // Opening a FIFO normally waits until its other end is opened too. Nothing here ever opens the
    // other end, so a plain open would never return.
    ASSERT_EQ(mkfifo((folder_ / ".corvil.ini.lock").c_str(), 0644), 0);
    CloseFolder();
    settings_test::HelperProcess writer =
        runner_->Start({"write", file_.string(), "Data", "MAX", "1"});
    const auto result = settings_test::FinishWithin(writer, std::chrono::seconds(30));
    ASSERT_TRUE(result.has_value()) << "the write waits on the FIFO";
    EXPECT_EQ(result->exit_code, 0);
    // The write must also go through, not merely return: an unusable lock path is no reason to
    // skip it.
    EXPECT_EQ(ReadIniString(file_, "Data", "MAX"), "1");
    EXPECT_EQ(ReadIniString(file_, "Other", "XPOS"), "keep");
}

TEST_F(UnwritableFolder, FullDiskLeavesTheOldFileInPlace) {
    runner_->GiveAway(file_);
    CloseFolder();
    // One more key makes the file longer than the limit set here.
    const std::string limit = std::to_string(fixture_.size());
    EXPECT_EQ(runner_->Run({"write", file_.string(), "Data", "YPOS", "1", limit}).exit_code, 0);
    EXPECT_EQ(ReadBytes(file_), fixture_);
}

}  // namespace
}  // namespace corvil
