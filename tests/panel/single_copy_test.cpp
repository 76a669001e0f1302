/*
 * Checks that a second copy of the program gives way to the first, at three levels: the lock
 * object in this process, the panel's start-up against a forked process that holds the lock file,
 * and two real program processes watched through a separate X connection. The last tests cover the
 * socket by which a second copy hands its request to the running one. The environment variables
 * and the current folder belong to the whole process, so the helper that changes them puts them
 * back when it goes out of scope. Tests that need a folder owned by somebody else are skipped when
 * the user may not make one.
 */
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>
#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <future>
#include <cstring>

#include "engine/core/control_api.h"
#include "panel/running_copy.h"
#include "panel/single_instance.h"
#include "tests/panel/panel_lookup.h"
#include "tests/panel/panel_run.h"
#include "tests/panel/panel_test_main.h"
#include "tests/panel/program_files.h"

namespace virelo {

using namespace test;
using State = SingleInstanceLock::State;

namespace {

const QString kLockName = QStringLiteral("VireloEngineRunning");

// Built anew on each call, because tests change the variable.
QByteArray LockPath() { return qgetenv("XDG_RUNTIME_DIR") + "/VireloEngineRunning"; }

// Another process that takes the lock as a running copy holds it, until it is killed.
class LockHolder {
 public:
  // Returns once the child has reported through the pipe, so when taken() is true the lock is
  // already held and a test can go straight on to compete for it.
  LockHolder() {
    int ready[2];
    if (pipe(ready) != 0) qFatal("pipe");
    // Made before the fork, which leaves the child with little more than plain system calls.
    const QByteArray path = LockPath();
    pid_ = fork();
    if (pid_ == 0) {
      // flock without LOCK_NB waits. If someone else held the lock, the child would block here and
      // the constructor with it, so release other locks of this name first.
      const int fd = open(path.constData(), O_RDWR | O_CREAT, 0600);
      const char taken = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 1 : 0;
      (void)!write(ready[1], &taken, 1);
      // The child must stay here: if it returned, it would run the rest of the tests a second
      // time.
      for (;;) pause();
    }
    // The parent gives up its own writing end before it reads. Otherwise a child that died early
    // would leave the read waiting for good instead of giving end of file, which counts as not
    // taken.
    close(ready[1]);
    char taken = 0;
    taken_ = read(ready[0], &taken, 1) == 1 && taken == 1;
    close(ready[0]);
  }
  ~LockHolder() { Kill(); }

  bool taken() const { return taken_; }
  // The way a crash ends it: nothing of it runs any more.
  void Kill() {
    // Covers a failed fork and a second call, since the destructor comes here after an explicit
    // Kill(). Passing -1 on to kill() would signal every process this user may signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // Once the child has been waited for, its descriptors are closed and its flock is gone, so the
    // next attempt at the lock doesn't race with its end.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool taken_ = false;
};

// A second X client, to see the windows of other processes.
class Desktop {
 public:
  Desktop() : connection_(xcb_connect(TestEnvironment().display().c_str(), nullptr)) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // Atoms are numbers handed out by the X server, so they are looked up once here and kept for
    // this connection.
    pidAtom_ = Atom("_NET_WM_PID");
    deleteAtom_ = Atom("WM_DELETE_WINDOW");
    protocolsAtom_ = Atom("WM_PROTOCOLS");
  }
  ~Desktop() { xcb_disconnect(connection_); }

  // The mapped top-level windows of the process pid.
  QList<xcb_window_t> WindowsOf(qint64 pid) {
    QList<xcb_window_t> windows;
    // Asks for the direct children of the root window. A window manager that puts windows into
    // frames of its own would hide the program's windows from this search.
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
    if (tree == nullptr) return windows;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
      if (Viewable(children[i]) && PidOf(children[i]) == pid) windows.append(children[i]);
    }
    // The children array lies inside the reply, so the reply is freed after the loop and not
    // before.
    std::free(tree);
    return windows;
  }

  QString Title(xcb_window_t window) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
        nullptr);
    QString title;
    if (reply) {
      title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                xcb_get_property_value_length(reply));
    }
    std::free(reply);
    return title;
  }

  // What the window manager sends when the person closes a window.
  void Close(xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocolsAtom_;
    message.data.data32[0] = deleteAtom_;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
  }

 private:
  xcb_atom_t Atom(const char* name) {
    // The 0 asks the server to create the atom if no client has used the name yet. A failed
    // request gives XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
  }

  bool Viewable(xcb_window_t window) {
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
    // A window can vanish between the listing and this question; the reply is then null and the
    // window counts as not shown.
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
  }

  qint64 PidOf(xcb_window_t window) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    qint64 pid = -1;
    // One 32-bit value was asked for, so a proper answer is 4 bytes long. A window without the
    // property, or with one of another type, has length 0 and keeps -1, which equals no process
    // id.
    if (reply && xcb_get_property_value_length(reply) == 4)
      pid = *static_cast<uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return pid;
  }

  xcb_connection_t* connection_;
  xcb_window_t root_;
  xcb_atom_t pidAtom_, deleteAtom_, protocolsAtom_;
};

QString Program() { return QStringLiteral(VIRELO_PROGRAM_FOLDER "/virelo"); }

constexpr uid_t kOtherUser = 65534;  // nobody

// A folder as another user might have left it; false when this user may not do that (not root).
bool MakeFolder(const QString& path, mode_t mode, uid_t owner = getuid()) {
  const QByteArray name = QFile::encodeName(path);
  // mkdir takes the umask off the mode, so chmod sets it again: under a umask of 022, 0777 would
  // come out as 0755 and the row for an open folder would test something else. A folder that
  // already exists makes this false.
  return mkdir(name.constData(), mode) == 0 && chmod(name.constData(), mode) == 0 &&
         (owner == getuid() || chown(name.constData(), owner, owner) == 0);
}

// A process environment without a runtime folder of the session, with its own temporary folder
// in which Qt's fallback runtime folder belongs to another user.
class NoRuntimeFolder {
 public:
  // The old values are saved, and folder_ is created, before the body runs, so the temporary
  // folder itself still goes where TMPDIR pointed at first.
  NoRuntimeFolder()
      : session_(qgetenv("XDG_RUNTIME_DIR")), temporary_(qgetenv("TMPDIR")), current_(QDir::currentPath()) {
    qunsetenv("XDG_RUNTIME_DIR");
    // From here on QDir::tempPath() means folder_, and what the tests build under it disappears
    // with it.
    qputenv("TMPDIR", QFile::encodeName(folder_.path()));
    const passwd* user = getpwuid(getuid());
    // Qt falls back to "runtime-" plus the login name in the temporary folder. Putting a foreign
    // folder there keeps that name from being used. Without the right to chown, this is false and
    // the tests skip.
    taken_ = user != nullptr && MakeFolder(QDir::tempPath() + QStringLiteral("/runtime-") +
                                               QString::fromLocal8Bit(user->pw_name),
                                           0700, kOtherUser);
  }
  ~NoRuntimeFolder() {
    // Goes first: a test may have moved the current folder into folder_, which is removed after
    // this body.
    QDir::setCurrent(current_);
    qputenv("XDG_RUNTIME_DIR", session_);
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing, so each goes back to what it was.
    if (temporary_.isNull()) {
      qunsetenv("TMPDIR");
    } else {
      qputenv("TMPDIR", temporary_);
    }
  }
  // Whether Qt's fallback could be given to another user.
  bool taken() const { return taken_; }
  // Where the lock is expected when the session offers no fit folder, for example virelo-0 in the
  // temporary folder for root.
  QString ownFolder() const { return folder_.path() + QStringLiteral("/virelo-") + QString::number(getuid()); }

 private:
  QByteArray session_, temporary_;
  QString current_;
  QTemporaryDir folder_;
  bool taken_ = false;
};

}  // namespace

class SingleCopyTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { ClearProgramFolder(); }

  void theLockIsRefusedWhileAnotherHoldsIt() {
    // Kept in an optional so that reset() can let the lock go in the middle of the test.
    std::optional<SingleInstanceLock> first(std::in_place, kLockName);
    QCOMPARE(first->state(), State::Acquired);
    // A second attempt from the same process is refused too, while another name has a lock of its
    // own.
    QCOMPARE(SingleInstanceLock(kLockName).state(), State::HeldElsewhere);
    QCOMPARE(SingleInstanceLock(QStringLiteral("SomethingElse")).state(), State::Acquired);
    first.reset();
    QCOMPARE(SingleInstanceLock(kLockName).state(), State::Acquired);
  }

  void theLockAlwaysLivesInAPrivateFolder_data() {
    QTest::addColumn<QString>("session");  // XDG_RUNTIME_DIR: unset, or a folder of that kind
    QTest::addColumn<QString>("own");      // what is found where our own folder goes
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("inOwnFolder");
    // The first five rows vary the session's folder: unless it is an absolute path to a private
    // folder of this user, the lock moves to our own folder. The last four keep the session unset
    // and vary what already lies at our own path. An unfit one there gives Unavailable, with no
    // further place tried.
    QTest::newRow("the session's folder") << "private" << "missing" << int(State::Acquired) << false;
    QTest::newRow("no session folder") << "unset" << "missing" << int(State::Acquired) << true;
    QTest::newRow("a session folder of another user") << "other user's" << "missing" << int(State::Acquired) << true;
    QTest::newRow("a session folder others may enter") << "open" << "missing" << int(State::Acquired) << true;
    QTest::newRow("a relative session folder") << "relative" << "missing" << int(State::Acquired) << true;
    QTest::newRow("our folder made before") << "unset" << "private" << int(State::Acquired) << true;
    QTest::newRow("our folder made by another user") << "unset" << "other user's" << int(State::Unavailable) << true;
    QTest::newRow("our folder open to others") << "unset" << "open" << int(State::Unavailable) << true;
    QTest::newRow("our folder a link to a private one") << "unset" << "link" << int(State::Unavailable) << true;
  }
  void theLockAlwaysLivesInAPrivateFolder() {
    QFETCH(QString, session);
    QFETCH(QString, own);
    QFETCH(int, state);
    QFETCH(bool, inOwnFolder);
    NoRuntimeFolder environment;
    if (!environment.taken()) QSKIP("making folders of another user takes root");
    const QString sessionFolder = QDir::tempPath() + QStringLiteral("/session");
    if (session == u"private") QVERIFY(MakeFolder(sessionFolder, 0700));
    if (session == u"other user's") QVERIFY(MakeFolder(sessionFolder, 0700, kOtherUser));
    if (session == u"open") QVERIFY(MakeFolder(sessionFolder, 0755));
    // The name "session" leads from the current folder to a folder that is private and ours, so
    // the relative form is the one thing left to refuse.
    if (session == u"relative") QVERIFY(QDir::setCurrent(QDir::tempPath()) && MakeFolder(sessionFolder, 0700));
    if (session != u"unset") {
      qputenv("XDG_RUNTIME_DIR", session == u"relative" ? QByteArray("session") : QFile::encodeName(sessionFolder));
    }
    const QString ownFolder = environment.ownFolder();
    if (own == u"private") QVERIFY(MakeFolder(ownFolder, 0700));
    if (own == u"other user's") QVERIFY(MakeFolder(ownFolder, 0700, kOtherUser));
    if (own == u"open") QVERIFY(MakeFolder(ownFolder, 0777));
    // The link's target is private and ours, so being a link is the one ground for refusal. This
    // row leaves the session unset, so sessionFolder has not been made above.
    if (own == u"link") QVERIFY(MakeFolder(sessionFolder, 0700) && QFile::link(sessionFolder, ownFolder));

    const SingleInstanceLock lock(kLockName);
    QCOMPARE(int(lock.state()), state);
    // Compared for Unavailable as well: the folder that was refused is still named, and the
    // panel's message needs it.
    QCOMPARE(lock.folder(), inOwnFolder ? ownFolder : sessionFolder);
    if (lock.state() == State::Acquired) {
      // lstat looks at the path itself, so a link to a good folder would fail the check for a
      // directory.
      struct stat facts;
      QCOMPARE(lstat(QFile::encodeName(lock.folder()).constData(), &facts), 0);
      QVERIFY(S_ISDIR(facts.st_mode));
      QCOMPARE(facts.st_uid, getuid());
      QCOMPARE(facts.st_mode & 0777, mode_t{0700});
      // A second lock in the same environment finds the first.
      QCOMPARE(SingleInstanceLock(kLockName).state(), State::HeldElsewhere);
    }
  }

  void withoutAPrivateFolderThePanelRefusesToStart() {
    NoRuntimeFolder environment;
    if (!environment.taken()) QSKIP("making folders of another user takes root");
    // With Qt's fallback and our own folder both in foreign hands, no place for the lock is left.
    QVERIFY(MakeFolder(environment.ownFolder(), 0700, kOtherUser));
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Each pair is a condition to wait for and the step to run once it holds. The step copies what
    // the checks need, because the box is gone after the click.
    const int exitCode = RunPanel({{[] { return !VisibleMessageBoxes().isEmpty(); },
                                    [&] {
                                      QMessageBox* box = VisibleMessageBoxes().first();
                                      text = box->text();
                                      icon = box->icon();
                                      box->button(QMessageBox::Ok)->click();
                                    }}});
    // Failing to get a lock at all is an error, unlike finding another copy at work, which ends
    // with 0.
    QCOMPARE(exitCode, 1);
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(text, QStringLiteral("Virelo nie może się uruchomić: w folderze %1 nie da się założyć blokady, która "
                                  "pilnuje, by program działał tylko raz. Folder musi należeć do tego użytkownika "
                                  "i być dostępny tylko dla niego.")
                       .arg(environment.ownFolder()));
    // No wheels and no config.json: start-up ended before the engine did anything.
    QCOMPARE(OverlayWheelCount(), 0);
    QVERIFY(!QFile::exists(ProgramFile(QStringLiteral("config.json"))));
  }

  void theLockIsAPrivateFileInTheUsersRuntimeFolder() {
    const SingleInstanceLock lock(kLockName);
    QCOMPARE(lock.state(), State::Acquired);
    struct stat facts;
    // Expects the session's runtime folder to be fit for use, so that the lock lies there and not
    // in the fallback folder.
    QCOMPARE(stat(LockPath().constData(), &facts), 0);
    QVERIFY(S_ISREG(facts.st_mode));
    QCOMPARE(facts.st_mode & 0777, mode_t{0600});
  }

  void aLockLeftByAProcessThatDiedDoesNotBlock() {
    LockHolder holder;
    QVERIFY(holder.taken());
    QCOMPARE(SingleInstanceLock(kLockName).state(), State::HeldElsewhere);
    // The lock file stays on disk after the kill and just the flock on it goes, so a leftover file
    // by itself must not count as a running copy.
    holder.Kill();
    QCOMPARE(SingleInstanceLock(kLockName).state(), State::Acquired);
  }

  void aSecondCopySaysSoAndEndsWithoutStartingAnything() {
    // The theme is stored and its sheet is present, so the empty style sheet at the end shows that
    // start-up stopped before reading it, and not that there was nothing to read.
    QSettings(QStringLiteral("Virelo"), QStringLiteral("UI")).setValue("theme", "neon");
    WriteProgramFile(QStringLiteral("themes/neon.qss"), "#Card { border: 1px solid #39D5C9; }");
    LockHolder firstCopy;
    QVERIFY(firstCopy.taken());
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    int boxes = 0;
    const int exitCode = RunPanel({{[] { return !VisibleMessageBoxes().isEmpty(); },
                                    [&] {
                                      QMessageBox* box = VisibleMessageBoxes().first();
                                      boxes = static_cast<int>(VisibleMessageBoxes().size());
                                      caption = box->windowTitle();
                                      text = box->text();
                                      icon = box->icon();
                                      buttons = box->standardButtons();
                                      box->button(QMessageBox::Ok)->click();
                                    }}});
    QCOMPARE(exitCode, 0);
    QCOMPARE(boxes, 1);
    QCOMPARE(caption, QStringLiteral("Virelo"));
    // The holder does not answer, and without a notification area the box names none.
    QCOMPARE(text, QStringLiteral("Virelo już działa, ale nie odpowiada. Spróbuj ponownie za chwilę."));
    QCOMPARE(icon, QMessageBox::Information);
    QCOMPARE(buttons, QMessageBox::Ok);
    // No theme was read, and the engine never started: it would have written its files.
    QCOMPARE(qApp->styleSheet(), QString());
    QCOMPARE(OverlayWheelCount(), 0);
    QVERIFY(!QFile::exists(ProgramFile(QStringLiteral("config.json"))));
  }

  void theProgramRunsOnceWhileItsFirstCopyGoesOn_data() {
    QTest::addColumn<bool>("runtimeFolder");
    QTest::addColumn<bool>("withFile");
    QTest::newRow("with the session's runtime folder") << true << false;
    QTest::newRow("without one, Qt's own taken by another user") << false << false;
    QTest::newRow("given a wheels file") << true << true;
  }
  void theProgramRunsOnceWhileItsFirstCopyGoesOn() {
    QFETCH(bool, runtimeFolder);
    QFETCH(bool, withFile);
    // Declared before the processes, which inherit its variables, and so destroyed after them: its
    // folders are still there while they run.
    std::optional<NoRuntimeFolder> environment;
    if (!runtimeFolder) {
      environment.emplace();
      if (!environment->taken()) QSKIP("making folders of another user takes root");
    }
    QTemporaryDir mine;
    // The space and the Polish letters check that the name survives the command line, the socket,
    // the settings and the printed text.
    const QString wheels = mine.filePath(QStringLiteral("moje koła.json"));
    QFile file(wheels);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(R"({"wheels":[{"actions":[{"key":"a"}]}]})") > 0);
    file.close();
    Desktop desktop;
    QProcess first, second;
    // Errors show up in the test's own output, while standard output stays apart to be read and
    // compared.
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(Program(), {});
    QVERIFY(first.waitForStarted());
    // waitForStarted tells just that the process exists. The window shows that start-up is done,
    // so the second copy meets a first one able to answer.
    QTRY_VERIFY_WITH_TIMEOUT(!desktop.WindowsOf(first.processId()).isEmpty(), 20000);

    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(Program(), withFile ? QStringList{wheels} : QStringList{});
    // Ending by itself also proves that no message box is waiting for a click; the second copy
    // reports on standard output instead.
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(second.readAllStandardOutput()),
             withFile ? QStringLiteral("Virelo już działa — jego okno jest teraz na wierzchu, a plik %1 otwiera się w "
                                       "edytorze kół.\n")
                            .arg(wheels)
                      : QStringLiteral("Virelo już działa — jego okno jest teraz na wierzchu.\n"));
    // The editor of the first copy keeps the file it opened.
    if (withFile) {
      // The first copy stores the name in its own process, perhaps after the second has ended, so
      // the setting is read again until it fits.
      QTRY_COMPARE_WITH_TIMEOUT(QSettings(QStringLiteral("Virelo"), QStringLiteral("UI")).value("lastWheelFile").toString(),
                                wheels, 20000);
    }

    QCOMPARE(first.state(), QProcess::Running);
    QVERIFY(!desktop.WindowsOf(first.processId()).isEmpty());
    // Waits for the end as well, so that the next row's first copy finds the lock free.
    first.terminate();
    QVERIFY(first.waitForFinished(20000));
  }

  void aRunningCopyThatDoesNotAnswerIsGivenUpAfterTheWait() {
    QTemporaryDir folder;
    const QString path = runningCopySocketPath(folder.path());
    // Nothing listens at this path yet, so the question fails for want of a connection.
    QVERIFY(!askRunningCopy(path, QString(), 200));
    // One that takes the call and says nothing.
    QLocalServer silent;
    QVERIFY(silent.listen(path));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!askRunningCopy(path, QStringLiteral("/a.json"), 200));
    // Far above the 200 ms asked for, so a slow machine passes, yet short enough to show that the
    // wait has a limit.
    QVERIFY(clock.elapsed() < 5000);
  }

  void aListenerAnswersOnlyWellFormedRequests() {
    QTemporaryDir folder;
    const QString path = runningCopySocketPath(folder.path());
    QStringList asked;
    const RunningCopyListener listener(path, [&](const QString& file) { asked << file; });
    QVERIFY(listener.listening());
    // The listener answers on this thread's loop; a caller waits on its own thread.
    const auto ask = [&](const QString& file) {
      // Calling askRunningCopy here directly would block the loop that has to answer it. qWait
      // keeps that loop turning until the other thread has its result.
      std::future<bool> answered = std::async(std::launch::async, [&] { return askRunningCopy(path, file, 5000); });
      while (answered.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) QTest::qWait(10);
      return answered.get();
    };
    // Sends the bytes as they are and returns what comes back until the listener hangs up or 5
    // seconds pass in silence. The last readAll picks up bytes that arrived together with the
    // hang-up.
    const auto rawAnswer = [&](const QByteArray& request) {
      std::future<QByteArray> answered = std::async(std::launch::async, [&] {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(5000)) return QByteArray("<no connection>");
        socket.write(request);
        socket.waitForBytesWritten(5000);
        QByteArray answer;
        while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(5000)) answer += socket.readAll();
        return answer + socket.readAll();
      });
      while (answered.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) QTest::qWait(10);
      return answered.get();
    };
    // An empty name stands for a request without a file, and reaches the callback as an empty
    // string.
    QVERIFY(ask(QString()));
    // Any character may be in a file name; the line still ends where it should.
    const QString odd = QStringLiteral("/tmp/a\nb %1 ż.json");
    QVERIFY(ask(odd));
    // Two requests give two entries: the line break inside the name neither split it nor cut it
    // short, and the %1 came through unchanged.
    QTRY_COMPARE(asked, (QStringList{QString(), odd}));
    QCOMPARE(rawAnswer("quit\n"), QByteArray());
    // 71680 bytes without a line end never make up a request, and get no answer.
    QCOMPARE(rawAnswer(QByteArray(70 * 1024, 'x')), QByteArray());
    QCOMPARE(rawAnswer("show\n"), QByteArray("ok\n"));
    // The two calls of ask and "show" make three; the two bad requests did not reach the callback.
    QTRY_COMPARE(asked.size(), 3);
  }
};

}  // namespace virelo

VIRELO_PANEL_TEST_MAIN(virelo::SingleCopyTest)
#include "single_copy_test.moc"
