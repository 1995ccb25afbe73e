// One running explorer: a second process with file names hands them over to the first, which
// opens them; what is not a list of file names is ignored; a stale socket is replaced.
#include "app/SingleInstance.h"

#include "app/QuorbitMDIFrame.h"
#include "common/EventLoop.h"
#include "common/PaletteFixtures.h"
#include "common/TestEnvironment.h"
#include "document/Kestrova.h"
#include "document/ParamFile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocalSocket>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using testenv::WaitFor;

void WriteView(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(
        WriteParamFile(path, 64, DefaultPlaneWindow,
                       testenv::Palette({{0, RGBColor(0, 0, 0)}, {64, RGBColor(255, 255, 255)}}, 64)));
}

// A settings folder and a private runtime folder, and the name the program gives its socket
// there, for a program started without a display.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FHome = testenv::NewTempDir();
        FRuntime = testenv::NewTempDir();
        ASSERT_EQ(::chmod(QFile::encodeName(FRuntime).constData(), 0700), 0);
        FEnv = QProcessEnvironment::systemEnvironment();
        FEnv.remove(QStringLiteral("DISPLAY"));
        FEnv.remove(QStringLiteral("WAYLAND_DISPLAY"));
        FEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        FEnv.insert(QStringLiteral("QUORBIT_HOME"), FHome);
        FEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), FRuntime);
        // The name as the program computes it in that environment.
        const QByteArray display = qgetenv("DISPLAY"), wayland = qgetenv("WAYLAND_DISPLAY"),
                         runtime = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
        qputenv("XDG_RUNTIME_DIR", FRuntime.toUtf8());
        FName = InstanceServerName(FHome + "/");
        for (const auto& [name, value] :
             {std::pair{"DISPLAY", display}, {"WAYLAND_DISPLAY", wayland}, {"XDG_RUNTIME_DIR", runtime}}) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

    // The program run as a user runs it from a terminal; waits for its end while this
    // process goes on answering.
    int Run(const QStringList& args, const QString& workDir)
    {
        QProcess process;
        process.setProcessEnvironment(FEnv);
        process.setWorkingDirectory(workDir);
        process.start(QStringLiteral(QUORBIT_BINARY), args);
        if (!WaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        const QByteArray err = process.readAllStandardError();
        if (process.exitCode() != 0)
            ADD_FAILURE() << err.toStdString();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QString FHome, FRuntime, FName;
    QProcessEnvironment FEnv;
};

TEST_F(SingleInstanceTest, ASecondStartHandsItsFilesToTheRunningFrame)
{
    EXPECT_TRUE(FName.startsWith(FRuntime + "/quorbit-"));
    auto frame = std::make_unique<TQuorbitMDIFrame>();
    CreateApplicationForms(frame.get());
    frame->show();
    TSingleInstance instance(FName);
    ASSERT_TRUE(instance.Listen());
    instance.OnFiles = [&](const QStringList& files) { OpenHandedOverFiles(frame.get(), files); };

    const QString terminal = testenv::NewTempDir();
    WriteView(terminal + "/a.qbx");
    WriteView(terminal + "/sous/b.qbx");
    // Names relative to the terminal's folder, not to the running explorer's.
    EXPECT_EQ(Run({"a.qbx", "sous/b.qbx"}, terminal), 0);
    ASSERT_TRUE(WaitFor([&] { return frame->Documents().size() == 2; }, 10000));
    QStringList captions;
    for (TKestrova* doc : frame->Documents())
        captions << doc->Caption();
    EXPECT_EQ(captions, (QStringList{"a.qbx", "b.qbx"}));
    EXPECT_TRUE(testenv::Messages().Messages.empty());

    // Without a file the running frame is only brought forward; --new-window starts an
    // explorer of its own (which takes its picture and ends); the render command renders.
    EXPECT_EQ(Run({}, terminal), 0);
    FEnv.insert(QStringLiteral("QUORBIT_SCREENSHOT"), terminal + "/shot.png,300");
    EXPECT_EQ(Run({"--new-window", "a.qbx"}, terminal), 0);
    EXPECT_FALSE(QImage(terminal + "/shot.png").isNull());
    EXPECT_EQ(Run({"--render", "a.qbx", "--output", "a.png", "--size", "8x8", "--quiet"}, terminal), 0);
    EXPECT_FALSE(QImage(terminal + "/a.png").isNull());
    testenv::Settle();
    EXPECT_EQ(frame->Documents().size(), 2);
}

TEST(SingleInstanceMessage, OnlyAListOfAbsoluteFileNamesIsAHandOver)
{
    EXPECT_EQ(DecodeHandOver(EncodeHandOver({"/a/b.qbx", "/c d/é.qbx"})),
              (QStringList{"/a/b.qbx", "/c d/é.qbx"}));
    EXPECT_EQ(DecodeHandOver(EncodeHandOver({})), QStringList{});
    for (const char* garbage : {"", "garbage", "[\"/a.qbx\"]", "{\"open\": \"/a.qbx\"}", "{\"open\": [1]}",
                                "{\"open\": [\"relatif.qbx\"]}", "{\"open\": [], \"run\": \"rm\"}",
                                "{\"open\": [\"/a.qbx\"", "\xff\xfe"})
        EXPECT_EQ(DecodeHandOver(garbage), std::nullopt) << garbage;
}

// What a client receives for one message: the answer, or nothing when the server closes.
QByteArray Send(const QString& name, const QByteArray& message)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!WaitFor([&] { return socket.state() == QLocalSocket::ConnectedState; }, 10000))
        return "not connected";
    socket.write(message);
    QByteArray reply;
    WaitFor(
        [&] {
            reply += socket.readAll();
            return reply.contains('\n') || socket.state() == QLocalSocket::UnconnectedState;
        },
        10000);
    return reply + socket.readAll();
}

TEST_F(SingleInstanceTest, GarbageIsIgnoredAndTheExplorerListensOn)
{
    TSingleInstance instance(FName);
    ASSERT_TRUE(instance.Listen());
    QList<QStringList> received;
    instance.OnFiles = [&](const QStringList& files) { received << files; };

    EXPECT_EQ(Send(FName, "garbage\n"), "");
    EXPECT_EQ(Send(FName, "{\"open\": [\"../etc/passwd\"]}\n"), "");
    EXPECT_EQ(Send(FName, QByteArray(2 << 20, 'x')), "");
    testenv::Settle();
    EXPECT_TRUE(received.isEmpty());
    EXPECT_EQ(Send(FName, EncodeHandOver({"/tmp/vue.qbx"})), "ok\n");
    ASSERT_TRUE(WaitFor([&] { return !received.isEmpty(); }, 10000));
    EXPECT_EQ(received, QList<QStringList>{QStringList{"/tmp/vue.qbx"}});
}

TEST_F(SingleInstanceTest, AStaleSocketIsReplacedAndALiveOneKept)
{
    // What a crashed explorer leaves: the socket file, with nobody behind it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(FName);
    ASSERT_LT(std::size_t(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(FName));

    TSingleInstance first(FName);
    ASSERT_TRUE(first.Listen());
    QStringList received;
    first.OnFiles = [&](const QStringList& files) { received = files; };
    // A second explorer on the same name does not take the place of a live one.
    TSingleInstance second(FName);
    EXPECT_FALSE(second.Listen());
    EXPECT_TRUE(first.Listening());
    EXPECT_EQ(Send(FName, EncodeHandOver({"/x/y.qbx"})), "ok\n");
    ASSERT_TRUE(WaitFor([&] { return !received.isEmpty(); }, 10000));
    // Only this user may reach the socket.
    struct stat info {};
    ASSERT_EQ(::stat(path.constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u);
}

} // namespace
