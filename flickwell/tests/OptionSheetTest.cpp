/*
 * Works the recorder's option dialogs as a user would, finding controls, setting them and
 * accepting or rejecting, then compares the settings record, the stored key and the messages with
 * what is expected. Some tests run a sheet through a main frame, where the result also reaches
 * storage; others build a sheet straight on a local record, with a host whose callbacks log
 * messages and hot keys. Dialogs that open inside a call are answered by a DialogAnswer set up
 * before that call. The wave input system and the wave player are global, so a test that replaces
 * one sets it back to null before it ends.
 */
#include "AudioEffectsDlg.h"
#include "AviOptionsDlg.h"
#include "CaptureOptionsDlg.h"
#include "CaptionOptionsDlg.h"
#include "CommandIds.h"
#include "CompressorSpeed.h"
#include "CursorEffectsDlg.h"
#include "CursorSetupDlg.h"
#include "EnterCaptionDlg.h"
#include "FakeWaveIn.h"
#include "FileOptionsDlg.h"
#include "FourCC.h"
#include "FrameTestSupport.h"
#include "HotkeysDlg.h"
#include "LiveOptionsDlg.h"
#include "MainFrame.h"
#include "OptionSheet.h"
#include "Registry.h"
#include "TimeLapseDlg.h"
#include "WatermarkDlg.h"
#include "WaveOut.h"

#include <QCheckBox>

#include <fstream>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace flickwell;
using flicktest::DialogAnswer;
using flicktest::FakeHotKeys;
namespace fs = std::filesystem;

namespace {

// Looks the control up by both object name and type, so a right name on another widget class also
// fails. The expectation is not fatal and null comes back, so the test goes on after a failed
// lookup; Type tests for that before it uses the pointer.
template <class T>
T* Control(QWidget* page, const char* name)
{
    T* c = page->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Sets the text through setText, which sends textChanged but not textEdited. A test that depends
// on the signal for real typing has to send it as well, as the Apply test does.
void Type(QWidget* page, const char* name, const QString& text)
{
    if (auto* edit = Control<QLineEdit>(page, name))
        edit->setText(text);
}

// A folder no one may write into, root included.
const QString kUnwritable = "/proc/1";

// Gives each test its own temporary folder, key and logs. The callbacks made here capture the
// fixture, so frames and sheets must not outlive it; as locals of a test body they are gone before
// TearDown removes the folder.
class OptionSheets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, so the template has to be a writable
        // array and not a string literal.
        char t[] = "/tmp/fw-sheets-XXXXXX";
        dir_ = mkdtemp(t);
        fs::create_directories(dir_ / "program");
        // The closing slash matters: tests build paths by plain joining, such as program_ + "sub",
        // and compare stored folders that end in a slash.
        program_ = (dir_ / "program").string() + "/";
        key_ = std::make_shared<registry::Key>(kProfileKey, dir_ / "config");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Frames made by one test share key_, so a second frame stands for a restart only after the
    // key has been loaded again. Messages go to said_ instead of opening boxes that would block
    // the run.
    std::unique_ptr<CMainFrame> MakeFrame()
    {
        auto frame = std::make_unique<CMainFrame>(key_, program_, false);
        frame->SetMessageSink([this](const QString& text) { said_.push_back(text.toStdString()); });
        frame->SetTipSink([](const QString&) { return false; });
        frame->SetHotKeys(&hotKeys_);
        // The pages are tested without measuring compressors on the screen.
        frame->SetCompressorSpeedProbe([](const CRecorderSettings&, int&, int&) { return 0.0; });
        return frame;
    }

    // A sheet on `record` alone, its messages answered by `answer`.
    std::unique_ptr<COptionSheet> MakeSheet(COptionSheet::Kind kind, CRecorderSettings& record,
                                            QMessageBox::StandardButton answer = QMessageBox::Yes)
    {
        // The answer is captured by value and the callback replaced on each call, so one test can
        // make several sheets that answer differently. Any other callback already set in host_ is
        // left alone.
        host_.ask = [this, answer](QWidget*, const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
            said_.push_back(text.toStdString());
            return answer;
        };
        // A refused code returns false before anything is logged, so registered_ holds just the
        // accepted keys, one code for each id. refused_ is read at the time of the call, not when
        // the sheet is made.
        host_.setHotKey = [this](int32_t code, int id) {
            if (refused_.count(code))
                return false;
            registered_[id] = code;
            return true;
        };
        return std::make_unique<COptionSheet>(kind, record, host_);
    }

    fs::path dir_;
    std::string program_;
    std::shared_ptr<registry::Key> key_;
    FakeHotKeys hotKeys_;
    OptionHost host_;
    std::set<int32_t> refused_;
    std::map<int, int32_t> registered_;
    std::vector<std::string> said_;
};

} // namespace

// Each case edits one page through a running sheet, drops that frame, loads the key again and asks
// a second frame for the value. The cases share one key, so values stored by earlier cases are
// still there for later ones.
TEST_F(OptionSheets, EachPageKeepsAChangedValueAcrossARestart)
{
    struct Case {
        const char* what;
        COptionSheet::Kind kind;
        int tab;
        // Changes the frame's settings before the sheet opens, for a page that needs a certain
        // state first; null when the case needs none.
        std::function<void(CRecorderSettings&)> before;
        std::function<void(QWidget*)> edit;
        std::function<bool(const CRecorderSettings&)> kept;
    };
    const QString outDir = QString::fromStdString((dir_ / "out").string());
    // The folder is made beforehand so that the page has no absent folder to ask about; a question
    // would end up in said_ and fail the case.
    fs::create_directories(dir_ / "out");
    const Case cases[] = {
        {"highlight frame width", COptionSheet::kEffectsSettings, 0, nullptr,
         [](QWidget* p) { Type(p, "HighlightObjectWidth", "12"); },
         [](const CRecorderSettings& s) { return s.HighlightObjectWidth == 12; }},
        {"click volume", COptionSheet::kEffectsSettings, 1, nullptr,
         [](QWidget* p) { Control<QSlider>(p, "ClickVolume")->setValue(150); },
         [](const CRecorderSettings& s) { return s.ClickVolume == 150; }},
        {"zoom level and fastest autozoom", COptionSheet::kEffectsSettings, 4, nullptr,
         [](QWidget* p) {
             Type(p, "ZoomInitialLevel", "400");
             // The end of the slider is taken from the control itself, while the check expects the
             // stored speed 500, so the case covers the mapping from slider to setting.
             auto* speed = Control<QSlider>(p, "AutoZoomSpeed");
             speed->setValue(speed->maximum());
         },
         [](const CRecorderSettings& s) { return s.ZoomInitialLevel == 400 && s.AutoZoomSpeed == 500; }},
        {"frame rate by hand", COptionSheet::kPreferences, 0, nullptr,
         [](QWidget* p) {
             // A click toggles, so this case relies on the box being ticked at the start; the
             // later check for 0 would fail otherwise. With it off, the typed 12 becomes the
             // triple 12, 1, 1 for both capture and playback.
             Control<QCheckBox>(p, "AviAutoConfig")->click();
             Type(p, "AviFRRate", "12");
         },
         [](const CRecorderSettings& s) {
             return s.AviAutoConfig == 0 && s.AviFR == CRateTriple{12, 1, 1} && s.AviPB == CRateTriple{12, 1, 1};
         }},
        {"numbered names in a folder", COptionSheet::kPreferences, 1, nullptr,
         [outDir](QWidget* p) {
             Control<QRadioButton>(p, "Automatic File Name")->click();
             // The blanks on both sides are there to be trimmed: " Clip- " has to be stored as
             // "Clip-".
             Type(p, "VideoAutoFilePrefix", " Clip- ");
             Control<QComboBox>(p, "VideoFileOutputDir")->setEditText(outDir);
         },
         [outDir](const CRecorderSettings& s) {
             // The folder was typed without a closing slash and must be stored with one, and that
             // same finished form has to head the list of recent folders.
             return s.VideoFileNaming == 2 && s.VideoAutoFilePrefix == "Clip-" &&
                    s.VideoFileOutputDir == (outDir + "/").toStdString() &&
                    s.FileOutputDirMru.MostRecent() == s.VideoFileOutputDir;
         }},
        {"stop hot key", COptionSheet::kPreferences, 2, nullptr,
         [](QWidget* p) { static_cast<CHotkeysDlg*>(p)->KeyGroup(1).key->setCurrentText("F11"); },
         [](const CRecorderSettings& s) { return s.StopKey == 0x80B; }},
        {"live rate", COptionSheet::kPreferences, 3, [](CRecorderSettings& s) { s.Output = 1; },
         [](QWidget* p) { Type(p, "LiveFRRate", "15"); },
         [](const CRecorderSettings& s) { return s.LiveFR == CRateTriple{15, 1, 1}; }},
        {"program switches", COptionSheet::kPreferences, 4, nullptr,
         [](QWidget* p) {
             Control<QCheckBox>(p, "Report dropped frames")->setChecked(true);
             // This box and its preference are opposites: ticking it has to clear kPrefNotTopmost.
             Control<QCheckBox>(p, "Always on top")->setChecked(true);
         },
         [](const CRecorderSettings& s) { return s.ReportDroppedFrames == 1 && !s.Preference(kPrefNotTopmost); }},
    };
    for (const Case& c : cases) {
        {
            auto frame = MakeFrame();
            if (c.before)
                c.before(frame->Settings());
            // Set up before RunSheet because the sheet is answered while that call is still
            // running. The result is checked inside, where the sheet is known to be alive.
            DialogAnswer<COptionSheet> answer([&](COptionSheet* sheet) {
                EXPECT_EQ(sheet->CurrentPage(), c.tab) << c.what;
                c.edit(sheet->Page(c.tab));
                sheet->accept();
                EXPECT_EQ(sheet->result(), QDialog::Accepted) << c.what;
            });
            frame->RunSheet(c.kind, c.tab);
            // Without this count a sheet that never opened would leave the expectations in the
            // lambda unrun and unnoticed.
            EXPECT_EQ(answer.seen, 1) << c.what;
            EXPECT_TRUE(said_.empty()) << c.what << ": " << (said_.empty() ? "" : said_.front());
        }
        // Reads the stored values back, so the second frame is judged by what was written and not
        // by what the first one left in memory.
        key_->Load();
        auto restarted = MakeFrame();
        EXPECT_TRUE(c.kept(restarted->Settings())) << c.what;
    }
}

TEST_F(OptionSheets, OkSavesCancelForgetsAndApplyKeepsWhatWasApplied)
{
    auto frame = MakeFrame();
    // Opens a second key on the same folder, so it sees what has been written out rather than the
    // frame's own copy. The default -1 means that no value is stored, which tells "nothing
    // written" from a written 8.
    auto stored = [this] {
        registry::Key k(kProfileKey, dir_ / "config");
        k.Load();
        return k.ReadInteger(kSettingsSection, "HighlightObjectWidth", -1);
    };
    // Opens the effects sheet on its first page with the given answer. The same frame serves all
    // three runs, so each starts from the width the one before left: 8, then 20, then 20 changed
    // to 30.
    auto run = [&](std::function<void(COptionSheet*)> answer) {
        DialogAnswer<COptionSheet> a(std::move(answer));
        frame->RunSheet(COptionSheet::kEffectsSettings, 0);
        EXPECT_EQ(a.seen, 1);
    };
    auto width = [](COptionSheet* s, const char* text) { Type(s->Page(0), "HighlightObjectWidth", text); };

    run([&](COptionSheet* s) {
        width(s, "20");
        s->reject();
    });
    EXPECT_EQ(frame->Settings().HighlightObjectWidth, 8);
    EXPECT_EQ(stored(), -1) << "Cancel writes nothing";

    run([&](COptionSheet* s) {
        width(s, "20");
        s->accept();
    });
    EXPECT_EQ(frame->Settings().HighlightObjectWidth, 20);
    EXPECT_EQ(stored(), 20);

    run([&](COptionSheet* s) {
        QPushButton* apply = s->Buttons()->button(QDialogButtonBox::Apply);
        EXPECT_FALSE(apply->isEnabled()) << "nothing to apply yet";
        width(s, "30");
        // setText alone does not send textEdited, so the signal is sent by hand to stand for
        // typing; the button is required to be enabled right after it.
        Control<QLineEdit>(s->Page(0), "HighlightObjectWidth")->textEdited("30");
        ASSERT_TRUE(apply->isEnabled());
        apply->click();
        EXPECT_EQ(frame->Settings().HighlightObjectWidth, 30) << "applied while the sheet is open";
        EXPECT_EQ(stored(), 30);
        EXPECT_TRUE(s->isVisible());
        // Typed after Apply and then rejected: 40 must vanish, while the applied 30 stays in both
        // the settings and the key.
        width(s, "40");
        s->reject();
    });
    EXPECT_EQ(frame->Settings().HighlightObjectWidth, 30) << "Cancel forgets only what came after Apply";
    EXPECT_EQ(stored(), 30);
}

// Calls OnKillActive on the page directly, so the rules for a single page are seen without the
// sheet's own handling of OK. Each case checks the return value, the last message and the record,
// since a refusal must leave the old value in place.
TEST_F(OptionSheets, TypedFoldersAndNamesAreCheckedAndARefusalKeepsTheOldValue)
{
    const QString prog = QString::fromStdString(program_);
    const QString previous = QString::fromStdString((dir_ / "prev").string()) + "/";
    fs::create_directories(dir_ / "prev");
    struct Case {
        const char* what;
        int tab; // Preferences: 1 File, 4 Program
        std::function<void(QWidget*)> edit;
        QMessageBox::StandardButton answer;
        QString said;   // the last message, empty for none
        bool accepted;
        std::function<bool(const CRecorderSettings&)> stored;
    };
    // Returns an edit for the table. The text is captured by value because the edit runs long
    // after this call has ended.
    auto temp = [](const QString& text) { return [text](QWidget* p) { Type(p, "VideoTempDir", text); }; };
    auto oldTemp = [](const CRecorderSettings& s) { return s.VideoTempDir == "/tmp/old/"; };
    // Picks a naming choice (0 asks for the name, 1 is a fixed name, 2 a prefix with numbers),
    // types the folder and, where box is not null, fills that one extra field.
    auto output = [](int naming, const QString& folder, const char* box, const QString& text) {
        return [=](QWidget* p) {
            static_cast<CFileOptionsDlg*>(p)->NamingChoice(naming)->click();
            Control<QComboBox>(p, "VideoFileOutputDir")->setEditText(folder);
            if (box)
                Type(p, box, text);
        };
    };
    auto oldOutput = [previous](const CRecorderSettings& s) { return s.VideoFileOutputDir == previous.toStdString(); };
    // Relative names resolve differently: a temporary folder "sub" goes under the program folder,
    // while an output folder "clips" goes under the previous output folder, and the two questions
    // are worded differently too. An empty output folder is accepted when the name is asked for
    // but refused with a fixed name.
    const Case cases[] = {
        {"empty temporary folder", 4, temp(""), QMessageBox::Yes, "Please specify an output folder", false, oldTemp},
        {"relative folder made in the program folder", 4, temp("sub"), QMessageBox::Yes,
         "Folder: " + prog + "sub/ does not exist.\n\nCreate Folder Now?", true,
         [prog](const CRecorderSettings& s) { return s.VideoTempDir == (prog + "sub/").toStdString(); }},
        {"folder not made when the user says no", 4, temp("nosub"), QMessageBox::No,
         "Folder: " + prog + "nosub/ does not exist.\n\nCreate Folder Now?", false, oldTemp},
        {"forbidden character", 4, temp("a|b"), QMessageBox::Yes,
         "An invalid folder name was specified.  A folder name cannot contain any of the following "
         "characters:\n\\*?<>|\"",
         false, oldTemp},
        {"folder that cannot be made", 4, temp(kUnwritable + "/x"), QMessageBox::Yes,
         "Unable to create folder: " + kUnwritable + "/x/", false, oldTemp},
        {"folder that cannot be written", 4, temp(kUnwritable), QMessageBox::Yes,
         "Unable to write into folder: " + kUnwritable + "/\n\nPlease choose a folder of your own.", false, oldTemp},
        {"output folder relative to the previous one", 1, output(0, "clips", nullptr, ""), QMessageBox::Yes,
         "Folder: " + previous + "clips/ does not exist.\n\nCreate Folder?", true,
         [previous](const CRecorderSettings& s) { return s.VideoFileOutputDir == (previous + "clips/").toStdString(); }},
        {"fixed name with a colon", 1, output(1, previous, "VideoFixedFileName", "a:b"), QMessageBox::Yes,
         "An invalid filename was specified.  A filename cannot contain any of the following "
         "characters:\n\\/:*?\"<>|",
         false, oldOutput},
        {"fixed name without a folder", 1, output(1, "", "VideoFixedFileName", "Demo"), QMessageBox::Yes,
         "Please specify an output folder", false, oldOutput},
        {"empty prefix", 1, output(2, previous, "VideoAutoFilePrefix", "  "), QMessageBox::Yes,
         "Please specify an auto file name prefix", false, oldOutput},
        {"asking for the name needs no folder", 1, output(0, "", nullptr, ""), QMessageBox::Yes, "", true,
         [](const CRecorderSettings& s) { return s.VideoFileOutputDir.empty() && s.VideoFileNaming == 0; }},
        {"unwritable output folder", 1, output(0, kUnwritable, nullptr, ""), QMessageBox::Yes,
         "Unable to write into folder: " + kUnwritable + "/\n\nPlease choose a folder of your own.", false,
         oldOutput},
    };
    for (const Case& c : cases) {
        // A fresh record for each case keeps an accepted folder from becoming the "previous" one
        // of the next case.
        CRecorderSettings record(program_);
        record.VideoTempDir = "/tmp/old/";
        record.VideoFileOutputDir = previous.toStdString();
        auto sheet = MakeSheet(COptionSheet::kPreferences, record, c.answer);
        // The page is chosen before the log is cleared, so a message from the switch itself cannot
        // be taken for one from the edit.
        ASSERT_TRUE(sheet->SetCurrentPage(c.tab));
        said_.clear();
        c.edit(sheet->Page(c.tab));
        EXPECT_EQ(sheet->Page(c.tab)->OnKillActive(), c.accepted) << c.what;
        // Just the last message is compared, so a case that first asks to create a folder and then
        // fails is judged by the failure.
        EXPECT_EQ(said_.empty() ? QString() : QString::fromStdString(said_.back()), c.said) << c.what;
        EXPECT_TRUE(c.stored(record)) << c.what;
    }
    // Answering yes must have made the folder on disk, and answering no must have left none
    // behind.
    EXPECT_TRUE(fs::is_directory(program_ + "sub"));
    EXPECT_FALSE(fs::exists(program_ + "nosub"));
}

// The current page has to agree before the sheet may switch or close, whichever way that is tried:
// by call, by tab or by OK.
TEST_F(OptionSheets, ARefusingPageKeepsTheSheetOnIt)
{
    CRecorderSettings record(program_);
    auto sheet = MakeSheet(COptionSheet::kEffectsSettings, record);
    Type(sheet->Page(0), "HighlightObjectWidth", "0");
    EXPECT_FALSE(sheet->SetCurrentPage(4));
    EXPECT_EQ(sheet->CurrentPage(), 0);
    EXPECT_EQ(said_.back(), "Highlight width must be greater than 0");
    // Moves the tab bar itself, past SetCurrentPage, so the sheet has to notice the change and set
    // the bar back to the page that refused.
    sheet->Tabs()->setCurrentIndex(2); // a click on another tab
    EXPECT_EQ(sheet->Tabs()->currentIndex(), 0);
    sheet->accept();
    EXPECT_NE(sheet->result(), QDialog::Accepted);

    Type(sheet->Page(0), "HighlightObjectWidth", "5");
    // Leaving the first page with 5 passes its check. The refusal that follows comes from the zoom
    // page, and the width must still be 5 once the sheet is finally accepted.
    ASSERT_TRUE(sheet->SetCurrentPage(4));
    Type(sheet->Page(4), "ZoomInitialLevel", "0");
    sheet->accept();
    EXPECT_EQ(said_.back(), "Zoom level must be greater than 0 %");
    Type(sheet->Page(4), "ZoomInitialLevel", "400");
    sheet->accept();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(record.HighlightObjectWidth, 5);
    EXPECT_EQ(record.ZoomInitialLevel, 400) << "no upper limit";
}

TEST_F(OptionSheets, HotKeysAreCheckedAndRegisteredWhenThePageIsLeft)
{
    // A default Key is "None" without modifiers, so empty braces in the table stand for no key.
    struct Key {
        bool ctrl = false, shift = false, alt = false;
        const char* name = "None";
    };
    struct Case {
        const char* what;
        Key record, stop, pan, hide;
        std::set<int32_t> refused;
        const char* said;
        // Keys accepted by the host, by id: 0 record, 1 stop, 2 pan, 3 hide. A key set to none is
        // passed on as 0.
        std::map<int, int32_t> registered; // what reached the window
    };
    // The expected maps are short on purpose: F9 for record and F10 for stop never appear in them,
    // as the fresh record already has those keys. Keys that clash are refused before any is
    // registered, so that map is empty. In the last case CTRL+R is registered as 0x152, the
    // letter's code 0x52 plus 0x100 for CTRL, before the stop key is turned down.
    const Case cases[] = {
        {"same key twice", {false, false, false, "F9"}, {false, false, false, "F9"}, {}, {}, {},
         "Hotkeys must be unique", {}},
        {"two keys of none", {false, false, false, "F9"}, {}, {}, {}, {}, "", {{1, 0}}},
        {"CTRL with none is no key", {false, false, false, "F9"}, {true, false, false, "None"}, {}, {}, {}, "",
         {{1, 0}}},
        {"SHIFT and PrtScr", {false, false, false, "F9"}, {false, false, false, "F10"}, {false, true, false, "PrtScr"},
         {true, false, true, "H"}, {}, "", {{2, 0x1400}, {3, 0x348}}},
        {"a key another program holds", {true, false, false, "R"}, {false, false, false, "F12"}, {}, {}, {0x80C},
         "Unable to register Stop hotkey", {{0, 0x152}}},
    };
    for (const Case& c : cases) {
        CRecorderSettings record(program_);
        // The fixture's logs last for the whole test, so they are reset for each case; otherwise
        // keys registered earlier would show up in the comparison.
        refused_ = c.refused;
        registered_.clear();
        said_.clear();
        auto sheet = MakeSheet(COptionSheet::kPreferences, record);
        ASSERT_TRUE(sheet->SetCurrentPage(2));
        auto* page = static_cast<CHotkeysDlg*>(sheet->Page(2));
        // The order must match the ids, because the index is used for KeyGroup.
        const Key keys[4] = {c.record, c.stop, c.pan, c.hide};
        for (int id = 0; id < 4; ++id) {
            const CHotkeysDlg::Group& g = page->KeyGroup(id);
            g.ctrl->setChecked(keys[id].ctrl);
            g.shift->setChecked(keys[id].shift);
            g.alt->setChecked(keys[id].alt);
            g.key->setCurrentText(keys[id].name);
        }
        // An empty expected message means that the page has to agree, so the first character being
        // the terminator gives the expected result.
        EXPECT_EQ(page->OnKillActive(), *c.said == 0) << c.what;
        EXPECT_EQ(said_.empty() ? std::string() : said_.back(), c.said) << c.what;
        EXPECT_EQ(registered_, c.registered) << c.what;
    }
}

TEST_F(OptionSheets, AviPageRatesTimeLapseAndDevices)
{
    fakewave::Control control;
    // Put in place before the sheet is made, so that the device list comes from the two fake
    // devices and not from the machine running the test.
    audio::SetWaveInSystem(std::make_shared<fakewave::System>(control)); // two devices
    CRecorderSettings record(program_);
    // With two devices the valid ids end at 1, so 5 stands for a device that has been unplugged;
    // the list has to fall back to entry 0.
    record.AudioDeviceID = 5;
    record.AviAutoConfig = 0;
    record.SetPreference(kPrefCodecTipShown, true);
    auto sheet = MakeSheet(COptionSheet::kPreferences, record);
    auto* avi = static_cast<CAviOptionsDlg*>(sheet->Page(0));
    EXPECT_EQ(avi->DeviceList()->currentData().toInt(), 0) << "a device that is gone is shown as the first";
    EXPECT_EQ(avi->DeviceList()->itemText(0), "Use default recording device");
    EXPECT_TRUE(avi->Description()->toPlainText().startsWith("Video Codec:\t"));

    avi->RateBox()->setText("0");
    EXPECT_FALSE(avi->OnKillActive());
    EXPECT_EQ(said_.back(), kFrameRateRefusal);
    // The fraction is dropped: 12.5 is accepted and stored as 12, 1, 1.
    avi->RateBox()->setText("12.5");
    EXPECT_TRUE(avi->OnKillActive());
    EXPECT_EQ(record.AviFR, (CRateTriple{12, 1, 1}));

    // Time-lapse: one frame every two minutes.
    avi->TimeLapseBox()->click();
    EXPECT_FALSE(avi->RateBox()->isEnabled());
    ASSERT_TRUE(avi->TimeLapseButton()->isEnabled());
    // Has to exist before OnTimeLapseSetup, which opens the dialog and returns after it is
    // answered. In UnitChoice and the boxes, the first index is 0 for capture and 1 for playback.
    DialogAnswer<CTimeLapseDlg> answer([](CTimeLapseDlg* d) {
        d->FramesBox(0)->setText("1");
        d->PeriodBox(0)->setText("2");
        d->UnitChoice(0, 1)->click();
        EXPECT_TRUE(d->UnitChoice(1, 1)->isChecked()) << "the playback unit follows";
        d->accept();
    });
    avi->OnTimeLapseSetup();
    // One frame every 2 minutes: the period is 2 × 60 = 120 seconds and the last number, 60,
    // remembers that the unit was minutes. The rate box then shows 1 / 120 = 0.0083333, which must
    // pass the check on leaving although it is far below 1.
    EXPECT_EQ(record.AviFR, (CRateTriple{1, 120, 60}));
    EXPECT_EQ(avi->RateBox()->text(), "0.0083333");
    EXPECT_TRUE(avi->OnKillActive());
    EXPECT_EQ(record.AviTimeLapse, 1);

    // Live output: everything off, and leaving still works.
    record.Output = 1;
    // The record was changed behind the page's back, so the page is activated again to make it
    // read the new output.
    avi->OnSetActive();
    for (QWidget* w : avi->findChildren<QWidget*>()) {
        // Only buttons, line edits and combo boxes count as controls here; labels and plain
        // containers may stay enabled.
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QComboBox*>(w);
        EXPECT_FALSE(control && w->isEnabled()) << w->objectName().toStdString();
    }
    EXPECT_TRUE(avi->OnKillActive());
    // The fake system was built on a local control, so it must not stay installed after this test.
    audio::SetWaveInSystem(nullptr);
}

TEST(TimeLapse, UnitsOutsideTheThreeShowAsSecondsAndBadBoxesAreRefused)
{
    // The third number is the unit in seconds. 7 is none of 1, 60 or 3600, so the capture side
    // falls back to seconds and shows its period, 14, as it is; the playback side is in hours and
    // shows 3600 / 3600 = 1.
    CTimeLapseDlg d(CRateTriple{3, 14, 7}, CRateTriple{1, 3600, 3600});
    std::vector<QString> said;
    d.SetMessageSink([&](const QString& t) { said.push_back(t); });
    EXPECT_TRUE(d.UnitChoice(0, 0)->isChecked());
    EXPECT_EQ(d.PeriodBox(0)->text(), "14");
    EXPECT_TRUE(d.UnitChoice(1, 2)->isChecked());
    EXPECT_EQ(d.PeriodBox(1)->text(), "1");
    // Only one box is bad, yet the whole dialog must refuse with a single message. OnDefault then
    // replaces the bad text, so the next accept goes through without another.
    d.PeriodBox(1)->setText("x");
    d.accept();
    EXPECT_EQ(said, std::vector<QString>{"The frame and scale values must be whole numbers greater than zero"});
    d.OnDefault();
    d.accept();
    EXPECT_EQ(d.Capture(), CRateTriple());
    EXPECT_EQ(d.Playback(), CRateTriple());
}

TEST_F(OptionSheets, TheEffectPagesEditTheRecordAndTheWatermarkPreviewShowsIt)
{
    CRecorderSettings record(program_);
    record.HighlightShape = 9002;
    auto sheet = MakeSheet(COptionSheet::kEffectsSettings, record);
    auto* cursor = static_cast<CCursorEffectsDlg*>(sheet->Page(2));
    EXPECT_EQ(cursor->ShapeList()->currentText(), "Star");
    EXPECT_TRUE(cursor->ShapeList()->isEnabled());
    EXPECT_TRUE(cursor->SetupButton()->isEnabled());

    // A picture: red on the left, white on the right.
    QImage picture(40, 20, QImage::Format_RGB888);
    // White all over first, then the left 20 of the 40 columns are painted red; the two halves
    // later tell where the picture lands in the preview.
    picture.fill(Qt::white);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            picture.setPixelColor(x, y, Qt::red);
    const QString path = QString::fromStdString((dir_ / "mark.bmp").string());
    ASSERT_TRUE(picture.save(path, "BMP"));

    record.Watermark.Position = 12; // off the grid: the top left
    record.Watermark.WatermarkOverlay = 1;
    // The new sheet takes the changed record, and the assignment destroys the old sheet with its
    // pages, so cursor must not be used from here on.
    sheet = MakeSheet(COptionSheet::kEffectsSettings, record);
    ASSERT_TRUE(sheet->SetCurrentPage(3));
    auto* page = static_cast<CWatermarkDlg*>(sheet->Page(3));
    EXPECT_TRUE(page->PositionButton(0)->isChecked());
    // Overlay: the transparency controls work, the emboss ones wait.
    EXPECT_TRUE(page->TransparentBox()->isEnabled());
    EXPECT_FALSE(page->EmbossBox()->isEnabled());
    page->UnderlayChoice()->click();
    EXPECT_FALSE(page->TransparentBox()->isEnabled());
    EXPECT_TRUE(page->EmbossBox()->isEnabled());
    page->OverlayChoice()->click();

    // Every control writes into the record at once and redraws the preview.
    ASSERT_TRUE(page->Preview() && page->Preview()->isVisible());
    // From here to the checks nothing is accepted and the page is not left, so the values found in
    // the record show that the controls write to it directly.
    page->SetPath(path);
    page->SizeSlider(0)->setValue(50);
    EXPECT_EQ(page->SizeValue(0)->text(), "50");
    page->SizeSlider(1)->setValue(0);
    page->SizeSlider(2)->setValue(0);
    page->PositionButton(4)->click();
    EXPECT_EQ(record.Watermark.ImageScale, 50);
    EXPECT_EQ(record.Watermark.Position, 4);
    EXPECT_EQ(record.Watermark.WatermarkPath, path.toStdString());
    // Half of 320 × 240 keeping 2:1: 160 × 80 in the middle, from (80, 80).
    const QImage& shown = page->Preview()->Picture();
    // The picture covers x from 80 to 240 and its colours meet at 160, so 100 falls in the red
    // half, 220 in the white half and 60 to the left of it. Row 120 is the middle of the picture's
    // 80 rows.
    EXPECT_EQ(shown.pixelColor(100, 120), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(220, 120), QColor(Qt::white));
    EXPECT_NE(shown.pixelColor(60, 120), QColor(Qt::red)) << "outside the picture the background stays";

    // A picture that cannot be read: the preview says so.
    said_.clear();
    page->SetPath(QString::fromStdString((dir_ / "missing.gif").string()));
    // Fatal, because the next line reads the first entry and must not do so on an empty log.
    ASSERT_EQ(said_.size(), 1u);
    EXPECT_EQ(said_[0], "Unable to open watermark image:\n" + (dir_ / "missing.gif").string());

    // Leaving the page hides the preview; OK hands the edits over.
    ASSERT_TRUE(sheet->SetCurrentPage(2));
    EXPECT_FALSE(page->Preview()->isVisible());
    sheet->accept();
    EXPECT_EQ(record.Watermark.ImageScale, 50);
    EXPECT_EQ(record.Watermark.Position, 4);
}

TEST(CaptionOptions, ChoicesFollowTheSpecAndWordWrapOnlyWithATransparentBox)
{
    CTextOverlaySpec spec;
    spec.Transparent = 0;
    spec.WordWrap = 1;
    // The position choices form a grid of three by three, counted along the rows. 16, 0 is the
    // middle of the top row, choice 1, and choice 8 at the bottom right gives 32, 512.
    spec.PosX = 16, spec.PosY = 0;
    CCaptionOptionsDlg d(spec);
    EXPECT_TRUE(d.PositionChoice(1)->isChecked());
    EXPECT_FALSE(d.WordWrapBox()->isEnabled());
    d.PositionChoice(8)->click();
    // The index of a style choice is not the stored value: choice 2 gives style 7.
    d.StyleChoice(2)->click();
    d.accept();
    EXPECT_EQ(d.Spec().PosX, 32);
    EXPECT_EQ(d.Spec().PosY, 512);
    EXPECT_EQ(d.Spec().Style, 7);
    EXPECT_EQ(d.Spec().WordWrap, 1) << "kept while the box is not transparent";
    d.TransparentBox()->click();
    // The wrap setting starts at 1, so once the transparent box has enabled this control, one
    // click takes it to 0.
    d.WordWrapBox()->click();
    d.accept();
    EXPECT_EQ(d.Spec().WordWrap, 0);
}

TEST_F(OptionSheets, EnterCaptionOptionsSetTheCaptionsLook)
{
    auto frame = MakeFrame();
    CRecorderSettings& st = frame->Settings();
    // This preference and the prompt below are both switched on so that OnRecord comes to the
    // caption dialog.
    st.SetPreference(kPrefCaption, true);
    st.CaptionPrompt = 1;
    st.Caption.String = "kept";
    // Says yes to CanRecord, so that OnRecord is not held back before the caption dialog is
    // reached.
    struct Take : CNoTakeControl {
        bool CanRecord() const override { return true; }
    };
    frame->SetTakeControl(std::make_unique<Take>());
    st.VideoInput = 0;
    DialogAnswer<CEnterCaptionDlg> enter([](CEnterCaptionDlg* d) {
        // The inner answer is set up while the outer dialog is open and before the button is
        // clicked, since the click runs the options dialog to its end. The outer dialog is then
        // rejected: the style chosen inside must stay, while the caption's text is not replaced.
        DialogAnswer<CCaptionOptionsDlg> options([](CCaptionOptionsDlg* o) {
            o->StyleChoice(1)->click();
            o->accept();
        });
        d->OptionsButton()->click();
        EXPECT_EQ(options.seen, 1);
        d->reject();
    });
    frame->OnRecord();
    EXPECT_EQ(enter.seen, 1);
    EXPECT_EQ(st.Caption.Style, 5);
    EXPECT_EQ(st.Caption.String, "kept");
}

TEST(CursorSetup, AFileThatIsNoCursorIsRefusedAndTheRecordKept)
{
    struct Case {
        int choice; // 0 actual, 1 custom, 2 file
        const char* file;
        const char* said;
        int customCursor; // afterwards
    };
    // This source file serves as a file that exists but holds no cursor. The string must live as
    // long as the table, which keeps only a pointer into it.
    const std::string notACursor = std::string(TEST_DATA_DIR) + "/../OptionSheetTest.cpp";
    const Case cases[] = {
        {2, "", "Please specify a cursor file", 1},
        {2, notACursor.c_str(), "Please specify a valid cursor file", 1},
        {0, "", "", 0},
    };
    for (const Case& c : cases) {
        CRecorderSettings record;
        // Starts on a custom cursor, so a refused change has to leave 1 here while the accepted
        // choice of the actual cursor turns it to 0.
        record.CustomCursor = 1;
        record.CursorShape = 2;
        CCursorSetupDlg d(record);
        std::vector<std::string> said;
        d.SetMessageSink([&](const QString& t) { said.push_back(t.toStdString()); });
        EXPECT_TRUE(d.Choice(1)->isChecked());
        EXPECT_EQ(d.ShapeList()->currentText(), "Hand 1");
        d.Choice(c.choice)->click();
        d.FileBox()->setText(c.file);
        d.accept();
        EXPECT_EQ(said.empty() ? std::string() : said.back(), c.said) << c.file;
        EXPECT_EQ(record.CustomCursor, c.customCursor) << c.file;
        EXPECT_EQ(record.CursorFromFile, 0) << "refused: the record is as it was";
    }
}

// Before any take: a compressor that cannot keep the rate typed on this
// screen is told so when the page is left, once for each new choice.
TEST_F(OptionSheets, TheAviPageTellsWhenTheCompressorCannotKeepTheRate)
{
    CRecorderSettings record(program_);
    record.AviAutoConfig = 0;
    record.SetPreference(kPrefCodecTipShown, true);
    const uint32_t mjpeg = video::FourCC("MJPG");
    int measured = 0;
    // Set before MakeSheet hands the host to the sheet. The fake probe counts its calls, reports a
    // 1920 × 1080 screen and gives 8 frames a second for Motion JPEG and 45 for any other
    // compressor.
    host_.compressorSpeed = [&](const CRecorderSettings& st, int& width, int& height) {
        ++measured;
        width = 1920, height = 1080;
        return uint32_t(st.AviHandler) == mjpeg ? 8.0 : 45.0;
    };
    auto sheet = MakeSheet(COptionSheet::kPreferences, record);
    auto* avi = static_cast<CAviOptionsDlg*>(sheet->Page(0));
    EXPECT_TRUE(avi->OnKillActive());
    EXPECT_EQ(measured, 0) << "the choice the page started with is known";

    avi->RateBox()->setText("30");
    EXPECT_TRUE(avi->OnKillActive());
    EXPECT_EQ(measured, 1);
    // A message is built only when the expectation fails, and then said_ has an entry, so front()
    // is never called on an empty log.
    EXPECT_TRUE(said_.empty()) << "the screen codec keeps up: " << said_.front();

    // The rate stays at 30 and only the compressor changes, which counts as a new choice and is
    // measured again. 8 is below 30, so the page speaks, yet it still lets the user leave.
    record.AviHandler = int32_t(mjpeg); // as the Video Setup dialog leaves it
    EXPECT_TRUE(avi->OnKillActive()) << "told, not refused";
    EXPECT_EQ(measured, 2);
    ASSERT_EQ(said_.size(), 1u);
    EXPECT_EQ(said_[0], CompressorSpeedWarning("Motion JPEG", 1920, 1080, 8, 30));
    EXPECT_NE(said_[0].find("about 8 frames a second"), std::string::npos) << said_[0];
    EXPECT_TRUE(avi->OnKillActive());
    EXPECT_EQ(measured, 2) << "once for each choice";
    EXPECT_EQ(said_.size(), 1u);
}

TEST_F(OptionSheets, TheAudioPagePlaysTheSoundNamedAndSaysWhenItCannot)
{
    // A tenth of a second of 8-bit mono sound at 8000 samples a second.
    const fs::path wav = dir_ / "beep.wav";
    {
        std::vector<uint8_t> bytes;
        // Appends the low n bytes of v, lowest first, which is the byte order of a WAV file:
        // put(8000, 4) gives 0x40, 0x1F, 0, 0.
        auto put = [&bytes](uint32_t v, int n) {
            for (int i = 0; i < n; ++i)
                bytes.push_back(uint8_t(v >> (8 * i)));
        };
        bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
        // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk
        // and 8 for the data header make 36, plus 800 samples.
        put(36 + 800, 4);
        bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
        // Format chunk of 16 bytes: PCM, one channel, 8000 samples and 8000 bytes a second, one
        // byte a frame, 8 bits a sample.
        put(16, 4), put(1, 2), put(1, 2), put(8000, 4), put(8000, 4), put(1, 2), put(8, 2);
        bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
        put(800, 4);
        // A square wave, 8 samples low and 8 high, evenly around 128, the silent level of 8-bit
        // sound.
        for (int i = 0; i < 800; ++i)
            bytes.push_back(uint8_t(i % 16 < 8 ? 96 : 160));
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the page reads it.
        std::ofstream(wav, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    size_t played = 0;
    bool outputWorks = true;
    // Stands in for the sound output and notes how much it was given. The error text is filled in
    // even on success, so the page has to go by the return value.
    audio::SetWavePlayer([&](const video::WaveFormat& f, const std::vector<uint8_t>& samples, std::string& error) {
        EXPECT_EQ(f.samplesPerSec, 8000u);
        played = samples.size();
        error = "no output";
        return outputWorks;
    });
    CRecorderSettings record(program_);
    record.ClickDownFile = wav.string();
    auto sheet = MakeSheet(COptionSheet::kEffectsSettings, record);
    auto* page = static_cast<CAudioEffectsDlg*>(sheet->Page(1));
    ASSERT_TRUE(page->PlayButton(0)->isEnabled());
    said_.clear();
    page->PlayButton(0)->click();
    EXPECT_EQ(played, 800u);
    EXPECT_TRUE(said_.empty());

    // No output, and a file that is not there: the box names the file.
    outputWorks = false;
    page->PlayButton(0)->click();
    page->SoundBox(1)->setText(QString::fromStdString((dir_ / "missing.wav").string()));
    page->PlayButton(1)->click();
    // Two failures, one from the output and one from reading the file, give the same wording, and
    // the player's own "no output" must not show in it.
    EXPECT_EQ(said_, (std::vector<std::string>{"Unable to play sound: " + wav.string(),
                                               "Unable to play sound: " + (dir_ / "missing.wav").string()}));
    // The player refers to locals of this test, so it must be removed before they go out of scope.
    audio::SetWavePlayer(nullptr);
}
