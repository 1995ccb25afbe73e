/*
 * Passes the file names of a second start to the program already running for the same user,
 * display and settings folder. The sender connects, compares user ids, writes one JSON line and
 * waits for the answer. The listener makes the same comparison, gathers bytes up to a newline,
 * decodes them, answers, and calls OnFiles later from the event loop. Both ends must derive the
 * socket name from the same inputs, or they do not meet.
 */
#include "app/SingleInstance.h"

#include "app/QuorbitMDIFrame.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString OpenKey = QStringLiteral("open");
const QByteArray Answer = "ok\n";
// Enough for a thousand long names; a longer message is no hand-over.
constexpr qint64 MaxMessageBytes = 1 << 20;
// A list of exactly 1000 names is still accepted; 1001 makes DecodeHandOver refuse the whole
// message.
constexpr int MaxFiles = 1000;
// A connection that says nothing is dropped after this time.
constexpr int IdleMs = 5000;

// The user at the other end of a connected local socket, or -1 when it cannot be known.
long long PeerUid(const QLocalSocket& socket)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return -1;
    return credentials.uid;
}

bool SameUser(const QLocalSocket& socket)
{
    // Compared as long long, so the -1 of a failed lookup matches no user id and the peer counts
    // as a stranger.
    return PeerUid(socket) == static_cast<long long>(::geteuid());
}

// $XDG_RUNTIME_DIR when it is a folder of this user that only this user may enter.
QString RuntimeDir()
{
    const QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QDir::isAbsolutePath(dir))
        return {};
    struct stat info {};
    // Any permission bit for group or others rules the folder out: 0700 & 077 is 0, but 0750 & 077
    // is 050. InstanceServerName then uses a plain name instead of a path.
    if (::stat(QFile::encodeName(dir).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return {};
    return dir;
}
} // namespace

QString InstanceServerName(const QString& settingsDir)
{
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    // The newline keeps display and folder apart in the hashed text, and cleanPath makes "/a/b/"
    // and "/a/b" give the same key.
    const QByteArray key = (display + QLatin1Char('\n') + QDir::cleanPath(settingsDir)).toUtf8();
    // Sixteen hex digits are 64 bits of the hash: enough to tell instances apart while the socket
    // path, whose length the system limits, stays short.
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
    const QString runtime = RuntimeDir();
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/quorbit-") + digest + QStringLiteral(".socket");
    return QStringLiteral("quorbit-%1-%2").arg(::geteuid()).arg(digest);
}

QByteArray EncodeHandOver(const QStringList& files)
{
    QJsonArray names;
    // Made absolute here because the receiving process may have another current folder.
    for (const QString& file : files)
        names.append(QFileInfo(file).absoluteFilePath());
    return QJsonDocument(QJsonObject{{OpenKey, names}}).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QStringList> DecodeHandOver(const QByteArray& line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.trimmed(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // Exactly one key is allowed. {"open":[]} passes and gives an empty list, which is not the
    // same as nullopt.
    if (object.size() != 1 || !object.value(OpenKey).isArray())
        return std::nullopt;
    const QJsonArray names = object.value(OpenKey).toArray();
    if (names.size() > MaxFiles)
        return std::nullopt;
    QStringList files;
    for (const QJsonValue& name : names) {
        const QString file = name.toString();
        // One bad name refuses the whole message, so a hand-over is never taken in part.
        if (!name.isString() || !QDir::isAbsolutePath(file) || file.contains(QChar(0)))
            return std::nullopt;
        files << file;
    }
    return files;
}

TSingleInstance::TSingleInstance(const QString& serverName, QObject* parent)
    : QObject(parent), FServerName(serverName)
{
}

TSingleInstance::~TSingleInstance()
{
    if (FServer)
        FServer->close();
}

bool TSingleInstance::HandOver(const QStringList& files, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(FServerName);
    // Each wait below gets the full timeoutMs, so the call as a whole can last longer than that.
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // The file names go only to an explorer of this user.
    if (!SameUser(socket))
        return false;
    socket.write(EncodeHandOver(files));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray reply;
    // The answer may come in pieces; the loop ends at a newline, or when a wait runs out or the
    // connection closes.
    while (!reply.contains('\n') && socket.waitForReadyRead(timeoutMs))
        reply += socket.readAll();
    socket.disconnectFromServer();
    return reply == Answer;
}

bool TSingleInstance::Listen()
{
    if (FServer && FServer->isListening())
        return true;
    if (!FServer) {
        FServer = new QLocalServer(this);
        // Must be set before listen(), which applies the access rights when it makes the socket.
        FServer->setSocketOptions(QLocalServer::UserAccessOption);
        connect(FServer, &QLocalServer::newConnection, this, &TSingleInstance::Accept);
    }
    // Someone answers: another explorer runs (the server would take its name over: it makes
    // its socket aside and renames it into place). Nobody: what is left of a crashed one.
    QLocalSocket probe;
    probe.connectToServer(FServerName);
    if (probe.waitForConnected(1000))
        return false;
    // Must follow the failed probe: removing the name first would cut a running explorer off from
    // later starts.
    QLocalServer::removeServer(FServerName);
    return FServer->listen(FServerName);
}

bool TSingleInstance::Listening() const
{
    return FServer && FServer->isListening();
}

void TSingleInstance::Accept()
{
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        // Deletion waits for the event loop, so the pointer stays valid through this loop even
        // when abort() is called.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!SameUser(*socket)) {
            socket->abort();
            continue;
        }
        // Incoming data does not restart this timer, so it bounds the whole connection. With the
        // socket as its context, it lapses if the socket is deleted earlier.
        QTimer::singleShot(IdleMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
        // Bytes that came before readyRead was connected would raise no signal here, so they are
        // read at once.
        if (socket->bytesAvailable() > 0)
            Read(socket);
    }
}

void TSingleInstance::Read(QLocalSocket* socket)
{
    // A line can arrive over several calls: '{"open":' is stored on the socket and the rest is
    // joined to it next time.
    const QByteArray pending = socket->property("pending").toByteArray() + socket->readAll();
    const qsizetype end = pending.indexOf('\n');
    if (end < 0) {
        if (pending.size() > MaxMessageBytes)
            socket->abort();
        else
            socket->setProperty("pending", pending);
        return;
    }
    socket->setProperty("pending", QByteArray());
    const std::optional<QStringList> files = DecodeHandOver(pending.left(end));
    if (!files) {
        socket->abort();
        return;
    }
    // Answered before the files are opened, so the sender can end without waiting for them to
    // load.
    socket->write(Answer);
    socket->flush();
    socket->disconnectFromServer();
    // Opened from the event loop: opening may ask questions, whose boxes run loops of their own.
    QTimer::singleShot(0, this, [this, names = *files] {
        if (OnFiles)
            OnFiles(names);
    });
}

void OpenHandedOverFiles(TQuorbitMDIFrame* frame, const QStringList& files)
{
    if (!frame)
        return;
    // Raising a minimized window does not restore it, so that comes first.
    if (frame->isMinimized())
        frame->showNormal();
    frame->raise();
    frame->activateWindow();
    for (const QString& file : files)
        frame->OpenParamFile(file);
}
