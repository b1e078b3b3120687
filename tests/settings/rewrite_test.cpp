// Rewriting in place: the file read after a rewrite cut short at any byte holds the old text or
// the new one, and a finished rewrite leaves exactly the new text.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "forged_record.h"
#include "settings/ini_text.h"
#include "settings/rewrite_record.h"
#include "test_support.h"

namespace corvil {
namespace {

constexpr std::size_t kPageSize = 4096;

// The first `count` bytes of `write` put into `file`, as a write cut short would leave them.
void Apply(std::string& file, const FileWrite& write, std::size_t count) {
    if (count == 0) {
        return;
    }
    const std::size_t end = write.offset + count;
    if (file.size() < end) {
        file.resize(end, '\0');
    }
    std::copy_n(write.bytes.begin(), count,
                file.begin() + static_cast<std::ptrdiff_t>(write.offset));
}

// What readers see of `file`.
std::string Read(const std::string& file) {
    return RecoveredText(file).value_or(file);
}

struct RewriteCase {
    const char* name;
    std::string old;
    std::string text;
};

void PrintTo(const RewriteCase& rewrite, std::ostream* stream) {
    *stream << rewrite.name;
}

std::string Padding(std::size_t lines) {
    std::string text;
    for (std::size_t line = 0; line < lines; ++line) {
        text += "Key" + std::to_string(line) + "=value of line " + std::to_string(line) + "\n";
    }
    return text;
}

// `old`, with a rewrite to `text` cut short in the middle of laying down its record.
std::string CutInRecord(const std::string& old, const std::string& text) {
    const InPlaceRewrite plan = PlanInPlaceRewrite(old, text);
    std::string file = old;
    Apply(file, plan.writes[0], plan.writes[0].bytes.size());
    Apply(file, plan.writes[1], plan.writes[1].bytes.size() / 2);
    return file;
}

// `old`, with a rewrite to `text` cut short in the middle of writing the head.
std::string CutInHead(const std::string& old, const std::string& text) {
    const InPlaceRewrite plan = PlanInPlaceRewrite(old, text);
    std::string file = old;
    for (std::size_t index = 0; index < kRecordWrites; ++index) {
        Apply(file, plan.writes[index], plan.writes[index].bytes.size());
    }
    Apply(file, plan.writes[2], plan.writes[2].bytes.size() / 2);
    return file;
}

const std::string kGameFile =
    "; kept\n[Data]\nXPOS=1500\nYPOS=3000\nMAX=412\n[Other]\nname=value\n";

class CutRewrites : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(CutRewrites, ReadAsTheOldTextOrTheNew) {
    const RewriteCase& rewrite = GetParam();
    const std::string before = Read(rewrite.old);
    const InPlaceRewrite plan = PlanInPlaceRewrite(rewrite.old, rewrite.text);
    ASSERT_EQ(plan.writes.size(), kRecordWrites + 1);
    ASSERT_EQ(plan.size, rewrite.text.size());

    // The trailer lies in one page, and the head's write ends before the record's text begins.
    const FileWrite& trailer = plan.writes[0];
    EXPECT_LE(trailer.offset % kPageSize + trailer.bytes.size(), kPageSize);
    EXPECT_EQ(plan.writes[1].offset, rewrite.old.size());
    EXPECT_EQ(plan.writes[1].offset + plan.writes[1].bytes.size(), trailer.offset);
    EXPECT_EQ(plan.extent(), trailer.offset + trailer.bytes.size());

    std::string file = rewrite.old;
    bool committed = false;
    for (std::size_t index = 0; index < plan.writes.size(); ++index) {
        const FileWrite& write = plan.writes[index];
        // The trailer is written whole or not at all; any other write may stop at any byte, and
        // a long one is cut at every 61st, which meets every place of a line and of a page.
        const std::size_t step = index == 0                       ? write.bytes.size()
                                 : write.bytes.size() > kPageSize ? 61
                                                                  : 1;
        for (std::size_t count = 0; count <= write.bytes.size(); count += step) {
            std::string cut = file;
            Apply(cut, write, count);
            const std::string seen = Read(cut);
            // Readers take the new text once the record's lines are whole, before its padding.
            committed = committed || (index > 0 && seen == rewrite.text);
            ASSERT_EQ(seen, committed ? rewrite.text : before)
                << "write " << index << " cut after " << count << " of " << write.bytes.size()
                << " bytes";
        }
        Apply(file, write, write.bytes.size());
    }
    EXPECT_TRUE(committed);
    EXPECT_EQ(Read(file), rewrite.text);
    // The record lies wholly beyond the new text, and cutting the file there leaves only that.
    file.resize(plan.size);
    EXPECT_EQ(file, rewrite.text);
    EXPECT_FALSE(RecoveredText(file).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, CutRewrites,
    ::testing::Values(
        RewriteCase{"a value grows", kGameFile, SetIniValue(kGameFile, "Data", "XPOS", "150000")},
        RewriteCase{"a value shrinks", kGameFile, SetIniValue(kGameFile, "Data", "XPOS", "15")},
        RewriteCase{"a value of the same length", kGameFile,
                    SetIniValue(kGameFile, "Data", "XPOS", "1515")},
        RewriteCase{"an empty file", "", "[Data]\nXPOS=1\n"},
        RewriteCase{"no final line end", "[Data]\nXPOS=1", "[Data]\nXPOS=1\nYPOS=2"},
        RewriteCase{"no final line end in the new text", "[Data]\n", "[Data]\nXPOS=2"},
        RewriteCase{"CR line ends", "[Data]\rXPOS=1\r", "[Data]\rXPOS=1\rYPOS=2\r"},
        RewriteCase{"mixed line ends", "[Data]\r\nA=1\rB=2\n;\r", "[Data]\r\nA=1\rB=3\n;\r"},
        RewriteCase{"lines that start with a semicolon", ";x\n;;y\n[Data]\n",
                    ";x\n;;y\n[Data]\nK=;\n"},
        RewriteCase{"NULs and a byte-order mark", std::string("\xEF\xBB\xBF[Data]\nA=\0\n", 14),
                    std::string("\xEF\xBB\xBF[Data]\nA=\0\nB=1\n", 18)},
        RewriteCase{"the new text far longer", "[Data]\n", "[Data]\n" + Padding(300)},
        RewriteCase{"the new text far shorter", "[Data]\n" + Padding(300), "[Data]\nK=1\n"},
        RewriteCase{"many pages", "[Data]\nXPOS=1\n" + Padding(600),
                    "[Data]\nXPOS=100\n" + Padding(600)},
        RewriteCase{"after a rewrite cut in its record",
                    CutInRecord(kGameFile, kGameFile + "A=1\n"), kGameFile + "B=2\n"},
        RewriteCase{"after a rewrite cut in its head", CutInHead(kGameFile, kGameFile + "A=1\n"),
                    kGameFile + "A=1\nB=2\n"}),
    [](const auto& param_info) { return settings_test::TestName(param_info.param.name); });

// Wherever the old text ends, the trailer keeps within one page.
TEST(InPlaceRewritePlan, TrailerNeverCrossesAPage) {
    for (std::size_t size = 0; size < 2 * kPageSize; ++size) {
        const std::string old(size, 'x');
        const InPlaceRewrite plan = PlanInPlaceRewrite(old, "[Data]\nXPOS=1\n");
        const FileWrite& trailer = plan.writes[0];
        ASSERT_LE(trailer.offset % kPageSize + trailer.bytes.size(), kPageSize) << size;
        std::string file = old;
        for (const FileWrite& write : plan.writes) {
            Apply(file, write, write.bytes.size());
        }
        ASSERT_EQ(Read(file), "[Data]\nXPOS=1\n") << size;
    }
}

// A kill's moment in an in-place rewrite: after how many bytes of which write it came.
struct Kill {
    std::string name;
    std::size_t write;
    std::size_t bytes;
};

// Kills at each write: after the trailer, in the middle of the record and when it is whole, and
// in the head at page boundaries, at odd bytes and at its end, before the file is cut.
std::vector<Kill> KillsOf(const InPlaceRewrite& plan) {
    std::vector<Kill> kills = {{"after the trailer", 0, plan.writes[0].bytes.size()},
                               {"in the record", 1, plan.writes[1].bytes.size() / 2},
                               {"after the record", 1, plan.writes[1].bytes.size()}};
    const std::size_t head = plan.writes[2].bytes.size();
    for (const std::size_t bytes : {std::size_t{1}, head / 3, head / 2, head - 1, head}) {
        kills.push_back({"in the head after " + std::to_string(bytes) + " bytes", 2, bytes});
    }
    for (std::size_t page = kPageSize; page < head; page += kPageSize) {
        kills.push_back({"in the head after page " + std::to_string(page / kPageSize), 2, page});
    }
    return kills;
}

// The file that a kill at `kill` leaves.
std::string KilledAt(const std::string& old, const InPlaceRewrite& plan, const Kill& kill) {
    std::string file = old;
    for (std::size_t index = 0; index < kill.write; ++index) {
        Apply(file, plan.writes[index], plan.writes[index].bytes.size());
    }
    Apply(file, plan.writes[kill.write], kill.bytes);
    return file;
}

// After a kill, the player edits the file with a text editor and saves it. A record is applied
// only to the bytes it was made for: whatever the player saved is read as saved, and a section
// added after the record still reads with the rewrite finished or undone as before.
TEST(KilledRewrite, ThenEditedByHand) {
    const std::string many_pages =
        "[Data]\nXPOS=1500\nYPOS=3000\nMAX=412\n[Filler]\n" + Padding(400);
    struct Rewrite {
        const char* name;
        std::string old;
        std::string text;
    };
    const std::vector<Rewrite> rewrites = {
        {"one page", kGameFile, SetIniValue(kGameFile, "Data", "XPOS", "150000")},
        {"many pages, the text shifted", many_pages, SetIniValue(many_pages, "Data", "XPOS", "15")},
        {"many pages, a key added", many_pages,
         SetIniValue(many_pages, "Data", "NEW", std::string(300, 'n'))},
    };
    const std::string added_section = "[Mine]\nkey=mine\n";
    for (const Rewrite& rewrite : rewrites) {
        const InPlaceRewrite plan = PlanInPlaceRewrite(rewrite.old, rewrite.text);
        for (const Kill& kill : KillsOf(plan)) {
            SCOPED_TRACE(std::string(rewrite.name) + ", killed " + kill.name);
            const std::string killed = KilledAt(rewrite.old, plan, kill);
            const std::string seen = Read(killed);
            ASSERT_TRUE(seen == rewrite.old || seen == rewrite.text);

            // A line inserted at the top, and a value changed in place to one of the same length.
            std::string inserted = "; mine\n" + killed;
            std::string changed = killed;
            const std::size_t max_at = changed.find("MAX=412");
            ASSERT_NE(max_at, std::string::npos);
            changed.replace(max_at, 7, "MAX=413");
            for (const std::string& edited : {inserted, changed}) {
                EXPECT_EQ(Read(edited), edited);
            }

            // A section added at the end.
            EXPECT_EQ(Read(killed + added_section), seen + added_section);
        }
    }
}

// Files that merely look like a rewrite's record are read as they are.
TEST(RecoveredText, LeavesOtherFilesAlone) {
    const InPlaceRewrite plan = PlanInPlaceRewrite(kGameFile, kGameFile + "A=1\n");
    const std::string trailer = plan.writes[0].bytes;
    std::string damaged = trailer;
    damaged[damaged.size() / 2] ^= 1;
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"no trailer", kGameFile},
        {"trailer alone, pointing past the file's start", trailer},
        {"trailer with a damaged field", kGameFile + damaged},
        {"trailer without its line end", kGameFile + trailer.substr(0, trailer.size() - 1)},
        {"trailer followed by more", kGameFile + trailer + "\n"},
    };
    for (const auto& [what, contents] : cases) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(RecoveredText(contents).has_value());
    }
}

// Trailers whose checksums are right and whose fields disagree with one another or with the
// file, as a crafted file holds them: each is read as the text it is, and nothing throws.
struct ForgedCase {
    const char* name;
    std::string before;  // the file up to the trailer
    forged::Fields fields;
};

void PrintTo(const ForgedCase& forgery, std::ostream* stream) {
    *stream << forgery.name;
}

class ForgedRecords : public testing::TestWithParam<ForgedCase> {};

TEST_P(ForgedRecords, AreReadAsText) {
    const ForgedCase& forgery = GetParam();
    const std::string contents =
        forged::Sealed(forgery.before + forged::TrailerText(forgery.fields));
    std::optional<std::string> recovered;
    EXPECT_NO_THROW(recovered = RecoveredText(contents));
    EXPECT_FALSE(recovered.has_value());
}

constexpr std::uint64_t kHuge = 0xffffffffffffffffULL;
constexpr std::uint64_t kHalf = 0x8000000000000000ULL;

INSTANTIATE_TEST_SUITE_P(
    Crafted, ForgedRecords,
    testing::Values(
        // The changed part begins beyond the old text's end, and the replaced size wraps round
        // to make up for it: 201 bytes in all.
        ForgedCase{"changed part beyond the old size", ";x\n", {0, 1, kHuge, 0, 0, 3, 3, 0}},
        ForgedCase{"changed part beyond the old size alone", ";x\n", {0, 1, 0, 0, 0, 3, 2, 0}},
        ForgedCase{
            "new text far larger than its record", ";x\n", {0, 0, 0, 0, 0, 3, 1ULL << 40, 0}},
        ForgedCase{"replaced bytes beyond the old text", "A=1\n;x\n", {4, 0, 9, 0, 4, 7, 2, 0}},
        ForgedCase{"sizes that wrap round when added", ";x\n", {0, 0, kHalf, 0, 0, 3, kHalf, 0}},
        ForgedCase{"record before the old text's end", "A=1\n;x\n", {6, 0, 0, 0, 4, 7, 2, 0}},
        ForgedCase{"record ending past the trailer", ";x\n", {0, 0, 0, 0, 0, 9, 2, 0}},
        ForgedCase{"shared part longer than the new text", "A=1\n;x\n", {4, 0, 0, 0, 4, 7, 1, 0}},
        ForgedCase{
            "record's first line not where its head ends", "A=1\n;x\n", {4, 4, 0, 0, 4, 7, 2, 0}},
        ForgedCase{"every field at its largest",
                   ";x\n",
                   {kHuge, kHuge, kHuge, kHuge, kHuge, kHuge, kHuge, kHuge}}),
    [](const testing::TestParamInfo<ForgedCase>& forgery) {
        return settings_test::TestName(forgery.param.name);
    });

// The forger makes the checksums a real rewrite has: a record it seals is taken.
TEST(ForgedRecordsFixture, SealsARealRecordUnchanged) {
    const std::string text = kGameFile + "A=1\n";
    const InPlaceRewrite plan = PlanInPlaceRewrite(kGameFile, text);
    std::string whole = kGameFile;
    Apply(whole, plan.writes[0], plan.writes[0].bytes.size());
    Apply(whole, plan.writes[1], plan.writes[1].bytes.size());
    EXPECT_EQ(forged::Sealed(whole), whole);
    EXPECT_EQ(RecoveredText(whole), text);
}

}  // namespace
}  // namespace corvil
