// Tests of the game's own keys in the settings file: what start-up reads, and what the end writes.
#include "game_settings/game_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/time_attack.h"
#include "settings/settings_file.h"
#include "tests/settings/test_support.h"

namespace corvil {
namespace {

using settings_test::ReadBytes;
using settings_test::TemporaryDirectory;
using settings_test::WriteBytes;

class GameSettingsTest : public ::testing::Test {
  protected:
    std::filesystem::path Executable() const { return directory_.path() / "corvil"; }
    std::filesystem::path File() const { return directory_.path() / "corvil.ini"; }
    std::string Stored(std::string_view key) const {
        return GetIniString("Data", key, Executable());
    }

    TemporaryDirectory directory_;
};

TEST_F(GameSettingsTest, StartUpReadsThePlaceTheBestTimeAndTheZoom) {
    const struct {
        const char* what;
        const char* file;  // nullptr: no file
        std::optional<ScreenPlace> place;
        std::int32_t bestTime;
        int zoom;
    } cases[] = {
        {"no file", nullptr, std::nullopt, 0, 100},
        {"every key", "[Data]\nXPOS=150\nYPOS=300\nMAX=77\nZOOM=150\n", ScreenPlace{150, 300}, 77,
         150},
        {"numbers as the game reads them", "[Data]\nXPOS=150.5 twips\nYPOS=-30\nMAX=412.5\n",
         ScreenPlace{150.5, -30}, 412, 100},
        {"a place without its top", "[Data]\nXPOS=150\n", ScreenPlace{150, 0}, 0, 100},
        // A native Wayland session never stores a place: the best time is read all the same.
        {"a best time without a place", "[Data]\nMAX=77\nZOOM=200\n", std::nullopt, 77, 200},
        {"a zoom that is no step", "[Data]\nZOOM=123\n", std::nullopt, 0, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(File());
        if (c.file != nullptr) {
            WriteBytes(File(), c.file);
        }
        GameSettings settings(Executable());
        const StartupSettings read = settings.ReadAtStartUp();
        ASSERT_EQ(read.place.has_value(), c.place.has_value());
        if (c.place) {
            EXPECT_EQ(read.place->left, c.place->left);
            EXPECT_EQ(read.place->top, c.place->top);
        }
        EXPECT_EQ(read.bestTimeTenths, c.bestTime);
        EXPECT_EQ(read.zoomPercent, c.zoom);
    }
}

TEST_F(GameSettingsTest, TheEndWritesThePlaceAndAZoomOnlyOnceOneIsChosen) {
    WriteBytes(File(), "[Data]\nXPOS=150\nYPOS=300\nMAX=77\n");
    GameSettings settings(Executable());
    settings.ReadAtStartUp();
    const std::string untouched = ReadBytes(File());
    // A platform that does not tell the place, at the layout's own size: nothing to write.
    settings.SaveWindow(std::nullopt, 100);
    EXPECT_EQ(ReadBytes(File()), untouched);

    settings.SaveWindow(ScreenPlace{-1200, 3825}, 100);
    EXPECT_EQ(Stored("XPOS"), "-1200");
    EXPECT_EQ(Stored("YPOS"), "3825");
    EXPECT_EQ(Stored("ZOOM"), "");

    // Once zoomed, the zoom is kept up to date, back at 100 % too; the stored place stays.
    settings.SaveWindow(std::nullopt, 150);
    EXPECT_EQ(Stored("ZOOM"), "150");
    settings.SaveWindow(std::nullopt, 100);
    EXPECT_EQ(Stored("ZOOM"), "100");
    EXPECT_EQ(Stored("XPOS"), "-1200");
    EXPECT_EQ(Stored("MAX"), "77");
}

TEST_F(GameSettingsTest, AZoomReadAtStartUpIsKeptUpToDate) {
    WriteBytes(File(), "[Data]\nZOOM=150\n");
    GameSettings settings(Executable());
    settings.ReadAtStartUp();
    settings.SaveWindow(std::nullopt, 100);
    EXPECT_EQ(Stored("ZOOM"), "100");
}

// A won attack's time is stored where it beats the one the file holds at that moment, which
// another copy of the game may have stored since start-up; the one read comes back.
TEST_F(GameSettingsTest, AWonTimeIsStoredWhereItBeatsTheOneHeld) {
    const struct {
        const char* what;
        const char* file;
        std::int32_t won;
        std::int32_t held;        // what KeepBestTime gives
        const char* storedAfter;  // MAX afterwards
    } cases[] = {
        {"no best time yet", "[Data]\nXPOS=15\n", 355, kNoBestTime, "355"},
        {"a slower one held", "[Data]\nMAX=412\n", 355, 412, "355"},
        {"a faster one held", "[Data]\nMAX=300\n", 355, 300, "300"},
        {"the same one held: a tie keeps it", "[Data]\nMAX=355\n", 355, 355, "355"},
        {"10 or less is none", "[Data]\nMAX=10\n", 355, kNoBestTime, "355"},
        {"won within the countdown", "[Data]\nMAX=412\n", -5, 412, "-5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(File(), c.file);
        const GameSettings settings(Executable());
        EXPECT_EQ(settings.KeepBestTime(c.won), c.held);
        EXPECT_EQ(Stored("MAX"), c.storedAfter);
    }
}

}  // namespace
}  // namespace corvil
