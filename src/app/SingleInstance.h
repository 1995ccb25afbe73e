#pragma once
// One running explorer per user and display. The first explorer listens on a local socket;
// `quorbit file.qbx` started while it runs hands the file names over to it (its frame is
// raised and opens them) and ends at once. The socket lives in the user's runtime folder
// ($XDG_RUNTIME_DIR, private to the user) when there is one, else in the temporary folder with
// access for the user only; either side checks that the other runs as the same user. A socket
// left by an explorer that crashed is replaced.
//
// The message is one line of UTF-8 JSON, {"open": ["/absolute/name.qbx", ...]}; the explorer
// answers "ok" once it has taken it. Anything else (not JSON, not a list of absolute file
// names, too long) is ignored and the connection closed.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;
class TQuorbitMDIFrame;

// The socket's name for this user, display (DISPLAY or WAYLAND_DISPLAY) and settings folder:
// explorers with their own settings folder (QUORBIT_HOME) are separate.
QString InstanceServerName(const QString& settingsDir);

// The message for the files (made absolute against the current folder), and back: nullopt
// for anything that is not a list of absolute file names.
QByteArray EncodeHandOver(const QStringList& files);
std::optional<QStringList> DecodeHandOver(const QByteArray& line);

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit TSingleInstance(const QString& serverName, QObject* parent = nullptr);
    ~TSingleInstance() override;

    // Hands the files to the running explorer; true when one took them (within timeoutMs).
    bool HandOver(const QStringList& files, int timeoutMs = 5000);
    // Starts listening (a stale socket of that name is removed first); false when another
    // explorer listens already or the socket cannot be made.
    bool Listen();
    bool Listening() const;
    QString ServerName() const { return FServerName; }

    // Called on the GUI thread with the files of each hand-over.
    std::function<void(const QStringList& files)> OnFiles;

private:
    void Accept();
    void Read(QLocalSocket* socket);

    QString FServerName;
    QLocalServer* FServer = nullptr;
};

// Opens the files of a hand-over in the frame, each in turn, and brings the frame to the front.
void OpenHandedOverFiles(TQuorbitMDIFrame* frame, const QStringList& files);
