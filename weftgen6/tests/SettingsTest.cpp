/*
 * Checks how the settings survive bad input and how they are written back. Text parsed into an
 * IniFile reaches AppSettings through an IniStore, and Load replaces unusable values with
 * defaults. Save goes the other way into an empty IniFile, whose sections and value names are then
 * compared in order. Window repair and the recent files list are exercised directly, without a
 * store.
 */
#include "AppSettings.h"
#include "TestSupport.h"

TEST(Settings, RepairTable)
{
    struct Case {
        int left, right, top, bottom, state;
        int wantLeft, wantRight, wantTop, wantBottom, wantState;
    };
    // Each row gives the input, then the expected result. A width of 150 (100 to 250) is replaced
    // by 10 to 210, and a height of 150 by 40 to 240. Negative left or top edges become 0 while
    // the opposite edge stays. States 0 and 2 become 1, but 3 is kept. In the last row right minus
    // left does not fit in 32 bits.
    const Case cases[] = {
        {100, 250, 30, 400, 1, 10, 210, 30, 400, 1},  {-50, 500, 30, 400, 3, 0, 500, 30, 400, 3},
        {20, 600, 100, 250, 2, 20, 600, 40, 240, 1},  {20, 600, -5, 400, 0, 20, 600, 0, 400, 1},
        {INT32_MIN, INT32_MAX, 0, 300, 1, 0, INT32_MAX, 0, 300, 1},
    };
    for (const Case& c : cases) {
        AppSettings s;
        s.left = c.left, s.right = c.right, s.top = c.top, s.bottom = c.bottom, s.state = c.state;
        s.RepairWindow();
        EXPECT_EQ(s.left, c.wantLeft);
        EXPECT_EQ(s.right, c.wantRight);
        EXPECT_EQ(s.top, c.wantTop);
        EXPECT_EQ(s.bottom, c.wantBottom);
        EXPECT_EQ(s.state, c.wantState);
    }
}

TEST(Settings, DefaultsChecksAndWritingOrder)
{
    registry::IniFile file;
    // MAIN, READEXT, SAVEEXT and COUNT are present but unusable, while the WINDOW section and
    // PREFD_FILTR are absent. Both kinds must end at the defaults.
    file.Parse("[GENERAL]\nREADEXT=9\nSAVEEXT=junk\nTOOLTIPS=5\n[DIRECTORIES]\nMAIN=/\n[TIP]\nCOUNT=27\n");
    IniStore ini(file);
    AppSettings s;
    s.Load(ini, "/unused");
    EXPECT_EQ(s.mainDir, DefaultMainDir());
    EXPECT_EQ(s.readExt, 0);
    EXPECT_EQ(s.saveExt, 2);
    EXPECT_TRUE(s.toolTips);
    EXPECT_EQ(s.preferredFilter, 27);
    EXPECT_EQ(s.left, 20);
    EXPECT_EQ(s.top, 30);
    EXPECT_EQ(s.right, 600);
    EXPECT_EQ(s.bottom, 400);
    EXPECT_EQ(s.tipCount, 0); // the tip dialog has 26 tips

    registry::IniFile fresh;
    IniStore out(fresh);
    s.showTips = true;
    s.recent[0] = "/p/a.png";
    s.Save(out);
    // The heading, its newline and "MAIN=" take 19 characters, so 22 leaves three for the start of
    // the directory.
    EXPECT_EQ(fresh.Text().substr(0, 22), "[DIRECTORIES]\nMAIN=" + s.mainDir.substr(0, 3));
    // This order is not alphabetical, so sorting the names on writing would break the test.
    EXPECT_EQ(fresh.ValueNames("GENERAL"), (std::vector<std::string>{"PREFD_FILTR", "SAVEEXT", "READEXT"}));
    EXPECT_EQ(fresh.ValueNames("TIP"), (std::vector<std::string>{"STARTUP", "COUNT"}));
    EXPECT_EQ(fresh.ValueNames("WINDOW"),
              (std::vector<std::string>{"MW_LEFT", "MW_RIGHT", "MW_TOP", "MW_BOTTOM", "MW_STATE"}));
    EXPECT_EQ(fresh.Read("LASTFILES", "MRO1"), "/p/a.png");
    EXPECT_EQ(fresh.Read("TIP", "STARTUP"), "1");
    EXPECT_EQ(fresh.Sections(), (std::vector<std::string>{"DIRECTORIES", "GENERAL", "LASTFILES", "TIP", "WINDOW"}));
}

// Numbers that index tables of the program read as their defaults when they
// lie outside the table.
TEST(Settings, EffectAndTipNumbersOutsideTheirTablesReadAsDefaults)
{
    const struct {
        const char* text;
        int preferred, tip;
    } cases[] = {
        {"[GENERAL]\nPREFD_FILTR=4\n[TIP]\nCOUNT=25\n", 4, 25},
        {"[GENERAL]\nPREFD_FILTR=50\n[TIP]\nCOUNT=0\n", 50, 0},
        {"[GENERAL]\nPREFD_FILTR=51\n[TIP]\nCOUNT=26\n", 27, 0},
        {"[GENERAL]\nPREFD_FILTR=-1\n[TIP]\nCOUNT=-3\n", 27, 0},
    };
    for (const auto& c : cases) {
        registry::IniFile file;
        file.Parse(c.text);
        AppSettings s;
        s.Load(IniStore(file), "/unused");
        EXPECT_EQ(s.preferredFilter, c.preferred) << c.text;
        EXPECT_EQ(s.tipCount, c.tip) << c.text;
    }
}

TEST(Settings, RecentFiles)
{
    std::array<std::string, 4> r;
    for (const char* p : {"/a.png", "/b.png", "/c.png", "/d.png"})
        AddToRecentFiles(r, p);
    EXPECT_EQ(r, (std::array<std::string, 4>{"/d.png", "/c.png", "/b.png", "/a.png"}));
    // The match ignores case, and a path already listed is not moved to the front.
    AddToRecentFiles(r, "/B.PNG"); // already there: the list stays
    AddToRecentFiles(r, "");
    // With the slash this path has 256 characters and is refused, as the empty one is.
    AddToRecentFiles(r, "/" + std::string(255, 'x'));
    EXPECT_EQ(r, (std::array<std::string, 4>{"/d.png", "/c.png", "/b.png", "/a.png"}));
    AddToRecentFiles(r, "/e.png"); // a fifth drops the oldest
    EXPECT_EQ(r, (std::array<std::string, 4>{"/e.png", "/d.png", "/c.png", "/b.png"}));
}
