#pragma once

#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <string>

namespace virelo {

// Method calls on the accessibility bus, many in flight at once, their replies handled on the
// calling thread as they come. Nothing here waits past the deadline, whatever the other end does.
class BusCalls {
 public:
  // The reply's body, or null when the call failed or ran out of time.
  using ReplyHandler = std::function<void(GVariant* body)>;

  explicit BusCalls(std::chrono::steady_clock::time_point deadline);
  ~BusCalls();
  BusCalls(const BusCalls&) = delete;
  BusCalls& operator=(const BusCalls&) = delete;

  // Finds the accessibility bus through the session bus and connects to it; the connection is
  // kept for later scans while it stays open.
  bool Connect();
  // Connects to the session bus itself, where the desktop's accessibility switch lives. Calls
  // there may start the switch's owner, as a screen reader's do: on a desktop that starts the
  // accessibility bus on demand nobody else has asked for it yet.
  bool ConnectSession();
  // parameters may be null; a floating reference is taken. replyType is checked before handler
  // sees the body.
  void Call(const std::string& destination, const std::string& path, const char* interface, const char* method,
            GVariant* parameters, const char* replyType, ReplyHandler handler);
  // Handles replies until none is outstanding; false when the deadline came first.
  bool Wait();
  // Handles the replies that have come, waiting for at least one; false when none is outstanding
  // or the deadline has come.
  bool WaitForAny();
  bool Expired() const { return expired_; }
  // The replies of the calls made so far are dropped unseen; their handlers may be gone.
  void Abandon();

 private:
  struct PendingCall;
  struct ConnectAttempt;
  static void Finished(GObject* source, GAsyncResult* result, gpointer data);
  static void Connected(GObject* source, GAsyncResult* result, gpointer data);
  GDBusConnection* ConnectTo(const std::string& address);
  bool ConnectAnew();
  int CallTimeoutMs() const;

  std::chrono::steady_clock::time_point deadline_;
  GMainContext* context_;
  GCancellable* cancellable_;
  GSource* alarm_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  bool startsServices_ = false;
  int inFlight_ = 0;
  // Of the calls made since the last Abandon.
  int current_ = 0;
  unsigned generation_ = 0;
  bool expired_ = false;
  bool closing_ = false;
};

}  // namespace virelo
