/*
 * Sends D-Bus calls without blocking and dispatches their replies on a private main context, which
 * turns only while a member of this class iterates it. A timer on that context marks the deadline,
 * so it also wakes a wait that no reply would end. Connect or ConnectSession must succeed before
 * Call can send anything. One counter covers every outstanding callback and must reach zero before
 * the object goes; the other covers calls since the last Abandon and is what the waits watch.
 * Connect shares one open connection between objects through a locked cache.
 */
#include "engine/platform/atspi/bus_calls.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace virelo {

namespace {

// One call that does not answer in this time gives up on its own, leaving the rest of the budget.
constexpr int kCallTimeoutMs = 1000;

}  // namespace

// Lives on the stack of ConnectTo, which therefore may not return before Connected has run.
struct BusCalls::ConnectAttempt {
  BusCalls* owner;
  GDBusConnection* connection = nullptr;
};

struct BusCalls::PendingCall {
  BusCalls* owner;
  ReplyHandler handler;
  // Only the pointer is kept, so the type string must outlive the call; a literal does.
  const char* replyType;
  unsigned generation;
};

namespace {


// The session bus as the desktop announces it; never one started on demand, which would mean
// spawning a launcher from the scan.
std::string SessionBusAddress() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != '\0') {
    return address;
  }
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
    const std::string path = std::string(runtime) + "/bus";
    struct stat status {};
    // A leftover plain file or a missing path yields no address, and the connection attempt is
    // spared.
    if (stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) return "unix:path=" + path;
  }
  return {};
}

}  // namespace

BusCalls::BusCalls(std::chrono::steady_clock::time_point deadline)
    : deadline_(deadline), context_(g_main_context_new()), cancellable_(g_cancellable_new()) {
  // Asynchronous GIO calls deliver their callbacks to the context that is the thread's default
  // when they start. The destructor must pop it on the same thread.
  g_main_context_push_thread_default(context_);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // A deadline already 20 ms past gives 0, so the alarm fires on the first turn; unclamped, -20
  // would become a huge unsigned delay.
  alarm_ = g_timeout_source_new(static_cast<guint>(std::max<int64_t>(left.count(), 0)));
  g_source_set_callback(
      alarm_,
      [](gpointer data) {
        static_cast<BusCalls*>(data)->expired_ = true;
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  g_source_attach(alarm_, context_);
}

BusCalls::~BusCalls() {
  // Outstanding calls end at once when cancelled; their callbacks still point here.
  closing_ = true;
  g_cancellable_cancel(cancellable_);
  while (inFlight_ > 0) g_main_context_iteration(context_, TRUE);
  if (bus_ != nullptr) g_object_unref(bus_);
  g_source_destroy(alarm_);
  g_source_unref(alarm_);
  g_object_unref(cancellable_);
  g_main_context_pop_thread_default(context_);
  // Sources the bus left behind hold the context; dispatching them lets it go.
  while (g_main_context_iteration(context_, FALSE)) {
  }
  g_main_context_unref(context_);
}

int BusCalls::CallTimeoutMs() const {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
  // With 5000 ms left this gives 1000, with 300 left 300, and past the deadline 1: a timeout of -1
  // would mean the D-Bus default instead.
  return static_cast<int>(std::clamp<int64_t>(left.count(), 1, kCallTimeoutMs));
}

void BusCalls::Connected(GObject*, GAsyncResult* result, gpointer data) {
  auto* attempt = static_cast<ConnectAttempt*>(data);
  attempt->connection = g_dbus_connection_new_for_address_finish(result, nullptr);
  --attempt->owner->inFlight_;
  --attempt->owner->current_;
}

GDBusConnection* BusCalls::ConnectTo(const std::string& address) {
  ConnectAttempt attempt{this};
  ++inFlight_;
  ++current_;
  g_dbus_connection_new_for_address(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, cancellable_, Connected, &attempt);
  if (!Wait()) {
    // Connected still holds a pointer to attempt, so the cancelled operation is drained before the
    // stack frame ends. It may have succeeded just before, hence the release below.
    g_cancellable_cancel(cancellable_);
    while (inFlight_ > 0) g_main_context_iteration(context_, TRUE);
    if (attempt.connection != nullptr) g_object_unref(attempt.connection);
    return nullptr;
  }
  if (attempt.connection != nullptr) g_dbus_connection_set_exit_on_close(attempt.connection, FALSE);
  return attempt.connection;
}

bool BusCalls::ConnectSession() {
  const std::string session = SessionBusAddress();
  if (session.empty()) return false;
  bus_ = ConnectTo(session);
  startsServices_ = true;
  return bus_ != nullptr;
}

namespace {

// The accessibility bus's connection outlives the scan that opened it: setting one up costs
// several round trips through two buses, every scan. Scans run one at a time, but the lock keeps
// the hand-over sound whatever the caller does.
std::mutex cachedBusLock;
GDBusConnection* cachedBus = nullptr;
// Where it was found: a desktop that names other buses gets a new connection.
std::string cachedBusOrigin;

std::string BusOrigin() {
  const char* direct = std::getenv("AT_SPI_BUS_ADDRESS");
  return (direct != nullptr ? std::string(direct) : std::string()) + '\n' + SessionBusAddress();
}

}  // namespace

bool BusCalls::Connect() {
  const std::string origin = BusOrigin();
  {
    std::lock_guard lock(cachedBusLock);
    // A reference is taken under the lock, so the connection stays valid here even if another
    // caller then replaces the cached one.
    if (cachedBus != nullptr && !g_dbus_connection_is_closed(cachedBus) && cachedBusOrigin == origin) {
      bus_ = G_DBUS_CONNECTION(g_object_ref(cachedBus));
      return true;
    }
    if (cachedBus != nullptr) g_object_unref(cachedBus);
    cachedBus = nullptr;
  }
  if (!ConnectAnew()) return false;
  std::lock_guard lock(cachedBusLock);
  // The lock was free while connecting, so another caller may have filled the cache meanwhile. Its
  // entry stays, and this object keeps its own connection.
  if (cachedBus == nullptr) {
    cachedBus = G_DBUS_CONNECTION(g_object_ref(bus_));
    cachedBusOrigin = origin;
  }
  return true;
}

bool BusCalls::ConnectAnew() {
  std::string address;
  if (const char* direct = std::getenv("AT_SPI_BUS_ADDRESS"); direct != nullptr && *direct != '\0') {
    address = direct;
  } else {
    const std::string session = SessionBusAddress();
    if (session.empty()) return false;
    bus_ = ConnectTo(session);
    if (bus_ == nullptr) return false;
    // The session connection serves only this question and is released before the second
    // connection takes its place in bus_.
    Call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr, "(s)", [&address](GVariant* body) {
      const char* text = nullptr;
      if (body != nullptr) g_variant_get(body, "(&s)", &text);
      if (text != nullptr) address = text;
    });
    Wait();
    g_object_unref(bus_);
    bus_ = nullptr;
    if (address.empty()) return false;
  }
  bus_ = ConnectTo(address);
  return bus_ != nullptr;
}

void BusCalls::Call(const std::string& destination, const std::string& path, const char* interface,
                    const char* method, GVariant* parameters, const char* replyType, ReplyHandler handler) {
  // A refused call runs its handler before Call returns, so whatever the handler captures must be
  // ready by then.
  if (bus_ == nullptr || expired_ || !g_variant_is_object_path(path.c_str())) {
    // Nothing will consume the parameters here; sinking the floating reference and dropping it
    // frees them.
    if (parameters != nullptr) g_variant_unref(g_variant_ref_sink(parameters));
    handler(nullptr);
    return;
  }
  auto* call = new PendingCall{this, std::move(handler), replyType, generation_};
  ++inFlight_;
  ++current_;
  g_dbus_connection_call(bus_, destination.c_str(), path.c_str(), interface, method, parameters, nullptr,
                         startsServices_ ? G_DBUS_CALL_FLAGS_NONE : G_DBUS_CALL_FLAGS_NO_AUTO_START, CallTimeoutMs(),
                         cancellable_, Finished, call);
}

void BusCalls::Finished(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingCall> call(static_cast<PendingCall*>(data));
  GVariant* body = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  BusCalls& owner = *call->owner;
  --owner.inFlight_;
  // Abandon has already zeroed current_, so a stale reply lowers only inFlight_. With three calls
  // abandoned and two made since, an old reply leaves current_ at 2.
  const bool current = call->generation == owner.generation_;
  if (current) --owner.current_;
  if (current && !owner.closing_) {
    const bool expected = body != nullptr && g_variant_is_of_type(body, G_VARIANT_TYPE(call->replyType));
    // The counters are lowered first, so calls the handler makes count as new ones and a running
    // Wait stays for them too. The body is released after the handler, which must copy what it
    // keeps.
    call->handler(expected ? body : nullptr);
  }
  if (body != nullptr) g_variant_unref(body);
}

void BusCalls::Abandon() {
  ++generation_;
  current_ = 0;
}

bool BusCalls::WaitForAny() {
  if (current_ == 0 || expired_) return false;
  g_main_context_iteration(context_, TRUE);
  return !expired_;
}

bool BusCalls::Wait() {
  while (current_ > 0 && !expired_) g_main_context_iteration(context_, TRUE);
  // True also when the last reply and the alarm came together: what counts is that nothing is
  // outstanding.
  return current_ == 0;
}

}  // namespace virelo
