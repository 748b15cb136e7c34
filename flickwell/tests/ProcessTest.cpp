// The program itself, started as other programs and a second start would
// start it: switches, exit codes, the single running instance, first run.
#include "Instance.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

const char* const kClass = "Vidlore Recorder";

// Private configuration, data and runtime folders for the program and for
// this test's own look-ups of the running instance.
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char t[] = "/tmp/fw-proc-XXXXXX";
        root_ = mkdtemp(t);
        for (const char* d : {"config", "data", "run", "tmp"})
            fs::create_directories(root_ / d);
        chmod((root_ / "run").c_str(), 0700);
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        savedRuntime_ = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("XDG_CONFIG_HOME", QString::fromStdString((root_ / "config").string()));
        env_.insert("XDG_DATA_HOME", QString::fromStdString((root_ / "data").string()));
        env_.insert("XDG_RUNTIME_DIR", QString::fromStdString((root_ / "run").string()));
        env_.insert("QT_QPA_PLATFORM", "offscreen");
        // A take another program left unfinished in the machine's temporary
        // folder would hold the copies under test at its recovery question.
        env_.insert("TMPDIR", QString::fromStdString((root_ / "tmp").string()));
        // The copies under test stay off the shared test display: they would
        // grab the same hot keys as the tests running beside them.
        env_.remove("DISPLAY");
    }
    void TearDown() override
    {
        for (auto& p : running_) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        savedRuntime_ ? setenv("XDG_RUNTIME_DIR", savedRuntime_->c_str(), 1) : unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(root_);
    }

    // Starts the program and waits until it answers remote commands.
    QProcess* StartInstance(const QStringList& args, const QString& program = FLICKWELL_EXE)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env_);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(program, args);
        EXPECT_TRUE(p->waitForStarted(10000));
        for (int i = 0; i < 600 && !instance::IsRunning(kClass); ++i)
            QThread::msleep(50);
        EXPECT_TRUE(instance::IsRunning(kClass)) << "the program did not come up";
        running_.push_back(std::move(p));
        return running_.back().get();
    }

    // Runs a start that is expected to end by itself; answers its exit code.
    int RunToEnd(const QStringList& args)
    {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(FLICKWELL_EXE, args);
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "start with " << args.join(' ').toStdString() << " did not end";
            return -100;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -200;
    }

    static int WaitForExit(QProcess* p)
    {
        if (!p->waitForFinished(60000))
            return -100;
        return p->exitCode();
    }

    std::string ProfileText() const
    {
        std::ifstream in(root_ / "config" / "Software" / "Orlenby" / "Vidlore Recorder.ini");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path root_;
    QProcessEnvironment env_;
    std::optional<std::string> savedRuntime_;
    std::vector<std::unique_ptr<QProcess>> running_;
};

} // namespace

TEST_F(ProcessTest, SwitchesAndExitCodesWithARunningInstance)
{
    QProcess* first = StartInstance({});
    struct Case {
        QStringList args;
        int exitCode;
    };
    // The first instance is idle and stays so: pause and stop are refused,
    // record is accepted (and answered 0).
    const Case cases[] = {
        {{"/P"}, 1}, {{"/S"}, 1}, {{"/p", "/s"}, 1}, {{"/R"}, 0}, {{"/r"}, 0}, {{}, 0}, {{"/H"}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunToEnd(c.args), c.exitCode) << c.args.join(' ').toStdString();
    EXPECT_EQ(first->state(), QProcess::Running) << "a second start only activates the first";

    EXPECT_EQ(RunToEnd({"/X"}), 0);
    EXPECT_EQ(WaitForExit(first), 0);
    EXPECT_FALSE(instance::IsRunning(kClass));
}

TEST_F(ProcessTest, SwitchesWithoutARunningInstanceEndWithOne)
{
    for (const QStringList& args : {QStringList{"/X"}, QStringList{"/P"}, QStringList{"/S"}, QStringList{"/R", "/S"}})
        EXPECT_EQ(RunToEnd(args), 1) << args.join(' ').toStdString();
    EXPECT_FALSE(instance::IsRunning(kClass));
    EXPECT_EQ(ProfileText(), "") << "nothing started";
}

TEST_F(ProcessTest, RecordAloneStartsTheProgramAndFirstRunIsRecorded)
{
    QProcess* p = StartInstance({"/R"});
    EXPECT_EQ(RunToEnd({"/R/X"}), 0) << "idle again: this copy has no display, so its take could not start";
    EXPECT_EQ(WaitForExit(p), 0);
    EXPECT_NE(ProfileText().find("Typecode=3009"), std::string::npos);
    EXPECT_NE(ProfileText().find("CaptureKey=2057"), std::string::npos) << "settings saved on close";
    EXPECT_TRUE(fs::is_directory(root_ / "data" / "Orlenby" / "Vidlore Recorder" / "libraries"));
}

TEST_F(ProcessTest, HiddenStartStillTakesRemoteCommands)
{
    QProcess* p = StartInstance({"/H"});
    EXPECT_EQ(RunToEnd({"/P"}), 1);
    EXPECT_EQ(RunToEnd({"/X"}), 0);
    EXPECT_EQ(WaitForExit(p), 0);
}

TEST_F(ProcessTest, TheProgramNameIsNotScanned)
{
    // A folder whose name reads as a switch must not turn into one.
    const fs::path dir = root_ / "Xfiles";
    fs::create_directories(dir);
    fs::copy_file(FLICKWELL_EXE, dir / "flickwell");
    QProcess* p = StartInstance({}, QString::fromStdString((dir / "flickwell").string()));
    QThread::msleep(300);
    EXPECT_EQ(p->state(), QProcess::Running);
    EXPECT_EQ(RunToEnd({"/X"}), 0);
    EXPECT_EQ(WaitForExit(p), 0);
}

TEST_F(ProcessTest, AStaleSocketOfAKilledInstanceDoesNotBlockTheNext)
{
    QProcess* p = StartInstance({});
    p->kill();
    p->waitForFinished(10000);
    EXPECT_FALSE(instance::IsRunning(kClass));
    QProcess* next = StartInstance({});
    EXPECT_EQ(RunToEnd({"/X"}), 0);
    EXPECT_EQ(WaitForExit(next), 0);
}
