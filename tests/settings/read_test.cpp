// Reading the settings file: the reading rules, and files that are broken or are no files at all.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "forged_record.h"
#include "settings/settings_file.h"
#include "test_support.h"

namespace corvil {
namespace {

using settings_test::TemporaryDirectory;
using settings_test::WriteBytes;
namespace fs = std::filesystem;

// Writes exact bytes to a settings file in a fresh temporary folder and compares what
// ReadIniString returns with the expected text. The rows of one table run through a single test
// body, one rule to a row, and a second parameterised test repeats one text with each style of
// line end. The remaining tests put something missing, odd, very large or unreadable at the file's
// path, where the usual answer is an empty string instead of an error or a hang. No test depends
// on another.
struct ReadCase {
    const char* name;
    // A std::string, because some rows contain NUL bytes, at which a plain C string would end.
    std::string contents;
    std::string section;
    std::string key;
    std::string expected;
};

// GoogleTest finds this function through the namespace of ReadCase and uses it to print a
// parameter, so a failure shows the row's name and not its raw contents.
void PrintTo(const ReadCase& read_case, std::ostream* stream) {
    *stream << read_case.name;
}

class ReadRules : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadRules, GiveTheExpectedValue) {
    const ReadCase& read_case = GetParam();
    const TemporaryDirectory directory;
    const fs::path file = directory.path() / "corvil.ini";
    WriteBytes(file, read_case.contents);
    EXPECT_EQ(ReadIniString(file, read_case.section, read_case.key), read_case.expected);
}

// The longest value that is returned whole. One row reads it back complete, and another adds a "b"
// that must be cut off.
const std::string kLong510(510, 'a');

// The order of steps matters in several rows. In "spaces trimmed after the cut" the value is 505
// letters, 10 spaces and an "e", 516 characters in all. The cut at 510 leaves the letters and 5
// spaces, and trimming then leaves 505; trimming first would stop at the "e" and leave those 5
// spaces in the result. Likewise one pair of quotes comes off before the spaces inside it are
// trimmed. Rows with a NUL pass a length, since a string built from the literal alone would end
// there.
INSTANTIATE_TEST_SUITE_P(
    Settings, ReadRules,
    ::testing::Values(
        ReadCase{"plain", "[Data]\nXPOS=100\n", "Data", "XPOS", "100"},
        ReadCase{"other key of the section", "[Data]\nXPOS=1\nYPOS=2\n", "Data", "YPOS", "2"},
        ReadCase{"missing key", "[Data]\nXPOS=1\n", "Data", "YPOS", ""},
        ReadCase{"missing section", "[Other]\nXPOS=1\n", "Data", "XPOS", ""},
        ReadCase{"empty file", "", "Data", "XPOS", ""},
        ReadCase{"names ignore ASCII case", "[dATa]\nxPoS=3\n", "Data", "XPOS", "3"},
        ReadCase{"case folding is ASCII only", "[D\xC3\x84TA]\nX=1\n", "d\xC3\xA4ta", "X", ""},
        ReadCase{"blanks around names in the file", "  [ Data ]  \n\t XPOS \t= 4\n", "Data", "XPOS",
                 "4"},
        ReadCase{"blanks around names asked for", "[Data]\nXPOS=5\n", " Data ", " XPOS\t", "5"},
        ReadCase{"first matching section wins", "[Data]\nXPOS=1\n[DATA]\nXPOS=2\n", "Data", "XPOS",
                 "1"},
        ReadCase{"later section of the same name unread", "[Data]\nMAX=1\n[Data]\nXPOS=2\n", "Data",
                 "XPOS", ""},
        ReadCase{"first matching key wins", "[Data]\nXPOS=1\nxpos=2\n", "Data", "XPOS", "1"},
        ReadCase{"keys before any section belong to none", "XPOS=1\n[Data]\n", "Data", "XPOS", ""},
        ReadCase{"key of the next section", "[Data]\n[Other]\nXPOS=1\n", "Data", "XPOS", ""},
        ReadCase{"comment line", "[Data]\n;XPOS=1\nXPOS=2\n", "Data", "XPOS", "2"},
        ReadCase{"indented comment line", "[Data]\n  ; XPOS=1\n", "Data", "XPOS", ""},
        ReadCase{"semicolon inside a value", "[Data]\nXPOS=1 ; no comment\n", "Data", "XPOS",
                 "1 ; no comment"},
        ReadCase{"line without equals sign", "[Data]\nXPOS\nXPOS=6\n", "Data", "XPOS", "6"},
        ReadCase{"line with no key name", "[Data]\n=7\n", "Data", "", ""},
        ReadCase{"equals sign inside a value", "[Data]\nXPOS=a=b\n", "Data", "XPOS", "a=b"},
        ReadCase{"CRLF line ends", "[Data]\r\nXPOS=8\r\nYPOS=9\r\n", "Data", "XPOS", "8"},
        ReadCase{"lone CR ends the value", "[Data]\nXPOS=1\r2\n", "Data", "XPOS", "1"},
        ReadCase{"key after a lone CR", "[Data]\r\nMAX=1\rXPOS=2\r\n", "Data", "XPOS", "2"},
        ReadCase{"section after a lone CR", "[Other]\rA=1\r[Data]\rXPOS=3", "Data", "XPOS", "3"},
        ReadCase{"CR before CRLF is two line ends", "[Data]\r\r\nXPOS=4\r\r\n", "Data", "XPOS",
                 "4"},
        ReadCase{"byte-order mark", "\xEF\xBB\xBF[Data]\nXPOS=10\n", "Data", "XPOS", "10"},
        ReadCase{"no final line end", "[Data]\nXPOS=11", "Data", "XPOS", "11"},
        ReadCase{"no final line end after CR", "[Data]\r\nXPOS=11\r", "Data", "XPOS", "11"},
        ReadCase{"section line without bracket", "[Data\nXPOS=12\n", "Data", "XPOS", "12"},
        ReadCase{"text after the section line", "[Data] ; saved\nXPOS=13\n", "Data", "XPOS", "13"},
        ReadCase{"section name with a space", "[My Data]\nXPOS=14\n", "My Data", "XPOS", "14"},
        ReadCase{"double quotes stripped", "[Data]\nXPOS=\"15\"\n", "Data", "XPOS", "15"},
        ReadCase{"single quotes stripped", "[Data]\nXPOS='16'\n", "Data", "XPOS", "16"},
        ReadCase{"spaces inside quotes trimmed", "[Data]\nXPOS=\"  17  \"\n", "Data", "XPOS", "17"},
        ReadCase{"tabs inside quotes kept", "[Data]\nXPOS=\"\t18 \"\n", "Data", "XPOS", "\t18"},
        ReadCase{"unmatched quotes kept", "[Data]\nXPOS=\"19'\n", "Data", "XPOS", "\"19'"},
        ReadCase{"lone quote kept", "[Data]\nXPOS=\"\n", "Data", "XPOS", "\""},
        ReadCase{"only one pair stripped", "[Data]\nXPOS=\"\"20\"\"\n", "Data", "XPOS", "\"20\""},
        ReadCase{"value padded with spaces", "[Data]\nXPOS=   21   \n", "Data", "XPOS", "21"},
        ReadCase{"value padded with tabs", "[Data]\nXPOS=\t22\t\n", "Data", "XPOS", "22"},
        ReadCase{"spaces only", "[Data]\nXPOS=      \n", "Data", "XPOS", ""},
        ReadCase{"empty value", "[Data]\nXPOS=\nYPOS=1\n", "Data", "XPOS", ""},
        ReadCase{"MAX without the position", "[Data]\nMAX=250\n", "Data", "XPOS", ""},
        ReadCase{"MAX read alone", "[Data]\nMAX=250\n", "Data", "MAX", "250"},
        ReadCase{"510 characters kept", "[Data]\nK=" + kLong510 + "\n", "Data", "K", kLong510},
        ReadCase{"511 characters cut", "[Data]\nK=" + kLong510 + "b\n", "Data", "K", kLong510},
        ReadCase{"long value cut", "[Data]\nK=" + std::string(5000, 'c') + "\n", "Data", "K",
                 std::string(510, 'c')},
        ReadCase{"spaces trimmed after the cut",
                 "[Data]\nK=" + std::string(505, 'd') + std::string(10, ' ') + "e\n", "Data", "K",
                 std::string(505, 'd')},
        ReadCase{"cut at the first NUL", std::string("[Data]\nXPOS=23\0 45\n", 19), "Data", "XPOS",
                 "23"},
        ReadCase{"NUL in another key", std::string("[Data]\nX\0Y=1\nXPOS=24\n", 22), "Data", "XPOS",
                 "24"},
        ReadCase{"empty section name", "[]\nK=25\n", "", "K", "25"}),
    [](const ::testing::TestParamInfo<ReadCase>& param_info) {
        // Row names contain spaces, which GoogleTest does not accept in a test name. The names
        // must also stay distinct after this conversion.
        return settings_test::TestName(param_info.param.name);
    });

// The same file with each style of line end: every key reads alike.
class LineEndReads : public ::testing::TestWithParam<settings_test::LineEndStyle> {};

TEST_P(LineEndReads, FindEveryKey) {
    // XPOS stands only under [Data] and MAX only under [Other], so a search that runs past the end
    // of its section returns a value where the table below expects an empty one.
    const std::vector<std::string> lines = {"; settings", "[Data]",  "XPOS=1", "YPOS=2",
                                            "",           "[Other]", "MAX=3",  "; end"};
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } keys[] = {{"Data", "XPOS", "1"},
                {"Data", "YPOS", "2"},
                {"Data", "MAX", ""},
                {"Other", "MAX", "3"},
                {"Other", "XPOS", ""}};
    const TemporaryDirectory directory;
    const fs::path file = directory.path() / "corvil.ini";
    for (const bool final_line_end : {true, false}) {
        SCOPED_TRACE(final_line_end ? "with a final line end" : "without a final line end");
        std::string text = settings_test::JoinedLines(lines, GetParam());
        if (!final_line_end) {
            // Takes off the end of the last line, index 7. Its length depends on the style: a CRLF
            // is two bytes and a lone LF is one.
            text.resize(text.size() - GetParam().EndOf(lines.size() - 1).size());
        }
        WriteBytes(file, text);
        for (const auto& [section, key, expected] : keys) {
            EXPECT_EQ(ReadIniString(file, section, key), expected) << section << "." << key;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, LineEndReads, ::testing::ValuesIn(settings_test::LineEndStyles()),
    [](const ::testing::TestParamInfo<settings_test::LineEndStyle>& style_info) {
        return settings_test::TestName(style_info.param.name);
    });

// Base for tests that decide for themselves what lies at the settings path. Nothing is created
// there beforehand.
class BadFile : public ::testing::Test {
  protected:
    // Must stay above file_, whose initialiser takes its path.
    TemporaryDirectory directory_;
    fs::path file_ = directory_.path() / "corvil.ini";
};

TEST_F(BadFile, MissingFileReadsEmpty) {
    EXPECT_EQ(ReadIniString(file_, "Data", "XPOS"), "");
}

TEST_F(BadFile, DirectoryReadsEmpty) {
    // On Linux a directory can be opened for reading and it is the read that fails, so a
    // successful open is not enough to go by.
    fs::create_directory(file_);
    EXPECT_EQ(ReadIniString(file_, "Data", "XPOS"), "");
}

TEST_F(BadFile, DanglingLinkReadsEmpty) {
    fs::create_symlink(directory_.path() / "nowhere.ini", file_);
    EXPECT_EQ(ReadIniString(file_, "Data", "XPOS"), "");
}

TEST_F(BadFile, LinkToAFileReadsTheFile) {
    WriteBytes(directory_.path() / "real.ini", "[Data]\nXPOS=1\n");
    // A relative link target is resolved from the folder that holds the link, so the current
    // folder of the test does not matter.
    fs::create_symlink("real.ini", file_);
    EXPECT_EQ(ReadIniString(file_, "Data", "XPOS"), "1");
}

TEST_F(BadFile, FifoReadsEmptyWithoutWaiting) {
    // An ordinary open of a FIFO for reading waits until a writer appears, and none does here. The
    // assertion matters because without a FIFO the test would pass merely as another missing file.
    ASSERT_EQ(mkfifo(file_.c_str(), 0600), 0);
    EXPECT_EQ(ReadIniString(file_, "Data", "XPOS"), "");
}

TEST_F(BadFile, DeviceReadsEmpty) {
    // This device never reaches an end of file, so reading it to the end would not finish. It is
    // reached through a link, and links to regular files are followed, so it is the target's type
    // that has to count.
    fs::create_symlink("/dev/zero", file_);
    EXPECT_EQ(ReadIniString(file_, "Data", "XPOS"), "");
}

TEST_F(BadFile, BinaryGarbageReadsSafely) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(20240601);
    std::string garbage(1 << 20, '\0');
    for (char& c : garbage) {
        c = static_cast<char>(random());
    }
    WriteBytes(file_, garbage);
    EXPECT_EQ(ReadIniString(file_, "Data", "XPOS"), "");
    // The leading line end closes whatever line the garbage left open; without it [Data] would not
    // start a line of its own.
    WriteBytes(file_, garbage + "\n[Data]\nXPOS=3\n");
    EXPECT_EQ(ReadIniString(file_, "Data", "XPOS"), "3");
}

// A rewrite's trailer crafted with right checksums and fields that point outside the file once
// crashed every read: it is text like any other line.
TEST_F(BadFile, CraftedRewriteRecordReadsAsText) {
    const std::string text = "[Data]\nMAX=412\n";
    const forged::Fields fields{0, 1, ~std::uint64_t{0}, 0, text.size(), text.size() + 3, 3, 0};
    WriteBytes(file_, forged::Sealed(text + ";x\n" + forged::TrailerText(fields)));
    EXPECT_EQ(ReadIniString(file_, "Data", "MAX"), "412");
    EXPECT_TRUE(WriteIniString(file_, "Data", "XPOS", "15"));
    EXPECT_EQ(ReadIniString(file_, "Data", "XPOS"), "15");
    EXPECT_EQ(ReadIniString(file_, "Data", "MAX"), "412");
}

TEST_F(BadFile, MultiMegabyteLinesRead) {
    const std::string huge(8 << 20, 'x');
    // The file starts with an 8 MiB line that belongs to no section and has another as the value
    // of MAX. XPOS comes last, without a line end, so both must be passed in full to find it.
    WriteBytes(file_, huge + "\n[Data]\nMAX=" + huge + "\nXPOS=4");
    // The usual limit of 510 characters holds however long the line is.
    EXPECT_EQ(ReadIniString(file_, "Data", "MAX"), std::string(510, 'x'));
    EXPECT_EQ(ReadIniString(file_, "Data", "XPOS"), "4");
}

TEST_F(BadFile, FiftyMegabyteFileReads) {
    std::string contents;
    contents.reserve(50 << 20);
    for (int index = 0; contents.size() < (50 << 20); ++index) {
        contents += "[Section" + std::to_string(index) + "]\nKey=" + std::string(100, 'v') + "\n";
    }
    WriteBytes(file_, contents + "[Data]\nXPOS=5\n");
    EXPECT_EQ(ReadIniString(file_, "Data", "XPOS"), "5");
    EXPECT_EQ(ReadIniString(file_, "Section7", "Key"), std::string(100, 'v'));
}

// Out of memory while reading or writing a large file: the calls fail as on an unreadable file,
// and no exception ends the game. Not in a build with AddressSanitizer, which reserves more address
// space than the limit allows and ends the process itself when memory runs out.
#if !defined(__SANITIZE_ADDRESS__)
TEST_F(BadFile, NoMemoryForTheFileFailsQuietly) {
    std::string contents;
    contents.reserve(40 << 20);
    while (contents.size() < (40 << 20)) {
        contents += "[Other]\nKey=" + std::string(100, 'v') + "\n";
    }
    WriteBytes(file_, contents + "[Data]\nXPOS=5\n");
    const settings_test::HelperResult result =
        settings_test::RunHelper({"starved", file_.string(), "Data", "XPOS"});
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(result.output, "read ''\nstored 0\n");
    EXPECT_EQ(ReadIniString(file_, "Data", "XPOS"), "5");
}
#endif

TEST_F(BadFile, OversizedFileReadsEmpty) {
    // Sparse, so that it costs no disk: 100 MB of NULs ending in a valid section.
    WriteBytes(file_, "");
    fs::resize_file(file_, 100 << 20);
    {
        // Opening with in as well as out keeps the existing contents, and ate moves to the end. An
        // output stream opened without in would empty the file and lose its size.
        std::ofstream stream(file_, std::ios::binary | std::ios::in | std::ios::ate);
        stream << "\n[Data]\nXPOS=6\n";
    }
    // A reader that took in the whole file would find 6, so the empty result comes from its size.
    // With the test above, this puts the limit somewhere between 50 and 100 MiB.
    EXPECT_EQ(ReadIniString(file_, "Data", "XPOS"), "");
}

TEST_F(BadFile, UnreadableFileReadsEmpty) {
    std::string reason;
    // Root can read a file whatever its mode, so the reads are done by a helper running as another
    // user.
    const auto runner = settings_test::UnprivilegedRunner::Make(directory_.path(), reason);
    if (!runner) {
        GTEST_SKIP() << reason;
    }
    WriteBytes(file_, "[Data]\nXPOS=7\n");
    // This first read shows that the other user can reach the folder and the file, so the later
    // empty result must come from the changed permissions.
    const auto readable = runner->Run({"read", file_.string(), "Data", "XPOS"});
    fs::permissions(file_, fs::perms::none);
    const auto unreadable = runner->Run({"read", file_.string(), "Data", "XPOS"});
    EXPECT_EQ(readable.exit_code, 0);
    EXPECT_EQ(readable.output, "7");
    // Being refused the file is not an error to the program: it ends normally and gives an empty
    // value.
    EXPECT_EQ(unreadable.exit_code, 0);
    EXPECT_EQ(unreadable.output, "");
}

}  // namespace
}  // namespace corvil
